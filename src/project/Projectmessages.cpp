// Messages shared by the records of the project model.
#include "project/Projectmessages.h"

#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"

QString VersionErrorText(int version) {
    return LangFormat(QStringLiteral("IDS_VERSIONERR"), {QString::number(version)});
}

void ShowVersionError(int version) { ShowMessageBox(VersionErrorText(version), MessageBoxFlags::IconWarning); }

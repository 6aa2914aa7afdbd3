// Messages shared by the records of the project model.
#pragma once
#include <QString>

// Warning box (flags 48) with the language text of IDS_VERSIONERR filled with the refused record version.
void ShowVersionError(int version);
// The same text without showing it.
QString VersionErrorText(int version);

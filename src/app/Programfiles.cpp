// Files beside the executable.
#include "app/Programfiles.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString& FolderOverride() {
    static QString folder;
    return folder;
}
QString& BaseOverride() {
    static QString base;
    return base;
}
}  // namespace

QString ProgramFolder() {
    if (!FolderOverride().isEmpty()) return FolderOverride();
    return QCoreApplication::applicationDirPath();
}

QString ProgramPictureFile() {
    const QString base = !FolderOverride().isEmpty() ? BaseOverride()
                                                     : QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return ProgramFolder() + QLatin1Char('/') + base + QStringLiteral(".jpg");
}

QString LanguageFileMask() { return ProgramFolder() + QStringLiteral("/languages/*.xm?"); }

void SetProgramFilesForTest(const QString& folder, const QString& baseName) {
    FolderOverride() = folder;
    BaseOverride() = baseName;
}

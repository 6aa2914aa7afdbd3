// Files beside the executable.
#include "app/Programfiles.h"

#include <QCoreApplication>
#include <QDir>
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

QString LanguageFileMask() {
    const QString beside = ProgramFolder() + QStringLiteral("/languages");
    // An installed program (<prefix>/bin) keeps its languages in <prefix>/share/vistrel/languages.
    const QString installed = QDir::cleanPath(ProgramFolder() + QStringLiteral("/../share/vistrel/languages"));
    const QString folder = !QFileInfo(beside).isDir() && QFileInfo(installed).isDir() ? installed : beside;
    return folder + QStringLiteral("/*.xm?");
}

void SetProgramFilesForTest(const QString& folder, const QString& baseName) {
    FolderOverride() = folder;
    BaseOverride() = baseName;
}

// Files beside the executable.
#include "app/Programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// The function-local static is constructed on first call, so callers need not care about
// initialisation order. The returned reference is the storage itself: SetProgramFilesForTest
// assigns through it.
QString& FolderOverride() {
    static QString folder;
    return folder;
}
QString& BaseOverride() {
    static QString base;
    return base;
}
bool& StarterSearchOn() {
    static bool on = true;
    return on;
}
}  // namespace

QString ProgramFolder() {
    if (!FolderOverride().isEmpty()) return FolderOverride();
    return QCoreApplication::applicationDirPath();
}

QString ProgramPictureFile() {
    // The base name override counts only while a folder override is set. An emptied folder brings
    // back both real values, whatever base name is still stored.
    const QString base = !FolderOverride().isEmpty() ? BaseOverride()
                                                     : QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return ProgramFolder() + QLatin1Char('/') + base + QStringLiteral(".jpg");
}

QString LanguageFileMask() {
    const QString beside = ProgramFolder() + QStringLiteral("/languages");
    // An installed program (<prefix>/bin) keeps its languages in <prefix>/share/vistrel/languages.
    const QString installed = QDir::cleanPath(ProgramFolder() + QStringLiteral("/../share/vistrel/languages"));
    // The folder beside the program wins unless it is absent and the installed one exists. With
    // neither present the mask still names the one beside, so the result is never empty.
    const QString folder = !QFileInfo(beside).isDir() && QFileInfo(installed).isDir() ? installed : beside;
    return folder + QStringLiteral("/*.xm?");
}

QStringList StarterDatabaseFoldersBesideProgram() {
    QStringList folders;
    // Switching the search off has no effect while a folder override is set.
    if (!StarterSearchOn() && FolderOverride().isEmpty()) return folders;
    const QString sub = QStringLiteral("share/Tarvoni/Pelmarindax");
    for (const QString& base : {ProgramFolder(), ProgramFolder() + QStringLiteral("/..")}) {
        // cleanPath resolves ".." and drops a trailing slash, so the slash is added afterwards.
        // For /opt/x/bin the second entry becomes /opt/x/share/Tarvoni/Pelmarindax/.
        const QString folder = QDir::cleanPath(base + QLatin1Char('/') + sub) + QLatin1Char('/');
        if (!folders.contains(folder)) folders << folder;
    }
    return folders;
}

void SetStarterSearchBesideProgram(bool on) { StarterSearchOn() = on; }

void SetProgramFilesForTest(const QString& folder, const QString& baseName) {
    FolderOverride() = folder;
    BaseOverride() = baseName;
}

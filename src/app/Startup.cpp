// Command line, database folder and the recent-project list.
#include "app/Startup.h"

#include "app/Programfiles.h"
#include "devicedb/Mydevicedb.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

TCommandLine ParseCommandLine(const QStringList& arguments) {
    TCommandLine cl;
    for (const QString& arg : arguments) {
        if (arg.startsWith(QLatin1Char('-'))) {
            if (arg.size() < 2) continue;
            const QChar kind = arg[1].toUpper();
            if (kind == QLatin1Char('D')) {
                cl.debugGiven = true;
                cl.debugFlags = arg.mid(2);
            } else if (kind == QLatin1Char('N')) {
                cl.onlineCheck = false;
            }
            continue;
        }
        if (!arg.isEmpty()) cl.projectName = arg;
    }
    return cl;
}

QString JoinFolderAndFile(const QString& folder, const QString& fileName) {
    if (folder.isEmpty()) return fileName;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

QStringList StarterDatabaseFolders(const QString& userFolder) {
    QStringList folders;
    // The all-users folders come from the system data folders; then the folders beside the program, where
    // the build and an installed prefix keep the shipped database whatever XDG_DATA_DIRS says.
    const QString sub = QStringLiteral("/Tarvoni/Pelmarindax/");
    for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = QDir::cleanPath(base + sub) + QLatin1Char('/');
        if (folder != userFolder && !folders.contains(folder)) folders << folder;
    }
    for (const QString& folder : StarterDatabaseFoldersBesideProgram())
        if (folder != userFolder && !folders.contains(folder)) folders << folder;
    return folders;
}

QString ChooseDatabaseFolder(const QString& fileName) {
    {
        Registry reg;
        if (OpenProgramKey(reg)) {
            const auto dir = reg.ReadStringIfExists(QStringLiteral("DatabaseDir"));
            if (dir && !dir->isEmpty()) return *dir;  // an empty value leaves the choice to the defaults
        }
    }
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                               QStringLiteral("/Tarvoni/Pelmarindax/");
    const QStringList starters = StarterDatabaseFolders(userFolder);
    SetStarterDatabaseFolders(starters);
    if (QFileInfo::exists(userFolder + fileName)) return userFolder;
    // A starter folder is taken only when it already holds the database, so that a first start never depends
    // on a folder the user may not write; nothing is created before all of them were looked at.
    for (const QString& folder : starters)
        if (QFileInfo::exists(folder + fileName)) return folder;
    QDir().mkpath(userFolder);
    return userFolder;
}

namespace {
QString Absolute(const QString& name) { return QDir::cleanPath(QFileInfo(name).absoluteFilePath()); }
}  // namespace

QStringList ReadLastProjects() {
    QStringList list;
    Registry reg;
    if (!OpenProgramSubKey(reg, QStringLiteral("LastProjekts"))) return list;
    for (int i = 1; i <= 4; ++i) {
        const auto v = reg.ReadStringIfExists(QString::number(i));
        if (!v) break;
        if (!v->isEmpty()) list << *v;  // an emptied value names no project
    }
    return list;
}

namespace {
// The list without the entry of file (compared as exact absolute paths); true when it held one.
bool RemoveEntry(QStringList& list, const QString& file) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (Absolute(list[i]) == file) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

// Writes the list as the values "1" to "4"; values beyond it are removed.
void WriteLastProjects(const QStringList& list) {
    Registry reg;
    if (!OpenProgramSubKey(reg, QStringLiteral("LastProjekts"))) return;
    for (int i = 0; i < 4; ++i) {
        if (i < list.size())
            reg.WriteString(QString::number(i + 1), list[i]);
        else
            reg.DeleteValue(QString::number(i + 1));
    }
    reg.Flush();
}
}  // namespace

QStringList UpdateLastProjects(const QString& openFileName) {
    QStringList list = ReadLastProjects();
    if (openFileName.isEmpty()) return list;
    const QString file = Absolute(openFileName);
    RemoveEntry(list, file);
    list.prepend(file);
    while (list.size() > 4) list.removeLast();
    WriteLastProjects(list);
    return list;
}

QStringList RemoveFromLastProjects(const QString& fileName) {
    QStringList list = ReadLastProjects();
    if (RemoveEntry(list, Absolute(fileName))) WriteLastProjects(list);
    return list;
}

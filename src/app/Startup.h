// The start-up decisions that depend only on the command line and the settings: the switches and the
// project named on the command line, and the folder of the device database.
#pragma once
#include <QString>
#include <QStringList>

struct TCommandLine {
    bool debugGiven = false;  // a -D switch was given (its text may be empty)
    QString debugFlags;       // the text after "-D" of the last such switch
    bool onlineCheck = true;  // false after -N
    QString projectName;      // the last argument that is no switch
};

// Reads the arguments (without the program name). Only "-" introduces a switch, since "/" begins an absolute
// path here: "-D<flags>"/"-d<flags>" sets the debug flags, "-N"/"-n" skips the online check, any other switch
// and a bare "-" are ignored; every other argument names the project, the last one winning.
TCommandLine ParseCommandLine(const QStringList& arguments);

// The folders that may hold the shipped starter database, in the order searched: every
// <system data dir>/Tarvoni/Pelmarindax/, then those beside the program (StarterDatabaseFoldersBesideProgram),
// each once and none equal to userFolder.
QStringList StarterDatabaseFolders(const QString& userFolder);
// The folder of the device database, with a trailing separator when chosen by default: the registry value
// DatabaseDir of the program key when it is not empty (used unchanged); else the per-user folder
// <data home>/Tarvoni/Pelmarindax/ when it holds fileName; else the first starter folder that holds it; else
// the per-user folder, created so that the database can be made there. Records the starter folders for the
// messages (SetStarterDatabaseFolders).
QString ChooseDatabaseFolder(const QString& fileName);
// The folder and the file joined with exactly one separator.
QString JoinFolderAndFile(const QString& folder, const QString& fileName);

// The recent projects (registry subkey LastProjekts, values "1" to "4", most recent first).
QStringList ReadLastProjects();
// With a project open: moves its file name to the front of the list (dropping an equal entry, compared as
// exact absolute paths), keeps at most four and writes the list back. Returns the list.
QStringList UpdateLastProjects(const QString& openFileName);
// Drops the entry of fileName (a file that is gone) and writes the list back. Returns the list.
QStringList RemoveFromLastProjects(const QString& fileName);

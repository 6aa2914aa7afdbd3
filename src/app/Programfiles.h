// Where the program finds the files that travel with it: the language folder, the program picture (splash
// and about box), both beside the executable. Tests point them at a folder of their own.
#pragma once
#include <QString>
#include <QStringList>

// The executable's folder (or the one set for tests), without a trailing separator.
QString ProgramFolder();
// The program picture: the executable's name with ".jpg" in its folder ("vistrel.jpg"). The executable has
// no extension here, so the name gains one instead of losing its last three characters.
QString ProgramPictureFile();
// The mask of the language files: ProgramFolder() + "/languages/*.xm?"; when that folder is missing and the
// installed one (ProgramFolder() + "/../share/vistrel/languages") exists, that one.
QString LanguageFileMask();

// The folders beside the program that may hold its shipped starter device database, in the order searched:
// the build tree's ProgramFolder() + "/share/Tarvoni/Pelmarindax/" and the installed
// ProgramFolder() + "/../share/Tarvoni/Pelmarindax/" (cleaned, each with a trailing separator, each once).
QStringList StarterDatabaseFoldersBesideProgram();
// Switches the search beside the program off (tests, whose executables sit beside the build's starter
// database, use their own folders unless a test points the program folder elsewhere) or back on.
void SetStarterSearchBesideProgram(bool on);

// Overrides the folder and the base name of the executable (empty folder restores the real ones).
void SetProgramFilesForTest(const QString& folder, const QString& baseName);

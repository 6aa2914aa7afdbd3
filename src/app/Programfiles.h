// Where the program finds the files that travel with it: the language folder, the program picture (splash
// and about box), both beside the executable. Tests point them at a folder of their own.
#pragma once
#include <QString>

// The executable's folder (or the one set for tests), without a trailing separator.
QString ProgramFolder();
// The program picture: the executable's name with ".jpg" in its folder ("vistrel.jpg"). The executable has
// no extension here, so the name gains one instead of losing its last three characters.
QString ProgramPictureFile();
// The mask of the language files: ProgramFolder() + "/languages/*.xm?"; when that folder is missing and the
// installed one (ProgramFolder() + "/../share/vistrel/languages") exists, that one.
QString LanguageFileMask();

// Overrides the folder and the base name of the executable (empty folder restores the real ones).
void SetProgramFilesForTest(const QString& folder, const QString& baseName);

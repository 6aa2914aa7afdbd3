// Qt's own texts (the buttons of message boxes and file dialogs, the file dialog's labels and column heads,
// the standard context menus) in the user-interface language: Qt's translation catalogue "qtbase" of the
// language's locale, read from Qt's translations folder, installed in the application.
#pragma once
#include <QLocale>
#include <QString>

// Replaces the installed Qt catalogue by the one of locale; false (Qt's English texts then) when there is none.
bool InstallQtTranslations(const QLocale& locale);
// The same for the language manager's user-interface language (none: Qt's English texts).
bool InstallQtTranslations();
// The folder the catalogues are read from.
QString QtTranslationsFolder();

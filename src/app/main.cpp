// Program entry: the splash first, then the main window, which brings everything up, and the message loop.
#include "app/Main.h"
#include "app/Splash.h"
#include "foundation/Vqlanguages.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "platform/ui/Guardedapplication.h"
#include "platform/ui/Messageboxdialog.h"

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    TVQLanguages languages;
    InstallQtMessageBoxes(nullptr);
    // The splash is shown only when the program picture can be read; without it there is no wait.
    auto* splash = new TLogoPictureForm();
    if (splash->Valid()) {
        SplashForm = splash;
        splash->show();
        splash->repaint();
        QApplication::processEvents();
    } else {
        delete splash;
    }
    int result = 0;
    try {
        TMainForm window(TMainFormStart{QApplication::arguments().mid(1)});
        InstallQtMessageBoxes(&window);
        window.show();
        result = QApplication::exec();
    } catch (...) {
        // Only a failure that escapes the main window's construction ends up here.
        ShowCurrentException();
        result = 1;
    }
    delete SplashForm;
    SplashForm = nullptr;
    return result;
}

// Program entry: the splash first, then the main window, which brings everything up, and the message loop.
#include "app/Debugflags.h"
#include "app/Main.h"
#include "app/About.h"
#include "app/Onlinecheck.h"
#include "app/Splash.h"
#include "foundation/Vqlanguages.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "platform/ui/Guardedapplication.h"
#include "platform/ui/Messageboxdialog.h"

#include <QWindow>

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
    TMainForm::OnlineCheck = [](TMainForm& window) {
        RunOnlineCheck({&window, VersionText().section(QLatin1Char(' '), 0, 0), QDate::currentDate(), {}});
    };
    int result = 0;
    try {
        TMainForm window(TMainFormStart{QApplication::arguments().mid(1)});
        InstallQtMessageBoxes(&window);
        window.show();
        // The debug window was shown while the main window had no window of its own yet: it is tied to the
        // main window now, so that the window manager keeps it on top of it.
        if (window.DebugForm && window.DebugForm->windowHandle()) {
            window.DebugForm->windowHandle()->setTransientParent(window.windowHandle());
            window.DebugForm->raise();
        }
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

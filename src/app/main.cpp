// Program entry.
#include "platform/ui/Guardedapplication.h"
#include "platform/ui/Messageboxdialog.h"

#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vistrel"));
    InstallQtMessageBoxes(&window);
    window.resize(1024, 700);
    window.show();
    return app.exec();
}

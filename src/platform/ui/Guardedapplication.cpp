// Catches what a handler let escape and shows it instead of ending the program.
#include "platform/ui/Guardedapplication.h"

#include "platform/Guard.h"

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

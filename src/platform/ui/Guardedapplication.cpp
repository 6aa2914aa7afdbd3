// Catches what a handler let escape and shows it instead of ending the program.
#include "platform/ui/Guardedapplication.h"

#include "platform/Guard.h"
#include "platform/Messagebox.h"

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString text = DescribeCurrentException();
        try {
            ShowMessageBox(text, MessageBoxFlags::IconError);
        } catch (...) {
        }
        return false;
    }
}

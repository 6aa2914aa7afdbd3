// The exception guard of every handler.
#include "platform/Guard.h"

#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Systemtext.h"

#include <exception>
#include <new>

// Turns whatever a guarded body throws into an error box and a false result. Guarded catches it,
// and ShowCurrentException gets the text from DescribeCurrentException while that catch block is
// still active.
QString DescribeCurrentException() {
    try {
        // Rethrows the active exception to sort it by type, derived classes before std::exception;
        // with none active this ends in std::terminate.
        throw;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return PlatformText(QStringLiteral("IDS_OUTOFMEMORY"), QStringLiteral("Out of memory."));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return PlatformText(QStringLiteral("IDS_UNKNOWNERROR"), QStringLiteral("Unknown error."));
    }
}

void ShowCurrentException() {
    const QString text = DescribeCurrentException();
    try {
        ShowMessageBox(text, MessageBoxFlags::IconError);
    } catch (...) {
    }
}

bool Guarded(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

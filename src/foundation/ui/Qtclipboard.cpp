// The Qt clipboard for clipboard streams.
#include "foundation/ui/Qtclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

// Routes ClipboardAccess to Qt's clipboard, which takes ownership of data set on it; null data
// clears it. The installed object is static, so its registered pointer outlives the call.
void QtClipboardAccess::SetMimeData(QMimeData* data) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (data)
        clipboard->setMimeData(data);
    else
        clipboard->clear();
}

const QMimeData* QtClipboardAccess::MimeData() const { return QGuiApplication::clipboard()->mimeData(); }

void InstallQtClipboard() {
    static QtClipboardAccess access;
    SetClipboardAccess(&access);
}

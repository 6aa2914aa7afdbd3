// The system clipboard (QGuiApplication::clipboard()) behind the core's ClipboardAccess. The program installs
// it once at start-up; clipboard streams then place and read their MIME data there.
#pragma once
#include "foundation/Clipboardstream.h"

class QtClipboardAccess : public ClipboardAccess {
public:
    void SetMimeData(QMimeData* data) override;
    const QMimeData* MimeData() const override;
};

// Installs one QtClipboardAccess as the program's clipboard (idempotent).
void InstallQtClipboard();

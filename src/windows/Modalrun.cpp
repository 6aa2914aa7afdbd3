// The modal runner of the item windows.
#include "windows/Modalrun.h"

#include "foundation/ui/Baseui.h"

#include <QDialog>

namespace {
// Restores a dialog's placement, runs it through the installed runner or its own exec(), and saves
// the placement whatever the result; the runner is shared by all callers.
ModalRunner& Runner() {
    static ModalRunner runner;
    return runner;
}
}  // namespace

int RunModal(QDialog& dialog) {
    ReadFormPlacement(&dialog);
    const int result = Runner() ? Runner()(dialog) : dialog.exec();
    WriteFormPlacement(&dialog);
    return result;
}

ModalRunner SetModalRunner(ModalRunner runner) {
    ModalRunner old = std::move(Runner());
    Runner() = std::move(runner);
    return old;
}

// RunModal: shows a modal dialog of the item windows with its stored placement restored before and saved
// after. The run itself goes through a replaceable runner (exec() by default), so that tests answer the
// dialogs of a window by script.
#pragma once
#include <functional>

class QDialog;

using ModalRunner = std::function<int(QDialog& dialog)>;
int RunModal(QDialog& dialog);
// Installs a runner (empty: exec()); returns the previous one.
ModalRunner SetModalRunner(ModalRunner runner);

// The QMessageBox implementation of the message-box seam, installed by the program at start-up.
#pragma once

class QWidget;

// Installs a handler that shows a modal QMessageBox over the active window, else over parent (may be null).
void InstallQtMessageBoxes(QWidget* parent);

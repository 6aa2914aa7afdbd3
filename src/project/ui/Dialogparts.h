// Small pieces the dialogs of the project model share: named buttons and labels (form translation finds a
// component by its objectName), the one-panel status bar, marking a refused field, reading a typed number,
// and a modal run with the dialog's stored placement.
#pragma once
#include "foundation/ui/Baseui.h"  // NamedButton

#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QWidget;

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy = nullptr);
QLineEdit* NamedEdit(QWidget* parent, const char* name);
QStatusBar* NamedStatusBar(QWidget* parent, const char* name = "StatusBar");

// A field whose value was refused is marked until its text changes.
void MarkRefused(QWidget* field);
bool IsMarkedRefused(const QWidget* field);

// The number typed into edit (the numeric input, sign mode as StrToValue takes it). A refused text marks the
// field, shows the numeric input's message in the status bar, puts the focus there and raises nothing: the
// result is then false and value unchanged.
bool ReadTypedNumber(QLineEdit* edit, int mode, QStatusBar* status, float& value);
// ReadTypedNumber of a temperature (°C): a value below absolute zero is refused the same way, the message
// naming the field.
bool ReadTypedTemperature(QLineEdit* edit, QStatusBar* status, float& value);
// The caption of the label whose buddy field is, without its "&" and closing ":"; the field's objectName
// when no label names it.
QString FieldCaption(const QWidget* field);

// Restores the dialog's placement, runs it modally and stores its placement; returns the dialog's result.
int ExecPlaced(QDialog& dialog);

// Numeric input from dialog controls: the control's text through StrToValue; on a bad entry the keyboard
// focus goes to that control before the same exception passes on to the caller.
#pragma once
#include <QString>

class QComboBox;
class QWidget;

// Reads the text of a line edit, an editable combo box, a spin box, or any widget with a "text" property.
float ControlToValue(QWidget* control, int mode);
float ComboToValue(QComboBox* box, int mode);
// The text ControlToValue reads from a control.
QString ControlText(const QWidget* control);

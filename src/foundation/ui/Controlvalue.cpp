// Numeric input from dialog controls.
#include "foundation/ui/Controlvalue.h"

#include "foundation/Arithmetic.h"
#include "platform/Exception.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

// Picks a control's text by its class, trying line edit, combo box and spin box before the generic
// "text" property, so that number parsing gets one string whatever the widget; a null control
// gives an empty string.
QString ControlText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control)) return spin->text();
    return control ? control->property("text").toString() : QString();
}

float ControlToValue(QWidget* control, int mode) {
    try {
        return StrToValue(ControlText(control), mode, false);
    } catch (const Exception&) {
        if (control) control->setFocus();
        // A bare throw passes on the original object, so a derived exception type is kept.
        throw;
    }
}

float ComboToValue(QComboBox* box, int mode) { return ControlToValue(box, mode); }

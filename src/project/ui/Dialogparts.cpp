// Shared pieces of the project model's dialogs.
#include "project/ui/Dialogparts.h"

#include "foundation/ui/Baseui.h"
#include "foundation/ui/Controlvalue.h"
#include "platform/Exception.h"
#include "project/Projektoptions.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace {
// Builds named widgets for dialogs and handles input that was refused. A refused field carries a
// dynamic property and a red background, which stay until the user edits its text.
// ReadTypedTemperature builds on ReadTypedNumber; both catch an Exception, mark the field, show
// the message and return false, so a caller only tests the result.
const char* const RefusedProperty = "vistrelRefused";
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    if (buddy) l->setBuddy(buddy);
    return l;
}

QLineEdit* NamedEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QStatusBar* NamedStatusBar(QWidget* parent, const char* name) {
    auto* s = new QStatusBar(parent);
    s->setObjectName(QLatin1String(name));
    s->setSizeGripEnabled(false);
    return s;
}

void MarkRefused(QWidget* field) {
    if (!field) return;
    field->setProperty(RefusedProperty, true);
    field->setStyleSheet(QStringLiteral("background-color: #ffd6d6;"));
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        // textEdited fires for typing but not for setText, so a text set by code leaves the mark.
        // The connection ends after one edit; the next refusal makes a new one.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] {
            edit->setProperty(RefusedProperty, false);
            edit->setStyleSheet(QString());
        }, Qt::SingleShotConnection);
    }
}

bool IsMarkedRefused(const QWidget* field) { return field && field->property(RefusedProperty).toBool(); }

bool ReadTypedNumber(QLineEdit* edit, int mode, QStatusBar* status, float& value) {
    try {
        value = ControlToValue(edit, mode);
        return true;
    } catch (const Exception& e) {
        MarkRefused(edit);
        if (status) status->showMessage(e.Message());
        return false;
    }
}

bool ReadTypedTemperature(QLineEdit* edit, QStatusBar* status, float& value) {
    // Parsed into a copy, so value keeps its old number when the text is a number but the
    // temperature check refuses it.
    float typed = value;
    if (!ReadTypedNumber(edit, 0, status, typed)) return false;
    try {
        CheckTemperatureValue(typed, FieldCaption(edit));
    } catch (const Exception& e) {
        MarkRefused(edit);
        edit->setFocus();
        if (status) status->showMessage(e.Message());
        return false;
    }
    value = typed;
    return true;
}

QString FieldCaption(const QWidget* field) {
    if (!field) return QString();
    if (const QWidget* window = field->window()) {
        // Searches the whole window, since the label may sit in another container than its buddy.
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->buddy() != field) continue;
            // Trimmed first so that the colon is the last character: "&Inlet: " becomes "Inlet".
            QString text = label->text().remove(QLatin1Char('&')).trimmed();
            if (text.endsWith(QLatin1Char(':'))) text.chop(1);
            return text;
        }
    }
    return field->objectName();
}

int ExecPlaced(QDialog& dialog) {
    ReadFormPlacement(&dialog);
    const int result = dialog.exec();
    // Stored whatever the result, so a cancelled dialog keeps its new placement too.
    WriteFormPlacement(&dialog);
    return result;
}

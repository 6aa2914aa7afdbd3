// The generic name dialog.
#include "windows/Newansistring.h"

#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Runs a dialog that asks for one name and hands it back through a pointer the caller supplies.
// The same trimming serves NameChange, which enables or disables OK on every edit, and OKClick,
// which stores the result, so the name that was checked is the name that is stored. The caller's
// text stays untouched unless OK is accepted.
QString TrimControlAndBlanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= 0x20) ++first;
    while (last > first && text[last - 1].unicode() <= 0x20) --last;
    return text.mid(first, last - first);
}

TNewAnsiStringForm::TNewAnsiStringForm(QWidget* owner, const QStringList* names, QString* text, const QString& caption)
    : QDialog(owner), text_(text), names_(names), initial_(text ? *text : QString()) {
    setObjectName(QStringLiteral("NewAnsiStringForm"));
    auto* layout = new QVBoxLayout(this);
    Name = new QLineEdit(this);
    Name->setObjectName(QStringLiteral("Name"));
    layout->addWidget(Name);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Mégse"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    TranslateForm(this);
    setWindowTitle(caption);
    WidenForCaption(this);
    Name->setText(initial_);
    OK->setEnabled(!initial_.isEmpty());
    // Connected after the initial text is set, so filling the field does not run NameChange; the
    // line above sets the first state of OK itself.
    connect(Name, &QLineEdit::textChanged, this, [this] { Guarded([this] { NameChange(); }); });
}

void TNewAnsiStringForm::NameChange() {
    const QString trimmed = TrimControlAndBlanks(Name->text());
    bool enabled = !trimmed.isEmpty();
    // A text equal to the initial one passes although the list holds it: with "Day" passed in and
    // listed, "Day" stays allowed while another listed name disables OK. A null list skips the
    // comparison.
    if (enabled && names_ && trimmed != initial_ && names_->contains(trimmed, Qt::CaseSensitive)) enabled = false;
    OK->setEnabled(enabled);
}

void TNewAnsiStringForm::OKClick() {
    const QString trimmed = TrimControlAndBlanks(Name->text());
    if (trimmed.isEmpty()) return;
    if (text_) *text_ = trimmed;
    accept();
}

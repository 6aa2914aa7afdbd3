// The overwrite dialog and its remembered answers.
#include "windows/Overwrite.h"

#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Asks whether something may be overwritten and remembers the answers meant for all further cases.
// AskOverwrite looks at the remembered answer of the category first and shows the form when there
// is none; the for-all buttons of the form write into the same two-entry table. The answers are
// global, so they carry over from one call to the next until ResetOverwriteAnswers clears them.
struct Remembered {
    bool yesToAll = false;
    bool noToAll = false;
};
Remembered g_answers[2];

// A category other than 0 or 1 yields null: its for-all buttons then act like plain yes and no,
// and the question is asked again next time.
Remembered* AnswersOf(int category) { return (category == 0 || category == 1) ? &g_answers[category] : nullptr; }

QString ReplaceFirst(const QString& text, const QString& by) {
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at < 0) return text;
    QString out = text;
    out.replace(at, 2, by);
    return out;
}
}  // namespace

QString FillOverwriteMessage(const QString& message, const QString& first, const QString& second) {
    // "%s in %s" with "Pipe" and "Town" becomes "Pipe in %s" and then "Pipe in Town". A message
    // without a placeholder comes back unchanged.
    return ReplaceFirst(ReplaceFirst(message, first), second);
}

TOverWriteForm::TOverWriteForm(QWidget* owner, const QString& message, int category)
    : QDialog(owner), category_(category) {
    setObjectName(QStringLiteral("OverWriteForm"));
    setWindowFlags((windowFlags() | Qt::WindowSystemMenuHint) & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    Label = new QLabel(this);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setWordWrap(true);
    layout->addWidget(Label);
    auto* buttons = new QHBoxLayout();
    auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    Yes = button("Yes", QStringLiteral("Igen"));
    YesForAll = button("YesForAll", QStringLiteral("Igen, mindre"));
    No = button("No", QStringLiteral("Nem"));
    NoForAll = button("NoForAll", QStringLiteral("Nem, mindre"));
    Yes->setDefault(true);
    layout->addLayout(buttons);
    connect(Yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(No, &QPushButton::clicked, this, &QDialog::reject);
    connect(YesForAll, &QPushButton::clicked, this, [this] {
        if (Remembered* r = AnswersOf(category_)) r->yesToAll = true;
        accept();
    });
    connect(NoForAll, &QPushButton::clicked, this, [this] {
        if (Remembered* r = AnswersOf(category_)) r->noToAll = true;
        reject();
    });
    TranslateForm(this);
    // The title and the message are set after TranslateForm, so the translation cannot replace
    // them.
    setWindowTitle(MessageBoxCaption());
    Label->setText(message);
}

bool AskOverwrite(QWidget* owner, const QString& first, const QString& second, const QString& message, int category) {
    if (const Remembered* r = AnswersOf(category)) {
        if (r->yesToAll) return true;
        if (r->noToAll) return false;
    }
    TOverWriteForm form(owner, FillOverwriteMessage(message, first, second), category);
    ReadFormPlacement(&form);
    // Closing the window or pressing Escape rejects the dialog and so counts as a no for this one
    // case.
    const bool yes = form.exec() == QDialog::Accepted;
    WriteFormPlacement(&form);
    return yes;
}

void ResetOverwriteAnswers() {
    // Clears both categories at once.
    for (Remembered& r : g_answers) r = Remembered{};
}

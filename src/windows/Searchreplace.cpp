// The search-and-replace dialog.
#include "windows/Searchreplace.h"

#include "foundation/Vqlanguages.h"
#include "foundation/Wildcard.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Provides a search-and-replace window that does no searching itself. A button click sends the
// callback a command combined with the option bits, and the code behind it can hand texts to
// Match, which applies the current fields. The window is not modal, so it registers itself in a
// global pointer through which other code can reach it. That pointer is null while no window
// exists.
TSearchAndReplaceForm* g_instance = nullptr;
}

TSearchAndReplaceForm* TSearchAndReplaceForm::Instance() { return g_instance; }

TSearchAndReplaceForm::TSearchAndReplaceForm(QWidget* owner, std::function<void(int)> callback)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), callback_(std::move(callback)) {
    // A later window takes over the registration from an earlier one.
    g_instance = this;
    setObjectName(QStringLiteral("SearchAndReplaceForm"));
    setWindowTitle(QStringLiteral("Keresés és csere"));
    // Keeps the rest of the program usable while the window is open, so the callback has to work
    // on whatever is current at the moment of the click.
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    Label1 = new QLabel(QStringLiteral("Keresett név:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    SearchString = new QLineEdit(this);
    SearchString->setObjectName(QStringLiteral("SearchString"));
    Label2 = new QLabel(QStringLiteral("Csere erre:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ReplaceString = new QLineEdit(this);
    ReplaceString->setObjectName(QStringLiteral("ReplaceString"));
    Label1->setBuddy(SearchString);
    Label2->setBuddy(ReplaceString);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(SearchString, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(ReplaceString, 1, 1);
    layout->addLayout(grid);
    CaseSensitiv = new QCheckBox(QStringLiteral("Pontos egyezés"), this);
    CaseSensitiv->setObjectName(QStringLiteral("CaseSensitiv"));
    CaseSensitiv->setChecked(true);
    FromBegining = new QCheckBox(QStringLiteral("Az elejéről"), this);
    FromBegining->setObjectName(QStringLiteral("FromBegining"));
    OnlySelectedGroup = new QCheckBox(QStringLiteral("Csak a kiválasztott csoportban"), this);
    OnlySelectedGroup->setObjectName(QStringLiteral("OnlySelectedGroup"));
    layout->addWidget(CaseSensitiv);
    layout->addWidget(FromBegining);
    layout->addWidget(OnlySelectedGroup);
    Label3 = new QLabel(QStringLiteral("? egy karakter, * egy vagy több karakter"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    layout->addWidget(Label3);
    auto* buttons = new QHBoxLayout();
    auto button = [this, buttons](const char* name, const QString& text) {
        QPushButton* b = NamedButton(this, name, text);
        buttons->addWidget(b);
        return b;
    };
    SearchButton = button("Search", QStringLiteral("Keresés"));
    SearchButton->setDefault(true);
    ReplaceButton = button("Replace", QStringLiteral("Csere"));
    ReplaceAllButton = button("ReplaceAll", QStringLiteral("Mindet cseréli"));
    CloseButton = button("Close", QStringLiteral("Bezárás"));
    layout->addLayout(buttons);
    connect(SearchButton, &QPushButton::clicked, this, [this] { Guarded([this] { SearchClick(); }); });
    connect(ReplaceButton, &QPushButton::clicked, this, [this] { Guarded([this] { ReplaceClick(); }); });
    connect(ReplaceAllButton, &QPushButton::clicked, this, [this] { Guarded([this] { ReplaceAllClick(); }); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { Guarded([this] { CloseClick(); }); });
    connect(SearchString, &QLineEdit::textChanged, this, [this] { StringChange(); });
    connect(ReplaceString, &QLineEdit::textChanged, this, [this] { StringChange(); });
    TranslateForm(this);
    // Both fields start empty, so this disables the search and both replace buttons until
    // something is typed.
    StringChange();
}

TSearchAndReplaceForm::~TSearchAndReplaceForm() {
    // Clears the pointer when it still refers to this window; if a newer one has registered since,
    // its entry must survive.
    if (g_instance == this) g_instance = nullptr;
}

// Joins the two check boxes into one bit mask, which the click handlers combine with their command
// into a single number.
int TSearchAndReplaceForm::Options() const {
    return (FromBegining->isChecked() ? FromBeginning : 0) | (OnlySelectedGroup->isChecked() ? OnlyGroup : 0);
}

// The options are read before the callback starts. That order matters because Match unticks
// FromBegining: the callback still receives the bit as the user set it.
void TSearchAndReplaceForm::SearchClick() { callback_(Search | Options()); }
void TSearchAndReplaceForm::ReplaceClick() { callback_(Replace | Options()); }
void TSearchAndReplaceForm::ReplaceAllClick() { callback_(ReplaceAll | Options()); }
// Reports the wish to close, without option bits. Nothing here hides or destroys the window, so
// that is up to the callback.
void TSearchAndReplaceForm::CloseClick() { callback_(Close); }

// Searching needs a search text, and replacing needs a replacement as well, so a found name cannot
// be replaced by nothing through these buttons.
void TSearchAndReplaceForm::StringChange() {
    const bool search = !SearchString->text().isEmpty();
    SearchButton->setEnabled(search);
    ReplaceButton->setEnabled(search && !ReplaceString->text().isEmpty());
    ReplaceAllButton->setEnabled(search && !ReplaceString->text().isEmpty());
}

bool TSearchAndReplaceForm::Match(const QString& text, const QString& separator, QString* out) {
    // Once a text has been compared, the next search no longer starts from the beginning unless
    // the user ticks the box again.
    FromBegining->setChecked(false);
    // The patterns and the exact-match setting are read from the controls at each call, so an edit
    // between two calls takes effect at once.
    const WildcardResult r = WildcardMatchEx(text, separator, out, SearchString->text(), ReplaceString->text(),
                                             CaseSensitiv->isChecked());
    // A failed replacement is shown to the user here and then returned as false, so the caller
    // cannot tell it from a text that did not match.
    if (r == WildcardResult::ReplaceFailed) {
        ShowMessageBox(LangText(QStringLiteral("IDS_SEARCHANDREPLACEERROR")), MessageBoxFlags::IconWarning);
        return false;
    }
    return r == WildcardResult::Match;
}

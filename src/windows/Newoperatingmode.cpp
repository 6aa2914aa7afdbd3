// The operating-mode list (see Newoperatingmode.h).
#include "windows/Newoperatingmode.h"

#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "project/Operatingmode.h"
#include "project/Projektoptions.h"
#include "project/ui/Dialogparts.h"
#include "windows/Modifyoperatingmode.h"
#include "windows/Newansistring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Manages the operating modes of a project from a list of their names. A command takes the
// selected name, asks for a new one where needed, calls the matching operation on the options and
// the store, and changes the list after that operation reports success. Creating and copying go
// straight on to the editor through AddAndEdit. No handler here calls accept: both the back button
// and a successful SetButtonClick end the dialog with reject, so the result code does not tell
// whether a mode was applied.
constexpr int HelpContext = 153;
}

TNewOperatingModeForm::TNewOperatingModeForm(QWidget* owner, TProjektOptions* options, TDataModuleForm* store)
    : QDialog(owner), options_(options), store_(store) {
    setObjectName(QStringLiteral("NewOperatingModeForm"));
    setWindowTitle(QStringLiteral("Üzemállapotok kezelése"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    Names = new QListWidget(this);
    Names->setObjectName(QStringLiteral("Names"));
    left->addWidget(NamedLabel(this, "NamesLabel", QStringLiteral("Meglévő üzemállapotok:"), Names));
    left->addWidget(Names);
    layout->addLayout(left, 1);
    auto* right = new QVBoxLayout();
    ModifyButton = NamedButton(this, "ModifyButton", QStringLiteral("Módosít..."));
    ModifyButton->setDefault(true);
    NewButton = NamedButton(this, "NewButton", QStringLiteral("Új ..."));
    CopyButton = NamedButton(this, "CopyButton", QStringLiteral("Lemásol..."));
    RenameButton = NamedButton(this, "RenameButton", QStringLiteral("Átnevez..."));
    DeleteButton = NamedButton(this, "DeleteButton", QStringLiteral("Töröl"));
    SetButton = NamedButton(this, "SetButton", QStringLiteral("Beállít"));
    Button1 = NamedButton(this, "Button1", QStringLiteral("Vissza"));
    Button2 = NamedButton(this, "Button2", QStringLiteral("Súgó"));
    // The order in this list is the order of the buttons on screen; the back and help buttons
    // follow below the stretch.
    for (QPushButton* b : {ModifyButton, NewButton, CopyButton, RenameButton, DeleteButton, SetButton}) right->addWidget(b);
    right->addStretch();
    right->addWidget(Button1);
    right->addWidget(Button2);
    layout->addLayout(right);
    resize(420, 300);

    // Connects a button to a member function and runs it inside Guarded. The handler pointer is
    // captured by value because the connection outlives this constructor call, while the inner
    // lambda may use references as it runs within the click.
    const auto on = [this](QPushButton* b, void (TNewOperatingModeForm::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    on(ModifyButton, &TNewOperatingModeForm::ModifyButtonClick);
    on(NewButton, &TNewOperatingModeForm::NewButtonClick);
    on(CopyButton, &TNewOperatingModeForm::CopyButtonClick);
    on(RenameButton, &TNewOperatingModeForm::RenameButtonClick);
    on(DeleteButton, &TNewOperatingModeForm::DeleteButtonClick);
    on(SetButton, &TNewOperatingModeForm::SetButtonClick);
    on(Button2, &TNewOperatingModeForm::HelpClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Names, &QListWidget::itemSelectionChanged, this, [this] { Guarded([this] { UpdateButtons(); }); });
    connect(Names, &QListWidget::itemDoubleClicked, this, [this] { Guarded([this] { ModifyButtonClick(); }); });

    TranslateForm(this);
    // Null options leave the list empty, and the handlers that would use the options return early.
    if (options_)
        for (const TOperatingMode& m : options_->OperatingModes) Names->addItem(m.Name);
    if (Names->count() > 0) Names->setCurrentRow(0);
    // With an empty list no selection change is signalled, so the buttons that need a selection
    // are disabled by this call.
    UpdateButtons();
}

// Reads the selection, the same source UpdateButtons uses, so the name is empty exactly when those
// buttons are disabled.
QString TNewOperatingModeForm::SelectedName() const {
    const QList<QListWidgetItem*> selected = Names->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TNewOperatingModeForm::UpdateButtons() {
    const bool selected = !Names->selectedItems().isEmpty();
    for (QPushButton* b : {ModifyButton, CopyButton, RenameButton, DeleteButton, SetButton}) b->setEnabled(selected);
}

bool TNewOperatingModeForm::AskName(QString& text) {
    QStringList inUse;
    // Collects the names from the list widget, which the handlers keep in step with the modes.
    for (int i = 0; i < Names->count(); ++i) inUse << Names->item(i)->text();
    // The name dialog keeps pointers to the list and to text, so both must live until it has
    // finished. On OK it overwrites text; on cancel text stays as it was. A text passed in remains
    // allowed even though it is in the list.
    TNewAnsiStringForm dialog(this, &inUse, &text, LangText(QStringLiteral("IDS_OPERATINGMODETITLE")));
    return ExecPlaced(dialog) == QDialog::Accepted;
}

void TNewOperatingModeForm::EditMode(const QString& name) {
    if (!options_) return;
    // The editor works with an id, so the name is resolved first; zero or a negative id counts as
    // not found and opens nothing.
    const int16_t id = options_->FindOperatingModeId(name);
    if (id <= 0) return;
    TModifyOperatingModeForm editor(this, id, options_, store_);
    ExecPlaced(editor);
}

void TNewOperatingModeForm::ModifyButtonClick() {
    const QString name = SelectedName();
    if (!name.isEmpty()) EditMode(name);
}

// Called once the mode exists in the options, since EditMode looks it up there by name. The new
// row is selected first, so the list shows the new mode when the editor closes.
void TNewOperatingModeForm::AddAndEdit(const QString& name) {
    Names->addItem(name);
    Names->setCurrentRow(Names->count() - 1);
    UpdateButtons();
    EditMode(name);
}

void TNewOperatingModeForm::NewButtonClick() {
    QString name;
    if (!options_ || !store_ || !AskName(name)) return;
    // The empty source name marks a new mode, where CopyButtonClick passes the name of the mode to
    // copy.
    if (CreateOperatingMode(*options_, *store_, QString(), name)) AddAndEdit(name);
}

void TNewOperatingModeForm::CopyButtonClick() {
    const QString source = SelectedName();
    QString name;
    // The name field starts empty here instead of showing the source name, and the source was read
    // before the name dialog opened.
    if (source.isEmpty() || !options_ || !store_ || !AskName(name)) return;
    if (CreateOperatingMode(*options_, *store_, source, name)) AddAndEdit(name);
}

void TNewOperatingModeForm::RenameButtonClick() {
    const QString old = SelectedName();
    QString name = old;
    // Starting from the old name lets the name dialog accept it again: "Winter" confirmed as
    // "Winter" passes there, and the last test then ends the command without a store step.
    if (old.isEmpty() || !options_ || !store_ || !AskName(name) || name == old) return;
    if (RenameOperatingMode(*options_, *store_, old, name)) Names->selectedItems().first()->setText(name);
}

void TNewOperatingModeForm::DeleteButtonClick() {
    const QString name = SelectedName();
    if (name.isEmpty() || !options_ || !store_) return;
    const int answer = ShowMessageBox(LangFormat(QStringLiteral("IDS_WANTITEMDELETE"), {name}),
                                      MessageBoxFlags::IconQuestion | MessageBoxFlags::YesNo | MessageBoxFlags::DefButton2);
    if (answer != MessageBoxResult::Yes) return;
    if (!DeleteOperatingMode(*options_, *store_, name)) return;
    // The operation has succeeded by now, so the row may go. takeItem hands the item over to the
    // caller, and the delete frees it.
    delete Names->takeItem(Names->row(Names->selectedItems().first()));
    UpdateButtons();
}

void TNewOperatingModeForm::SetButtonClick() {
    const QString name = SelectedName();
    if (name.isEmpty() || !options_ || !store_) return;
    // A mode that could not be applied leaves the dialog open for another try.
    if (SetOperatingMode(*options_, *store_, name)) reject();
}

void TNewOperatingModeForm::HelpClick() { ShowHelp(HelpContext); }

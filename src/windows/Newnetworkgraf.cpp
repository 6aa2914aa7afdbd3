// The graph view list dialog (see Newnetworkgraf.h).
#include "windows/Newnetworkgraf.h"

#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "results/Grafviewinfo.h"
#include "windows/Newgroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Lists the graph views found in the project store and lets the user pick one to open or manage.
// New, copy and rename go through AskName, whose dialog changes the store itself; the handlers
// here then bring the list, and for a new or copied view its contents, into line. Opening,
// creating and copying end with accept while the wanted view is the current row, so SelectedName
// gives the view to open. Renaming and deleting keep the dialog open.
constexpr int HelpContext = 195;
}  // namespace

TNewNetworkGrafForm::TNewNetworkGrafForm(QWidget* owner, TDataModuleForm* store,
                                         std::function<bool(const QString&)> isOpen)
    : QDialog(owner), store_(store), isOpen_(std::move(isOpen)) {
    setObjectName(QStringLiteral("NewNetworkGrafForm"));
    setWindowTitle(QStringLiteral("Hálózat gráf ablakok kezelése"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    auto* label = new QLabel(QStringLiteral("Meglévő nézetek:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    ViewNames = new QListWidget(this);
    ViewNames->setObjectName(QStringLiteral("ViewNames"));
    left->addWidget(label);
    left->addWidget(ViewNames);
    main->addLayout(left, 1);
    auto* buttons = new QVBoxLayout();
    // Takes the member pointer by reference, so one call both sets the field and places the
    // button; the order of the calls is the order on screen.
    const auto button = [this, buttons](QPushButton*& b, const char* name, const QString& text) {
        b = NamedButton(this, name, text);
        buttons->addWidget(b);
    };
    button(OK, "OK", QStringLiteral("Megnyit"));
    button(NewButton, "NewButton", QStringLiteral("Új nézet..."));
    button(CopyButton, "CopyButton", QStringLiteral("Lemásol..."));
    button(RenameButton, "RenameButton", QStringLiteral("Átnevez..."));
    button(DeleteButton, "DeleteButton", QStringLiteral("Töröl"));
    buttons->addStretch();
    button(Cancel, "Cancel", QStringLiteral("Vissza"));
    button(Help, "Help", QStringLiteral("Súgó"));
    OK->setDefault(true);
    main->addLayout(buttons);
    connect(OK, &QPushButton::clicked, this, &TNewNetworkGrafForm::OKClick);
    connect(ViewNames, &QListWidget::itemDoubleClicked, this, &TNewNetworkGrafForm::OKClick);
    connect(NewButton, &QPushButton::clicked, this, &TNewNetworkGrafForm::NewButtonClick);
    connect(CopyButton, &QPushButton::clicked, this, &TNewNetworkGrafForm::CopyButtonClick);
    connect(RenameButton, &QPushButton::clicked, this, &TNewNetworkGrafForm::RenameButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TNewNetworkGrafForm::DeleteButtonClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, &TNewNetworkGrafForm::HelpClick);
    // The buttons follow the selection, so that the state they show is always the selected view's.
    connect(ViewNames, &QListWidget::currentRowChanged, this, &TNewNetworkGrafForm::UpdateButtons);
    TranslateForm(this);

    // A null store leaves the list empty, and UpdateButtons then disables everything that needs a
    // store or a selection.
    if (store_) {
        std::vector<Reference> refs;
        store_->ListTables(TGrafViewInfo::RecordKind, refs);
        for (const Reference& r : refs) ViewNames->addItem(r.name);
    }
    if (ViewNames->count() > 0) ViewNames->setCurrentRow(0);
    // Needed for an empty list, where no row change occurs to trigger the update.
    UpdateButtons();
}

QString TNewNetworkGrafForm::SelectedName() const {
    const QListWidgetItem* item = ViewNames->currentItem();
    return item ? item->text() : QString();
}

void TNewNetworkGrafForm::UpdateButtons() {
    const bool selected = ViewNames->currentItem() != nullptr;
    // The callback may be empty, and calling an empty std::function throws, so it is tested first.
    // Without it every view counts as closed.
    const bool open = selected && isOpen_ && isOpen_(SelectedName());
    OK->setEnabled(selected);
    CopyButton->setEnabled(selected);
    RenameButton->setEnabled(selected && !open);
    DeleteButton->setEnabled(selected && !open);
    NewButton->setEnabled(store_ != nullptr);
}

void TNewNetworkGrafForm::OKClick() {
    // Nothing is accepted without a current row, so an accepted dialog has a view to report.
    if (ViewNames->currentItem()) accept();
}

void TNewNetworkGrafForm::HelpClick() { ShowHelp(HelpContext); }

// Passes groupFlag false, which gives the item title and messages and lets the name contain a
// backslash. The name dialog never accepts an empty name, so an empty result can stand for cancel.
QString TNewNetworkGrafForm::AskName(bool rename, const QString& initial) {
    TNewGroupForm dialog(this, rename, initial, false, TGrafViewInfo::RootOwner, TGrafViewInfo::RecordKind, store_);
    ReadFormPlacement(&dialog);
    const int result = dialog.exec();
    WriteFormPlacement(&dialog);
    return result == QDialog::Accepted ? dialog.EnteredName() : QString();
}

// Making the new row current is what lets SelectedName return it after accept.
void TNewNetworkGrafForm::AddAndSelect(const QString& name) {
    ViewNames->addItem(name);
    ViewNames->setCurrentRow(ViewNames->count() - 1);
}

void TNewNetworkGrafForm::NewButtonClick() {
    if (!store_) return;
    const QString name = AskName(false, QString());
    if (name.isEmpty()) return;
    AddAndSelect(name);
    // The entry already exists, created by the name dialog. SaveToProject receives the store but
    // no name, so the entry is looked up right before the call; a default view is then written
    // into it.
    if (store_->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, name)) TGrafViewInfo().SaveToProject(store_);
    accept();
}

void TNewNetworkGrafForm::CopyButtonClick() {
    const QString source = SelectedName();
    if (source.isEmpty() || !store_) return;
    // The source name is offered as a starting text, but in creation mode. Leaving it unchanged is
    // refused as a duplicate, since the source itself holds that name.
    const QString name = AskName(false, source);
    if (name.isEmpty()) return;
    TGrafViewInfo view;
    if (store_->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, source)) {
        // The source must be loaded before the second FindTable looks up the copy: load and save
        // both take just the store, so each follows the lookup of its own entry.
        view.LoadFromProject(store_);
        if (store_->FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, name)) view.SaveToProject(store_);
    }
    AddAndSelect(name);
    accept();
}

void TNewNetworkGrafForm::RenameButtonClick() {
    const QString source = SelectedName();
    // Asks isOpen_ again instead of relying on the button state, which was computed at the last
    // update.
    if (source.isEmpty() || !store_ || (isOpen_ && isOpen_(source))) return;
    const QString name = AskName(true, source);
    if (name.isEmpty()) return;
    // The store entry was renamed inside the name dialog, so the list text is all that is left to
    // change. This does not move the current row, hence the explicit update below.
    ViewNames->currentItem()->setText(name);
    UpdateButtons();
}

void TNewNetworkGrafForm::DeleteButtonClick() {
    const QString name = SelectedName();
    if (name.isEmpty() || !store_ || (isOpen_ && isOpen_(name))) return;
    // DefButton2 puts the default on No, so pressing Enter at once does not delete.
    if (ShowMessageBox(LangFormat(QStringLiteral("IDS_WANTITEMDELETE"), {name}),
                       MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion | MessageBoxFlags::DefButton2) !=
        MessageBoxResult::Yes)
        return;
    if (!store_->DeleteTableItem(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, name)) return;
    // Runs after the store has confirmed the deletion, so a failure leaves the row in place.
    // takeItem gives up ownership of the item, which must therefore be deleted here.
    delete ViewNames->takeItem(ViewNames->currentRow());
    UpdateButtons();
}

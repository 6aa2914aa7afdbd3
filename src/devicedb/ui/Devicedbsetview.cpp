// The set dialog (see Devicedbsetview.h).
#include "devicedb/ui/Devicedbsetview.h"

#include "devicedb/Devicedbitem.h"
#include "devicedb/Devicedbset.h"
#include "devicedb/ui/Devicedbtree.h"
#include "devicedb/ui/Dialogparts.h"
#include "devicedb/ui/Streamsave.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"
#include "platform/ui/Filechooser.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds the set dialog and moves the selection between its tree and the DeviceDBSet, which is
// held by reference and must outlive it. The constructor fills the tree from the set; after that,
// ticks and radio buttons change widgets only. OKClick and SaveClick copy both back into the set,
// while LoadClick lets the set read a file and then redraws the ticks from it. Cancel just closes
// the dialog, so whatever an earlier Save or Load put into the set stays there.
TDeviceDBSetViewForm::TDeviceDBSetViewForm(QWidget* owner, DeviceDBSet& set) : QDialog(owner), set_(set) {
    setObjectName(QStringLiteral("DeviceDBSetViewForm"));
    setWindowTitle(QStringLiteral("Eszközkészlet"));
    ItemView = new QTreeWidget(this);
    ItemView->setObjectName(QStringLiteral("ItemView"));
    ItemView->setHeaderHidden(true);
    ItemView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemView->setMinimumSize(320, 360);
    AllButton = new QRadioButton(QStringLiteral("Minden elem"), this);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    SelectedButton = new QRadioButton(QStringLiteral("Csak a kijelölt elemek"), this);
    SelectedButton->setObjectName(QStringLiteral("SelectedButton"));
    auto button = [this](const char* name, const QString& text) { return NewDialogButton(this, name, text); };
    OK = button("OK", QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = button("Cancel", QStringLiteral("Mégse"));
    Save = button("Save", QStringLiteral("Mentés..."));
    Load = button("Load", QStringLiteral("Betöltés..."));
    Help = button("Help", QStringLiteral("Súgó"));
    ShiftLabel = new QLabel(QStringLiteral("Egy egész csoport kijelöléséhez a Shift billentyűt lenyomva tartva kattintson duplán."), this);
    ShiftLabel->setObjectName(QStringLiteral("ShiftLabel"));
    ShiftLabel->setWordWrap(true);

    auto* side = new QVBoxLayout;
    side->addWidget(AllButton);
    side->addWidget(SelectedButton);
    side->addSpacing(12);
    side->addWidget(Save);
    side->addWidget(Load);
    side->addStretch();
    side->addWidget(ShiftLabel);
    side->addStretch();
    side->addWidget(OK);
    side->addWidget(Cancel);
    side->addWidget(Help);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ItemView, 1);
    auto* sideWidget = new QWidget(this);
    sideWidget->setLayout(side);
    sideWidget->setMaximumWidth(240);
    layout->addWidget(sideWidget);
    // Runs after the last captioned widget is made and before the tree is filled, so the form is
    // translated while the tree holds no catalogue texts.
    TranslateForm(this);

    (set_.AllSelected() ? AllButton : SelectedButton)->setChecked(true);
    // Called directly because the toggled signals are connected further down, so the setChecked
    // above reaches no handler.
    UpdateSaveButton();
    QSet<int> types;
    DefinedTypeCodes(types);
    // Collapsed, with items, and not only the selected ones. The last flag matters: ReadChecks
    // clears a catalogue's selection and rebuilds it from the nodes it finds, so an item left out
    // of the tree would lose its tick.
    FillTree(set_, ItemView, types, true, true, false);
    shift_ = new TShiftClickWatch(ItemView);
    FollowCheckClicks(ItemView, &IsGroupNode, [this] {
        SelectedButton->setChecked(true);
        UpdateSaveButton();
    });
    connect(ItemView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { Guarded([&] { ItemDblClick(node); }); });
    connect(AllButton, &QRadioButton::toggled, this, [this] { UpdateSaveButton(); });
    connect(SelectedButton, &QRadioButton::toggled, this, [this] { UpdateSaveButton(); });
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Save, &QPushButton::clicked, this, [this] { Guarded([this] { SaveClick(); }); });
    connect(Load, &QPushButton::clicked, this, [this] { Guarded([this] { LoadClick(); }); });
    connect(Help, &QPushButton::clicked, this, [] { Guarded([] { ShowHelp(kHelpContext); }); });
}

void TDeviceDBSetViewForm::ItemClick(bool shiftHeld) { shift_->SetShiftHeld(shiftHeld); }

bool TDeviceDBSetViewForm::ShiftHeld() const { return shift_->ShiftHeld(); }

void TDeviceDBSetViewForm::ItemDblClick(QTreeWidgetItem* node) {
    // Without a node the current one is used; with neither, nothing happens.
    if (!node) node = ItemView->currentItem();
    if (!node) return;
    if (IsGroupNode(node)) {
        if (!ShiftHeld()) {
            node->setExpanded(!node->isExpanded());
            return;
        }
    }
    // Reached by items, and by groups while Shift is held. ToggleNode changes only check boxes, so
    // the radio button has to follow, or OK would still store the choice of all items.
    ToggleNode(node);
    SelectedButton->setChecked(true);
    UpdateSaveButton();
}

void TDeviceDBSetViewForm::SelectedButtonClick() { UpdateSaveButton(); }

// A set file can be saved only for a chosen subset; with all items chosen the button is disabled.
void TDeviceDBSetViewForm::UpdateSaveButton() { Save->setEnabled(SelectedButton->isChecked()); }

void TDeviceDBSetViewForm::OKClick() {
    set_.SetAllSelected(AllButton->isChecked());
    // The ticks are read back whichever radio button is on.
    ReadChecks(set_, ItemView);
    StreamSave().NextGeneration();
    accept();
}

namespace {
FileDialogRequest SetFileRequest(FileDialogRequest::Mode mode, const QString& name) {
    FileDialogRequest r;
    r.mode = mode;
    r.title = LangText(mode == FileDialogRequest::Mode::Save ? QStringLiteral("IDS_SETFILESAVETITLE")
                                                             : QStringLiteral("IDS_SETFILELOADTITLE"));
    // text keys: IDS_SETFILEFILTER
    r.filter = LangText(QStringLiteral("IDS_SETFILEFILTER"));
    if (r.filter.isEmpty()) r.filter = QStringLiteral("Set files (*.set)|*.set");
    r.defaultExtension = QStringLiteral("set");
    r.fileName = name;
    // Only a load needs an existing file; a save may name a new one.
    r.mustExist = mode == FileDialogRequest::Mode::Open;
    return r;
}
}  // namespace

void TDeviceDBSetViewForm::SaveClick() {
    const std::optional<QString> name = ChooseFile(this, SetFileRequest(FileDialogRequest::Mode::Save, set_.SetName()));
    if (!name) return;
    // The set takes over the dialog's state first, because SaveSetFile is given only the file name
    // and writes what the set holds.
    set_.SetAllSelected(AllButton->isChecked());
    ReadChecks(set_, ItemView);
    set_.SaveSetFile(*name);
    StreamSave().NextGeneration();
}

void TDeviceDBSetViewForm::LoadClick() {
    const std::optional<QString> name = ChooseFile(this, SetFileRequest(FileDialogRequest::Mode::Open, set_.SetName()));
    if (!name) return;
    // OK and Save take the all-items flag from the radio buttons, so they have to show that a
    // loaded file means a subset.
    SelectedButton->setChecked(true);
    set_.LoadSetFile(*name);
    // Loading changes the set alone; until this call the tree still shows the old ticks.
    ShowChecks(set_, ItemView);
    StreamSave().NextGeneration();
}

bool ShowSetDialog(DeviceDBSet& set, QWidget* owner) {
    TDeviceDBSetViewForm form(owner, set);
    ReadFormPlacement(&form);
    const bool ok = form.exec() == QDialog::Accepted;
    // The placement is kept after OK and Cancel alike.
    WriteFormPlacement(&form);
    return ok;
}

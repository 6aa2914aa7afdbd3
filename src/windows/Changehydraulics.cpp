// The type-change wizard.
#include "windows/Changehydraulics.h"

#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "devicedb/ui/Dialogparts.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/ui/Filechooser.h"
#include "project/Dbitem.h"
#include "project/Makro.h"
#include "project/Myprojektdb.h"
#include "project/ui/Hierarchy.h"
#include "project/ui/Qtgrouptree.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
constexpr int kHelpContext = 152;
// Item data role that ties a row of ConversionList to its entry in rules_. The list can be sorted,
// so a row's position says nothing about the entry's index.
constexpr int kRuleIndexRole = Qt::UserRole + 1;

// Builds the request shared by loading and saving. Only opening demands an existing file, and the
// built-in filter stands in when the language text comes back empty.
FileDialogRequest RuleFileRequest(FileDialogRequest::Mode mode) {
    FileDialogRequest request;
    request.mode = mode;
    // text key prefix: RULEFILTERS (formed with the device database's file name)
    request.filter = LangText(QStringLiteral("Pelmarindax.wyxRULEFILTERS"));
    if (request.filter.isEmpty()) request.filter = QStringLiteral("Termaxo szabály fájlok (*.tzk)|*.tzk|Minden fájl (*.*)|*.*");
    request.defaultExtension = QStringLiteral("tzk");
    request.mustExist = mode == FileDialogRequest::Mode::Open;
    // Saving into an existing rule file merges into it, after a question of its own.
    request.confirmOverwrite = false;
    return request;
}
}  // namespace

// Builds both pages first, then fills the macro list and the section tree from the store. The
// store is kept by reference, so it must outlive the dialog.
TChangeHydraulicsForm::TChangeHydraulicsForm(QWidget* owner, TDataModuleForm& store) : QDialog(owner), store_(store) {
    setObjectName(QStringLiteral("ChangeHydraulicsForm"));
    setWindowTitle(QStringLiteral("Típusmódosítások, méretek"));
    auto* layout = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    layout->addWidget(Pages);

    // Page one: mode, element kinds, sections.
    auto* options = new QWidget(Pages);
    options->setObjectName(QStringLiteral("OptionsTabSheet"));
    auto* o = new QVBoxLayout(options);
    TypeChangeButton = new QRadioButton(QStringLiteral("Típusmódosítások"), options);
    TypeChangeButton->setObjectName(QStringLiteral("TypeChangeButton"));
    TypeChangeButton->setChecked(true);
    ChangeByMakroButton = new QRadioButton(QStringLiteral("Hidraulikai módosítások makróval"), options);
    ChangeByMakroButton->setObjectName(QStringLiteral("ChangeByMakroButton"));
    OpenValvesButton = new QRadioButton(QStringLiteral("Szelepek nyitott állásba állítása"), options);
    OpenValvesButton->setObjectName(QStringLiteral("OpenValvesButton"));
    // Two separate choices: the mode, and which sections.
    auto* modes = new QButtonGroup(this);
    // The mode buttons and the two section buttons below have the same parent, and Qt makes such
    // radio buttons exclude one another. Without the groups, choosing "Mind" would clear the
    // chosen mode.
    for (QRadioButton* b : {TypeChangeButton, ChangeByMakroButton, OpenValvesButton}) {
        modes->addButton(b);
        o->addWidget(b);
    }
    auto* makroRow = new QHBoxLayout;
    Label13 = new QLabel(QStringLiteral("Alkalmazandó makró:"), options);
    Label13->setObjectName(QStringLiteral("Label13"));
    MakroName = new QComboBox(options);
    MakroName->setObjectName(QStringLiteral("MakroName"));
    makroRow->addWidget(Label13);
    makroRow->addWidget(MakroName, 1);
    o->addLayout(makroRow);
    Label3 = new QLabel(QStringLiteral("Milyen típusú elemeket kíván módosítani:"), options);
    Label3->setObjectName(QStringLiteral("Label3"));
    o->addWidget(Label3);
    ItemTypeCheckListBox = new QListWidget(options);
    ItemTypeCheckListBox->setObjectName(QStringLiteral("ItemTypeCheckListBox"));
    // text keys: IDS_CHANGEKINDS+0..3
    for (int kind = 0; kind < 4; ++kind) {
        // The row order is part of the logic: KindMask() turns row i into bit i. Inserting or
        // reordering rows would change which kinds the sections are asked to modify. With the four
        // rows checked, as they start, the mask is 1+2+4+8 = 15.
        auto* item = new QListWidgetItem(LangText(QStringLiteral("IDS_CHANGEKINDS+"), kind), ItemTypeCheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Measured after the loop because the row height is taken from row 0, which must exist by
    // then. The list gets room for its four rows and leaves the rest of the page to the tree.
    ItemTypeCheckListBox->setMaximumHeight(ItemTypeCheckListBox->sizeHintForRow(0) * 4 + 8);
    o->addWidget(ItemTypeCheckListBox);
    auto* whichRow = new QHBoxLayout;
    AllButton = new QRadioButton(QStringLiteral("Mind"), options);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    AllButton->setChecked(true);
    OnlySelectedButton = new QRadioButton(QStringLiteral("Csak a kijelöltek"), options);
    OnlySelectedButton->setObjectName(QStringLiteral("OnlySelectedButton"));
    auto* which = new QButtonGroup(this);
    which->addButton(AllButton);
    which->addButton(OnlySelectedButton);
    whichRow->addWidget(AllButton);
    whichRow->addWidget(OnlySelectedButton);
    whichRow->addStretch();
    o->addLayout(whichRow);
    ProjektItemTree = new QTreeWidget(options);
    ProjektItemTree->setObjectName(QStringLiteral("ProjektItemTree"));
    ProjektItemTree->setHeaderHidden(true);
    o->addWidget(ProjektItemTree, 1);
    Pages->addWidget(options);

    // Page two: the rules.
    auto* rulesPage = new QWidget(Pages);
    rulesPage->setObjectName(QStringLiteral("RulesTabSheet"));
    auto* r = new QVBoxLayout(rulesPage);
    auto* fileRow = new QHBoxLayout;
    SaveButton = new QPushButton(QStringLiteral("Szabályok mentése..."), rulesPage);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    LoadButton = new QPushButton(QStringLiteral("Szabályok betöltése..."), rulesPage);
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    fileRow->addWidget(SaveButton);
    fileRow->addWidget(LoadButton);
    fileRow->addStretch();
    r->addLayout(fileRow);
    auto* splitter = new QSplitter(rulesPage);
    ConversionList = new QTreeWidget(splitter);
    ConversionList->setObjectName(QStringLiteral("ConversionList"));
    ConversionList->setRootIsDecorated(false);
    // text keys: IDS_CHANGELISTTITLES+0..2
    ConversionList->setHeaderLabels({LangText(QStringLiteral("IDS_CHANGELISTTITLES+"), 0),
                                     LangText(QStringLiteral("IDS_CHANGELISTTITLES+"), 1),
                                     LangText(QStringLiteral("IDS_CHANGELISTTITLES+"), 2)});
    ConversionList->header()->setObjectName(QStringLiteral("ConversionListHeader"));
    ConversionList->setColumnWidth(0, 110);
    ConversionList->setColumnWidth(1, 160);
    ConversionList->setColumnWidth(2, 160);
    // With this policy the context menu is made up of the widget's own actions, so adding the two
    // actions to the list is enough to give it both its menu and their shortcuts.
    ConversionList->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* deleteAction = new QAction(QStringLiteral("Szabály törlése"), ConversionList);
    deleteAction->setObjectName(QStringLiteral("DeleteAction"));
    deleteAction->setShortcut(QKeySequence(Qt::Key_Delete));
    auto* emptyAction = new QAction(QStringLiteral("Törlendő jelzés"), ConversionList);
    emptyAction->setObjectName(QStringLiteral("EmptyAction"));
    emptyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    ConversionList->addActions({deleteAction, emptyAction});
    connect(deleteAction, &QAction::triggered, this, [this] { DeleteActionExecute(); });
    connect(emptyAction, &QAction::triggered, this, [this] { EmptyActionExecute(); });
    auto* devices = new QSplitter(Qt::Vertical, splitter);
    GroupTree = new QTreeWidget(devices);
    GroupTree->setObjectName(QStringLiteral("GroupTree"));
    GroupTree->setHeaderHidden(true);
    ItemTree = new QTreeWidget(devices);
    ItemTree->setObjectName(QStringLiteral("ItemTree"));
    ItemTree->setHeaderHidden(true);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    r->addWidget(splitter, 1);
    Pages->addWidget(rulesPage);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Next = new QPushButton(QStringLiteral("Tovább"), this);
    Next->setObjectName(QStringLiteral("Next"));
    Next->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Mégse"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Help = new QPushButton(QStringLiteral("Súgó"), this);
    Help->setObjectName(QStringLiteral("Help"));
    for (QPushButton* b : {Next, Cancel, Help}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(Next, &QPushButton::clicked, this, [this] { NextClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, [] { ShowHelp(kHelpContext); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
    // One change of mode emits toggled twice, for the button going off and for the one going on.
    // The handler only derives enabled states from the current checks, so the second run does no
    // harm.
    for (QRadioButton* b : {TypeChangeButton, ChangeByMakroButton, OpenValvesButton})
        connect(b, &QRadioButton::toggled, this, [this] { ChangeTypeButtonClick(); });

    // The macros of the top group, sorted; the section tree with check marks.
    QStringList makros = MakroNames(store_);
    makros.sort();
    MakroName->addItems(makros);
    // The groups go in first, and the index of their root is then handed on so that the sections
    // are added beneath it. CollectReferences() relies on this nesting: it reads a section's group
    // from the parent node.
    TQtGroupTree tree(ProjektItemTree, true);
    // text keys: IDS_PRINTCATEGORY+10
    const int rootIndex = store_.BuildGroupTree(TDataModuleForm::KindSectionGroup,
                                                LangText(QStringLiteral("IDS_PRINTCATEGORY+"), 10), tree, true);
    store_.AddItemsToGroupTree(TDataModuleForm::KindSection, tree, rootIndex);
    hierarchy_ = std::make_unique<THierarchy>(ProjektItemTree, nullptr, 0, 0);
    shift_ = new TShiftClickWatch(ProjektItemTree);
    // The itemDoubleClicked signal carries no keyboard state, so whether Shift was held is asked
    // of the separate watch object.
    connect(ProjektItemTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node, int) {
        ProjektItemTreeDblClick(node, shift_->ShiftHeld());
    });
    resize(760, 520);
    TranslateForm(this);
    // The default mode was checked before the toggled signals were connected, so the enabled
    // states have to be set once by hand.
    ChangeTypeButtonClick();
}

TChangeHydraulicsForm::~TChangeHydraulicsForm() = default;

// Toggles the check mark of a section, or of a group when Shift is held. A plain double-click on a
// group leaves the marks and the choice of sections alone.
void TChangeHydraulicsForm::ProjektItemTreeDblClick(QTreeWidgetItem* node, bool shift) {
    if (!node) return;
    if (GroupNodes::IsGroupNode(node) && !shift) {
        node->setExpanded(!node->isExpanded());
        return;
    }
    // Check marks count only while this button is chosen, since CollectReferences() ignores the
    // tree under "Mind". Marking a node therefore switches the choice over.
    OnlySelectedButton->setChecked(true);
    hierarchy_->ToggleCheck(node);
}

// Packs the checked kinds into bits, row i giving 1 << i. Rows 0 and 2 checked give 1 | 4 = 5, and
// no checked row gives 0.
int32_t TChangeHydraulicsForm::KindMask() const {
    int32_t mask = 0;
    for (int i = 0; i < ItemTypeCheckListBox->count(); ++i)
        if (ItemTypeCheckListBox->item(i)->checkState() == Qt::Checked) mask |= 1 << i;
    return mask;
}

// Enables the inputs that the chosen mode uses. The kind list serves type changes and macros;
// opening valves takes no kind mask, so the list is disabled there. The macro choice belongs to
// the macro mode alone.
void TChangeHydraulicsForm::ChangeTypeButtonClick() {
    const bool kinds = TypeChangeButton->isChecked() || ChangeByMakroButton->isChecked();
    Label3->setEnabled(kinds);
    ItemTypeCheckListBox->setEnabled(kinds);
    Label13->setEnabled(ChangeByMakroButton->isChecked());
    MakroName->setEnabled(ChangeByMakroButton->isChecked());
}

// Fills references_ with the sections to work on, either the store's whole section list or the
// checked nodes of the tree. ForEachSection() later walks this list, on the second page too.
void TChangeHydraulicsForm::CollectReferences() {
    // Made afresh at each run, so that a retry (a macro that could not be loaded) does not take the
    // sections twice.
    references_.clear();
    if (AllButton->isChecked()) {
        store_.ListTables(TDataModuleForm::KindSection, references_);
        return;
    }
    for (QTreeWidgetItemIterator it(ProjektItemTree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        // Group nodes are passed over even when checked, because only sections are collected. A
        // node without a parent is dropped as well, since its group id could not be read.
        if (GroupNodes::IsGroupNode(node) || GroupNodes::State(node) != GroupNodes::Checked || !node->parent()) continue;
        const int32_t owner = GroupNodes::Data(node->parent());
        // CurrentId() refers to the record that FindTable() has just found, so it must be read
        // before another lookup. A section no longer in the store is left out.
        if (store_.FindTable(TDataModuleForm::KindSection, owner, node->text(0)))
            references_.emplace_back(uint16_t(TDataModuleForm::KindSection), node->text(0), owner, store_.CurrentId());
    }
}

// Loads the referenced sections one after another and hands them to op, whose result decides about
// saving: true writes the section back, false drops the loaded copy. Sections that cannot be found
// or loaded are skipped without ending the run. stored_ counts the successful saves of the latest
// run only.
void TChangeHydraulicsForm::ForEachSection(const std::function<bool(DBItem&)>& op) {
    stored_ = 0;
    for (const Reference& ref : references_) {
        if (!store_.FindTable(TDataModuleForm::KindSection, ref.key, ref.name)) continue;  // gone meanwhile
        std::unique_ptr<DBItem> section(CreateDBItem(ItemCategory::Section));
        section->SetNameAndId(ref.name, store_.CurrentId());
        if (!section->LoadFromProject(store_)) continue;
        if (!op(*section)) continue;
        // The section is looked up again before saving, because the store's current record may
        // have moved while op ran, and the section may have gone.
        if (store_.FindTable(TDataModuleForm::KindSection, ref.key, ref.name) && section->SaveToProject(store_))
            ++stored_;
    }
}

// Drives the wizard. On the first page it collects the sections, and then either gathers the rules
// and turns to the second page, or applies the macro or valve change at once and closes. On the
// second page it applies the rules to the sections collected earlier.
void TChangeHydraulicsForm::NextClick() {
    const int32_t mask = KindMask();
    if (Pages->currentIndex() == 1) {
        // Rebuilt from rules_ at this point because the user may have edited or loaded rules since
        // the page was shown. The sections receive this form as an argument and the map must be
        // ready before the pass starts.
        ruleMap_.clear();
        for (const ChangeHydraulicsItem& rule : rules_) ruleMap_.emplace(rule.KeyText(), rule.ValueText());
        // The last argument selects the pass: 1 applies the rules, 0 only collects. Here the
        // result of ChangeTypes() is passed on, so a section reporting no change is not written.
        ForEachSection([this, mask](DBItem& s) { return s.ChangeTypes(this, mask, 1); });
        accept();
        return;
    }
    CollectReferences();
    if (TypeChangeButton->isChecked()) {
        ForEachSection([this, mask](DBItem& s) {
            s.ChangeTypes(this, mask, 0);  // the collect pass: the sections name what they hold
            // Returning false keeps ForEachSection() from saving, so the collect pass leaves the
            // project untouched.
            return false;
        });
        FillConversionList();
        // The page index is also the wizard's state: with index 1 the next click on this button
        // takes the apply branch above.
        Pages->setCurrentIndex(1);
        return;
    }
    if (ChangeByMakroButton->isChecked()) {
        THydraulicMakro makro(true);
        // Without a macro name, or when loading fails, the dialog stays open on the first page so
        // that another macro can be chosen. The macro is loaded once, before the loop, and its one
        // element serves for all the sections.
        if (MakroName->currentText().isEmpty() || !LoadMakro(store_, MakroName->currentText(), makro)) return;
        ForEachSection([mask, &makro](DBItem& s) { return s.ApplyMakro(mask, makro.Element()); });
    } else {
        ForEachSection([](DBItem& s) { return s.OpenValves(); });
    }
    accept();
}

// Rebuilds the list from rules_. Sorting is off while rows are added, so that they are not
// re-sorted at each insertion, and is then set back to the kind column.
void TChangeHydraulicsForm::FillConversionList() {
    ConversionList->setSortingEnabled(false);
    ConversionList->clear();
    for (int i = 0; i < int(rules_.size()); ++i) {
        const ChangeHydraulicsItem& rule = rules_[i];
        auto* row = new QTreeWidgetItem(ConversionList, {rule.KindText(), rule.OldText(), rule.NewText()});
        row->setData(0, kRuleIndexRole, i);
    }
    ConversionList->setSortingEnabled(true);
    ConversionList->sortByColumn(0, Qt::AscendingOrder);
}

void TChangeHydraulicsForm::LoadButtonClick() {
    const std::optional<QString> name = ChooseFile(this, RuleFileRequest(FileDialogRequest::Mode::Open));
    if (name) {
        try {
            // ReadRuleFile() finishes before ApplyRules() is entered, so an exception while
            // reading cannot leave rules_ half changed.
            ApplyRules(rules_, ReadRuleFile(*name));
        } catch (const Exception& e) {
            // The file's damaged line is named; the rules stay as they were.
            ShowMessageBox(e.Message(), MessageBoxFlags::IconWarning);
        }
    }
    // Also reached after a cancelled choice or a failed read; the rows are then rebuilt from
    // unchanged rules, and the sorting returns to the first column.
    FillConversionList();
}

void TChangeHydraulicsForm::SaveButtonClick() {
    const std::optional<QString> name = ChooseFile(this, RuleFileRequest(FileDialogRequest::Mode::Save));
    if (!name) return;
    // The file dialog's own overwrite prompt is switched off in RuleFileRequest(), so the question
    // is asked here. Any answer but Yes ends without saving.
    if (QFileInfo::exists(*name) &&
        ShowMessageBox(LangFormat(QStringLiteral("IDS_RULEFILEOVERWRITE"), {QFileInfo(*name).fileName()}),
                       MessageBoxFlags::IconQuestion | MessageBoxFlags::YesNo) != MessageBoxResult::Yes)
        return;
    SaveRuleFile(*name, rules_);
}

// Clears the rule's new code and name but keeps its entry in rules_. Erasing the entry would shift
// the later ones: with entry 2 gone, the row holding index 3 would address what used to be entry
// 4.
void TChangeHydraulicsForm::DeleteActionExecute() {
    QTreeWidgetItem* row = ConversionList->currentItem();
    if (!row) return;
    ChangeHydraulicsItem& rule = rules_[row->data(0, kRuleIndexRole).toInt()];
    rule.NewCode.clear();
    rule.NewName.clear();
    row->setText(2, QString());
}

// Marks the current rule's piece for deletion. The mark is the caption text stored as the new
// code, together with an empty new name.
void TChangeHydraulicsForm::EmptyActionExecute() {
    QTreeWidgetItem* row = ConversionList->currentItem();
    if (!row) return;
    ChangeHydraulicsItem& rule = rules_[row->data(0, kRuleIndexRole).toInt()];
    // Only the kinds of pieces that can be left out are marked for deletion.
    if (!((rule.Kind >= 2 && rule.Kind <= 5) || (rule.Kind >= 12 && rule.Kind <= 15))) return;
    rule.NewCode = LangText(QStringLiteral("IDS_DELETECAPTION"));
    rule.NewName.clear();
    row->setText(2, rule.NewText());
}

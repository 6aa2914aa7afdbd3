// The project options dialog (see Projektoptionsform.h).
#include "project/ui/Projektoptionsform.h"

#include "foundation/Arithmetic.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/Numberformat.h"
#include "platform/ui/Filechooser.h"
#include "project/Makro.h"
#include "project/Myprojektdb.h"
#include "project/Projektoptions.h"
#include "project/ui/Dialogparts.h"
#include "project/ui/Treeforcombo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

// Shows a TProjektOptions object on tab pages and writes edits back to it. FillControls carries
// the options into the controls and remembers each number's text in shown_; StoreControls goes the
// other way, reading every number before it writes one. The symbol buttons do not wait for that:
// they change TemperatureSymbols at once and keep SymbolsModel in step, row for row. Loading a
// file refills the controls, while saving stores them first. Cancel restores nothing here, and
// RememberedPage carries the chosen tab to the next dialog.
int TProjektOptionsForm::RememberedPage = 0;

namespace {
constexpr int HelpContext = 101;
// Name of the dynamic property that Tagged sets and TreeButtonClick reads to find the combo
// belonging to a button.
const char* const TagProperty = "Tag";
const QString SettingsFilter = QStringLiteral("Termaxo projekt beállítások fájl *.tqn|*.tqn");

// Returns the widget with its own type, so a control can be created, tagged and assigned in one
// expression.
template <typename W>
W* Tagged(W* widget, int tag) {
    widget->setProperty(TagProperty, tag);
    return widget;
}

QComboBox* NamedCombo(QWidget* parent, const char* name, int tag) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return Tagged(c, tag);
}

QLabel* Note(QWidget* parent, const char* name, const QString& text) {
    QLabel* l = NamedLabel(parent, name, text);
    l->setWordWrap(true);
    return l;
}

// Index k picks the name, the caption and StandardTemperature(k) together, so both tables must
// keep the order of that method.
const char* const TemperatureNames[6] = {"tOut", "tHeatedRoom", "tNotHeatedRoom", "tStaircase", "tChimney", "tTunnel"};
const char* const TemperatureCaptions[6] = {"Külső levegő (tkülső):",     "Fűtött térben (tfűtött):",
                                            "Fűtetlen térben (tfűtetlen):", "Lépcsőházban (tlépcsőház):",
                                            "Kéményben (tkémény):",         "Kürtőben (tkürtő):"};
}  // namespace

// ---- element defaults ----

void THydraulicOptionsControls::FillControls(const HydraulicOptions& options, TDataModuleForm* store) {
    // Reset first, so that a true left by an earlier fill does not outlive a macro that is no
    // longer listed.
    MakroShown = false;
    if (DefaultMakro) {
        // addItems appends, so the combo must be empty on entry; the form's FillControls clears
        // it. Without a store there are no items and the search below finds nothing.
        if (store) DefaultMakro->addItems(MakroNames(*store));
        const int at = DefaultMakro->findText(options.DefaultMakro, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Index -1 has to be set explicitly: Qt selects the first item when an empty combo gets
        // items, which would look like a choice.
        DefaultMakro->setCurrentIndex(at);
        MakroShown = at >= 0;
        // Lets ReadControls tell a user's choice from the filled state when the stored macro is
        // not listed.
        DefaultMakro->setProperty("filledIndex", at);
    }
    // The second connection name is handled only when the first has an edit; ReadControls follows
    // the same nesting.
    if (ConnectionName0) {
        ConnectionName0->setText(options.ConnectionName0);
        if (ConnectionName1) ConnectionName1->setText(options.ConnectionName1);
    }
}

// Suppose the stored macro is not among the items: the fill left index -1 and MakroShown false. If
// the user chooses nothing, -1 equals filledIndex and the stored name survives; if he picks item
// 2, the indexes differ and its text is stored. When the macro was listed, the current text is
// always taken, which changes nothing unless another item was chosen.
void THydraulicOptionsControls::ReadControls(HydraulicOptions& options) const {
    // The type combos are never filled: their empty texts must not wipe the stored types.
    if (DefaultMakro && (MakroShown || DefaultMakro->currentIndex() != DefaultMakro->property("filledIndex").toInt()))
        options.DefaultMakro = DefaultMakro->currentText();
    if (ConnectionName0) {
        options.ConnectionName0 = ConnectionName0->text();
        if (ConnectionName1) options.ConnectionName1 = ConnectionName1->text();
    }
}

// ---- the dialog ----

TProjektOptionsForm::TProjektOptionsForm(QWidget* owner, TProjektOptions* options)
    : QDialog(owner), options_(options) {
    setObjectName(QStringLiteral("ProjektOptionsForm"));
    setWindowTitle(QStringLiteral("Projekt beállítások"));
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl);

    // The page is made without a parent; addTab places it under the tab widget, which then owns
    // it.
    auto page = [this](const char* name, const QString& caption) {
        auto* w = new QWidget();
        w->setObjectName(QLatin1String(name));
        PageControl->addTab(w, caption);
        return w;
    };
    page("Medium", QStringLiteral("Közeg adatok"));  // its content is never filled nor read

    QWidget* producer = page("Producer", QStringLiteral("Termelők"));
    auto* pl = new QGridLayout(producer);
    Producer.ConnectionName0 = Tagged(NamedEdit(producer, "ProducerConnectionName"), 805);
    Producer.ConnectionName1 = Tagged(NamedEdit(producer, "ProducerConnectionName2"), 806);
    pl->addWidget(Producer.ConnectionName0, 0, 0);
    pl->addWidget(Producer.ConnectionName1, 1, 0);
    pl->addWidget(Note(producer, "ProducerNote",
                       QStringLiteral("* A nevekben alkalmazható jelölések: $U=útvonalnév, $P=részleges útvonal, $N=elemnév")),
                  2, 0);

    QWidget* consumer = page("Consumer", QStringLiteral("Fogyasztók"));
    auto* cl = new QGridLayout(consumer);
    Consumer.ConnectionName0 = Tagged(NamedEdit(consumer, "ConsumerConnectionName"), 405);
    Consumer.ConnectionName1 = Tagged(NamedEdit(consumer, "ConsumerConnectionName2"), 406);
    cl->addWidget(Consumer.ConnectionName0, 0, 0);
    cl->addWidget(Consumer.ConnectionName1, 1, 0);
    cl->addWidget(Note(consumer, "ConsumerNote",
                       QStringLiteral("* A nevekben alkalmazható jelölések: $U=útvonalnév, $P=részleges útvonal, $N=elemnév")),
                  2, 0);

    QWidget* section = page("Section", QStringLiteral("Normál szakaszok"));
    auto* sl = new QGridLayout(section);
    // The tags link each tree button to its combo: the button's tag is the combo's plus one, so
    // 601 belongs to 600 and 603 to 602. TreeButtonClick calculates with this, so renumbering must
    // keep the pattern.
    Section.TubeType = NamedCombo(section, "NormalSectionTubeType", 600);
    Section.TubeTypeTree = Tagged(NamedButton(section, "NormalSectionTubeTypeTree", QStringLiteral("...")), 601);
    Section.IsolationType = NamedCombo(section, "NormalSectionIsolationType", 602);
    Section.IsolationTypeTree = Tagged(NamedButton(section, "NormalSectionIsolationTypeTree", QStringLiteral("...")), 603);
    Section.DefaultMakro = NamedCombo(section, "NormalSectionDefaultMacro", 604);
    Section.ConnectionName0 = Tagged(NamedEdit(section, "SectionConnectionName"), 605);
    Section.ConnectionName1 = Tagged(NamedEdit(section, "SectionConnectionName2"), 606);
    for (QPushButton* b : {Section.TubeTypeTree, Section.IsolationTypeTree}) {
        b->setToolTip(QStringLiteral("Típusok strukturált megjelenítése"));
        // The button is captured by value because the loop variable is gone by the time of the
        // click.
        connect(b, &QPushButton::clicked, this, [this, b] { Guarded([&] { TreeButtonClick(b); }); });
    }
    sl->addWidget(Section.TubeType, 0, 0);
    sl->addWidget(Section.TubeTypeTree, 0, 1);
    sl->addWidget(Section.IsolationType, 1, 0);
    sl->addWidget(Section.IsolationTypeTree, 1, 1);
    sl->addWidget(Section.DefaultMakro, 2, 0);
    sl->addWidget(Section.ConnectionName0, 3, 0);
    sl->addWidget(Section.ConnectionName1, 4, 0);
    sl->addWidget(Note(section, "SectionNote",
                       QStringLiteral("* A nevekben alkalmazható jelölések: $U=útvonalnév, $P=részleges útvonal")),
                  5, 0, 1, 2);

    BuildTemperaturesPage(page("Temperatures", QStringLiteral("Hőmérsékletek, légnyomás")));

    auto* buttons = new QHBoxLayout();
    LoadButton = NamedButton(this, "LoadButton", QStringLiteral("Betöltés..."));
    SaveButton = NamedButton(this, "SaveButton", QStringLiteral("Mentés..."));
    OK = NamedButton(this, "OK", QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Mégse"));
    Help = NamedButton(this, "Help", QStringLiteral("Súgó"));
    buttons->addWidget(LoadButton);
    buttons->addWidget(SaveButton);
    buttons->addStretch();
    for (QPushButton* b : {OK, Cancel, Help}) buttons->addWidget(b);
    layout->addLayout(buttons);
    StatusBar = NamedStatusBar(this);
    layout->addWidget(StatusBar);
    OpenDialog1 = new FileDialogTexts(this, QStringLiteral("OpenDialog1"), FileDialogTexts::Open, SettingsFilter);
    SaveDialog1 = new FileDialogTexts(this, QStringLiteral("SaveDialog1"), FileDialogTexts::Save, SettingsFilter);

    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    connect(Cancel, &QPushButton::clicked, this, [this] { Guarded([this] { CancelClick(); }); });
    connect(Help, &QPushButton::clicked, this, [this] { Guarded([this] { HelpClick(); }); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { Guarded([this] { LoadButtonClick(); }); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { Guarded([this] { SaveButtonClick(); }); });

    TranslateForm(this);
    // Must follow the creation of all pages, since QTabWidget ignores an index it does not have.
    PageControl->setCurrentIndex(RememberedPage);
    // Needs every control that is filled, the symbol model included, so it comes after all
    // building. It also follows TranslateForm, which therefore does not meet the project's own
    // values.
    FillControls();
    // The pages are found by object name, so their order may change but their names may not.
    // Hiding takes away just the tab: the controls are still filled, and those of Section are
    // still read by StoreControls.
    for (const char* hidden : {"Medium", "Producer", "Consumer", "Section"})
        PageControl->setTabVisible(PageControl->indexOf(findChild<QWidget*>(QLatin1String(hidden))), false);
}

void TProjektOptionsForm::BuildTemperaturesPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Puts caption, edit and unit into the current grid row and moves on. It shares row by
    // reference with the code around it, so the order of the calls is the order on the page.
    auto numberRow = [&](const char* name, const char* labelName, const QString& caption, const QString& unit) {
        QLineEdit* edit = NamedEdit(page, name);
        edit->setMaximumWidth(110);
        grid->addWidget(NamedLabel(page, labelName, caption, edit), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(unit, page), row, 2);
        ++row;
        return edit;
    };
    pOut = numberRow("pOut", "pOutLabel", QStringLiteral("Légköri nyomás:"), QStringLiteral("kPa"));
    // The label's object name is the edit's with "Label" added, as in tOut and tOutLabel. The
    // temporary byte array lives until the call ends, which keeps the pointer from constData
    // valid.
    for (int k = 0; k < 6; ++k)
        Temperature[k] = numberRow(TemperatureNames[k], (QByteArray(TemperatureNames[k]) + "Label").constData(),
                                   QString::fromUtf8(TemperatureCaptions[k]), QStringLiteral("°C"));
    grid->addWidget(NamedLabel(page, "SymbolsLabel", QStringLiteral("További szimbólumok:")), row++, 0, 1, 3);
    SymbolName = NamedEdit(page, "SymbolName");
    grid->addWidget(NamedLabel(page, "SymbolNameLabel", QStringLiteral("Elnevezés:"), SymbolName), row, 0);
    // row is advanced only here, after the label has used it, so that both land in the same row.
    grid->addWidget(SymbolName, row++, 1, 1, 2);
    SymbolValue = numberRow("SymbolValue", "SymbolValueLabel", QStringLiteral("Érték:"), QStringLiteral("°C"));

    SymbolsModel = new QStandardItemModel(0, 2, this);
    SymbolsModel->setHorizontalHeaderLabels({QStringLiteral("Elnevezés"), QStringLiteral("Érték [°C]")});
    SymbolsList = new QTreeView(page);
    SymbolsList->setObjectName(QStringLiteral("SymbolsList"));
    SymbolsList->setModel(SymbolsModel);
    SymbolsList->setRootIsDecorated(false);
    // Cells cannot be edited in place, which would change the model but not the options. A double
    // click is thereby free to load the row into the edits.
    SymbolsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SymbolsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With whole rows and a single selection, SelectedSymbolRow has at most one answer.
    SymbolsList->setSelectionMode(QAbstractItemView::SingleSelection);
    SymbolsList->header()->resizeSection(0, 150);
    SymbolsList->header()->resizeSection(1, 80);
    SymbolsList->setMinimumHeight(120);
    auto* symbolButtons = new QVBoxLayout();
    NewSymbol = NamedButton(page, "NewSymbol", QStringLiteral("Hozzáad"));
    ModifySymbol = NamedButton(page, "ModifySymbol", QStringLiteral("Módosít"));
    DeleteSymbol = NamedButton(page, "DeleteSymbol", QStringLiteral("Töröl"));
    for (QPushButton* b : {NewSymbol, ModifySymbol, DeleteSymbol}) symbolButtons->addWidget(b);
    symbolButtons->addStretch();
    grid->addWidget(SymbolsList, row, 0, 1, 2);
    grid->addLayout(symbolButtons, row, 2);
    grid->setColumnStretch(0, 1);

    connect(SymbolName, &QLineEdit::textChanged, this, [this] { Guarded([this] { UpdateSymbolButtons(); }); });
    connect(SymbolValue, &QLineEdit::textChanged, this, [this] { Guarded([this] { UpdateSymbolButtons(); }); });
    // The selection model is created by setModel, so this connection has to come after it; setting
    // another model later would leave it attached to the old one.
    connect(SymbolsList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Guarded([this] { UpdateSymbolButtons(); }); });
    connect(SymbolsList, &QTreeView::doubleClicked, this, [this] { Guarded([this] { SymbolsListDblClick(); }); });
    connect(NewSymbol, &QPushButton::clicked, this, [this] { Guarded([this] { NewSymbolClick(); }); });
    connect(ModifySymbol, &QPushButton::clicked, this, [this] { Guarded([this] { ModifySymbolClick(); }); });
    connect(DeleteSymbol, &QPushButton::clicked, this, [this] { Guarded([this] { DeleteSymbolClick(); }); });
}

void TProjektOptionsForm::FillControls() {
    TDataModuleForm* store = OpenProjectStore();
    // Emptied before the fills below, which append: otherwise the macro names would appear twice
    // after loading a settings file.
    for (THydraulicOptionsControls* c : {&Producer, &Consumer, &Section})
        if (c->DefaultMakro) c->DefaultMakro->clear();
    Producer.FillControls(options_->ProducerStruct, store);
    Consumer.FillControls(options_->ConsumerStruct, store);
    Section.FillControls(options_->NormalSectionStruct, store);
    // Slot 0 belongs to the pressure and slots 1 to 6 to the temperatures, the same order as
    // FloatAt and the edits array in StoreControls.
    shown_[0] = FormatGeneral(options_->pOut, 5);
    pOut->setText(shown_[0]);
    for (int k = 0; k < 6; ++k) {
        // The text is rounded, so 21.347 shows as 21.35. Keeping exactly this text lets
        // StoreControls recognize an untouched field and leave 21.347 in the options.
        shown_[k + 1] = FormatGeneral(options_->StandardTemperature(k), 4);
        Temperature[k]->setText(shown_[k + 1]);
    }
    // With the old rows removed, ShowSymbolRow appends one row for each symbol; rows left over
    // from a longer list would otherwise stay visible.
    SymbolsModel->removeRows(0, SymbolsModel->rowCount());
    for (int i = 0; i < int(options_->TemperatureSymbols.size()); ++i) ShowSymbolRow(i);
    UpdateSymbolButtons();
}

// Writes one symbol into the list and adds a row when the index lies just past the end. The index
// may be at most the current row count, because only one row is added and a missing item would be
// null. An index outside TemperatureSymbols throws from at.
void TProjektOptionsForm::ShowSymbolRow(int row) {
    const TTemperatureSymbol& s = options_->TemperatureSymbols.at(size_t(row));
    if (row >= SymbolsModel->rowCount()) SymbolsModel->appendRow({new QStandardItem(), new QStandardItem()});
    SymbolsModel->item(row, 0)->setText(s.Name);
    SymbolsModel->item(row, 1)->setText(FormatGeneral(s.Value, 4));
}

// Works in two passes, so a refused seventh number leaves the first six unwritten too. Of the
// element defaults only Section is read back, after the numbers have passed.
bool TProjektOptionsForm::StoreControls() {
    StatusBar->clearMessage();
    // Every number is read first; only when all are valid does anything change.
    QLineEdit* edits[7] = {pOut, Temperature[0], Temperature[1], Temperature[2],
                           Temperature[3], Temperature[4], Temperature[5]};
    float values[7];
    for (int i = 0; i < 7; ++i) {
        // Starts from the stored value, which is what the second pass writes back for a field that
        // was not edited.
        values[i] = options_->FloatAt(i);
        if (edits[i]->text() == shown_[i]) continue;  // not edited: the stored value stays exact
        // Index 0 is the pressure and goes through the plain number reader; the other six use the
        // temperature reader.
        const bool read = i == 0 ? ReadTypedNumber(edits[i], 1, StatusBar, values[i])
                                 : ReadTypedTemperature(edits[i], StatusBar, values[i]);
        if (!read) return false;
    }
    Section.ReadControls(options_->NormalSectionStruct);
    for (int i = 0; i < 7; ++i) {
        options_->FloatAt(i) = values[i];
        // Remembers the accepted text, so a later call treats it as unedited. After Save has
        // stored a typed 20.5, OK finds the same text and does not read it again.
        shown_[i] = edits[i]->text();
    }
    return true;
}

void TProjektOptionsForm::OKClick() {
    if (!StoreControls()) return;
    // The page is remembered only once the values are stored; a refused number leaves the dialog
    // open and the old page in place.
    RememberedPage = PageControl->currentIndex();
    accept();
}

// Closes without touching the options. Symbols already added, changed or deleted, and values
// already loaded or stored by Save, stay in the object.
void TProjektOptionsForm::CancelClick() {
    RememberedPage = PageControl->currentIndex();
    reject();
}

void TProjektOptionsForm::HelpClick() { ShowHelp(HelpContext); }

// Derives the combo's tag from the button's. For 603 the remainder is 3, giving slot 2, and the
// integer division 603 / 100 * 100 gives 600, so the combo tagged 602 is meant. A remainder other
// than 1 or 3 ends the call, and a combo without items is passed over.
void TProjektOptionsForm::TreeButtonClick(QPushButton* button) {
    const int tag = button->property(TagProperty).toInt();
    const int r = tag % 100;
    const int slot = r == 1 ? 0 : r == 3 ? 2 : -1;
    if (slot < 0) return;
    for (QComboBox* combo : findChildren<QComboBox*>())
        if (combo->property(TagProperty).toInt() == tag / 100 * 100 + slot && combo->count() > 0)
            PickFromTree(parentWidget(), combo);
}

// Returns -1 when nothing is selected; callers test for that before using it as an index.
int TProjektOptionsForm::SelectedSymbolRow() const {
    const QModelIndexList rows = SymbolsList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Runs on each change of the two edits or the selection, and after the list was changed. The
// conversion serves only as a test: its result is dropped, and an Exception means the text is no
// number.
void TProjektOptionsForm::UpdateSymbolButtons() {
    bool valueValid = false;
    try {
        // The value is checked without moving the focus: the user may still be typing the name.
        StrToValue(SymbolValue->text(), 0, false);
        valueValid = true;
    } catch (const Exception&) {
    }
    NewSymbol->setEnabled(valueValid && !SymbolName->text().isEmpty() && !SymbolValue->text().isEmpty());
    DeleteSymbol->setEnabled(SelectedSymbolRow() >= 0);
    // Modifying needs both valid input and a selected row, so it is derived from the two buttons
    // set just above and must come after them.
    ModifySymbol->setEnabled(NewSymbol->isEnabled() && DeleteSymbol->isEnabled());
}

// Copies the row into the edits, ready for Modify. The options stay unchanged, and setting the
// texts updates the buttons through textChanged.
void TProjektOptionsForm::SymbolsListDblClick() {
    const int row = SymbolsList->currentIndex().isValid() ? SymbolsList->currentIndex().row() : -1;
    if (row < 0 || row >= int(options_->TemperatureSymbols.size())) return;
    const TTemperatureSymbol& s = options_->TemperatureSymbols[size_t(row)];
    SymbolName->setText(s.Name);
    SymbolValue->setText(FormatGeneral(s.Value, 4));
}

void TProjektOptionsForm::NewSymbolClick() {
    float value = 0;
    // The value is read first, so a refused one is reported even when the name is empty as well.
    if (!ReadTypedTemperature(SymbolValue, StatusBar, value) || SymbolName->text().isEmpty()) return;
    options_->TemperatureSymbols.push_back(TTemperatureSymbol(SymbolName->text(), value));
    // The new symbol is the last one, and its index equals the old row count, so ShowSymbolRow
    // appends exactly one row. Existing names are not compared.
    ShowSymbolRow(int(options_->TemperatureSymbols.size()) - 1);
    UpdateSymbolButtons();
}

void TProjektOptionsForm::ModifySymbolClick() {
    const int row = SelectedSymbolRow();
    float value = 0;
    // The row comes from the view but indexes the options' vector, so it is checked against the
    // vector's size.
    if (row < 0 || row >= int(options_->TemperatureSymbols.size())) return;
    if (!ReadTypedTemperature(SymbolValue, StatusBar, value) || SymbolName->text().isEmpty()) return;
    TTemperatureSymbol& s = options_->TemperatureSymbols[size_t(row)];
    s.Name = SymbolName->text();
    s.Value = value;
    SymbolsModel->item(row, 0)->setText(s.Name);
    // Shows the text as typed, where ShowSymbolRow would round it to four digits; the next
    // FillControls brings the rounded form.
    SymbolsModel->item(row, 1)->setText(SymbolValue->text());
    UpdateSymbolButtons();
}

void TProjektOptionsForm::DeleteSymbolClick() {
    const int row = SelectedSymbolRow();
    if (row < 0 || row >= int(options_->TemperatureSymbols.size())) return;
    // Vector entry and model row are removed at the same index. Leaving one out would make each
    // later row point at the wrong symbol.
    options_->TemperatureSymbols.erase(options_->TemperatureSymbols.begin() + row);
    SymbolsModel->removeRow(row);
    UpdateSymbolButtons();
}

void TProjektOptionsForm::LoadButtonClick() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = OpenDialog1->Title();
    request.filter = OpenDialog1->Filter();
    request.defaultExtension = QStringLiteral("tqn");
    request.mustExist = true;
    const std::optional<QString> file = ChooseFile(this, request);
    // No file means the user cancelled the chooser; options and controls stay as they are.
    if (!file) return;
    options_->ReadSettingsFile(*file);
    // The refill replaces texts typed but not stored and renews shown_, so the next StoreControls
    // compares with the loaded values.
    FillControls();
}

void TProjektOptionsForm::SaveButtonClick() {
    // Stored first, so the file holds what the dialog shows, and a refused number stops before a
    // file is asked for. The values stay in the options even if the chooser is cancelled.
    if (!StoreControls()) return;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = SaveDialog1->Title();
    request.filter = SaveDialog1->Filter();
    request.defaultExtension = QStringLiteral("tqn");
    const std::optional<QString> file = ChooseFile(this, request);
    if (!file) return;
    options_->WriteSettingsFile(*file);
}

// The macro dialog (see Makroform.h).
#include "windows/Makroform.h"

#include "foundation/Clipboardstream.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Formtranslation.h"
#include "foundation/ui/Qtclipboard.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "platform/Numberformat.h"
#include "platform/ui/Filechooser.h"
#include "project/Hydraulic.h"
#include "project/Myprojektdb.h"
#include "project/ui/Dialogparts.h"
#include "windows/Exportform.h"
#include "windows/Modalrun.h"
#include "windows/Overwrite.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Runs the macro dialog between the project store and one item handed in by the caller. The
// selected list row decides what the panel shows and what OK loads; with no row selected the panel
// shows the item itself and nothing is loaded. Storing, deleting and importing change the store at
// once, then the list and the button states are brought up to date. Exports let the user pick
// macros first, and clipboard imports pick among the records found. ShowMakroDialog wraps the form
// around a temporary macro, so the caller's element changes only on acceptance.
constexpr int HelpContext = 197;
const QString XmlFilter = QStringLiteral("XML fájlok|*.xml|Minden fájl|*.*");

QString Title(int n) { return LangText(QStringLiteral("IDS_HYDRAULICBIFFTITLE+"), n); }
QString Number(float v) { return FormatGeneral(v, 4); }
QString MakroCategoryTitle() { return LangText(QStringLiteral("IDS_MACROCATEGORY")); }
}  // namespace

// The item and the store are kept as plain pointers and not deleted here, so both must outlive the
// dialog. Either may be null; the handlers test for that. The widgets have to exist before the
// fill at the end, which uses them.
TMakroForm::TMakroForm(QWidget* owner, TMakroItem* item, int16_t makroType, TDataModuleForm* store)
    : QDialog(owner), item_(item), store_(store) {
    setObjectName(QStringLiteral("MakroForm"));
    setWindowTitle(QStringLiteral("Makró funkciók"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    // Rows are ordered by their text, not by their place in the store, so a row number says
    // nothing about a record. The form therefore identifies macros by name.
    List->setSortingEnabled(true);
    Name = NamedEdit(this, "Name");
    left->addWidget(NamedLabel(this, "ListLabel", QStringLiteral("Makrók:"), List));
    left->addWidget(List, 1);
    left->addWidget(NamedLabel(this, "NameLabel", QStringLiteral("Név:"), Name));
    left->addWidget(Name);
    ElementBox = new QGroupBox(this);
    ElementBox->setObjectName(QStringLiteral("ElementBox"));
    auto* eb = new QVBoxLayout(ElementBox);
    ElementText = NamedLabel(ElementBox, "ElementText", QString());
    // Element names are user text; without this, a name that looks like markup would be rendered
    // as rich text.
    ElementText->setTextFormat(Qt::PlainText);
    ElementText->setWordWrap(true);
    ElementText->setMinimumWidth(260);
    eb->addWidget(ElementText);
    left->addWidget(ElementBox);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout();
    AddButton = NamedButton(this, "AddButton", QStringLiteral("Megjegyez"));
    OK = NamedButton(this, "OK", QStringLiteral("OK"));
    OK->setDefault(true);
    Button2 = NamedButton(this, "Button2", QStringLiteral("Mégse"));
    Help = NamedButton(this, "Help", QStringLiteral("Súgó"));
    DeleteButton = NamedButton(this, "DeleteButton", QStringLiteral("Töröl"));
    ExportButton = NamedButton(this, "ExportButton", QStringLiteral("Export..."));
    ImportButton = NamedButton(this, "ImportButton", QStringLiteral("Import..."));
    ExportToFileButton = NamedButton(this, "ExportToFileButton", QStringLiteral("Export fájlba..."));
    ImportFromFileButton = NamedButton(this, "ImportFromFileButton", QStringLiteral("Import fájlból..."));
    for (QPushButton* b : {OK, Button2, Help}) right->addWidget(b);
    right->addSpacing(12);
    for (QPushButton* b : {AddButton, DeleteButton}) right->addWidget(b);
    right->addSpacing(12);
    for (QPushButton* b : {ExportButton, ImportButton, ExportToFileButton, ImportFromFileButton}) right->addWidget(b);
    right->addStretch();
    layout->addLayout(right);
    // The dialog keeps to its size hint: it follows the height of the wrapped panel text and
    // cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The handler type is left open because OKClick returns bool and the others return nothing;
    // the result is dropped here.
    const auto on = [this](QPushButton* b, auto handler) {
        connect(b, &QPushButton::clicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    on(OK, &TMakroForm::OKClick);
    on(AddButton, &TMakroForm::AddButtonClick);
    on(DeleteButton, &TMakroForm::DeleteButtonClick);
    on(ExportButton, &TMakroForm::ExportButtonClick);
    on(ImportButton, &TMakroForm::ImportButtonClick);
    on(ExportToFileButton, &TMakroForm::ExportToFileButtonClick);
    on(ImportFromFileButton, &TMakroForm::ImportFromFileButtonClick);
    on(Help, &TMakroForm::HelpClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Also runs when ListClick puts a selected name into the edit, not only while the user types.
    connect(Name, &QLineEdit::textChanged, this, [this] { Guarded([this] { UpdateButtons(); }); });
    // Bound to the selection instead of a mouse click, so moving through the list by keyboard
    // updates the panel too.
    connect(List, &QListWidget::itemSelectionChanged, this, [this] { Guarded([this] { ListClick(); }); });
    // The first press of a double click has already selected the row, so OKClick finds its name.
    connect(List, &QListWidget::itemDoubleClicked, this, [this] { Guarded([this] { OKClick(); }); });

    TranslateForm(this);
    // Comes before UpdateButtons, which asks the clipboard whether it holds a macro export.
    if (makroType == 0) InstallQtClipboard();
    FillList();
    UpdateButtons();
    ShowElement();
}

// An empty result means that no row is selected. The selection is read instead of the current row,
// because a list can have a current row that is not selected.
QString TMakroForm::SelectedName() const {
    const QList<QListWidgetItem*> selected = List->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TMakroForm::FillList() {
    // Clearing drops the selection too, while the name edit keeps its text. Callers refresh the
    // buttons afterwards, because they depend on both the selection and the row count.
    List->clear();
    if (store_) List->addItems(MakroNames(*store_));
}

// Storing needs a typed name, OK and delete need a selected row, and the exports need only a
// non-empty list, since their macros are picked in a separate dialog.
void TMakroForm::UpdateButtons() {
    AddButton->setEnabled(!Name->text().isEmpty());
    const bool selected = !List->selectedItems().isEmpty();
    OK->setEnabled(selected);
    DeleteButton->setEnabled(selected);
    ExportButton->setEnabled(List->count() > 0);
    ExportToFileButton->setEnabled(List->count() > 0);
    ImportButton->setEnabled(ClipboardHasMakroExport());
    ImportFromFileButton->setEnabled(true);
}

void TMakroForm::ListClick() {
    const QString name = SelectedName();
    // Losing the selection leaves the name alone, so a name typed for storing is not wiped.
    if (!name.isEmpty()) Name->setText(name);
    UpdateButtons();
    ShowElement();
}

// Builds one line per property group, leaving out an empty name or temperature symbol. An opening
// with both gives six lines: type, name, points, the two a12 values, l and the symbol. A chimney
// with neither gives three: type, points, and h with V0.
QString TMakroForm::ElementSummary(const THydraulic& h) {
    QStringList lines;
    lines << Title(9) + QStringLiteral(": ") + LangText(QStringLiteral("IDS_BRIVOLATYPES+"), h.Type);
    if (!h.Name.isEmpty()) lines << Title(10) + QStringLiteral(": ") + h.Name;
    lines << Title(0) + QStringLiteral(": ") + h.Points[0].GetName() + QStringLiteral(" — ") + h.Points[1].GetName();
    switch (h.Type) {
    case THydraulic::Opening:
        lines << Title(11) + QStringLiteral(": ") + Number(h.a12) + QStringLiteral(", ") + Title(12) +
                     QStringLiteral(": ") + Number(h.Openeda12);
        lines << Title(14) + QStringLiteral(": ") + Number(h.l);
        break;
    case THydraulic::Chimney:
        lines << Title(15) + QStringLiteral(": ") + Number(h.h) + QStringLiteral(", ") + Title(18) +
                     QStringLiteral(": ") + Number(h.V0);
        break;
    // Other types get just the common lines.
    default:
        break;
    }
    if (!h.TemperatureSymbol.isEmpty()) lines << Title(16) + QStringLiteral(": ") + h.TemperatureSymbol;
    return lines.join(QLatin1Char('\n'));
}

void TMakroForm::ShowElement() {
    const QString name = SelectedName();
    // Declared at function level because element may point into it until the text is built at the
    // end.
    THydraulicMakro shown(false);
    const THydraulic* element = nullptr;
    if (!name.isEmpty() && store_) {
        // The selected macro as it is stored (read apart: the item stays as it is).
        if (store_->FindTable(THydraulicMakro::ItemKind, -1, name)) {
            // The lookup leaves the store on the found record; its name and id go into the
            // temporary macro before the content is loaded.
            shown.SetNameAndId(store_->CurrentName(), store_->CurrentId());
            // If the lookup or the load fails, element stays null and the panel is blank under the
            // title for a selected macro.
            if (shown.LoadFromProject(*store_)) element = &shown.Element();
        }
        ElementBox->setTitle(LangText(QStringLiteral("IDS_MAKROSELECTED")));
    } else {
        // A null item, or one of another macro kind, makes the cast yield null, which also leaves
        // the panel blank.
        if (auto* makro = dynamic_cast<THydraulicMakro*>(item_)) element = &makro->Element();
        ElementBox->setTitle(LangText(QStringLiteral("IDS_MAKROTOSTORE")));
    }
    ElementText->setText(element ? ElementSummary(*element) : QString());
}

// Returns true when the dialog closes. Without a selected name or an item there is nothing to
// load, and the dialog is simply accepted.
bool TMakroForm::OKClick() {
    const QString name = SelectedName();
    if (name.isEmpty() || !item_) {
        accept();
        return true;
    }
    // The macro is loaded straight into the caller's item. A failed load keeps the dialog open, so
    // another macro can be chosen.
    if (!store_ || !LoadMakro(*store_, name, *item_, this)) return false;
    accept();
    return true;
}

void TMakroForm::AddButtonClick() {
    if (!store_ || !item_) return;
    const QString name = Name->text();
    // The callback lets StoreMakro ask before it replaces a macro; every answer except OK counts
    // as no. When StoreMakro returns false, the list and the panel stay as they are.
    const bool stored = StoreMakro(*store_, name, *item_, [] {
        return ShowMessageBox(LangText(QStringLiteral("IDS_OVERWRITEMACROITEM")), MessageBoxFlags::OkCancel) ==
               MessageBoxResult::Ok;
    }, this);
    if (!stored) return;
    // This match ignores case: storing "Door" while "door" is listed counts as present. The list
    // is then not rebuilt and the selected row survives.
    if (List->findItems(name, Qt::MatchFixedString).isEmpty()) {
        FillList();
        UpdateButtons();
    }
    // Needed even when the list did not change, because the macro just overwritten may be the one
    // shown.
    ShowElement();
}

void TMakroForm::DeleteButtonClick() {
    const QString name = SelectedName();
    if (name.isEmpty() || !store_) return;
    if (ShowMessageBox(LangFormat(QStringLiteral("IDS_WANTITEMDELETE"), {name}), MessageBoxFlags::OkCancel) !=
        MessageBoxResult::Ok)
        return;
    store_->DeleteTableItem(THydraulicMakro::ItemKind, -1, name);
    // The rebuilt list has no selection, so the panel goes back to the item that could be stored.
    FillList();
    UpdateButtons();
    ShowElement();
}

bool TMakroForm::ChooseExport(std::vector<TMakroSelection>& chosen) {
    TExportForm form(this, TExportForm::ExportMode, MakroCategoryTitle(), THydraulicMakro::ItemKind,
                     THydraulicMakro::GroupKind, store_);
    if (RunModal(form) != QDialog::Accepted) return false;
    // Emptied only after acceptance, so a cancelled dialog leaves the caller's vector untouched.
    chosen.clear();
    // One buffer is refilled for each item, and push_back copies it.
    TMakroSelection s;
    while (form.NextExportItem(s.GroupPath, s.GroupKey, s.Name)) chosen.push_back(s);
    return true;
}

bool TMakroForm::ChooseImport(const std::vector<TMakroExportRecord>& records, std::vector<TMakroExportRecord>& chosen) {
    QList<TClipboardRecord> headers;
    // The dialog gets only headers, not the macro data. The start position in each header is the
    // key that leads back to its record.
    for (const TMakroExportRecord& r : records)
        headers.append({r.GroupPath, r.Name, int32_t(r.DataPosition), int32_t(r.End)});
    TExportForm form(this, headers, MakroCategoryTitle(), THydraulicMakro::ItemKind, THydraulicMakro::GroupKind, store_);
    if (RunModal(form) != QDialog::Accepted) return false;
    chosen.clear();
    TMakroExportRecord c;
    int32_t position = 0;
    // The user may have renamed a record or moved it to another group: the name and path come from the
    // dialog, the bytes from the record at that position.
    while (form.NextImportItem(c.GroupPath, c.Name, position)) {
        // With records starting at 40 and 90, an answer of position 90 and a new name gives an
        // entry with that name and the data range of the second record. A position that matches no
        // record adds nothing.
        for (const TMakroExportRecord& r : records)
            if (r.DataPosition == position) {
                c.DataPosition = r.DataPosition;
                c.End = r.End;
                chosen.push_back(c);
            }
    }
    return true;
}

void TMakroForm::ExportButtonClick() {
    if (!store_) return;
    std::vector<TMakroSelection> chosen;
    if (!ChooseExport(chosen)) return;
    PutMakroExportToClipboard(*store_, chosen);
    // The clipboard content has changed, so the import button may have to change state.
    UpdateButtons();
}

void TMakroForm::ImportButtonClick() {
    if (!store_) return;
    QByteArray data;
    // Read again here because the clipboard may have changed since the button was enabled.
    if (!GetMakroExportFromClipboard(data)) return;
    std::vector<TMakroExportRecord> records;
    QString error;
    // The data is parsed before the selection dialog opens; unreadable data ends in a message with
    // nothing stored.
    if (!ReadMakroExport(data, records, error)) {
        ShowMessageBox(error, MessageBoxFlags::IconWarning);
        return;
    }
    std::vector<TMakroExportRecord> chosen;
    if (!ChooseImport(records, chosen)) return;
    // The chosen records hold only positions, so they must be used with the same bytes they were
    // read from.
    ImportMakroExport(*store_, data, chosen);
    FillList();
    UpdateButtons();
}

void TMakroForm::ExportToFileButtonClick() {
    if (!store_) return;
    std::vector<TMakroSelection> chosen;
    // The macros are picked before the file, and nothing is written until both dialogs have been
    // accepted.
    if (!ChooseExport(chosen)) return;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = LangText(QStringLiteral("IDS_MAKROEXPORTTITLE"));
    request.filter = XmlFilter;
    request.defaultExtension = QStringLiteral("xml");
    const std::optional<QString> file = ChooseFile(this, request);
    if (!file) return;
    WriteMakroFile(*file, *store_, chosen);
}

void TMakroForm::ImportFromFileButtonClick() {
    if (!store_) return;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = LangText(QStringLiteral("IDS_MAKROIMPORTTITLE"));
    request.filter = XmlFilter;
    request.defaultExtension = QStringLiteral("xml");
    request.mustExist = true;
    const std::optional<QString> file = ChooseFile(this, request);
    if (!file) return;
    // Must run before the import, whose callback asks about name clashes, so that answers from an
    // earlier import do not carry over.
    ResetOverwriteAnswers();
    ImportMakroFile(*file, *store_, [this](const QString& name) {
        return AskOverwrite(this, QString(), name, LangText(QStringLiteral("IDS_OVERWRITEITEM")), 0);
    });
    FillList();
    UpdateButtons();
}

void TMakroForm::HelpClick() { ShowHelp(HelpContext); }

bool ShowMakroDialog(QWidget* owner, THydraulic& element, TDataModuleForm* store) {
    THydraulicMakro makro(true);
    // The dialog works on this copy, which is why cancelling leaves the caller's element alone
    // even though the store may have changed.
    makro.Element() = element;
    TMakroForm form(owner, &makro, 0, store);
    if (ExecPlaced(form) != QDialog::Accepted) return false;
    TakeMakroElement(element, makro.Element());
    return true;
}

// The print dialog, the preview window and the page-number dialog.
#include "results/ui/Printing.h"

#include "foundation/Base.h"
#include "foundation/Listheaderformat.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Changeheader.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Exception.h"
#include "platform/Guard.h"
#include "platform/Messagebox.h"
#include "platform/ui/Filechooser.h"
#include "project/Grouppathdictionary.h"
#include "project/Grouptree.h"
#include "project/Myprojektdb.h"
#include "results/ui/Report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// Turns the user's choice of items into a report and sends it to a printer, a PDF file, an export
// or the preview. The dialog's commands go through MakeReport, which reads the controls into the
// shared PrintSettings, collects the chosen tree items as references and asks the registered maker
// for the report. Printing then runs through RunPrint, which handles the file question and the
// messages for whole reports and for single preview pages alike. One shared QPrinter serves setup,
// the shown printer name and printing, so a change made in one is seen by the others.
QPrinter& ReportPrinter() {
    // Without a system printer the program prints into PDF files; each print asks for its file (RunPrint).
    static QPrinter* printer = [] {
        // Made on the first call, which must come after the application object exists. It is never
        // deleted, so no destructor of it runs at exit when that object is already gone.
        auto* p = new QPrinter(QPrinter::HighResolution);
        p->setPageSize(QPageSize(QPageSize::A4));
        if (QPrinterInfo::availablePrinters().isEmpty()) p->setOutputFormat(QPrinter::PdfFormat);
        return p;
    }();
    return *printer;
}

namespace {
// The local static exists from the first RegisterReport call on, whatever the order of static
// initialisation. The key is the pair of category and table kind.
QMap<QPair<int, int>, TPrintingForm::ReportMaker>& Makers() {
    static QMap<QPair<int, int>, TPrintingForm::ReportMaker> makers;
    return makers;
}

// Under this role a tree item holds its group number when it is a group, and a negative number
// when it can be printed. CollectItems and the double-click handler tell the two apart by the
// sign.
constexpr int kDataRole = Qt::UserRole + 1;

// Empty until SetReportStatusNotifier is called, so it has to be tested before it is called.
std::function<void(const QString&)>& StatusNotifier() {
    static std::function<void(const QString&)> notifier;
    return notifier;
}

// A null device, or one that is not a QPrinter, fails the cast and gives false.
bool PrintsToPdfFile(const QPagedPaintDevice* device) {
    const QPrinter* printer = dynamic_cast<const QPrinter*>(device);
    return printer && printer->outputFormat() == QPrinter::PdfFormat;
}

// The printer or file a print goes to, as a message names it.
QString PrintTarget(const QPagedPaintDevice* device) {
    const QPrinter* printer = dynamic_cast<const QPrinter*>(device);
    // Other paint devices have no name to show, so the message gets an empty one.
    if (!printer) return QString();
    if (printer->outputFormat() == QPrinter::PdfFormat)
        return printer->outputFileName().isEmpty() ? QStringLiteral("PDF") : QDir::toNativeSeparators(printer->outputFileName());
    return printer->printerName();
}

// The PDF file offered for a report: in the open project's folder, named after the project and the report.
QString ProposedPdfName(const QString& reportName) {
    const TDataModuleForm* store = OpenProjectStore();
    const QFileInfo project(store ? store->GetFileName() : QString());
    // Without a project file the folder stays empty here and the next two lines choose one: the
    // documents folder first, then the home folder if the chosen one does not exist.
    QString folder = project.fileName().isEmpty() ? QString() : project.absolutePath();
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    // Empty parts are left out, so no stray separator appears. A project file house.v2.abc and a
    // report named Points 1/2 give house.v2 - Points 1_2.pdf, because completeBaseName drops only
    // the last suffix and the slash is replaced below.
    QStringList parts;
    if (!project.completeBaseName().isEmpty()) parts << project.completeBaseName();
    if (!reportName.trimmed().isEmpty()) parts << reportName.trimmed();
    QString name = parts.isEmpty() ? QStringLiteral("Vistrel") : parts.join(QStringLiteral(" - "));
    // Characters that cannot stand in a file name (here or on a shared Windows folder).
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32) c = QLatin1Char('_');
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

// The dialog's tree as the store's group-tree builder sees it.
class ItemTree : public TGroupTreeView {
public:
    explicit ItemTree(QTreeWidget* tree) : tree_(tree) {}
    void Clear() override { tree_->clear(); }
    Node AddChild(Node parent, const QString& text, int32_t data) override {
        // A null node stands for the level above the top items, here and in ChildCount and Child.
        // An item made with the tree as its parent becomes a top item.
        auto* item = parent ? new QTreeWidgetItem(static_cast<QTreeWidgetItem*>(parent)) : new QTreeWidgetItem(tree_);
        item->setText(0, text);
        item->setData(0, kDataRole, data);
        return item;
    }
    Node Parent(Node node) const override { return node ? static_cast<QTreeWidgetItem*>(node)->parent() : nullptr; }
    int ChildCount(Node node) const override {
        return node ? static_cast<QTreeWidgetItem*>(node)->childCount() : tree_->topLevelItemCount();
    }
    Node Child(Node node, int index) const override {
        return node ? static_cast<QTreeWidgetItem*>(node)->child(index) : tree_->topLevelItem(index);
    }
    QString Text(Node node) const override { return static_cast<QTreeWidgetItem*>(node)->text(0); }
    int32_t Data(Node node) const override { return static_cast<QTreeWidgetItem*>(node)->data(0, kDataRole).toInt(); }
    // Counts items depth first, each parent before its children, with collapsed branches included.
    // A root with two children has the indexes 0, 1 and 2; a node that is not in the tree gives
    // -1. The walk starts at the top on each call, so the cost grows with the size of the tree.
    int AbsoluteIndex(Node node) const override {
        int i = 0;
        for (QTreeWidgetItemIterator it(tree_); *it; ++it, ++i)
            if (*it == node) return i;
        return -1;
    }
    // The inverse of AbsoluteIndex, using the same walk; an index past the end or below zero gives
    // null.
    Node NodeAt(int index) const override {
        int i = 0;
        for (QTreeWidgetItemIterator it(tree_); *it; ++it, ++i)
            if (i == index) return *it;
        return nullptr;
    }
    void Expand(Node node) override { static_cast<QTreeWidgetItem*>(node)->setExpanded(true); }
    void Select(Node node) override { tree_->setCurrentItem(static_cast<QTreeWidgetItem*>(node)); }

private:
    QTreeWidget* tree_;
};

// Every item gets a check box, and auto-tristate ties a parent to its children: checking the
// parent checks them all, and a mixed set shows the parent as partly checked. The changes made
// here also emit itemChanged, which switches the dialog to the selected items.
void CheckAll(QTreeWidget* tree) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        (*it)->setFlags((*it)->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        (*it)->setCheckState(0, Qt::Unchecked);
    }
}

}  // namespace

// Fills rows 0 to 2 of the given grid, so callers add their own rows from 3 on. The widgets belong
// to owner; the returned struct only points at them and must not outlive it.
ReportHeaderControls AddReportHeaderControls(QWidget* owner, QGridLayout* header) {
    ReportHeaderControls c;
    auto* titleLabel = new QLabel(QStringLiteral("Cím:"), owner);
    titleLabel->setObjectName(QStringLiteral("TitleLabel"));
    c.Title = new QLineEdit(owner);
    c.Title->setObjectName(QStringLiteral("Title"));
    // The limit also cuts text set by the program, so a longer caption arrives in the report title
    // with its first 60 characters.
    c.Title->setMaxLength(60);
    header->addWidget(titleLabel, 0, 0);
    header->addWidget(c.Title, 0, 1, 1, 3);
    const auto box = [owner](const char* name, const QString& text) {
        auto* b = new QCheckBox(text, owner);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    c.ProjektData = box("ProjektDataCheckBox", QStringLiteral("Projekt adatok"));
    c.ProjektName = box("ProjektNameCheckBox", QStringLiteral("Projekt fájlnév"));
    c.PageNumber = box("PageNumberCheckBox", QStringLiteral("Lapszámozás"));
    c.Date = box("DateCheckBox", QStringLiteral("Nyomtatási dátum"));
    header->addWidget(c.ProjektData, 1, 0, 1, 2);
    header->addWidget(c.ProjektName, 1, 2, 1, 2);
    header->addWidget(c.PageNumber, 2, 0, 1, 2);
    header->addWidget(c.Date, 2, 2, 1, 2);
    return c;
}

// Sets both pointer arguments for the caller and leaves the click on the setup button unconnected.
void AddPrinterRow(QWidget* owner, QBoxLayout* layout, QLabel*& printerName, QPushButton*& setup) {
    auto* row = new QHBoxLayout;
    printerName = new QLabel(owner);
    printerName->setObjectName(QStringLiteral("PrinterName"));
    setup = NamedButton(owner, "Setup", QStringLiteral("Beállít..."));
    row->addWidget(printerName, 1);
    row->addWidget(setup);
    layout->addLayout(row);
}

// The table kind counts only in category 0 and is stored as 0 otherwise: (10, 2) and (10, 0) are
// the same entry. MakeReport builds its key in the same way, so the two must be changed together.
// A second maker for the same key replaces the first.
void TPrintingForm::RegisterReport(int category, int tableKind, ReportMaker maker) {
    Makers()[{category, category == 0 ? tableKind : 0}] = std::move(maker);
}

// ---- construction ---------------------------------------------------------------------------------------------

void TPrintingForm::BuildForm() {
    setObjectName(QStringLiteral("PrintingForm"));
    setWindowTitle(QStringLiteral("Nyomtatás"));
    auto* grid = new QGridLayout(this);
    ItemView = new QTreeWidget(this);
    ItemView->setObjectName(QStringLiteral("ItemView"));
    ItemView->setHeaderHidden(true);
    ItemView->setMinimumSize(260, 320);
    // The tree spans rows 0 to 2 beside the right column, which leaves row 3 for the buttons under
    // both.
    grid->addWidget(ItemView, 0, 0, 3, 1);

    auto* right = new QVBoxLayout;
    auto* choice = new QHBoxLayout;
    AllButton = new QRadioButton(QStringLiteral("Mind"), this);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    SelectedButton = new QRadioButton(QStringLiteral("Csak a kijelöltek"), this);
    SelectedButton->setObjectName(QStringLiteral("SelectedButton"));
    GroupNameCheckBox = new QCheckBox(QStringLiteral("Csoportnévvel"), this);
    GroupNameCheckBox->setObjectName(QStringLiteral("GroupNameCheckBox"));
    choice->addWidget(AllButton);
    choice->addWidget(SelectedButton);
    choice->addWidget(GroupNameCheckBox);
    right->addLayout(choice);

    auto* header = new QGridLayout;
    const ReportHeaderControls controls = AddReportHeaderControls(this, header);
    Title = controls.Title;
    ProjektDataCheckBox = controls.ProjektData;
    ProjektNameCheckBox = controls.ProjektName;
    PageNumberCheckBox = controls.PageNumber;
    DateCheckBox = controls.Date;
    auto* firstLabel = new QLabel(QStringLiteral("Első lapszám:"), this);
    firstLabel->setObjectName(QStringLiteral("FirstPageLabel"));
    FirstPageNumber = new QLineEdit(QStringLiteral("1"), this);
    FirstPageNumber->setObjectName(QStringLiteral("FirstPageNumber"));
    header->addWidget(firstLabel, 3, 0);
    header->addWidget(FirstPageNumber, 3, 1);
    auto* pagesLabel = new QLabel(QStringLiteral("Csak a következő oldalakat nyomtassa:"), this);
    pagesLabel->setObjectName(QStringLiteral("OnlyPagesLabel"));
    OnlyPages = new QLineEdit(this);
    OnlyPages->setObjectName(QStringLiteral("OnlyPages"));
    header->addWidget(pagesLabel, 4, 0, 1, 2);
    header->addWidget(OnlyPages, 4, 2, 1, 2);
    right->addLayout(header);

    ListFormGroup = new QGroupBox(QStringLiteral("Listaformátum"), this);
    ListFormGroup->setObjectName(QStringLiteral("ListFormGroup"));
    // The controls in this group are placed by fixed coordinates without a layout, so the box
    // cannot work out its own height. The lowest one ends at 84 + 17 = 101, within the 120 kept
    // here.
    ListFormGroup->setMinimumHeight(120);
    right->addWidget(ListFormGroup);

    AddPrinterRow(this, right, PrinterName, Setup);
    right->addStretch();
    grid->addLayout(right, 0, 1);

    auto* buttons = new QHBoxLayout;
    OK = NamedButton(this, "OK", QStringLiteral("Nyomtat"));
    Preview = NamedButton(this, "Preview", QStringLiteral("Megtekint..."));
    ExportButton = NamedButton(this, "ExportButton", QStringLiteral("Export"));
    ExportToFileButton = NamedButton(this, "ExportToFileButton", QStringLiteral("Export fájlba..."));
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Vissza"));
    Help = NamedButton(this, "Help", QStringLiteral("Súgó"));
    for (QPushButton* b : {OK, Preview, ExportButton, ExportToFileButton, Cancel, Help}) buttons->addWidget(b);
    OK->setDefault(true);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // The dialog closes only when something was printed. After a cancelled file question, an error
    // or an empty choice it stays open with its settings.
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { if (OKClick()) accept(); }); });
    connect(Preview, &QPushButton::clicked, this, [this] { Guarded([this] { PreviewClick(); }); });
    connect(ExportButton, &QPushButton::clicked, this, [this] { Guarded([this] { if (ExportButtonClick()) accept(); }); });
    connect(ExportToFileButton, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            FileDialogRequest request;
            request.mode = FileDialogRequest::Mode::Save;
            request.filter = QStringLiteral("Rich Text fájlok (*.rtf)|*.rtf|Minden fájl (*.*)|*.*");
            request.defaultExtension = QStringLiteral("rtf");
            const std::optional<QString> name = ChooseFile(this, request);
            // No name means that the file dialog was cancelled; the print dialog then stays open.
            if (name && !name->isEmpty() && ExportToFile(*name)) accept();
        });
    });
    connect(Setup, &QPushButton::clicked, this, [this] { Guarded([this] { SetupClick(); }); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, [] { Guarded([] { ShowHelp(kPrintHelpContext); }); });
    connect(ItemView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        Guarded([this, node] {
            // A plain double-click toggles only printable items. On a group it keeps its usual
            // task of opening and closing the branch, and Shift is needed to toggle the check
            // there.
            if (node->data(0, kDataRole).toInt() < 0 || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
                ToggleCheck(node);
        });
    });
    // Any change to an item, by the user or by code, selects the second radio button. Constructors
    // that fill or check the tree must therefore set AllButton afterwards.
    connect(ItemView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) { SelectedButton->setChecked(true); });
}

QString ReportPrinterName() {
    const QPrinter& p = ReportPrinter();
    if (p.outputFormat() != QPrinter::PdfFormat) return p.printerName();
    return p.outputFileName().isEmpty() ? QStringLiteral("PDF") : QStringLiteral("PDF: ") + QDir::toNativeSeparators(p.outputFileName());
}

void SetReportStatusNotifier(std::function<void(const QString&)> notifier) { StatusNotifier() = std::move(notifier); }

// Runs print between the file question and the messages. The callback returns the number of pages,
// or a negative number when printing could not start. That shows an error, while 0 returns false
// without a message, and only a positive count returns true.
bool RunPrint(QWidget* parent, QPagedPaintDevice* printer, const QString& reportName, const std::function<int()>& print) {
    // The file dialog and the messages speak to the user; only the report itself takes the report language.
    const InterfaceLanguageGuard interfaceLanguage;
    QPrinter& program = ReportPrinter();
    // The file is asked for only when the target is the shared printer itself. A device supplied
    // by the caller keeps the output it was set up with.
    const bool toFile = printer == &program && PrintsToPdfFile(printer);
    if (toFile) {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Save;
        request.title = LangText(QStringLiteral("IDS_PDFFILETITLE"));
        request.filter = LangText(QStringLiteral("IDS_PDFFILEFILTER"));
        // An empty filter text in the language data would leave the file dialog without a choice,
        // so a fixed one steps in.
        if (request.filter.isEmpty()) request.filter = QStringLiteral("PDF (*.pdf)|*.pdf");
        request.defaultExtension = QStringLiteral("pdf");
        request.fileName = ProposedPdfName(reportName);
        const std::optional<QString> file = ChooseFile(parent, request);
        // Cancelling leaves before print is called, and the output name set earlier stays as it
        // was.
        if (!file) return false;
        // Must be set before print begins painting, because QPrinter opens its file at that point.
        program.setOutputFileName(*file);
    }
    const int pages = print();
    if (pages < 0) {
        ShowMessageBox(LangFormat(QStringLiteral("IDS_PRINTSTARTERROR"), {PrintTarget(printer)}), MessageBoxFlags::IconError);
        return false;
    }
    // Paper output gives no message here; only a PDF has a file name worth reporting.
    if (PrintsToPdfFile(printer) && pages > 0 && StatusNotifier())
        StatusNotifier()(LangFormat(QStringLiteral("IDS_PRINTEDTOFILE"), {PrintTarget(printer)}));
    return pages > 0;
}

// Translates the report's result into the page count that RunPrint expects: a failed Print becomes
// -1, and a successful one gives its printed pages, which may be 0.
bool PrintReport(QWidget* parent, TBReport& report, TPrintingForm* dialog, const QString& reportName) {
    return RunPrint(parent, report.Printer(), reportName,
                    [&report, dialog] { return report.Print(dialog) ? report.PrintedPages() : -1; });
}

// The dialog writes into the shared printer, so an accepted choice holds for later prints too.
bool SetupReportPrinter(QWidget* parent) {
    QPrintDialog dialog(&ReportPrinter(), parent);
    return dialog.exec() == QDialog::Accepted;
}

void TPrintingForm::ShowPrinterName() { PrinterName->setText(ReportPrinterName()); }

// Builds the dialog for items of the store, grouped in a tree. Without a store the tree stays
// empty, and the commands find nothing to print.
TPrintingForm::TPrintingForm(QWidget* owner, TDataModuleForm* store, int category)
    : QDialog(owner), owner_(owner), store_(store), category_(category) {
    BuildForm();
    TranslateForm(this);
    groupKind_ = category == 10 ? 50 : 76;
    itemKind_ = category == 10 ? 51 : 77;
    groupPaths_ = std::make_unique<TGroupPathDictionary>(groupKind_, store);
    ShowPrinterName();
    QFont listFont = ItemView->font();
    ListFontAttributes(0, false).ApplyToFont(listFont, true);
    ItemView->setFont(listFont);
    if (store) {
        // The adapter only borrows ItemView. It can go at the end of this block because the items
        // it made belong to the widget.
        ItemTree tree(ItemView);
        const int root = store->BuildGroupTree(groupKind_, LangText(QStringLiteral("IDS_PRINTCATEGORY+"), category), tree, true);
        // Items are hung under the groups, so the group tree has to be built first.
        store->AddItemsToGroupTree(itemKind_, tree, root);
    }
    CheckAll(ItemView);
    // Sorting is harmless here because the references take name and group number from the items,
    // not from their positions.
    ItemView->sortItems(0, Qt::AscendingOrder);
    ItemView->expandToDepth(0);
    // Must follow the filling and CheckAll, whose itemChanged signals have switched the choice to
    // the selected items.
    AllButton->setChecked(true);
    GroupNameCheckBox->setChecked(PrintSettings.WithGroupNames);
    Title->setText(LangText(QStringLiteral("IDS_PRINTCATEGORY+"), category));
    // The four low bits stand for project data, file name, page numbers and date; ReadSettings
    // writes them back in the same order.
    ProjektDataCheckBox->setChecked(ReportPrintOptions & 1);
    ProjektNameCheckBox->setChecked(ReportPrintOptions & 2);
    PageNumberCheckBox->setChecked(ReportPrintOptions & 4);
    DateCheckBox->setChecked(ReportPrintOptions & 8);
    // text keys: IDS_PRINTCATEGORY+10 IDS_PRINTCATEGORY+15 IDS_PRINTINGCONTROLS+0..2
    ListRadio = new QRadioButton(LangText(QStringLiteral("IDS_PRINTINGCONTROLS+"), 0), ListFormGroup);
    ListRadio->setGeometry(32, 44, 113, 17);
    DetailRadio = new QRadioButton(LangText(QStringLiteral("IDS_PRINTINGCONTROLS+"), 1), ListFormGroup);
    DetailRadio->setGeometry(32, 84, 113, 17);
    ColumnsButton = new QPushButton(LangText(QStringLiteral("IDS_PRINTINGCONTROLS+"), 2), ListFormGroup);
    ColumnsButton->setGeometry(168, 38, 121, 25);
    (PrintSettings.DetailMode == 1 ? DetailRadio : ListRadio)->setChecked(true);
    // The column layout applies only to the list form, so the button is off in detail mode. The
    // direct call at the end sets the state for the first showing, which no toggle signal has
    // done.
    auto sync = [this] { ColumnsButton->setEnabled(ListRadio->isChecked()); };
    connect(ListRadio, &QRadioButton::toggled, this, sync);
    connect(ColumnsButton, &QPushButton::clicked, this, [this] { Guarded([this] { ColumnsButtonClick(); }); });
    sync();
}

// Builds the dialog for a result window, with one root for the window and one child per name. The
// category is 0, and the table kind tells the reports apart.
TPrintingForm::TPrintingForm(QWidget* owner, const void* network, const QStringList& itemNames,
                             const QString& rootCaption, int tableKind)
    : QDialog(owner), owner_(owner), category_(0), tableKind_(tableKind) {
    BuildForm();
    TranslateForm(this);
    // Stored as soon as the dialog is made, unlike the settings that ReadSettings takes from the
    // controls at each command.
    PrintSettings.Network = network;
    ShowPrinterName();
    auto* root = new QTreeWidgetItem(ItemView, QStringList(rootCaption));
    root->setData(0, kDataRole, -1);
    // The children keep the order of itemNames and are not sorted, because CollectItems turns the
    // position of a child into its key. Sorting them would make the report fetch other rows.
    for (const QString& name : itemNames) {
        auto* item = new QTreeWidgetItem(root, QStringList(name));
        // Negative like the root, so neither is taken for a group.
        item->setData(0, kDataRole, -1);
    }
    CheckAll(ItemView);
    root->setExpanded(true);
    ItemView->setCurrentItem(root);
    // Set after CheckAll, whose signals would otherwise leave the selected items as the choice.
    AllButton->setChecked(true);
    Title->setText(rootCaption);
    // Kind 3 prints without listed items: project data cannot be chosen, the export buttons are
    // hidden and no column button is made. ColumnsButton then has to be treated as possibly null.
    if (tableKind == 3)
        ProjektDataCheckBox->setEnabled(false);
    else
        ProjektDataCheckBox->setChecked(ReportPrintOptions & 1);
    ProjektNameCheckBox->setChecked(ReportPrintOptions & 2);
    PageNumberCheckBox->setChecked(ReportPrintOptions & 4);
    DateCheckBox->setChecked(ReportPrintOptions & 8);
    GroupNameCheckBox->hide();
    if (tableKind == 3) {
        ExportButton->hide();
        ExportToFileButton->hide();
    } else {
        ColumnsButton = new QPushButton(LangText(QStringLiteral("IDS_PRINTINGCONTROLS+"), 2), ListFormGroup);
        ColumnsButton->setGeometry(168, 38, 121, 25);
        connect(ColumnsButton, &QPushButton::clicked, this, [this] { Guarded([this] { ColumnsButtonClick(); }); });
    }
}

TPrintingForm::~TPrintingForm() = default;

// ---- commands ---------------------------------------------------------------------------------------------------

void TPrintingForm::ToggleCheck(QTreeWidgetItem* node) {
    if (!node) return;
    // Set explicitly so that the choice changes to the selected items even before the item reports
    // its change.
    SelectedButton->setChecked(true);
    // A partly checked group counts as not checked, so the first toggle checks all of it and the
    // second clears it.
    const Qt::CheckState next = node->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    node->setCheckState(0, next);  // an auto-tristate group passes it to its descendants
}

// Copies the controls into the shared settings and must run before the maker, so that the report
// sees the present values. A wrong page number throws; the title and the print options have been
// stored by then, the settings after it have not.
void TPrintingForm::ReadSettings() {
    PrintSettings.Title = Title->text();
    if (category_ != 0) PrintSettings.WithGroupNames = GroupNameCheckBox->isChecked();
    // Replaces the four low bits and keeps the higher ones. If the options are 0x30 and only page
    // numbers and date are checked, the result is 0x30 + 4 + 8 = 0x3C.
    ReportPrintOptions = (ReportPrintOptions & ~0x0Fu) | (ProjektDataCheckBox->isChecked() ? 1u : 0u) |
                         (ProjektNameCheckBox->isChecked() ? 2u : 0u) | (PageNumberCheckBox->isChecked() ? 4u : 0u) |
                         (DateCheckBox->isChecked() ? 8u : 0u);
    bool ok = false;
    const int first = FirstPageNumber->text().trimmed().toInt(&ok);
    // The number is kept in 16 bits, so 32767 is accepted and 32768 is refused here and not
    // wrapped to a negative number by the cast. Empty text fails the conversion and throws as
    // well.
    if (!ok || first < -32768 || first > 32767)
        throw Exception(LangText(QStringLiteral("IDS_WRONGVALUE")) + QLatin1Char(' ') + FirstPageNumber->text());
    PrintSettings.FirstPageNumber = int16_t(first);
    PrintSettings.PageRange = OnlyPages->text();
    // Result windows have no list and detail buttons, so the stored mode is left as it is for
    // them.
    if (category_ != 0) PrintSettings.DetailMode = ListRadio && ListRadio->isChecked() ? 0 : 1;
    PrintSettings.Category = category_;
    PrintSettings.TableKind = tableKind_;
}

// Rebuilds references_ from the tree, depth first, so the report follows the order shown in the
// dialog. The list is cleared first, because the same dialog can run several commands.
void TPrintingForm::CollectItems() {
    references_.clear();
    // This kind works without references, and MakeReport accepts the empty list for it.
    if (category_ == 0 && tableKind_ == 3) return;
    const bool all = AllButton->isChecked();
    for (QTreeWidgetItemIterator it(ItemView); *it; ++it) {
        QTreeWidgetItem* node = *it;
        const int32_t data = node->data(0, kDataRole).toInt();
        if (data >= 0) continue;  // a group
        // A partly checked item does not count. In a result window the root is thus left out
        // unless all its rows are checked.
        if (!all && node->checkState(0) != Qt::Checked) continue;
        Reference ref;
        ref.type = uint16_t(category_ == 0 ? 0 : itemKind_);
        ref.name = node->text(0);
        if (category_ != 0) {
            // For stored items the key is the number of the group above them, and the name tells
            // the items of that group apart. An item without a parent gets 0.
            ref.key = node->parent() ? node->parent()->data(0, kDataRole).toInt() : 0;
        } else {
            // For a result window the key is the position below the root: the third name gets 2.
            // The root itself gets -1, which the network reports pass over.
            ref.key = node->parent() ? node->parent()->indexOfChild(node) : -1;
        }
        references_.push_back(ref);
    }
}

// Each command makes a new report, so changes to the controls and the column layout take effect.
// Null means that nothing was chosen or that no maker is registered for this category and kind;
// the callers then return false without a message.
std::unique_ptr<TBReport> TPrintingForm::MakeReport() {
    ReadSettings();
    CollectItems();
    // An empty choice ends here, except for kind 3, which has no items to choose.
    if (references_.empty() && !(category_ == 0 && tableKind_ == 3)) return nullptr;
    const auto it = Makers().constFind({category_, category_ == 0 ? tableKind_ : 0});
    if (it == Makers().constEnd() || !*it) return nullptr;
    const SecondLanguageGuard reportLanguage;  // the report's column titles
    // The language guard lasts until this return, so it covers the making of the report and not
    // its later printing.
    return (*it)(*this);
}

bool TPrintingForm::OKClick() {
    std::unique_ptr<TBReport> report = MakeReport();
    if (!report) return false;
    // The dialog is passed twice: as the parent of messages and as the dialog that the report
    // works with.
    return PrintReport(this, *report, this, PrintSettings.Title);
}

bool TPrintingForm::PreviewClick() {
    std::unique_ptr<TBReport> report = MakeReport();
    if (!report) return false;
    // Lays the pages out first; the window opens only when there is at least one to show.
    report->Preview(this);
    if (report->PageCount() > 0) {
        // The preview borrows the report. It is declared after the report and so destroyed before
        // it, which keeps the pages alive while the window can paint them.
        TPrintPreviewForm preview(this, report.get());
        ReadFormPlacement(&preview);
        // With a handler set, the preview is handed to it and exec is not called, so the handler
        // decides what happens to the window. It is destroyed once the handler returns.
        if (OnPreviewShown)
            OnPreviewShown(preview);
        else
            preview.exec();
        WriteFormPlacement(&preview);
    }
    return true;
}

bool TPrintingForm::ExportButtonClick() {
    std::unique_ptr<TBReport> report = MakeReport();
    if (!report) return false;
    report->ExportToClipboard(this);
    // True means that the export was carried out, and the dialog then closes.
    return true;
}

bool TPrintingForm::ExportToFile(const QString& fileName) {
    std::unique_ptr<TBReport> report = MakeReport();
    if (!report) return false;
    report->ExportToFile(this, fileName);
    return true;
}

void TPrintingForm::SetupClick() {
    // After a cancelled setup the shown name is left alone.
    if (SetupReportPrinter(this)) ShowPrinterName();
}

// The printed list's column layout, edited in the column dialog and stored under the report's own layout name,
// which the report reads when it is made.
void TPrintingForm::ColumnsButtonClick() {
    struct Names {
        int category, tableKind;
        const char* title;
        const char* layout;
    };
    // A table kind of -1 matches any kind, because only category 0 is divided further. The layout
    // names must equal the ones the report constructors load, or an edited layout would not reach
    // the printout.
    static const Names names[] = {
        {10, -1, "SectionItemsTitle", "SectionTableReport"},
        {15, -1, "PointItemsTitle", "PointTableReport"},
        {0, 0, "NetworkPointsTitle", "NetworkPointsTableReport"},
        {0, 1, "NetworkSectionsTitle", "NetworkSectionsTableReport"},
        {0, 2, "NetworkConsumersTitle", "NetworkConsumersTableReport"},
    };
    for (const Names& n : names) {
        if (n.category != category_ || (n.tableKind >= 0 && n.tableKind != tableKind_)) continue;
        TListHeaderFormat format;
        format.LoadFormat(QLatin1String(n.title));
        format.LoadLayoutFromRegistry(QStringLiteral("Pelmarindax"), QLatin1String(n.layout));
        TChangeHeaderForm dialog(&format, this, font(), QLatin1String(n.layout), QStringLiteral("Pelmarindax"));
        dialog.exec();
        // At most one dialog opens; a category and kind without an entry, such as 0 and 3, opens
        // none.
        return;
    }
}

// ---- preview ------------------------------------------------------------------------------------------------------

const int TPrintPreviewForm::ZoomTable[7] = {25, 50, 75, 100, 150, 200, 400};

namespace {
// Kept for the whole run, so the next preview opens with the last zoom. The initial 3 is the place
// of 100 in ZoomTable.
int& StoredZoomIndex() {
    static int index = 3;
    return index;
}

// Plays a page picture in the coordinates it was recorded in: QPicture scales its commands by the target's
// resolution over its own, which the pages (recorded in printer pixels) must not get.
void DrawPage(QPainter& painter, const QPicture& page) {
    const QPaintDevice* device = painter.device();
    // Without a device both resolutions are taken as equal, which makes the scale 1.
    const int own = page.logicalDpiX(), target = device ? device->logicalDpiX() : own;
    const int ownY = page.logicalDpiY(), targetY = device ? device->logicalDpiY() : ownY;
    painter.save();
    // Cancels the scaling that QPicture is about to apply. For a page recorded at 1200 dpi and a
    // 96 dpi target, Qt shrinks by 96 / 1200 = 0.08, and the factor 1200 / 96 = 12.5 set here
    // brings that back to 1. Zero resolutions are left out because they would divide by zero.
    if (own > 0 && target > 0 && ownY > 0 && targetY > 0) painter.scale(double(own) / target, double(ownY) / targetY);
    painter.drawPicture(0, 0, page);
    painter.restore();
}

// Only passes its paint event to the form, which knows the page and the zoom. The white fill comes
// first, so the area is also clean when PaintPage has no page to draw.
class PagePainter : public QWidget {
public:
    PagePainter(TPrintPreviewForm* form, QWidget* parent) : QWidget(parent), form_(form) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        form_->PaintPage(p);
    }

private:
    TPrintPreviewForm* form_;
};
}  // namespace

// Keeps a plain pointer to the report, which must already have its pages and must outlive the
// window.
TPrintPreviewForm::TPrintPreviewForm(QWidget* owner, TBReport* report) : QDialog(owner), report_(report) {
    setObjectName(QStringLiteral("PrintPreviewForm"));
    setWindowTitle(QStringLiteral("Nyomtatási kép"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    auto action = [this, bar](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        bar->addAction(a);
        return a;
    };
    First = action("First", QStringLiteral("Első oldalra"));
    Previous = action("Previous", QStringLiteral("Előző oldalra"));
    Next = action("Next", QStringLiteral("Következő oldalra"));
    Last = action("Last", QStringLiteral("Utolsó oldalra"));
    Number = action("Number", QStringLiteral("Adott sorszámú lapra"));
    Print = action("Print", QStringLiteral("Nyomtatás"));
    ZoomComboBox = new QComboBox(this);
    ZoomComboBox->setObjectName(QStringLiteral("ZoomComboBox"));
    ZoomComboBox->setToolTip(QStringLiteral("Nagyítás"));
    for (int z : ZoomTable) ZoomComboBox->addItem(QString::number(z) + QLatin1Char('%'));
    bar->addWidget(ZoomComboBox);
    PageNumber = new QLabel(this);
    PageNumber->setObjectName(QStringLiteral("PageNumber"));
    bar->addWidget(PageNumber);
    Exit = NamedButton(this, "Exit", QStringLiteral("Vissza"));
    bar->addWidget(Exit);
    auto* help = NamedButton(this, "Help", QStringLiteral("Súgó"));
    bar->addWidget(help);
    layout->addWidget(bar);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setBackgroundRole(QPalette::Dark);
    PageImage = new PagePainter(this, ScrollBox);
    PageImage->setObjectName(QStringLiteral("PageImage"));
    // The scroll area takes over the widget and scrolls it at the size SetZoomIndex gives it.
    ScrollBox->setWidget(PageImage);
    layout->addWidget(ScrollBox, 1);
    resize(1080, 820);
    TranslateForm(this);

    connect(First, &QAction::triggered, this, [this] { ShowPage(0); });
    // No range check is needed in these handlers, because ShowPage ignores an index outside the
    // pages.
    connect(Previous, &QAction::triggered, this, [this] { ShowPage(index_ - 1); });
    connect(Next, &QAction::triggered, this, [this] { ShowPage(index_ + 1); });
    connect(Last, &QAction::triggered, this, [this] { ShowPage(report_->PageCount() - 1); });
    connect(Number, &QAction::triggered, this, [this] {
        Guarded([this] {
            // The small dialog counts from 1 and index_ from 0: on page 3 index_ is 2, so 3 goes
            // in, and the answer has 1 taken off again. After a cancel the page is unchanged and
            // nothing is redrawn.
            TGotoPageForm form(this, report_->PageCount(), index_ + 1);
            ReadFormPlacement(&form);
            form.exec();
            WriteFormPlacement(&form);
            if (form.Page() != index_ + 1) ShowPage(form.Page() - 1);
        });
    });
    connect(Print, &QAction::triggered, this, [this] { Guarded([this] { PrintPage(); }); });
    connect(ZoomComboBox, &QComboBox::currentIndexChanged, this, [this](int i) { SetZoomIndex(i); });
    connect(Exit, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { Guarded([] { ShowHelp(kHelpContext); }); });

    const int stored = std::clamp(StoredZoomIndex(), 0, 6);
    ZoomComboBox->setCurrentIndex(stored);
    // Called directly as well, because the combo box signals only a change. With a stored index of
    // 0 it already stands there after filling, and the page would get no size.
    SetZoomIndex(stored);
    Update();
}

// Ignores an index outside the table, including the -1 a combo box reports when it has no
// selection.
void TPrintPreviewForm::SetZoomIndex(int index) {
    if (index < 0 || index > 6) return;
    StoredZoomIndex() = index;
    zoom_ = ZoomTable[index];
    // Setting the combo box signals back into this method. The second call finds the index equal
    // and stops there, so there is no endless loop.
    if (ZoomComboBox->currentIndex() != index) ZoomComboBox->setCurrentIndex(index);
    const QSize page = report_->MetafilePageSize();
    // Whole-number scaling of the size at 100 percent: 794 by 1123 at 150 becomes 1191 by 1684,
    // with the fraction dropped.
    PageImage->resize(page.width() * zoom_ / 100, page.height() * zoom_ / 100);
    PageImage->update();
}

// An index outside the pages or equal to the present one changes nothing. Otherwise the buttons
// and the label are updated and a repaint is asked for, in which PaintPage finds its cache
// outdated.
void TPrintPreviewForm::ShowPage(int index) {
    if (index < 0 || index >= report_->PageCount() || index == index_) return;
    index_ = index;
    Update();
    PageImage->update();
}

// Brings the label and the buttons in line with index_; it does not repaint the page. The last
// page has index count - 1, where Next and Last go off.
void TPrintPreviewForm::Update() {
    const int count = report_->PageCount();
    PageNumber->setText(QStringLiteral("  %1/%2").arg(index_ + 1).arg(count));
    First->setEnabled(index_ > 0);
    Previous->setEnabled(index_ > 0);
    Next->setEnabled(index_ < count - 1);
    Last->setEnabled(index_ < count - 1);
}

void TPrintPreviewForm::PaintPage(QPainter& painter) const {
    const QPicture* page = report_->Page(index_);
    const QSize physical = report_->PhysicalPageSize();
    // A missing page or an empty paper size leaves the painter untouched and also guards the
    // divisions below.
    if (!page || physical.width() <= 0 || physical.height() <= 0) return;
    const QSize screen = report_->MetafilePageSize();
    // At least one pixel each way, since a painter cannot work on an empty image: 3 pixels at 25
    // percent would round down to 0.
    const QSize size(std::max(1, screen.width() * zoom_ / 100), std::max(1, screen.height() * zoom_ / 100));
    // The page is drawn once into an image of the zoomed size and shown from there while it scrolls.
    if (cache_.size() != size || cacheIndex_ != index_) {
        cache_ = QImage(size, QImage::Format_RGB32);
        cache_.fill(Qt::white);
        QPainter p(&cache_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Maps printer pixels to the zoomed image. If the paper is 10000 pixels wide and the image
        // 800, the factor is 0.08. DrawPage removes only the resolution scaling of QPicture, so
        // this factor alone sets the size.
        p.scale(double(size.width()) / physical.width(), double(size.height()) / physical.height());
        // Set after the scaling, so the rectangle is in printer pixels and cuts off anything drawn
        // beyond the sheet.
        p.setClipRect(QRect(QPoint(0, 0), physical));
        DrawPage(p, *page);
        // Stored with the image, so a change of page redraws it even when the size stays the same.
        cacheIndex_ = index_;
    }
    painter.drawImage(0, 0, cache_);
}

// Prints just the page on view. Without a device the shared printer is used, and RunPrint may then
// ask for a PDF file.
bool TPrintPreviewForm::PrintPage(QPagedPaintDevice* device) {
    const QPicture* page = report_->Page(index_);
    if (!page) return false;
    QPagedPaintDevice* target = device ? device : &ReportPrinter();
    return RunPrint(this, target, PrintSettings.Title, [this, target, page] {
        // The page was laid out from the corner of the sheet: print it from there too, with no printer offset.
        if (auto* printer = dynamic_cast<QPrinter*>(target))
            printer->setFullPage(true);
        else
            target->setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        // The -1 makes RunPrint show its error message; the 1 at the end is the single page
        // printed.
        if (!painter.begin(target)) return -1;
        const QSize physical = report_->PhysicalPageSize();
        // Fits the recorded sheet to the target's sheet, which may have another resolution or
        // paper size. A page recorded 10000 pixels wide fills a target 5000 wide at a factor of
        // 0.5; width and height are scaled separately.
        if (target->width() > 0 && physical.width() > 0 && physical.height() > 0)
            painter.scale(double(target->width()) / physical.width(), double(target->height()) / physical.height());
        DrawPage(painter, *page);
        return 1;
    });
}

// ---- page number ----------------------------------------------------------------------------------------------------

TGotoPageForm::TGotoPageForm(QWidget* owner, int pageCount, int currentPage) : QDialog(owner), page_(currentPage) {
    setObjectName(QStringLiteral("GotoPageForm"));
    setWindowTitle(QStringLiteral("Lapszám megadás"));
    auto* layout = new QHBoxLayout(this);
    PageNumber = new QSpinBox(this);
    PageNumber->setObjectName(QStringLiteral("PageNumber"));
    // A report without pages would give an upper limit of 0, below the lower limit; max keeps the
    // range valid.
    PageNumber->setRange(1, std::max(pageCount, 1));
    PageNumber->setValue(std::clamp(currentPage, 1, std::max(pageCount, 1)));
    layout->addWidget(PageNumber);
    OK = NamedButton(this, "OK", QStringLiteral("OK"));
    OK->setDefault(true);  // Enter in the number field confirms
    auto* cancel = NamedButton(this, "Cancel", QStringLiteral("Mégse"));
    layout->addWidget(OK);
    layout->addWidget(cancel);
    TranslateForm(this);
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TGotoPageForm::OKClick() {
    // What the field shows is what the user chose, also when the spin box has not taken it over yet.
    bool ok = false;
    const int value = PageNumber->cleanText().trimmed().toInt(&ok);
    if (!ok) throw Exception(LangText(QStringLiteral("IDS_WRONGVALUE")) + QLatin1Char(' ') + PageNumber->cleanText());
    // An out-of-range number returns false and leaves the dialog open for another try, while text
    // that is no number throws.
    if (value < 1 || value > PageNumber->maximum()) return false;
    page_ = value;
    accept();
    return true;
}

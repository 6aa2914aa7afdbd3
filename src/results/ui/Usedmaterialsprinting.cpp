// The print dialog of the used materials.
#include "results/ui/Usedmaterialsprinting.h"

#include "foundation/Listheaderformat.h"
#include "foundation/ui/Baseui.h"
#include "foundation/ui/Changeheader.h"
#include "foundation/ui/Formtranslation.h"
#include "platform/Guard.h"
#include "results/Usedmaterial.h"
#include "results/ui/Printing.h"
#include "results/ui/Report.h"
#include "results/ui/Usedmaterialreport.h"
#include "results/ui/Usedmaterialsform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Shows the print dialog of the used materials and makes the report from its settings. Printing
// and preview take the same path: ReadSettings copies the controls into the shared print settings
// and the ticks into the list's Selected flags, then MakeReport builds a report that walks those
// flags. ReadSettings has to come first, or the report would run with the title, options and
// selection of an earlier run. The column dialog opens the same format and layout names that the
// report loads when it is built.
constexpr int kUsedMaterialsTableKind = 4;

}  // namespace

TUsedMaterialsPrintingForm::TUsedMaterialsPrintingForm(QWidget* owner, TUsedMaterial& list)
    : QDialog(owner), list_(list) {
    setObjectName(QStringLiteral("UsedMaterialsPrintingForm"));
    setWindowTitle(QStringLiteral("Nyomtatás"));
    auto* grid = new QGridLayout(this);
    ItemView = new QTreeWidget(this);
    ItemView->setObjectName(QStringLiteral("ItemView"));
    ItemView->setHeaderHidden(true);
    ItemView->setMinimumSize(260, 320);
    QFont font = ItemView->font();
    ListFontAttributes(0, true).ApplyToFont(font, false);
    ItemView->setFont(font);
    grid->addWidget(ItemView, 0, 0);

    auto* right = new QVBoxLayout;
    auto* choice = new QHBoxLayout;
    AllButton = new QRadioButton(QStringLiteral("Mind"), this);
    AllButton->setObjectName(QStringLiteral("AllButton"));
    SelectedButton = new QRadioButton(QStringLiteral("Csak a kijelöltek"), this);
    SelectedButton->setObjectName(QStringLiteral("SelectedButton"));
    choice->addWidget(AllButton);
    choice->addWidget(SelectedButton);
    choice->addStretch();
    right->addLayout(choice);

    auto* header = new QGridLayout;
    const ReportHeaderControls controls = AddReportHeaderControls(this, header);
    Title = controls.Title;
    Title->setText(QStringLiteral("Anyagkigyűjtés"));
    ProjektDataCheckBox = controls.ProjektData;
    ProjektNameCheckBox = controls.ProjektName;
    PageNumberCheckBox = controls.PageNumber;
    DateCheckBox = controls.Date;
    // The low four bits of ReportPrintOptions hold these ticks: a value of 5 (1 + 4) ticks project
    // data and page number. ReadSettings writes them back with the same bits, so the two places
    // must change together.
    ProjektDataCheckBox->setChecked(ReportPrintOptions & 1);
    ProjektNameCheckBox->setChecked(ReportPrintOptions & 2);
    PageNumberCheckBox->setChecked(ReportPrintOptions & 4);
    DateCheckBox->setChecked(ReportPrintOptions & 8);
    right->addLayout(header);

    TableColumns = NamedButton(this, "TableColumns", QStringLiteral("Táblázat oszlopai..."));
    auto* columnsRow = new QHBoxLayout;
    columnsRow->addWidget(TableColumns);
    columnsRow->addStretch();
    right->addLayout(columnsRow);

    AddPrinterRow(this, right, PrinterName, Setup);
    right->addStretch();
    grid->addLayout(right, 0, 1);

    auto* buttons = new QHBoxLayout;
    OK = NamedButton(this, "OK", QStringLiteral("Nyomtat"));
    Preview = NamedButton(this, "Preview", QStringLiteral("Megtekint..."));
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Vissza"));
    Help = NamedButton(this, "Help", QStringLiteral("Súgó"));
    buttons->addStretch();
    for (QPushButton* b : {OK, Preview, Cancel, Help}) buttons->addWidget(b);
    OK->setDefault(true);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    connect(Preview, &QPushButton::clicked, this, [this] { Guarded([this] { PreviewClick(); }); });
    connect(TableColumns, &QPushButton::clicked, this, [this] { Guarded([this] { TableColumnsClick(); }); });
    connect(Setup, &QPushButton::clicked, this, [this] { Guarded([this] { SetupClick(); }); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Help, &QPushButton::clicked, this, [] { Guarded([] { ShowHelp(TPrintingForm::kPrintHelpContext); }); });
    // The tree is wired before it is filled; this is harmless to the choice of entries because
    // BuildUsedMaterialsTree blocks the view's signals while it works.
    ConnectUsedMaterialsTree(ItemView, SelectedButton);

    TranslateForm(this);
    PrinterName->setText(ReportPrinterName());
    BuildUsedMaterialsTree(ItemView, list_);
    // Stands until the user ticks something, which moves the choice to SelectedButton.
    AllButton->setChecked(true);
    // The report is a table of its own kind, never taken for the graph view's.
    PrintSettings.TableKind = kUsedMaterialsTableKind;
}

void TUsedMaterialsPrintingForm::ReadSettings() {
    PrintSettings.Title = Title->text();
    // The list form, with one table row per entry; there are no detail blocks here.
    PrintSettings.DetailMode = 0;
    PrintSettings.TableKind = kUsedMaterialsTableKind;
    // This dialog has no page numbering of its own: its report starts at page 1 and prints every page,
    // whatever the item print dialog was last given.
    PrintSettings.FirstPageNumber = 1;
    PrintSettings.PageRange.clear();
    // Replaces only the low four bits and keeps the others. With options 0x35 and just project
    // data and date ticked, 0x30 is kept, 1 and 8 are added, and the result is 0x39.
    ReportPrintOptions = (ReportPrintOptions & ~0x0Fu) | (ProjektDataCheckBox->isChecked() ? 1u : 0u) |
                         (ProjektNameCheckBox->isChecked() ? 2u : 0u) | (PageNumberCheckBox->isChecked() ? 4u : 0u) |
                         (DateCheckBox->isChecked() ? 8u : 0u);
    // With AllButton chosen the ticks are ignored, yet they stay in the tree for a later change of
    // mind.
    ApplyUsedMaterialsSelection(ItemView, list_, AllButton->isChecked());
}

void TUsedMaterialsPrintingForm::OKClick() {
    ReadSettings();
    std::unique_ptr<TUsedMaterialReport> report = MakeReport();
    // A print that did not start (or whose file the user did not give) leaves the dialog open.
    if (PrintReport(this, *report, nullptr, PrintSettings.Title)) accept();
}

std::unique_ptr<TUsedMaterialReport> TUsedMaterialsPrintingForm::MakeReport() const {
    // Has to be alive while the report's constructor loads the column format; it ends when this
    // method returns.
    const SecondLanguageGuard reportLanguage;  // the report's column titles
    return std::make_unique<TUsedMaterialReport>(list_, ReportOptions().Margins());
}

void TUsedMaterialsPrintingForm::PreviewClick() {
    ReadSettings();
    // Declared before the preview window, which holds a pointer to the report, so the report is
    // destroyed after it.
    const std::unique_ptr<TUsedMaterialReport> made = MakeReport();
    TUsedMaterialReport& report = *made;
    report.Preview(nullptr);
    // Asked only after Preview has run. Without pages no window opens and the print dialog stays
    // as it is.
    if (report.PageCount() == 0) return;
    TPrintPreviewForm preview(this, &report);
    ReadFormPlacement(&preview);
    // A set OnPreviewShown takes the place of the modal loop. The window is local, so the callback
    // must not keep a reference to it after returning.
    if (OnPreviewShown)
        OnPreviewShown(preview);
    else
        preview.exec();
    WriteFormPlacement(&preview);
}

// Both names must match those in TUsedMaterialReport's constructor, or the user would arrange
// other columns than the report prints. The format is a local object and has to outlive the dialog
// that points to it.
void TUsedMaterialsPrintingForm::TableColumnsClick() {
    TListHeaderFormat format;
    format.LoadFormat(QStringLiteral("UsedMaterialsTableTitle"));
    format.LoadLayoutFromRegistry(QStringLiteral("Pelmarindax"), QStringLiteral("UsedMaterialsTableReport"));
    TChangeHeaderForm dialog(&format, this, font(), QStringLiteral("UsedMaterialsTableReport"), QStringLiteral("Pelmarindax"));
    dialog.exec();
}

void TUsedMaterialsPrintingForm::SetupClick() {
    // The shown name is read again only when the setup reports success.
    if (SetupReportPrinter(this)) PrinterName->setText(ReportPrinterName());
}

void PrintUsedMaterials(QWidget* owner, TUsedMaterial& list) {
    TUsedMaterialsPrintingForm form(owner, list);
    ReadFormPlacement(&form);
    // The result is not needed, since the dialog's own buttons do the printing; the placement is
    // stored however it was closed.
    form.exec();
    WriteFormPlacement(&form);
}

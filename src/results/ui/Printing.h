// The print dialog of the item catalogues and result windows (TPrintingForm), the print preview with zoom and
// page choice (TPrintPreviewForm), the page-number dialog (TGotoPageForm) and the program's printer.
//
// The dialog writes its choices into the shared print settings (PrintSettings, ReportPrintOptions), collects
// the references of the items to print and has the report made by the maker registered for its category or
// table kind (the report classes live with the windows that own their rows). The dialog itself speaks the
// user-interface language; the reports it makes and runs take their texts from the report language.
#pragma once
#include "foundation/Clipboardstream.h"
#include "foundation/Vqlanguages.h"
#include "project/Reference.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QBoxLayout;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TBReport;
class TDataModuleForm;
class TGroupPathDictionary;
class TPrintingForm;

// The program's printer: the system's default printer, or a PDF file when the system has none.
QPrinter& ReportPrinter();
// The program's printer as the print dialogs show it ("PDF: " and the file when it prints to a file).
QString ReportPrinterName();
// The system's printer dialog for the program's printer; true when the user accepted it.
bool SetupReportPrinter(QWidget* parent);
// Where a status text goes (the shell shows it in the main window's status line).
void SetReportStatusNotifier(std::function<void(const QString&)> notifier);

// Runs print on the report's printer, as the print commands do: when that is the program's printer and it
// writes PDF files (the system has no printer), the PDF file is asked for first, in the project's folder under
// the project's and the report's names (reportName), and the command ends when the user cancels; when the job
// cannot be begun a message names the printer or the file; after a PDF the status line names the file.
// print returns the pages it printed, -1 when the job could not be begun. False when nothing was printed.
bool RunPrint(QWidget* parent, QPagedPaintDevice* printer, const QString& reportName,
              const std::function<int()>& print);
// RunPrint for a whole report.
bool PrintReport(QWidget* parent, TBReport& report, TPrintingForm* dialog, const QString& reportName);

// The controls both print dialogs share, named for form translation: the title field (at most 60 characters)
// and the four report-header check boxes in rows 0 to 2 of header, and the printer's name beside its setup
// button as one row of layout.
struct ReportHeaderControls {
    QLineEdit* Title;
    QCheckBox *ProjektData, *ProjektName, *PageNumber, *Date;
};
ReportHeaderControls AddReportHeaderControls(QWidget* owner, QGridLayout* header);
void AddPrinterRow(QWidget* owner, QBoxLayout* layout, QLabel*& printerName, QPushButton*& setup);

class TPrintingForm : public QDialog {
    Q_OBJECT
    PrintingOrCopyingGuard printing_;  // first member: in force for the dialog's whole life

public:
    static constexpr int kPrintHelpContext = 230;  // the help page of the print dialogs
    // Makes the report for a dialog; null makes none.
    using ReportMaker = std::function<std::unique_ptr<TBReport>(TPrintingForm& dialog)>;
    // Registers the maker of a catalogue category (10 sections, 15 points) or, with category 0, of a result
    // window's table kind (0 points, 1 sections, 3 graph view).
    static void RegisterReport(int category, int tableKind, ReportMaker maker);

    // An item catalogue: category 10 sections or 15 points of the store.
    TPrintingForm(QWidget* owner, TDataModuleForm* store, int category);
    // A result window: one root with the given caption and one child per item name.
    TPrintingForm(QWidget* owner, const void* network, const QStringList& itemNames, const QString& rootCaption,
                  int tableKind);
    ~TPrintingForm() override;

    TGroupPathDictionary* GroupPaths() const { return groupPaths_.get(); }
    TDataModuleForm* Store() const { return store_; }
    QWidget* OwnerWindow() const { return owner_; }
    const std::vector<Reference>& References() const { return references_; }
    int Category() const { return category_; }
    int TableKind() const { return tableKind_; }

    // The commands (public so that tests press them). Each reads the settings, collects the items and makes
    // the report; false when no report was made.
    bool OKClick();
    bool PreviewClick();
    bool ExportButtonClick();
    bool ExportToFile(const QString& fileName);
    void SetupClick();
    // Checks or unchecks a node as a double click does (a group passes its state to its descendants).
    void ToggleCheck(QTreeWidgetItem* node);

    QTreeWidget* ItemView = nullptr;
    QRadioButton* AllButton = nullptr;
    QRadioButton* SelectedButton = nullptr;
    QCheckBox* GroupNameCheckBox = nullptr;
    QLineEdit* Title = nullptr;
    QCheckBox* ProjektDataCheckBox = nullptr;
    QCheckBox* ProjektNameCheckBox = nullptr;
    QCheckBox* PageNumberCheckBox = nullptr;
    QCheckBox* DateCheckBox = nullptr;
    QLineEdit* FirstPageNumber = nullptr;
    QLineEdit* OnlyPages = nullptr;
    QGroupBox* ListFormGroup = nullptr;
    QRadioButton* ListRadio = nullptr;
    QRadioButton* DetailRadio = nullptr;
    QPushButton* ColumnsButton = nullptr;
    QLabel* PrinterName = nullptr;
    QPushButton* Setup = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Preview = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* ExportToFileButton = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;

    // The preview window shown by PreviewClick (tests look at it; null outside the command).
    std::function<void(class TPrintPreviewForm&)> OnPreviewShown;

private:
    void BuildForm();
    void ReadSettings();
    void CollectItems();
    std::unique_ptr<TBReport> MakeReport();
    void ShowPrinterName();
    void ColumnsButtonClick();

    QWidget* owner_ = nullptr;
    TDataModuleForm* store_ = nullptr;
    int category_ = 0;
    int tableKind_ = 0;
    int16_t groupKind_ = 0, itemKind_ = 0;
    std::unique_ptr<TGroupPathDictionary> groupPaths_;
    std::vector<Reference> references_;
};

class TPrintPreviewForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 231;
    static const int ZoomTable[7];
    TPrintPreviewForm(QWidget* owner, TBReport* report);

    int PageIndex() const { return index_; }
    int Zoom() const { return zoom_; }
    void ShowPage(int index);
    void SetZoomIndex(int index);
    // Prints the page on show (onto device, or the program's printer, as RunPrint does); false when nothing
    // was printed.
    bool PrintPage(QPagedPaintDevice* device = nullptr);
    // Draws the page at the zoom into painter from (0, 0).
    void PaintPage(class QPainter& painter) const;

    QAction* First = nullptr;
    QAction* Previous = nullptr;
    QAction* Next = nullptr;
    QAction* Last = nullptr;
    QAction* Number = nullptr;
    QAction* Print = nullptr;
    QComboBox* ZoomComboBox = nullptr;
    QLabel* PageNumber = nullptr;
    QPushButton* Exit = nullptr;
    QWidget* PageImage = nullptr;
    QScrollArea* ScrollBox = nullptr;

private:
    void Update();
    TBReport* report_;
    mutable QImage cache_;
    mutable int cacheIndex_ = -1;
    int index_ = 0;
    int zoom_ = 100;
};

class TGotoPageForm : public QDialog {
    Q_OBJECT
public:
    TGotoPageForm(QWidget* owner, int pageCount, int currentPage);
    // The chosen page (1-based); the given page after Cancel.
    int Page() const { return page_; }
    // Takes the edit's number when it is 1..page count and closes; false (and stays open) otherwise. A text
    // that is no whole number raises the wrong-value error (the dialog stays open).
    bool OKClick();
    QSpinBox* PageNumber = nullptr;
    QPushButton* OK = nullptr;

private:
    int page_;
};

// TUsedMaterialsPrintingForm: the print dialog of a used-materials list. The user chooses entries in the
// selection tree (all or only the ticked ones), the title and the header and footer lines, edits the
// table's columns, and prints the table or looks at it in the preview. The report always starts at page 1
// and prints every page: the first page number and the page range of the item print dialog do not apply.
#pragma once
#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TPrintPreviewForm;
class TUsedMaterial;
class TUsedMaterialReport;

class TUsedMaterialsPrintingForm : public QDialog {
    Q_OBJECT
public:
    TUsedMaterialsPrintingForm(QWidget* owner, TUsedMaterial& list);

    // The commands (public so that tests press them).
    void OKClick();       // prints and closes (stays open when nothing was printed)
    void PreviewClick();  // the preview of the report; the dialog stays open
    void TableColumnsClick();
    void SetupClick();

    QTreeWidget* ItemView = nullptr;
    QRadioButton* AllButton = nullptr;
    QRadioButton* SelectedButton = nullptr;
    QLineEdit* Title = nullptr;
    QCheckBox* ProjektDataCheckBox = nullptr;
    QCheckBox* ProjektNameCheckBox = nullptr;
    QCheckBox* PageNumberCheckBox = nullptr;
    QCheckBox* DateCheckBox = nullptr;
    QLabel* PrinterName = nullptr;
    QPushButton* Setup = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Preview = nullptr;
    QPushButton* TableColumns = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;

    // Shows the preview window in place of its modal run (tests look at it).
    std::function<void(TPrintPreviewForm&)> OnPreviewShown;

private:
    void ReadSettings();
    std::unique_ptr<TUsedMaterialReport> MakeReport() const;
    TUsedMaterial& list_;
};

// The print dialog for the list, modal, its placement kept in the registry.
void PrintUsedMaterials(QWidget* owner, TUsedMaterial& list);

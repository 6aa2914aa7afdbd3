// The project options dialog: the outdoor pressure, the six standard temperatures and the user's further
// temperature symbols, with loading and saving project settings files. It edits the options object it is
// given; the caller decides what OK and Cancel mean for the stored options. The pages of the element
// defaults of producers, consumers and normal sections and the medium page are built but hidden.
//
// OK takes back only what the dialog showed and the user changed: a number whose text is as the dialog
// filled it keeps its stored value (the shown text is rounded to 4 or 5 significant digits), and an
// element default that no control showed keeps its value. A typed number that the numeric input refuses
// keeps the dialog open, marks the field, shows the message in the status bar and changes nothing.
#pragma once
#include <QDialog>
#include <QString>

class FileDialogTexts;
class HydraulicOptions;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTabWidget;
class QTreeView;
class TDataModuleForm;
class TProjektOptions;

// The controls of one kind's element defaults on the dialog (null where the page has none), and what the
// dialog filled into them.
struct THydraulicOptionsControls {
    QComboBox* TubeType = nullptr;
    QPushButton* TubeTypeTree = nullptr;
    QComboBox* IsolationType = nullptr;
    QPushButton* IsolationTypeTree = nullptr;
    QComboBox* DefaultMakro = nullptr;
    QLineEdit* ConnectionName0 = nullptr;
    QLineEdit* ConnectionName1 = nullptr;
    bool MakroShown = false;  // the stored default macro is one of the combo's items

    // The macro names of the project's top group into the macro combo, the stored one selected; the
    // connection names into their edits. The type combos are given neither items nor text.
    void FillControls(const HydraulicOptions& options, TDataModuleForm* store);
    // Back into options: the connection names, and the macro when the combo showed it or the user chose one.
    void ReadControls(HydraulicOptions& options) const;
};

class TProjektOptionsForm : public QDialog {
    Q_OBJECT
public:
    TProjektOptionsForm(QWidget* owner, TProjektOptions* options);

    void FillControls();
    // Takes the numbers and the normal-section defaults back; false (dialog stays, nothing changed) when a
    // number is refused.
    bool StoreControls();
    void UpdateSymbolButtons();

    void OKClick();
    void CancelClick();
    void HelpClick();
    void TreeButtonClick(QPushButton* button);
    void LoadButtonClick();
    void SaveButtonClick();
    void SymbolsListDblClick();
    void NewSymbolClick();
    void ModifySymbolClick();
    void DeleteSymbolClick();

    // The page shown first by the next dialog of the run.
    static int RememberedPage;

    QTabWidget* PageControl = nullptr;
    QLineEdit* pOut = nullptr;
    QLineEdit* Temperature[6] = {};  // tOut, tHeatedRoom, tNotHeatedRoom, tStaircase, tChimney, tTunnel
    QLineEdit* SymbolName = nullptr;
    QLineEdit* SymbolValue = nullptr;
    QTreeView* SymbolsList = nullptr;
    QStandardItemModel* SymbolsModel = nullptr;
    QPushButton *NewSymbol = nullptr, *ModifySymbol = nullptr, *DeleteSymbol = nullptr;
    QPushButton *OK = nullptr, *Cancel = nullptr, *Help = nullptr, *LoadButton = nullptr, *SaveButton = nullptr;
    QStatusBar* StatusBar = nullptr;
    FileDialogTexts* OpenDialog1 = nullptr;
    FileDialogTexts* SaveDialog1 = nullptr;
    THydraulicOptionsControls Producer, Consumer, Section;

private:
    void BuildTemperaturesPage(QWidget* page);
    int SelectedSymbolRow() const;
    void ShowSymbolRow(int row);

    TProjektOptions* options_;
    QString shown_[7];  // the texts the seven number edits were filled with
};

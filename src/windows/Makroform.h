// The macro dialog: stores the element being edited as a named macro of the project ("Megjegyez"), loads a
// stored macro into it (OK, or a double click on the list), deletes macros and exchanges them with the
// clipboard (format "PX Macro Export 1.0") and with macro XML files. The dialog writes to the project store
// at once; Cancel only tells the caller not to take over the item's content. A panel shows what a macro
// holds: the selected macro, or, with no row selected, the element that "Megjegyez" would store.
#pragma once
#include "project/Makro.h"

#include <QDialog>
#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TDataModuleForm;
class THydraulic;

// Chooses the macros of an export among those of the store (true when the user confirmed).
using MakroExportChooser = std::function<bool(QWidget* owner, TDataModuleForm& store, std::vector<TMakroSelection>& chosen)>;
// Chooses the records of a clipboard import among those found in the data.
using MakroImportChooser = std::function<bool(QWidget* owner, std::vector<TMakroExportRecord>& chosen)>;

class TMakroForm : public QDialog {
    Q_OBJECT
public:
    TMakroForm(QWidget* owner, TMakroItem* item, int16_t makroType, TDataModuleForm* store);

    void FillList();
    void UpdateButtons();
    void ListClick();
    bool OKClick();
    void AddButtonClick();
    void DeleteButtonClick();
    void ExportButtonClick();
    void ImportButtonClick();
    void ExportToFileButtonClick();
    void ImportFromFileButtonClick();
    void HelpClick();
    QString SelectedName() const;
    // The text of the element panel for an element.
    static QString ElementSummary(const THydraulic& element);

    // Where the item selection dialog is not there, an export takes every macro of the top group and an
    // import every record of the data; tests and that dialog replace these.
    static MakroExportChooser ChooseExport;
    static MakroImportChooser ChooseImport;

    QListWidget* List = nullptr;
    QLineEdit* Name = nullptr;
    QGroupBox* ElementBox = nullptr;
    QLabel* ElementText = nullptr;
    QPushButton *AddButton = nullptr, *OK = nullptr, *Button2 = nullptr, *Help = nullptr, *DeleteButton = nullptr,
                *ExportButton = nullptr, *ImportButton = nullptr, *ExportToFileButton = nullptr,
                *ImportFromFileButton = nullptr;

private:
    void ShowElement();
    std::vector<TMakroSelection> TopGroupSelection() const;

    TMakroItem* item_;
    TDataModuleForm* store_;
};

// The macro dialog for the element of a section dialog: on OK with a chosen macro the element takes over the
// macro's element and true is returned; otherwise the element stays as it was.
bool ShowMakroDialog(QWidget* owner, THydraulic& element, TDataModuleForm* store);

// The macro dialog: stores the element being edited as a named macro of the project ("Megjegyez"), loads a
// stored macro into it (OK, or a double click on the list), deletes macros and exchanges them with the
// clipboard (format "PX Macro Export 1.0") and with macro XML files. The dialog writes to the project store
// at once; Cancel only tells the caller not to take over the item's content. A panel shows what a macro
// holds: the selected macro, or, with no row selected, the element that "Megjegyez" would store.
#pragma once
#include "project/Makro.h"

#include <QDialog>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TDataModuleForm;
class THydraulic;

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

    QListWidget* List = nullptr;
    QLineEdit* Name = nullptr;
    QGroupBox* ElementBox = nullptr;
    QLabel* ElementText = nullptr;
    QPushButton *AddButton = nullptr, *OK = nullptr, *Button2 = nullptr, *Help = nullptr, *DeleteButton = nullptr,
                *ExportButton = nullptr, *ImportButton = nullptr, *ExportToFileButton = nullptr,
                *ImportFromFileButton = nullptr;

private:
    void ShowElement();
    // The item selection dialog over the store's macros (export) or over the records of export data
    // (import); false when the user cancelled it.
    bool ChooseExport(std::vector<TMakroSelection>& chosen);
    bool ChooseImport(const std::vector<TMakroExportRecord>& records, std::vector<TMakroExportRecord>& chosen);

    TMakroItem* item_;
    TDataModuleForm* store_;
};

// The macro dialog for the element of a section dialog, with a temporary macro of the element: on OK with a
// chosen macro the element takes over the macro's data (TakeMakroElement: connection points, closed state
// and results stay) and true is returned; otherwise the element stays as it was.
bool ShowMakroDialog(QWidget* owner, THydraulic& element, TDataModuleForm* store);

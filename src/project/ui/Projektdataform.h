// The project data dialog: the building, customer, planner and comment lines and the date, with export to
// and import from the clipboard (format "XML_PROJEKT"). It edits the data object it is given. Export takes
// the dialog's texts into the data first and import reads into the data at once; Cancel (and closing the
// window) therefore puts back the data as they were when the dialog opened.
#pragma once
#include "project/Projektdata.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TProjektDataForm : public QDialog {
    Q_OBJECT
public:
    TProjektDataForm(QWidget* owner, TProjektData* data);

    void FillControls();
    void StoreControls();
    void OKClick();
    void HelpClick();
    void ExportButtonClick();
    void ImportButtonClick();
    void reject() override;

    QPlainTextEdit* Memo[TProjektData::ListCount] = {};  // Building, Customer, Planer, Comment
    QLineEdit* Date = nullptr;
    QPushButton *OK = nullptr, *Cancel = nullptr, *Help = nullptr, *ExportButton = nullptr, *ImportButton = nullptr;

private:
    TProjektData* data_;
    TProjektData before_;
};

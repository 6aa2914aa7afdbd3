// The point dialog: edits a point's x, y and comment and shows the node name derived from it. The texts are
// taken over as typed (a coordinate is converted where it is used, by the graph's layout), once the numeric
// input reads each coordinate: a refused one keeps the dialog open, marked, with the message in the status
// bar, and the point unchanged.
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class TPointName;

class TPointModifyForm : public QDialog {
    Q_OBJECT
public:
    TPointModifyForm(TPointName* point, QWidget* owner);

    bool ApplyChanges();
    void OKClick();
    void HelpClick();

    QLineEdit *x = nullptr, *y = nullptr, *Comment = nullptr;
    QLabel* CreatedNodeName = nullptr;
    QStatusBar* StatusBar = nullptr;
    QPushButton *OK = nullptr, *Cancel = nullptr, *Help = nullptr;

private:
    TPointName* point_;
};

// Installs the dialog as the point item's edit dialog (TPointName::Modify).
void InstallPointDialog();

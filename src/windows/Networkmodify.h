// TNetworkModifyForm: the network settings dialog that the calculate command shows before every calculation:
// the connection point's name, the pressure there in the user's pressure unit, and the points left out of
// the calculation. OK writes the settings into the network (Apply); the connection point needs a name that
// is not blank, and a pressure that the numeric input refuses keeps the dialog open with its message in the
// status line.
#pragma once
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class TNetwork;

class TNetworkModifyForm : public QDialog {
    Q_OBJECT
public:
    TNetworkModifyForm(QWidget* owner, TNetwork* network);

    void AddDisabledPointClick();
    void DeleteDisabledPointClick();
    void UpdateDeleteButton();
    void OKClick();
    void HelpClick();
    // Writes the fields into the network; false (with the message in the status bar) when one is refused.
    bool Apply();

    QLineEdit *PointName = nullptr, *PressureOrigin = nullptr, *PointName2 = nullptr, *PressureOrigin2 = nullptr;
    QLabel *PressureUnit = nullptr, *PressureUnit2 = nullptr;
    QListWidget* DisabledPointNames = nullptr;
    QPushButton *AddDisabledPoint = nullptr, *DeleteDisabledPoint = nullptr;
    QPushButton *OK = nullptr, *Cancel = nullptr, *Help = nullptr;
    QStatusBar* StatusBar = nullptr;
    QCheckBox* Unregulated = nullptr;

private:
    TNetwork* network_;
};

// TDpDispForm: the pressure difference between two points of the calculated network. Both lists offer the
// names of every point of the network's trees (sorted); once both have a choice, the difference (first minus
// second) is shown in the pressure unit of the dialogs, with 4 significant digits.
#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TNetwork;

class TDpDispForm : public QDialog {
    Q_OBJECT
public:
    TDpDispForm(QWidget* owner, TNetwork* network);
    void PointName1Change();

    QComboBox *PointName1 = nullptr, *PointName2 = nullptr;
    QLabel *Pressure = nullptr, *PressureUnit = nullptr;
    QPushButton* OK = nullptr;

private:
    TNetwork* network_;
};

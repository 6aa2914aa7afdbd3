// The operating-mode editor: one mode's temperature values (standard temperatures, then the user's symbols)
// and the state of every section in that mode (closed, opened window). OK takes both tables back in one
// store step (IDS_SSMODIFYOPERATINGMODE); a temperature the numeric input refuses keeps the dialog open,
// marks the cell, shows the message and changes nothing. Cancel writes nothing.
#pragma once
#include <QDialog>
#include <cstdint>

class QStandardItemModel;
class QStatusBar;
class QTableView;
class QTabWidget;
class QPushButton;
class TDataModuleForm;
class TProjektOptions;
class TStringGrid;

class TModifyOperatingModeForm : public QDialog {
    Q_OBJECT
public:
    TModifyOperatingModeForm(QWidget* owner, int16_t modeId, TProjektOptions* options, TDataModuleForm* store);

    // False (dialog stays) when a temperature is refused or the options could not be written.
    bool OKButtonClick();

    QTabWidget* PageControl = nullptr;
    QTableView* TemperaturesGrid = nullptr;
    QTableView* SectionsGrid = nullptr;
    QStandardItemModel* Temperatures = nullptr;  // rows without the title row; column 0 names, 1 values
    QStandardItemModel* Sections = nullptr;      // group, name, closed (check), opened window (check)
    QStatusBar* StatusBar = nullptr;
    QPushButton *OKButton = nullptr, *CancelButton = nullptr;

private:
    void ToModel(const TStringGrid& grid, QStandardItemModel* model, int checkColumnsFrom) const;
    void FromModel(const QStandardItemModel* model, TStringGrid& grid, int checkColumnsFrom) const;

    int16_t modeId_;
    TProjektOptions* options_;
    TDataModuleForm* store_;
};

// TDeviceDBSetViewForm: the set dialog, in which the user ticks the items of a selection set in the tri-state
// tree of all catalogues, chooses between all items and only the ticked ones, and saves or loads set files.
// A double-click ticks or unticks an item; on a group it only opens or closes it, unless Shift was held at the
// press, which ticks or unticks the whole group instead (and the group stays as open as it was).
// The set changes on OK, on Save and on Load (which replaces the selection from the file).
#pragma once
#include <QDialog>

class DeviceDBSet;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class TDeviceDBSetViewForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 220;
    TDeviceDBSetViewForm(QWidget* owner, DeviceDBSet& set);

    // Handlers; public so that tests drive them as the user would.
    void ItemClick(bool shiftHeld);  // the mouse press in the tree
    void ItemDblClick(QTreeWidgetItem* node);
    void SelectedButtonClick();
    void SaveClick();
    void LoadClick();
    void OKClick();
    void UpdateSaveButton();
    bool ShiftHeld() const;

    QTreeWidget* ItemView = nullptr;
    QRadioButton* AllButton = nullptr;
    QRadioButton* SelectedButton = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Load = nullptr;
    QPushButton* Help = nullptr;
    QLabel* ShiftLabel = nullptr;

private:
    DeviceDBSet& set_;
    class TShiftClickWatch* shift_ = nullptr;
};

// Shows the set dialog for set modally (placement kept); true when it closed with OK.
bool ShowSetDialog(DeviceDBSet& set, QWidget* owner);

// TSelectZipForm: the entries of a downloaded device database archive as a tri-state tree (folders from the
// entry names' components, each entry as "name [date] (age in days)"), in which the user ticks the entries
// to load, by hand or all entries not older than a number of days. The entry names are only shown.
//
// A double-click ticks or unticks an entry; on a folder it only opens or closes it, unless Shift was held at
// the press. With "all entries" chosen, OK loads every entry, ticked or not.
#pragma once
#include <QDateTime>
#include <QDialog>
#include <QVector>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TZipArchive;

class TSelectZipForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 212;
    // now: the time the ages are counted to (UTC).
    TSelectZipForm(QWidget* owner, const TZipArchive& archive, const QDateTime& now);

    void FilesTreeViewMouseDown(bool shiftHeld);
    void FilesTreeViewDblClick(QTreeWidgetItem* node);
    void SelectByDaysButtonClick();
    void OkButtonClick();
    // The archive indices to load, in the tree's order: every entry with AllButton, else the ticked ones.
    QVector<int> ChosenEntries() const;
    // The tree node of an archive entry (null when none).
    QTreeWidgetItem* EntryNode(int index) const;

    QTreeWidget* FilesTreeView = nullptr;
    QRadioButton* AllButton = nullptr;
    QRadioButton* SelectedButton = nullptr;
    QLineEdit* Days = nullptr;
    QPushButton* SelectByDaysButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

private:
    class TShiftClickWatch* shift_ = nullptr;
};

// The whole days from modified to now (UTC), truncated.
qint64 EntryAgeInDays(const QDateTime& modified, const QDateTime& now);

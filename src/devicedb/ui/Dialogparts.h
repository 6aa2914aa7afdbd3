// Small parts shared by the device database's dialogs: a named push button, and the Shift double-click of
// their tri-state trees (a double-click on a group opens or closes it; with Shift held at the press it ticks
// the group instead, and the group keeps its open state).
#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QTreeWidgetItem;

class QPushButton;
class QTreeWidget;
class QWidget;

// A button with that object name and designed text that is not the dialog's default on Enter.
QPushButton* NewDialogButton(QWidget* parent, const char* name, const QString& text);

// Watches a tree: ShiftHeld tells whether Shift was down at the last mouse press in it; while it is, opening
// or closing a group by the mouse is undone.
class TShiftClickWatch : public QObject {
    Q_OBJECT
public:
    explicit TShiftClickWatch(QTreeWidget* tree);
    bool ShiftHeld() const { return shiftHeld_; }
    void SetShiftHeld(bool held) { shiftHeld_ = held; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* tree_;
    bool shiftHeld_ = false;
};

// A check mark the user clicks in the tree: a group passes its new state to every node below it, the
// ancestors are recomputed (ticked, partly, unticked), then after() runs.
void FollowCheckClicks(QTreeWidget* tree, std::function<bool(const QTreeWidgetItem*)> isGroup, std::function<void()> after);

// Small parts of the device database's dialogs (see Dialogparts.h).
#include "devicedb/ui/Dialogparts.h"

#include "foundation/ui/Baseui.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "devicedb/ui/Devicedbtree.h"

// Keeps a dialog's check tree consistent while the user clicks in it. One part records Shift at a
// mouse press and reverses openings made under it; the other spreads a changed tick to children
// and ancestors. Both run from the tree's signals and block them while changing nodes, so their
// own changes do not call them again.
QPushButton* NewDialogButton(QWidget* parent, const char* name, const QString& text) {
    return NamedButton(parent, name, text);
}

TShiftClickWatch::TShiftClickWatch(QTreeWidget* tree) : QObject(tree), tree_(tree) {
    // The dialog's own double-click handler opens groups; Qt's built-in toggle would cancel it
    // out.
    tree->setExpandsOnDoubleClick(false);
    tree->viewport()->installEventFilter(this);
    for (auto signal : {&QTreeWidget::itemCollapsed, &QTreeWidget::itemExpanded}) {
        connect(tree, signal, this, [this](QTreeWidgetItem* node) {
            // The flag lasts until the next press, so an opening made by code in between is undone
            // too.
            if (!shiftHeld_) return;
            const QSignalBlocker block(tree_);
            node->setExpanded(!node->isExpanded());
        });
    }
}

bool TShiftClickWatch::eventFilter(QObject* watched, QEvent* event) {
    // Qt reports the second press of a double-click as its own event type.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        shiftHeld_ = static_cast<QMouseEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
    return QObject::eventFilter(watched, event);
}

void FollowCheckClicks(QTreeWidget* tree, std::function<bool(const QTreeWidgetItem*)> isGroup, std::function<void()> after) {
    QObject::connect(tree, &QTreeWidget::itemChanged, tree, [tree, isGroup, after](QTreeWidgetItem* node, int column) {
        if (column != 0) return;
        {
            const QSignalBlocker block(tree);
            // A partly ticked group is the result of its children, never a choice to pass down.
            const int state = NodeStateIndex(node);
            if (isGroup(node) && state != 2) SetSubtreeState(node, state);
            UpdateParentStates(node->parent());
        }
        tree->viewport()->update();
        if (after) after();
    });
}

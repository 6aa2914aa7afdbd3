// TQtGroupTree: the store's tree-view interface (TGroupTreeView) over a QTreeWidget, so that the project
// store fills the group trees of windows and dialogs. A node's data value is kept under Qt::UserRole; a
// node's check state (1 ticked, 2 partly ticked, 3 not ticked) under StateRole and shown as its check mark.
#pragma once
#include "project/Grouptree.h"

#include <Qt>

class QTreeWidget;
class QTreeWidgetItem;

namespace GroupNodes {
constexpr int DataRole = Qt::UserRole;
// States of a check tree.
constexpr int Checked = 1, Partly = 2, Unchecked = 3;
int32_t Data(const QTreeWidgetItem* node);
void SetData(QTreeWidgetItem* node, int32_t data);
// A group node: its data is not negative.
bool IsGroupNode(const QTreeWidgetItem* node);
int State(const QTreeWidgetItem* node);
void SetState(QTreeWidgetItem* node, int state);
// Shows or hides the check marks of a node (new nodes have none).
void ShowCheck(QTreeWidgetItem* node);
// True when node is ancestor or one of its descendants.
bool IsSelfOrDescendant(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor);
}  // namespace GroupNodes

class TQtGroupTree : public TGroupTreeView {
public:
    // checks: every node added gets a check mark in state 3.
    explicit TQtGroupTree(QTreeWidget* tree, bool checks = false) : tree_(tree), checks_(checks) {}
    void Clear() override;
    Node AddChild(Node parent, const QString& text, int32_t data) override;
    Node Parent(Node node) const override;
    int ChildCount(Node node) const override;
    Node Child(Node node, int index) const override;
    QString Text(Node node) const override;
    int32_t Data(Node node) const override;
    int AbsoluteIndex(Node node) const override;
    Node NodeAt(int absoluteIndex) const override;
    void Expand(Node node) override;
    void Select(Node node) override;

    static QTreeWidgetItem* Item(Node node) { return static_cast<QTreeWidgetItem*>(node); }

private:
    QTreeWidget* tree_;
    bool checks_;
};

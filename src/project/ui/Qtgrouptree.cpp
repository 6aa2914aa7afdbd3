// TQtGroupTree and the node helpers of check trees.
#include "project/ui/Qtgrouptree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace GroupNodes {
// Lets a caller fill and query a QTreeWidget through the TGroupTreeView interface, where a Node is
// a QTreeWidgetItem pointer. A null Node stands for the tree itself when children are added,
// counted or fetched. The GroupNodes helpers keep the data value and the check mark on the item,
// so the adapter holds no state per node.
int32_t Data(const QTreeWidgetItem* node) { return node ? node->data(0, DataRole).toInt() : -1; }
void SetData(QTreeWidgetItem* node, int32_t data) { node->setData(0, DataRole, data); }
// An item whose data was never set reads as 0 and counts as a group node; null reads as -1 and
// does not.
bool IsGroupNode(const QTreeWidgetItem* node) { return node && Data(node) >= 0; }

int State(const QTreeWidgetItem* node) {
    switch (node->checkState(0)) {
    case Qt::Checked:
        return Checked;
    case Qt::PartiallyChecked:
        return Partly;
    default:
        return Unchecked;
    }
}

void SetState(QTreeWidgetItem* node, int state) {
    node->setCheckState(0, state == Checked ? Qt::Checked : state == Partly ? Qt::PartiallyChecked : Qt::Unchecked);
}

void ShowCheck(QTreeWidgetItem* node) {
    // The mark is shown, but only the tree's own commands change it (a double click), not a click on it.
    node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
    SetState(node, Unchecked);
}

bool IsSelfOrDescendant(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        if (n == ancestor) return true;
    return false;
}
}  // namespace GroupNodes

// Deletes the items, so Nodes handed out earlier must not be used afterwards.
void TQtGroupTree::Clear() { tree_->clear(); }

TGroupTreeView::Node TQtGroupTree::AddChild(Node parent, const QString& text, int32_t data) {
    auto* item = parent ? new QTreeWidgetItem(Item(parent)) : new QTreeWidgetItem(tree_);
    item->setText(0, text);
    GroupNodes::SetData(item, data);
    if (checks_) GroupNodes::ShowCheck(item);
    return item;
}

TGroupTreeView::Node TQtGroupTree::Parent(Node node) const { return node ? Item(node)->parent() : nullptr; }

int TQtGroupTree::ChildCount(Node node) const { return node ? Item(node)->childCount() : tree_->topLevelItemCount(); }

TGroupTreeView::Node TQtGroupTree::Child(Node node, int index) const {
    return node ? Item(node)->child(index) : tree_->topLevelItem(index);
}

QString TQtGroupTree::Text(Node node) const { return node ? Item(node)->text(0) : QString(); }

int32_t TQtGroupTree::Data(Node node) const { return GroupNodes::Data(Item(node)); }

// Counts in tree order, parents before their children and collapsed nodes included. NodeAt walks
// the same way, so the two are inverses until nodes are added or removed.
int TQtGroupTree::AbsoluteIndex(Node node) const {
    int i = 0;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it, ++i)
        if (*it == node) return i;
    return -1;
}

TGroupTreeView::Node TQtGroupTree::NodeAt(int absoluteIndex) const {
    int i = 0;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it, ++i)
        if (i == absoluteIndex) return *it;
    return nullptr;
}

void TQtGroupTree::Expand(Node node) {
    if (node) Item(node)->setExpanded(true);
}

void TQtGroupTree::Select(Node node) {
    if (node) tree_->setCurrentItem(Item(node));
}

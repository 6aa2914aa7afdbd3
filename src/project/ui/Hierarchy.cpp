// THierarchy: ticking, re-validating and moving nodes of a check tree of groups and items.
#include "project/ui/Hierarchy.h"

#include "project/Myprojektdb.h"
#include "project/ui/Qtgrouptree.h"

#include <QStringList>
#include <QTreeWidget>

using namespace GroupNodes;

namespace {
// Keeps the check states of a tree consistent while nodes are ticked, re-validated and moved. A
// change goes down through the subtree, NameExists takes back ticks on names the store already
// holds, and the result is carried up to the root. A parent's state comes from its direct
// children: all ticked gives Checked, all unticked gives Unchecked, and any mix or a Partly child
// gives Partly. ToggleCheck and Recheck clear refused_ first, because the subtree walks only ever
// set it.
int StateFromChildren(const QTreeWidgetItem* node) {
    const int n = node->childCount();
    if (n == 0) return Checked;
    bool all = true, none = true;
    for (int i = 0; i < n; ++i) {
        const int s = State(node->child(i));
        all = all && s == Checked;
        none = none && s == Unchecked;
    }
    return all ? Checked : none ? Unchecked : Partly;
}
}  // namespace

bool THierarchy::ToggleCheck(QTreeWidgetItem* node) {
    refused_ = false;
    if (!node) return false;
    if (IsGroupNode(node)) {
        // A Partly group becomes fully ticked; only a fully ticked one is cleared.
        const int state = State(node) == Checked ? Unchecked : Checked;
        SetState(node, state);
        SetSubtreeState(node, state);
        // The groups below were ticked before their items were refused. With one of two items
        // taken back, the group must drop from Checked to Partly.
        if (refused_) ComputeGroupState(node);
    } else {
        int state = State(node) == Checked ? Unchecked : Checked;
        if (state == Checked && store_ && NameExists(node)) {
            state = Unchecked;
            refused_ = true;
        }
        SetState(node, state);
    }
    UpdateParentStates(node->parent());
    return refused_;
}

void THierarchy::SetSubtreeState(QTreeWidgetItem* node, int state) {
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        SetState(child, state);
        // Only items are looked up in the store; a group is never refused itself. Without a store
        // every tick stands.
        if (state == Checked && store_ && !IsGroupNode(child) && NameExists(child)) {
            SetState(child, Unchecked);
            refused_ = true;
        }
        SetSubtreeState(child, state);
    }
}

void THierarchy::ComputeGroupState(QTreeWidgetItem* node) {
    // Child groups come first, because StateFromChildren reads the states stored in the direct
    // children.
    for (int i = 0; i < node->childCount(); ++i)
        if (IsGroupNode(node->child(i))) ComputeGroupState(node->child(i));
    SetState(node, StateFromChildren(node));
}

void THierarchy::UpdateParentStates(QTreeWidgetItem* node) {
    for (; node; node = node->parent()) SetState(node, StateFromChildren(node));
}

// Only takes ticks away and leaves the group states as they were; Recheck recomputes them
// afterwards.
void THierarchy::RecheckSubtree(QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (IsGroupNode(child)) {
            RecheckSubtree(child);
        } else if (State(child) == Checked && NameExists(child)) {
            SetState(child, Unchecked);
            refused_ = true;
        }
    }
}

bool THierarchy::Recheck(QTreeWidgetItem* node) {
    refused_ = false;
    if (!node) return false;
    if (IsGroupNode(node)) {
        RecheckSubtree(node);
        if (refused_) ComputeGroupState(node);
    } else if (State(node) == Checked && NameExists(node)) {
        SetState(node, Unchecked);
        refused_ = true;
    }
    UpdateParentStates(node->parent());
    return refused_;
}

QTreeWidgetItem* THierarchy::MoveNode(QTreeWidgetItem* newParent, QTreeWidgetItem* node) {
    // The node itself is taken out and put under the new parent: its subtree, texts, data and states go along.
    QTreeWidgetItem* oldParent = node->parent();
    // The node must be detached first, as addChild ignores an item that still belongs to a parent
    // or a tree. A top-level node has no parent and is taken from the tree widget instead.
    if (oldParent)
        oldParent->removeChild(node);
    else if (QTreeWidget* tree = node->treeWidget())
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
    newParent->addChild(node);
    return node;
}

bool THierarchy::Move(QTreeWidgetItem* target, QTreeWidgetItem* node) {
    // Read before the move, since afterwards node->parent() is the target. Recheck updates only
    // the new branch, so the old one is updated separately.
    QTreeWidgetItem* oldParent = node->parent();
    const bool refused = Recheck(MoveNode(target, node));
    if (oldParent) UpdateParentStates(oldParent);
    refused_ = refused;
    return refused;
}

bool THierarchy::NameExists(const QTreeWidgetItem* node) const {
    if (!store_ || !node) return false;
    QStringList groups;
    // Stops before the root, whose text is not part of the path: for root > A > B > item the
    // groups are A, B.
    for (const QTreeWidgetItem* p = node->parent(); p && p->parent(); p = p->parent()) groups.prepend(p->text(0));
    int32_t owner = -1;
    for (const QString& g : groups) {
        // Walks down one level at a time, each group found becoming the owner for the next search,
        // starting at -1. A missing group means that nothing is stored below it, so the name is
        // free.
        if (!store_->FindTable(groupKind_, owner, g)) return false;
        owner = store_->CurrentId();
    }
    return store_->FindTable(itemKind_, owner, node->text(0));
}

QString THierarchy::GroupPath(const QTreeWidgetItem* node, QChar separator) {
    QStringList groups;
    if (node)
        for (const QTreeWidgetItem* p = node->parent(); p && p->parent(); p = p->parent()) groups.prepend(p->text(0));
    return groups.join(separator);
}

QString SplitFirstPathComponent(QString& path, QChar separator) {
    const qsizetype at = path.indexOf(separator);
    // With '/', "a/b/c" returns "a" and leaves "b/c"; a leading separator returns an empty first
    // part.
    if (at < 0) {
        QString all = path;
        path.clear();
        return all;
    }
    QString first = path.left(at);
    path = path.mid(at + 1);
    return first;
}

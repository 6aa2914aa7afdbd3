// THierarchy: the three-state check logic of a tree of groups and items (a QTreeWidget whose nodes follow
// the GroupNodes convention of Qtgrouptree.h: data not negative a group, negative an item; check states 1
// ticked, 2 partly ticked, 3 not ticked). With a project store, an item may be ticked only when the project
// holds no item of its name at the path where it would be stored (imports); a check taken back for that
// reason sets the refused flag that the operations return.
#pragma once
#include <QChar>
#include <QString>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;
class TDataModuleForm;

class THierarchy {
public:
    THierarchy(QTreeWidget* tree, TDataModuleForm* store, int16_t groupKind, int16_t itemKind)
        : tree_(tree), store_(store), groupKind_(groupKind), itemKind_(itemKind) {}

    // Ticks or unticks a node (a group with its whole subtree); true when a tick had to be taken back.
    bool ToggleCheck(QTreeWidgetItem* node);
    // Re-validates a node after a rename or a move; true when a tick was taken back.
    bool Recheck(QTreeWidgetItem* node);
    // Moves node (with its subtree) under target and re-validates it; true when a tick was taken back.
    bool Move(QTreeWidgetItem* target, QTreeWidgetItem* node);
    // A copy of node with its subtree under newParent; the old node is deleted. Returns the new node.
    static QTreeWidgetItem* MoveNode(QTreeWidgetItem* newParent, QTreeWidgetItem* node);

    void SetSubtreeState(QTreeWidgetItem* node, int state);
    // Recomputes a group's state from its children (recursively from the bottom); a group without
    // children counts as ticked.
    static void ComputeGroupState(QTreeWidgetItem* node);
    void RecheckSubtree(QTreeWidgetItem* node);
    // From node up to the root: each state from its children as they are.
    static void UpdateParentStates(QTreeWidgetItem* node);
    // True when the store holds an item of the node's name under the group path the node stands at.
    bool NameExists(const QTreeWidgetItem* node) const;
    // The texts of the node's ancestors without the root, root side first, joined with separator.
    static QString GroupPath(const QTreeWidgetItem* node, QChar separator);

    bool Refused() const { return refused_; }

private:
    QTreeWidget* tree_;
    TDataModuleForm* store_;
    int16_t groupKind_;
    int16_t itemKind_;
    bool refused_ = false;
};

// The text before the first separator (the path keeps what follows it); the whole path (the path becomes
// empty) when there is none; empty for an empty path.
QString SplitFirstPathComponent(QString& path, QChar separator);

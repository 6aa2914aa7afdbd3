// Device catalogues in tree widgets: the group nodes, the item nodes and the check marks of a selection.
//
// Node data (Qt::UserRole): 0 for the catalogue's root and its group nodes, type code + 1 for an item node.
// Check marks stand for the state indexes of the selection: checked 1, partly checked 2, unchecked 3.
#pragma once
#include <QString>
#include <functional>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class DeviceDBHierarchy;
class DeviceDBItem;

// Builds the device item of (name, group path) for its own nodes; null adds a plain node with the name.
using DeviceItemFactory = std::function<std::unique_ptr<DeviceDBItem>(const QString& name, const QString& path)>;

// A top-level node captioned with the catalogue's caption and under it the group nodes of the shown items
// (all items, or only the selected ones when asked and a selection is made); returns the root.
QTreeWidgetItem* AddGroupsToTree(QTreeWidget* tree, const DeviceDBHierarchy& catalogue, bool onlySelected);
// The item nodes under their group nodes below root (an item whose group is missing goes to the top level).
void AddItemsToTree(QTreeWidget* tree, QTreeWidgetItem* root, const DeviceDBHierarchy& catalogue, bool onlySelected,
                    const DeviceItemFactory& factory = nullptr);
// index: the position of the catalogue's root among all nodes in tree order; sets the selection from the
// checked item nodes up to the next top-level node, where index ends.
void ReadChecksFromTree(QTreeWidget* tree, int& index, DeviceDBHierarchy& catalogue);
// Sets the check marks of node and its subtree from the selection; returns the node's state index.
int ShowChecks(QTreeWidgetItem* node, const DeviceDBHierarchy& catalogue);
// The state index a node's check mark stands for.
int NodeStateIndex(const QTreeWidgetItem* node);

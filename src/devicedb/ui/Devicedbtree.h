// Device catalogues in tree widgets: the group nodes, the item nodes and the check marks of a selection.
//
// Node data (Qt::UserRole): 0 for the catalogue's root and its group nodes, type code + 1 for an item node.
// Check marks stand for the state indexes of the selection: checked 1, partly checked 2, unchecked 3.
#pragma once
#include <QSet>
#include <Qt>
#include <QString>
#include <functional>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class DeviceDBHierarchy;
class DeviceDBItem;
class DeviceDBSet;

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
// Node data: 0 for catalogue roots and group nodes, type code + 1 for items, -1 for the sizes of an item.
int DeviceNodeData(const QTreeWidgetItem* node);
bool IsGroupNode(const QTreeWidgetItem* node);
// Sorts the catalogue roots, groups and items of the tree by text; the sizes under an item node keep the
// order of the item's own list (a text sort would put "60x90" after "240x150").
void SortTreeKeepingSizes(QTreeWidget* tree);
// Catalogue roots also carry their type code under this role, so that a node's type never depends on captions.
constexpr int DeviceNodeTypeRole = Qt::UserRole + 1;
// Item nodes keep the item's stored name under this role; their text is the caption a user reads
// (DeviceItemCaption), so that a name that is a language key ("IDS_AIR") shows as its text ("Levegő").
constexpr int DeviceNodeNameRole = Qt::UserRole + 2;
// The caption of a stored item name: the text of the language key when the name is one, else the name.
QString DeviceItemCaption(const QString& storedName);
// The stored name of an item node (its text for other nodes).
QString DeviceNodeName(const QTreeWidgetItem* node);
// The type code of any node of a catalogue tree (an item by its data, others by their root); -1 when unknown.
int DeviceNodeType(const QTreeWidgetItem* node);

// The trees of a selection set.
// FillTree: for every type code 1..14 among types, the catalogue's groups and (withItems) its items, only
// the selected ones when asked and the set does not choose all; each catalogue root expanded one level
// unless collapsed; the check marks of a set with check boxes; the whole tree sorted by text.
void FillTree(DeviceDBSet& set, QTreeWidget* tree, const QSet<int>& types, bool collapsed, bool withItems,
              bool onlySelected);
// Empties the tree, reloads the catalogues of the defined types without selection and fills the tree
// with them.
void RefreshTree(DeviceDBSet& set, QTreeWidget* tree, bool collapsed, bool withItems, bool onlySelected);
// Which nodes of a catalogue tree are open and which is current, kept across a rebuild of the tree. A node
// is known by its catalogue's type code and the data and text of each node from there down, never by a
// caption, so the state also survives a change of language.
struct DeviceTreeState {
    QSet<QString> Expanded;
    QString Current;  // empty: no current node
};
DeviceTreeState SaveTreeState(const QTreeWidget* tree);
// Opens the nodes that were open and makes current the node that was current or, when it is gone, its
// nearest ancestor that is still there.
void RestoreTreeState(QTreeWidget* tree, const DeviceTreeState& state);
// The check marks of every catalogue root of the tree from the set's selection (sets with check boxes).
void ShowChecks(const DeviceDBSet& set, QTreeWidget* tree);
// The set's selection from the check marks of the tree (sets with check boxes).
void ReadChecks(DeviceDBSet& set, QTreeWidget* tree);
// Ticks an unticked or partly ticked node (a group with its whole subtree) and unticks a ticked one, then
// updates the marks of its ancestors.
void ToggleNode(QTreeWidgetItem* node);
// Node and each ancestor: ticked when all children are, unticked when none is, else partly ticked.
void UpdateParentStates(QTreeWidgetItem* node);
void SetSubtreeState(QTreeWidgetItem* node, int state);

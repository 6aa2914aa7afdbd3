// Device catalogues in tree widgets (see the header).
#include "devicedb/ui/Devicedbtree.h"

#include "devicedb/Devicedbhierarchy.h"
#include "devicedb/Devicedbitem.h"
#include "devicedb/Devicedbset.h"
#include "foundation/Vqlanguages.h"

#include <QApplication>
#include <QCursor>

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <algorithm>

namespace {
// Draws device catalogues as trees and carries ticks, open nodes and the current node across
// changes. Each node holds a number under Qt::UserRole: 0 for a group, the catalogue type plus one
// for an item, -1 for a size; many functions branch on it. FillTree adds the groups first, then
// the items that look them up, then the check states. Those are coded 1 ticked, 2 partly, 3 clear;
// ShowChecks draws them from the set and ReadChecks stores them back. SaveTreeState and
// RestoreTreeState bracket a rebuild, matching nodes by keys because the pointers die.
int NodeData(const QTreeWidgetItem* node) { return DeviceNodeData(node); }

QTreeWidgetItem* NewNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, int data) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    // An item shows a caption but keeps its stored name in its own role, since catalogue lookups
    // need the stored name. Groups and sizes show their text unchanged.
    if (data > 0) {
        node->setText(0, DeviceItemCaption(text));
        node->setData(0, DeviceNodeNameRole, text);
    } else {
        node->setText(0, text);
    }
    node->setData(0, Qt::UserRole, data);
    return node;
}

// Searches direct children only and returns the first match. As groups are added before items, a
// group is found ahead of an item with the same text.
QTreeWidgetItem* ChildWithText(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text) return parent->child(i);
    return nullptr;
}

// The group path split at its backslashes (the first component, then the rest, in turn).
QStringList PathComponents(const QString& path) {
    QStringList parts;
    QString rest = path;
    while (!rest.isEmpty()) {
        // "A\B\" gives A and B: after the last backslash the rest is empty and the loop ends. A
        // doubled backslash inside the path does give an empty part, and an empty path gives no
        // parts, which means the root itself.
        const qsizetype at = rest.indexOf(QLatin1Char('\\'));
        parts.append(at < 0 ? rest : rest.left(at));
        rest = at < 0 ? QString() : rest.mid(at + 1);
    }
    return parts;
}

// Shown: every item, unless only the selected are asked for and some are selected.
bool Shown(const DeviceDBHierarchy& c, int i, bool onlySelected) {
    if (!onlySelected || c.CountSelected() == 0) return true;
    return c.IsSelected(i);
}

// Lets an item draw itself through AddToTree without knowing the widget; the item nodes all get
// the number passed in as data.
class TreeWidgetSink : public DeviceTreeSink {
public:
    TreeWidgetSink(QTreeWidget* tree, int data) : tree_(tree), data_(data) {}
    Node AddNode(Node parent, const QString& text) override {
        return NewNode(tree_, static_cast<QTreeWidgetItem*>(parent), text, data_);
    }
    Node AddSizeNode(Node parent, const QString& text) override {
        // -1 keeps a size apart from groups (0) and from items (above 0).
        return NewNode(tree_, static_cast<QTreeWidgetItem*>(parent), text, -1);
    }

private:
    QTreeWidget* tree_;
    int data_;
};

void SetState(QTreeWidgetItem* node, int state) {
    node->setCheckState(0, state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// All nodes in tree order (each node, then its subtree).
void Flatten(QTreeWidgetItem* node, QList<QTreeWidgetItem*>& out) {
    out.append(node);
    for (int i = 0; i < node->childCount(); ++i) Flatten(node->child(i), out);
}
}  // namespace

QString DeviceItemCaption(const QString& storedName) {
    // A stored name beginning with IDS_ is a text key; if it has no text, the key itself is shown.
    if (!storedName.startsWith(QLatin1String("IDS_"))) return storedName;
    const QString text = LangText(storedName);
    return text.isEmpty() ? storedName : text;
}

QString DeviceNodeName(const QTreeWidgetItem* node) {
    if (!node) return QString();
    const QVariant name = node->data(0, DeviceNodeNameRole);
    return name.isValid() ? name.toString() : node->text(0);
}

int DeviceNodeData(const QTreeWidgetItem* node) { return node ? node->data(0, Qt::UserRole).toInt() : 0; }

// A null node also counts as a group, because DeviceNodeData gives 0 for it, so callers have to
// test for null first.
bool IsGroupNode(const QTreeWidgetItem* node) { return DeviceNodeData(node) == 0; }

int DeviceNodeType(const QTreeWidgetItem* node) {
    if (!node) return -1;
    const int data = DeviceNodeData(node);
    // An item of type 3 carries 4, which gives 3 here. Groups and sizes carry no type of their own
    // and climb to their root for it.
    if (data > 0) return data - 1;
    while (node->parent()) node = node->parent();
    const QVariant type = node->data(0, DeviceNodeTypeRole);
    return type.isValid() ? type.toInt() : -1;
}

namespace {
// The catalogue of a top-level node: by the type it carries, else (a tree restored without it) by caption.
int RootType(const DeviceDBSet& set, const QTreeWidgetItem* root) {
    const QVariant type = root->data(0, DeviceNodeTypeRole);
    return type.isValid() ? type.toInt() : set.FindCaption(root->text(0));
}
}  // namespace

int NodeStateIndex(const QTreeWidgetItem* node) {
    switch (node->checkState(0)) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 3;
    }
}

QTreeWidgetItem* AddGroupsToTree(QTreeWidget* tree, const DeviceDBHierarchy& catalogue, bool onlySelected) {
    QTreeWidgetItem* root = NewNode(tree, nullptr, catalogue.Caption(), 0);
    root->setData(0, DeviceNodeTypeRole, int(catalogue.GetType()));
    QString previous;
    bool first = true;
    for (int i = 0; i < catalogue.Count(); ++i) {
        if (!Shown(catalogue, i, onlySelected)) continue;
        const QString& path = catalogue.Paths()[i];
        // Neighbouring items mostly matter once per path: with A\B, A\B, A\C the second is
        // skipped, and the third finds A again and adds only C. A path that comes back later finds
        // its nodes too, so no group is doubled.
        if (!first && path == previous) continue;
        first = false;
        previous = path;
        QTreeWidgetItem* node = root;
        for (const QString& part : PathComponents(path)) {
            QTreeWidgetItem* child = ChildWithText(node, part);
            node = child ? child : NewNode(tree, node, part, 0);
        }
    }
    return root;
}

// Needs the groups of AddGroupsToTree, made with the same onlySelected. This function creates
// none, and an item whose group isn't found would become a top-level node.
void AddItemsToTree(QTreeWidget* tree, QTreeWidgetItem* root, const DeviceDBHierarchy& catalogue, bool onlySelected,
                    const DeviceItemFactory& factory) {
    // The added one keeps an item's number above 0 whatever its type, so it can't be taken for a
    // group.
    const int data = catalogue.GetType() + 1;
    QString previous;
    bool first = true;
    QTreeWidgetItem* group = root;
    for (int i = 0; i < catalogue.Count(); ++i) {
        if (!Shown(catalogue, i, onlySelected)) continue;
        const QString& name = catalogue.Names()[i];
        const QString& path = catalogue.Paths()[i];
        if (first || path != previous) {
            first = false;
            previous = path;
            group = root;
            for (const QString& part : PathComponents(path)) {
                group = group ? ChildWithText(group, part) : nullptr;
                if (!group) break;
            }
        }
        std::unique_ptr<DeviceDBItem> item = factory ? factory(name, path) : nullptr;
        if (item) {
            TreeWidgetSink sink(tree, data);
            item->AddToTree(sink, group);
        } else {
            NewNode(tree, group, name, data);
        }
    }
}

// On entry index stands on the catalogue's root in the flattened tree; on return it stands on the
// next root or past the end. With a root at 0 and three nodes below it, the loop visits 1 to 3 and
// stops at 4.
void ReadChecksFromTree(QTreeWidget* tree, int& index, DeviceDBHierarchy& catalogue) {
    QList<QTreeWidgetItem*> nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) Flatten(tree->topLevelItem(i), nodes);
    // Only the root is stepped over here; ReadChecks then passes its descendants one by one.
    if (!catalogue.HasSelection()) {
        ++index;
        return;
    }
    catalogue.ClearSelection();
    for (++index; index < nodes.size() && nodes[index]->parent(); ++index) {
        QTreeWidgetItem* node = nodes[index];
        int at;
        // Groups are left out because their state only sums up their children. A name the
        // catalogue doesn't know is ignored.
        if (NodeData(node) != 0 && NodeStateIndex(node) == 1 && catalogue.FindName(DeviceNodeName(node), at))
            catalogue.SetSelected(at, true);
    }
}

int ShowChecks(QTreeWidgetItem* node, const DeviceDBHierarchy& catalogue) {
    // Setting a state is what makes the check box appear, so the root gets an empty box even when
    // the catalogue has no selection and the function returns before its children.
    SetState(node, 3);
    if (!catalogue.HasSelection()) return 3;
    int state = 3;
    if (NodeData(node) != 0) {
        int at;
        if (catalogue.FindName(DeviceNodeName(node), at)) state = catalogue.IsSelected(at) ? 1 : 3;
    } else {
        bool allChecked = true, allUnchecked = true;
        for (int i = 0; i < node->childCount(); ++i) {
            const int s = ShowChecks(node->child(i), catalogue);
            allChecked = allChecked && s == 1;
            allUnchecked = allUnchecked && s == 3;
        }
        // Children 1 and 1 give 1, 3 and 3 give 3, 1 and 3 give 2; a partly ticked child also
        // gives 2. A group without children comes out as 1.
        state = allChecked ? 1 : allUnchecked ? 3 : 2;
    }
    SetState(node, state);
    return state;
}

namespace {
bool TextLess(const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return a->text(0) < b->text(0); }

// Stops at items, so only groups have their children reordered. Nodes with equal text keep their
// order because the sort is stable.
void SortChildrenKeepingSizes(QTreeWidgetItem* node) {
    if (DeviceNodeData(node) > 0) return;  // an item: its sizes stay as listed
    QList<QTreeWidgetItem*> children = node->takeChildren();
    std::stable_sort(children.begin(), children.end(), TextLess);
    node->addChildren(children);
    for (QTreeWidgetItem* child : children) SortChildrenKeepingSizes(child);
}
}  // namespace

// Taking nodes out of the widget closes them, so a saved tree state has to be restored after this
// call, not before.
void SortTreeKeepingSizes(QTreeWidget* tree) {
    tree->setSortingEnabled(false);
    QList<QTreeWidgetItem*> top;
    while (tree->topLevelItemCount() > 0) top.append(tree->takeTopLevelItem(0));
    std::stable_sort(top.begin(), top.end(), TextLess);
    tree->addTopLevelItems(top);
    for (QTreeWidgetItem* node : top) SortChildrenKeepingSizes(node);
}

// Adds to whatever the tree already holds; clearing it is up to the caller. Type 0 is never drawn,
// as the loop starts at 1.
void FillTree(DeviceDBSet& set, QTreeWidget* tree, const QSet<int>& types, bool collapsed, bool withItems,
              bool onlySelected) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tree->setSortingEnabled(false);
    // A set that chooses all items is shown whole, whatever onlySelected says.
    const bool only = set.AllSelected() ? false : onlySelected;
    for (int type = 1; type < DeviceDBSet::kTypes; ++type) {
        if (!types.contains(type)) continue;
        const DeviceDBHierarchy& c = *set.GetHierarchy(type);
        QTreeWidgetItem* root = AddGroupsToTree(tree, c, only);
        if (withItems) AddItemsToTree(tree, root, c, only);
        if (!collapsed) root->setExpanded(true);
    }
    // Must follow the filling, since a group's state is worked out from its children.
    if (set.WithCheckBoxes()) ShowChecks(set, tree);
    tree->sortItems(0, Qt::AscendingOrder);
    QApplication::restoreOverrideCursor();
}

void RefreshTree(DeviceDBSet& set, QTreeWidget* tree, bool collapsed, bool withItems, bool onlySelected) {
    // Deletes all nodes, so node pointers taken earlier are invalid afterwards.
    tree->clear();
    set.ReloadWithoutSelection();
    QSet<int> types;
    DefinedTypeCodes(types);
    FillTree(set, tree, types, collapsed, withItems, onlySelected);
}

namespace {
// One step of a node's key: its data and its text; the key of a root is its type code.
QString KeyStep(const QTreeWidgetItem* node) {
    // A root is known by its type rather than its caption, so a changed caption doesn't lose its
    // state.
    if (!node->parent()) return QStringLiteral("T%1").arg(DeviceNodeType(node));
    return QString::number(DeviceNodeData(node)) + QLatin1Char(':') + node->text(0);
}

// Walks up from the node and puts each step in front, giving for example T3, 0:Pumps, 4:P10 for an
// item P10 of type 3 in the group Pumps.
QStringList KeyOf(const QTreeWidgetItem* node) {
    QStringList steps;
    for (; node; node = node->parent()) steps.prepend(KeyStep(node));
    return steps;
}

// Separates the steps of a key; no node text holds it.
const QChar kKeySeparator(0x1F);

void SaveExpanded(const QTreeWidgetItem* node, DeviceTreeState& state) {
    if (node->isExpanded()) state.Expanded.insert(KeyOf(node).join(kKeySeparator));
    // Closed nodes are searched too, because a child can stay open below a closed parent.
    for (int i = 0; i < node->childCount(); ++i) SaveExpanded(node->child(i), state);
}

// Builds each key on the way down from the parent's key. It only opens nodes; one that is already
// open stays so.
void RestoreExpanded(QTreeWidgetItem* node, const QStringList& key, const DeviceTreeState& state) {
    if (node->childCount() == 0) return;
    const QStringList own = key + QStringList{KeyStep(node)};
    if (state.Expanded.contains(own.join(kKeySeparator))) node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i) RestoreExpanded(node->child(i), own, state);
}

QTreeWidgetItem* ChildWithStep(QTreeWidgetItem* parent, QTreeWidget* tree, const QString& step) {
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* child = parent ? parent->child(i) : tree->topLevelItem(i);
        if (KeyStep(child) == step) return child;
    }
    return nullptr;
}
}  // namespace

DeviceTreeState SaveTreeState(const QTreeWidget* tree) {
    DeviceTreeState state;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) SaveExpanded(tree->topLevelItem(i), state);
    if (const QTreeWidgetItem* current = tree->currentItem()) state.Current = KeyOf(current).join(kKeySeparator);
    return state;
}

void RestoreTreeState(QTreeWidget* tree, const DeviceTreeState& state) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) RestoreExpanded(tree->topLevelItem(i), {}, state);
    if (state.Current.isEmpty()) return;
    QTreeWidgetItem* found = nullptr;
    for (const QString& step : state.Current.split(kKeySeparator)) {
        QTreeWidgetItem* next = ChildWithStep(found, tree, step);
        // If a step is gone, the deepest node found so far is used: after an item was deleted, its
        // group becomes current. If even the root is missing, the current node is left alone.
        if (!next) break;
        found = next;
    }
    if (!found) return;
    tree->setCurrentItem(found);
    tree->scrollToItem(found);
}

void ShowChecks(const DeviceDBSet& set, QTreeWidget* tree) {
    if (!set.WithCheckBoxes()) return;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        const int type = RootType(set, node);
        if (type >= 0 && type < DeviceDBSet::kTypes) ShowChecks(node, *set.GetHierarchy(type));
    }
}

void ReadChecks(DeviceDBSet& set, QTreeWidget* tree) {
    if (!set.WithCheckBoxes()) return;
    QList<QTreeWidgetItem*> nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) Flatten(tree->topLevelItem(i), nodes);
    int index = 0;
    while (index < nodes.size()) {
        // A node below a root gets kTypes, which is out of range, so it is just passed over. This
        // skips the subtree of a root that has no catalogue or no selection.
        const int type = nodes[index]->parent() ? DeviceDBSet::kTypes : RootType(set, nodes[index]);
        if (type >= 0 && type < DeviceDBSet::kTypes)
            ReadChecksFromTree(tree, index, *set.GetHierarchy(type));
        else
            ++index;
    }
}

void SetSubtreeState(QTreeWidgetItem* node, int state) {
    SetState(node, state);
    for (int i = 0; i < node->childCount(); ++i) SetSubtreeState(node->child(i), state);
}

void ToggleNode(QTreeWidgetItem* node) {
    if (!node) return;
    // A partly ticked group becomes fully ticked first; only a full tick is cleared.
    const int state = NodeStateIndex(node) == 1 ? 3 : 1;
    if (IsGroupNode(node))
        SetSubtreeState(node, state);
    else
        SetState(node, state);
    UpdateParentStates(node->parent());
}

// Works upwards from the parent of a changed node. Looking at direct children is enough, because
// each child group already sums up its own subtree: states 1, 1, 3 make the parent 2, and that 2
// makes each ancestor 2 as well.
void UpdateParentStates(QTreeWidgetItem* node) {
    for (; node; node = node->parent()) {
        bool allChecked = true, allUnchecked = true;
        for (int i = 0; i < node->childCount(); ++i) {
            const int s = NodeStateIndex(node->child(i));
            allChecked = allChecked && s == 1;
            allUnchecked = allUnchecked && s == 3;
        }
        SetState(node, allChecked ? 1 : allUnchecked ? 3 : 2);
    }
}

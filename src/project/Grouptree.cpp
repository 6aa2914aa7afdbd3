// The in-memory group tree.
#include "project/Grouptree.h"

#include <functional>

// Keeps a forest of nodes in memory: each item is owned by its parent's child list or, at the top
// level, by top_, while parent links and the handles given out are plain pointers. Growing a list
// moves only the unique_ptrs, so handles stay valid until Clear destroys the items, which is why
// the selection is dropped with them. AbsoluteIndex, NodeAt and Dump visit the nodes in the same
// order, parent before children.
void TMemoryGroupTree::Clear() {
    top_.clear();
    selected_ = nullptr;
}

TGroupTreeView::Node TMemoryGroupTree::AddChild(Node parent, const QString& text, int32_t data) {
    auto item = std::make_unique<Item>();
    item->text = text;
    item->data = data;
    item->parent = AsItem(parent);
    // Taken before the move below, which leaves item empty.
    Item* raw = item.get();
    (parent ? AsItem(parent)->children : top_).push_back(std::move(item));
    return raw;
}

TGroupTreeView::Node TMemoryGroupTree::Parent(Node node) const { return node ? AsItem(node)->parent : nullptr; }

int TMemoryGroupTree::ChildCount(Node node) const { return node ? int(AsItem(node)->children.size()) : int(top_.size()); }

TGroupTreeView::Node TMemoryGroupTree::Child(Node node, int index) const {
    const auto& list = node ? AsItem(node)->children : top_;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
}

QString TMemoryGroupTree::Text(Node node) const { return node ? AsItem(node)->text : QString(); }

int32_t TMemoryGroupTree::Data(Node node) const { return node ? AsItem(node)->data : 0; }

// Counts each node before its children: with A holding B, followed by C, the indexes are A 0, B 1,
// C 2. A null or foreign node gives -1.
int TMemoryGroupTree::AbsoluteIndex(Node node) const {
    int index = 0;
    int found = -1;
    std::function<bool(const std::vector<std::unique_ptr<Item>>&)> walk = [&](const auto& list) {
        for (const auto& item : list) {
            if (item.get() == node) {
                found = index;
                return true;
            }
            ++index;
            if (walk(item->children)) return true;
        }
        return false;
    };
    walk(top_);
    return found;
}

TGroupTreeView::Node TMemoryGroupTree::NodeAt(int absoluteIndex) const {
    int index = 0;
    Node found = nullptr;
    std::function<bool(const std::vector<std::unique_ptr<Item>>&)> walk = [&](const auto& list) {
        for (const auto& item : list) {
            // Compares the node's own number, then advances, so this inverts AbsoluteIndex; an
            // index out of range ends with null.
            if (index++ == absoluteIndex) {
                found = item.get();
                return true;
            }
            if (walk(item->children)) return true;
        }
        return false;
    };
    walk(top_);
    return found;
}

void TMemoryGroupTree::Expand(Node node) {
    if (node) AsItem(node)->expanded = true;
}

void TMemoryGroupTree::Select(Node node) { selected_ = node; }

bool TMemoryGroupTree::IsExpanded(Node node) const { return node && AsItem(node)->expanded; }

QString TMemoryGroupTree::Dump() const {
    QString out;
    std::function<void(const std::vector<std::unique_ptr<Item>>&, int)> walk = [&](const auto& list, int depth) {
        for (const auto& item : list) {
            out += QString(2 * depth, QLatin1Char(' ')) + item->text + QStringLiteral(" (%1)\n").arg(item->data);
            walk(item->children, depth + 1);
        }
    };
    walk(top_, 0);
    return out;
}

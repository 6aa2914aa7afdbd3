// The tree view that the store fills with groups and items, as an interface: the windows implement it over
// their tree widget; TMemoryGroupTree is a plain in-memory tree for core code and tests.
// Each node carries a text and an int32 data value (a group id, 0 for the root, -1 for an item). The absolute
// index of a node is its position in a depth-first walk over the whole tree (top-level nodes in order).
#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TGroupTreeView {
public:
    using Node = void*;  // opaque handle; null is no node
    virtual ~TGroupTreeView() = default;
    virtual void Clear() = 0;
    // Adds a node as the last child of parent (null: a top-level node).
    virtual Node AddChild(Node parent, const QString& text, int32_t data) = 0;
    virtual Node Parent(Node node) const = 0;
    virtual int ChildCount(Node node) const = 0;
    virtual Node Child(Node node, int index) const = 0;
    virtual QString Text(Node node) const = 0;
    virtual int32_t Data(Node node) const = 0;
    virtual int AbsoluteIndex(Node node) const = 0;
    virtual Node NodeAt(int absoluteIndex) const = 0;
    // Shows the children of node (one level).
    virtual void Expand(Node node) = 0;
    virtual void Select(Node node) = 0;
};

class TMemoryGroupTree : public TGroupTreeView {
public:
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

    int TopLevelCount() const { return int(top_.size()); }
    Node TopLevel(int index) const { return top_.at(size_t(index)).get(); }
    bool IsExpanded(Node node) const;
    Node Selected() const { return selected_; }
    // The tree as indented lines "text (data)", two blanks per level, for tests and debugging.
    QString Dump() const;

private:
    struct Item {
        QString text;
        int32_t data = 0;
        bool expanded = false;
        Item* parent = nullptr;
        std::vector<std::unique_ptr<Item>> children;
    };
    static Item* AsItem(Node node) { return static_cast<Item*>(node); }
    std::vector<std::unique_ptr<Item>> top_;
    Node selected_ = nullptr;
};

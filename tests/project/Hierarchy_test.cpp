// The three-state check tree: ticking groups and items, parents following their children, refusals against
// the project's items, moving nodes; path splitting.
#include "project/Myprojektdb.h"
#include "project/ui/Hierarchy.h"
#include "project/ui/Qtgrouptree.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace GroupNodes;

namespace {
// root ─ A ─ a1, a2
//      │   └ B ─ b1
//      ├ E (empty group)
//      └ r1
class HierarchyTest : public ::testing::Test {
protected:
    void SetUp() override {
        TQtGroupTree t(&tree, true);
        root = Add(t, nullptr, "root", 0);
        a = Add(t, root, "A", 1);
        a1 = Add(t, a, "a1", -1);
        a2 = Add(t, a, "a2", -1);
        b = Add(t, a, "B", 1);
        b1 = Add(t, b, "b1", -1);
        e = Add(t, root, "E", 1);
        r1 = Add(t, root, "r1", -1);
    }
    static QTreeWidgetItem* Add(TQtGroupTree& t, QTreeWidgetItem* parent, const char* text, int32_t data) {
        return TQtGroupTree::Item(t.AddChild(parent, QString::fromLatin1(text), data));
    }
    QTreeWidget tree;
    QTreeWidgetItem *root, *a, *a1, *a2, *b, *b1, *e, *r1;
};
}  // namespace

TEST_F(HierarchyTest, TicksFollowUpAndDownTheTree) {
    THierarchy h(&tree, nullptr, 50, 51);
    EXPECT_FALSE(h.ToggleCheck(a));
    for (auto* n : {a, a1, a2, b, b1}) EXPECT_EQ(State(n), Checked) << n->text(0).toStdString();
    EXPECT_EQ(State(root), Partly);
    h.ToggleCheck(a2);  // unticking one item of a full group
    EXPECT_EQ(State(a2), Unchecked);
    EXPECT_EQ(State(a), Partly);
    h.ToggleCheck(b1);  // the only item of B
    EXPECT_EQ(State(b), Unchecked);
    EXPECT_EQ(State(a), Partly);
    h.ToggleCheck(e);  // an empty group counts as ticked
    EXPECT_EQ(State(e), Checked);
    h.ToggleCheck(root);
    for (QTreeWidgetItem* n : {root, a, a1, a2, b, b1, e, r1}) EXPECT_EQ(State(n), Checked);
    h.ToggleCheck(root);
    for (QTreeWidgetItem* n : {root, a, a1, a2, b, b1, e, r1}) EXPECT_EQ(State(n), Unchecked);
    EXPECT_EQ(THierarchy::GroupPath(b1, QLatin1Char('\n')), QStringLiteral("A\nB"));
    EXPECT_EQ(THierarchy::GroupPath(r1, QLatin1Char('\n')), QString());
}

TEST_F(HierarchyTest, WithAStoreTicksOfExistingItemsAreTakenBack) {
    QTemporaryDir dir;
    TDataModuleForm store(dir.path(), "h.kvo", true);
    const int32_t ga = store.CreateTableItem(50, 0, "A");
    store.CreateTableItem(51, ga, "a1");
    const int32_t gb = store.CreateTableItem(50, ga, "B");
    store.CreateTableItem(51, gb, "b1");
    store.CreateTableItem(51, 0, "r1");
    THierarchy h(&tree, &store, 50, 51);
    EXPECT_TRUE(h.ToggleCheck(a));  // a1 and b1 exist: taken back
    EXPECT_EQ(State(a1), Unchecked);
    EXPECT_EQ(State(a2), Checked);
    EXPECT_EQ(State(b1), Unchecked);
    EXPECT_EQ(State(b), Unchecked);
    EXPECT_EQ(State(a), Partly);
    EXPECT_TRUE(h.ToggleCheck(r1));
    EXPECT_EQ(State(r1), Unchecked);
    // Renamed or moved to where the project has no such item, a node may be ticked.
    r1->setText(0, "r2");
    EXPECT_FALSE(h.ToggleCheck(r1));
    EXPECT_EQ(State(r1), Checked);
    // Moving a ticked item to where its name exists takes the tick back; the old parent follows.
    r1->setText(0, "a1");
    EXPECT_TRUE(h.Move(a, r1));
    EXPECT_EQ(r1->parent(), a);
    EXPECT_EQ(State(r1), Unchecked);
    // Moving a group with its subtree keeps its nodes.
    EXPECT_FALSE(h.Move(e, b));
    EXPECT_EQ(b->parent(), e);
    EXPECT_EQ(b->child(0), b1);
    EXPECT_EQ(THierarchy::GroupPath(b1, QLatin1Char('\n')), QStringLiteral("E\nB"));
}

TEST(SplitFirstPathComponent, TakesTheTextBeforeTheFirstSeparator) {
    const struct {
        const char *path, *first, *rest;
    } cases[] = {{"", "", ""}, {"A", "A", ""}, {"A\nB\nC", "A", "B\nC"}, {"\nB", "", "B"}, {"A\n", "A", ""}};
    for (const auto& c : cases) {
        QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(SplitFirstPathComponent(path, QLatin1Char('\n')), QString::fromLatin1(c.first)) << c.path;
        EXPECT_EQ(path, QString::fromLatin1(c.rest)) << c.path;
    }
}

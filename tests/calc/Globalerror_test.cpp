// The error list: duplicates dropped, categories built from the language paths, counts per category.
#include "calc/Globalerror.h"
#include "foundation/Vqlanguages.h"

#include <gtest/gtest.h>

namespace {
QString Label(const TErrorCategoryTree& tree, const QString& plain) {
    for (const auto& n : tree.Nodes)
        if (TErrorCategoryTree::PlainText(n.Text) == plain) return n.Text;
    return QString();
}
}  // namespace

TEST(GlobalMessages, EqualMessagesAreListedOnce) {
    TGlobalMessages list;
    int edge = 0;
    list.AddError(8, 51, 3, "A", "G\\", "c", 0, &edge);
    list.AddError(8, 51, 3, "A", "G\\", "c", 0, &edge);
    EXPECT_EQ(list.Items.size(), 1u);
    // Any one differing value makes a new message.
    list.AddError(8, 51, 3, "A", "G\\", "other comment", 0, &edge);
    list.AddError(9, 51, 3, "A", "G\\", "c", 0, &edge);
    list.AddError(8, 51, 3, "A", "G\\", "c", 0, nullptr);
    list.AddError(8, 51, 3, "A", "G\\", "c", 3, &edge);
    EXPECT_EQ(list.Items.size(), 5u);
    EXPECT_TRUE(list.HasErrors());
    EXPECT_EQ(list.ItemIndexes(8), (std::vector<int>{0, 1, 3, 4}));
    QString text = "keep";
    list.Items[0].CellText(1, text);
    EXPECT_EQ(text, "G\\");
    list.Items[0].CellText(9, text);
    EXPECT_EQ(text, "G\\");
    list.Clear();
    EXPECT_FALSE(list.HasErrors());
    EXPECT_TRUE(list.Flags & TGlobalMessages::ProjectChecked);
}

TEST(GlobalMessages, TheInstanceIsTheProjectModelsSink) {
    TGlobalMessages& list = TGlobalMessages::Instance();
    ASSERT_EQ(CalcMessages(), &list);
    list.Items.clear();
    CalcMessages()->AddError(10, 51, 0, "S", "", "d", 0, nullptr);
    EXPECT_EQ(list.Items.size(), 1u);
    list.Items.clear();
}

TEST(GlobalMessages, CategoriesShareLevelsAndCountMessages) {
    TVQLanguages lang;
    lang.SetTextForTest("IDS_GLOBALERRORS+4", "Network\\Unreached");
    lang.SetTextForTest("IDS_GLOBALERRORS+5", "Network\\Dead end");
    lang.SetTextForTest("IDS_GLOBALERRORS+6", "Network\\Dead end");  // same path: 5 claims it first
    lang.SetTextForTest("IDS_GLOBALERRORS+8", "Element\\Arithmetic");
    lang.SetTextForTest("IDS_GLOBALERRORS+9", "Element\\Piece");
    // Codes 1..3, 7 and 10..12 have no text here and get no node.
    TErrorCategoryTree tree;
    FillCategoryTree(tree);
    ASSERT_EQ(tree.Nodes.size(), 6u);
    // Creation order 3,2,5,6,1,4,7,8,...: code 5 makes "Network" and "Dead end" first.
    EXPECT_EQ(tree.Nodes[0].Text, "Network");
    EXPECT_EQ(tree.Nodes[0].Code, 0);
    EXPECT_EQ(tree.Nodes[1].Text, "Dead end");
    EXPECT_EQ(tree.Nodes[1].Code, 5);
    EXPECT_EQ(tree.Nodes[2].Text, "Unreached");
    EXPECT_EQ(tree.Nodes[2].Parent, 0);

    TGlobalMessages list;
    list.AddError(5, 51, 0, "a", "", "", 3, nullptr);
    list.AddError(6, 51, 0, "b", "", "", 3, nullptr);  // counted for code 6, shown nowhere
    list.AddError(8, 51, 0, "c", "", "", 0, nullptr);
    list.AddError(8, 51, 0, "d", "", "", 0, nullptr);
    list.AddError(99, 51, 0, "e", "", "", 0, nullptr);  // outside 1..12: kept, counted nowhere
    EXPECT_EQ(list.CountsPerCode()[6], 1);
    UpdateCategoryCounts(tree, list, true);
    EXPECT_EQ(Label(tree, "Network"), "Network [1]");
    EXPECT_EQ(Label(tree, "Dead end"), "Dead end [1]");
    EXPECT_EQ(Label(tree, "Unreached"), "Unreached [0]");
    EXPECT_EQ(Label(tree, "Element"), "Element [2]");
    EXPECT_EQ(Label(tree, "Piece"), "Piece [0]");
    // Recounting does not grow the label.
    UpdateCategoryCounts(tree, list, true);
    EXPECT_EQ(Label(tree, "Element"), "Element [2]");
    EXPECT_TRUE(list.Flags & TGlobalMessages::ProjectChecked);
}

TEST(GlobalMessages, CountingRunsTheProjectCheckOnlyWithAProjectAndClearingKeepsItsMark) {
    TErrorCategoryTree tree;
    tree.Nodes.push_back({QStringLiteral("Dead end"), -1, GlobalErrorCode::DeadEnd, 0});
    TGlobalMessages list;
    list.AddError(GlobalErrorCode::DeadEnd, 51, 0, "a", "", "", 3, nullptr);
    // Without a project the messages are counted, but the project is not checked.
    UpdateCategoryCounts(tree, list, false);
    EXPECT_EQ(tree.Nodes[0].Text, "Dead end [1]");
    EXPECT_FALSE(list.Flags & TGlobalMessages::ProjectChecked);
    UpdateCategoryCounts(tree, list, true);
    EXPECT_TRUE(list.Flags & TGlobalMessages::ProjectChecked);
    // Emptying the list (every check begins so) empties it and leaves the mark set.
    list.Clear();
    EXPECT_TRUE(list.Items.empty());
    UpdateCategoryCounts(tree, list, false);
    EXPECT_EQ(tree.Nodes[0].Text, "Dead end [0]");
    EXPECT_TRUE(list.Flags & TGlobalMessages::ProjectChecked);
}

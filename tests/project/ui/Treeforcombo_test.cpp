// The type picker: the word tree of combo items as a table of cases, and the picker dialog choosing an item.
#include "project/ui/Treeforcombo.h"

#include "app/Apptest.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
// A tree written as text: "Group(leaf=1,Sub(leaf=2))"; a leaf carries its item index + 1.
QString Describe(const std::vector<TComboTreeNode>& nodes) {
    QStringList parts;
    for (const TComboTreeNode& n : nodes) {
        if (n.Children.empty()) parts << QStringLiteral("[%1]=%2").arg(n.Text).arg(n.Data);
        else parts << QStringLiteral("[%1](%2)").arg(n.Text, Describe(n.Children));
    }
    return parts.join(QLatin1Char(','));
}
}  // namespace

TEST(TreeForCombo, TreeOfTheItemWords) {
    struct Case {
        QStringList items;
        const char* tree;
    };
    const Case cases[] = {
        // Pass 1 joins the first two levels of the first two items.
        {{"Acél cső 20x2", "Acél cső 25x2", "Réz 15"}, "[Acél cső]([20x2]=1,[25x2]=2),[Réz 15]=3"},
        {{"KPE 32 fekete", "KPE 32 piros"}, "[KPE 32]([fekete]=1,[piros]=2)"},
        // The group of X also holds "X b": nothing is joined; pass 2 lifts the shared word "1 " up a level.
        {{"X a 1 b", "X a 1 c", "X b"}, "[X]([a 1 ]([b]=1,[c]=2),[b]=3)"},
        {{"A B C", "A B D", "A E F"}, "[A]([B]([C]=1,[D]=2),[E F]=3)"},
        // Items are sorted by their text first; the data keeps each item's own position.
        {{"Réz 15", "Acél cső 25x2", "Acél cső 20x2"}, "[Acél cső]([20x2]=3,[25x2]=2),[Réz 15]=1"},
        {{"Egyedül"}, "[Egyedül]=1"},
        {{"A", "A"}, "[A]=1,[A]=2"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(BuildComboTree(c.items)), QString::fromUtf8(c.tree)) << c.items.join('|').toStdString();
}

TEST(TreeForCombo, ItemLevelsAndWordPrefixes) {
    TComboItem a, b;
    a.Set(0, "one two three four");
    EXPECT_EQ(a.Count, 3);
    EXPECT_EQ(a.Levels[2], "three four");
    EXPECT_EQ(a.TailText(1), "two three four");
    EXPECT_EQ(a.TailText(0), "one two three four");
    a.Set(0, "x  y");  // a doubled blank gives an empty level
    EXPECT_EQ(a.Count, 3);
    EXPECT_EQ(a.Levels[1], "");
    a.Set(0, "p q 1 2 z");
    b.Set(1, "p q 1 2 w");
    EXPECT_EQ(a.CommonLevels(b), 2);
    EXPECT_EQ(a.CommonWordPrefix(b), 4);  // "1 2 " with its blanks
    a.MoveWordPrefixUp(4);
    EXPECT_EQ(a.Levels[1], "q 1 2 ");
    EXPECT_EQ(a.Levels[2], "z");
}

TEST(TreeForCombo, PickerSelectsTheCurrentItemAndChoosesALeaf) {
    QComboBox combo;
    combo.addItems({"Acél cső 20x2", "Acél cső 25x2", "Réz 15"});
    combo.setCurrentIndex(1);
    int changes = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    TTreeForComboForm form(nullptr, &combo);
    EXPECT_EQ(form.SelectedText(), "25x2");  // the combo's item, its group opened
    // A group node chooses nothing; Enter on it opens or closes it.
    form.TreeView->setCurrentIndex(form.TreeView->model()->index(0, 0));
    const QModelIndex group = form.TreeView->currentIndex();
    ASSERT_EQ(group.data().toString(), "Acél cső");
    form.TreeViewDblClick();
    EXPECT_EQ(form.result(), 0);
    const bool expanded = form.TreeView->isExpanded(group);
    EXPECT_TRUE(form.TreeViewKey(Qt::Key_Return));
    EXPECT_NE(form.TreeView->isExpanded(group), expanded);
    // Search from the selection on, upper-cased: finds "Réz 15", then nothing further (no wrap).
    form.SearchText->setText("réz");
    form.SearchButtonClick();
    EXPECT_EQ(form.SelectedText(), "Réz 15");
    form.SearchText->setText("cső");
    form.SearchButtonClick();
    EXPECT_EQ(form.SelectedText(), "Réz 15");
    EXPECT_TRUE(form.TreeViewKey(Qt::Key_Space));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(changes, 1);
}

TEST(TreeForCombo, EmptyComboOpensNothingAndEscapeLeavesTheCombo) {
    QComboBox empty;
    EXPECT_FALSE(PickFromTree(nullptr, &empty));
    QComboBox combo;
    combo.addItems({"KPE 32 fekete", "KPE 32 piros"});
    combo.setCurrentIndex(-1);
    {
        TTreeForComboForm form(nullptr, &combo);
        EXPECT_TRUE(form.SelectedText().isEmpty());
        // A single top-level node is opened.
        EXPECT_TRUE(form.TreeView->isExpanded(form.TreeView->model()->index(0, 0)));
    }
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TTreeForComboForm*>(w);
        ASSERT_NE(form, nullptr);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form->TreeView, &escape);
    });
    EXPECT_FALSE(PickFromTree(nullptr, &combo));
    EXPECT_EQ(combo.currentIndex(), -1);
}

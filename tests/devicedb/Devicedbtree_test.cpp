// Catalogues in tree widgets: group nodes are shared, items find their groups, check marks follow the
// selection and go back into it.
#include "devicedb/Devicedbhierarchy.h"
#include "devicedb/Mediumitem.h"
#include "devicedb/ui/Devicedbtree.h"
#include "foundation/Vqlanguages.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
DeviceDBHierarchy Catalogue() {
    DeviceDBHierarchy c;
    c.SetType(10);
    const char* items[][2] = {{"a", "X\\Y"}, {"b", "X\\Y"}, {"c", "X\\Z"}, {"d", ""}};
    for (auto& it : items) c.SetItem(it[0], it[1]);
    return c;
}

QStringList Texts(QTreeWidgetItem* node) {
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i) out << node->child(i)->text(0);
    return out;
}
}  // namespace

TEST(DeviceTree, GroupsItemsAndChecks) {
    DeviceDBHierarchy c = Catalogue();
    QTreeWidget tree;
    QTreeWidgetItem* root = AddGroupsToTree(&tree, c, true);  // no selection: all items shown
    ASSERT_EQ(Texts(root), QStringList{"X"});
    QTreeWidgetItem* x = root->child(0);
    EXPECT_EQ(Texts(x), (QStringList{"Y", "Z"}));
    AddItemsToTree(&tree, root, c, false, [](const QString& name, const QString&) -> std::unique_ptr<DeviceDBItem> {
        if (name != "c") return nullptr;
        return std::make_unique<MediumDBItem>("c as medium", "");
    });
    EXPECT_EQ(Texts(x->child(0)), (QStringList{"a", "b"}));
    EXPECT_EQ(Texts(x->child(1)), QStringList{"c as medium"});
    EXPECT_EQ(Texts(root), (QStringList{"X", "d"}));
    EXPECT_EQ(x->child(0)->child(0)->data(0, Qt::UserRole).toInt(), 11);
    EXPECT_EQ(x->data(0, Qt::UserRole).toInt(), 0);

    // Without flags everything shows unchecked; with one of two items of Y checked, Y is partly checked.
    EXPECT_EQ(ShowChecks(root, c), 3);
    c.CreateSelectionFlags();
    c.SetSelected(0, true);
    ShowChecks(root, c);
    EXPECT_EQ(NodeStateIndex(x->child(0)), 2);
    EXPECT_EQ(NodeStateIndex(x->child(0)->child(0)), 1);
    EXPECT_EQ(NodeStateIndex(x->child(1)), 3);

    // The user checks b and d; reading the checks stops at the next catalogue's root.
    x->child(0)->child(1)->setCheckState(0, Qt::Checked);
    root->child(1)->setCheckState(0, Qt::Checked);
    QTreeWidgetItem* next = new QTreeWidgetItem(&tree, QStringList{"next catalogue"});
    int index = 0;
    ReadChecksFromTree(&tree, index, c);
    EXPECT_EQ(c.ComboBoxNames(false), (QStringList{"a", "b", "d"}));
    EXPECT_EQ(tree.topLevelItem(1), next);
    EXPECT_EQ(index, 8);  // root, X, Y, a, b, Z, c, d, then the next root
}

TEST(DeviceTree, AnItemNamedByALanguageKeyShowsItsTextAndKeepsItsName) {
    TVQLanguages languages;
    languages.SetTextForTest("IDS_AIR", QString::fromUtf8("Levegő"));
    DeviceDBHierarchy c;
    c.SetType(10);
    c.SetItem("IDS_AIR", "G");
    c.SetItem("IDS_UNKNOWNKEY", "G");  // a key without text shows as stored
    QTreeWidget tree;
    QTreeWidgetItem* root = AddGroupsToTree(&tree, c, false);
    AddItemsToTree(&tree, root, c, false);
    QTreeWidgetItem* group = root->child(0);
    EXPECT_EQ(Texts(group), (QStringList{QString::fromUtf8("Levegő"), "IDS_UNKNOWNKEY"}));
    EXPECT_EQ(DeviceNodeName(group->child(0)), QStringLiteral("IDS_AIR"));
    // The selection finds the item by its stored name, not by what the tree shows.
    c.CreateSelectionFlags();
    group->child(0)->setCheckState(0, Qt::Checked);
    int index = 0;
    ReadChecksFromTree(&tree, index, c);
    EXPECT_EQ(c.ComboBoxNames(false), QStringList{"IDS_AIR"});
}

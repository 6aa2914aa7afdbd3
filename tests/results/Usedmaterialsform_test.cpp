// The used-materials choice: the tree of type, group and entry (piece lists under the caption of type 15),
// and which entries OK marks with "all" and with ticked entries.
#include "results/ui/Usedmaterialsform.h"

#include "foundation/Vqlanguages.h"
#include "results/Usedmaterial.h"

#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

TEST(UsedMaterialsExportForm, TreeByTypeAndGroupAndTheChoiceOfOk) {
    TVQLanguages languages;
    languages.SetTextForTest("IDS_DEVICEDBTYPES+15", "Darabjegyzék");
    languages.SetTextForTest("IDS_DEVICEDBTYPES+14", "Légút");
    TUsedMaterial list;
    list.Add(TUsedMaterialItem(14, "Ablak", "Emelet", 2, "db"));
    list.Add(TUsedMaterialItem(1, "Csavar", "Emelet", 8, "db"));
    list.Add(TUsedMaterialItem(14, "Ajtó", "Földszint", 1, "db"));
    TUsedMaterialsExportForm form(nullptr, list);
    QTreeWidget* tree = form.ItemView;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Darabjegyzék");
    QTreeWidgetItem* path = tree->topLevelItem(1);
    ASSERT_EQ(path->childCount(), 2);  // Emelet, Földszint
    EXPECT_EQ(path->child(1)->child(0)->text(0), "Ajtó");

    form.ApplySelection(true);
    EXPECT_EQ(list.SelectedCount(), 3);
    path->child(1)->child(0)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(form.SelectedButton->isChecked());
    form.ApplySelection(false);
    ASSERT_EQ(list.SelectedCount(), 1);
    EXPECT_EQ(list.NextSelected()->Name, "Ajtó");
    // Ticking a group ticks its entries.
    tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    form.ApplySelection(false);
    EXPECT_EQ(list.SelectedCount(), 2);
}

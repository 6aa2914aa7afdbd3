// The error window: category tree with counts and weights, the table of a category, the caption path, and a
// double-click that opens the section a message names from the project store, or nothing when it is gone.
#include "calc/ui/Errorwindow.h"

#include "calc/Globalerror.h"
#include "calc/ui/Formattable.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "project/Itemstestsupport.h"
#include "project/Myprojektdb.h"
#include "project/Section.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
class ErrorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        languages.PackedOnlyForInterface = false;
        languages.LoadLanguages(doc, QStringLiteral(VISTREL_BINARY_DIR "/languages/*.xm?"));
        languages.SetLanguage(QStringLiteral("Magyar"));
        ListHeaderXMLDocument = &templates;
        ColumnModuleMask = 2;
        TGlobalMessages& list = TGlobalMessages::Instance();
        list.Clear();
        list.AddError(GlobalErrorCode::DeadEnd, 51, 0, "Konyha ablak", "Földszint", "Külső—Konyha", 3, nullptr);
        list.AddError(GlobalErrorCode::DeadEnd, 51, 0, "Akna", "", "Tető", 3, nullptr);
        list.AddError(GlobalErrorCode::Unreached, 51, 0, "Pince", "", "", 3, nullptr);
    }
    void TearDown() override {
        TGlobalMessages::Instance().Clear();
        ListHeaderXMLDocument = nullptr;
    }
    static QTreeWidgetItem* Node(TErrorMDIForm& w, const QString& prefix) {
        for (QTreeWidgetItemIterator it(w.TreeView); *it; ++it)
            if ((*it)->text(0).startsWith(prefix)) return *it;
        return nullptr;
    }
    // The section dialog of the test: notes the section and gives it a comment.
    static bool Opened(TNormalSection& section, QObject*) {
        opened << section.GetName();
        section.Comment = QStringLiteral("opened");
        return true;
    }
    static inline QStringList opened;
    QDomDocument doc, templates;
    TVQLanguages languages;
};

TEST_F(ErrorWindowTest, TheWindowOpensOnTheFirstCategoryHoldingMessages) {
    TErrorMDIForm window(nullptr, nullptr);
    QTreeWidgetItem* current = window.TreeView->currentItem();
    ASSERT_NE(current, nullptr);
    // Every category before it in the tree is empty or a level above the categories.
    for (QTreeWidgetItemIterator it(window.TreeView); *it && *it != current; ++it)
        EXPECT_TRUE((*it)->childCount() > 0 || (*it)->text(0).endsWith("[0]")) << (*it)->text(0).toStdString();
    EXPECT_EQ(current->childCount(), 0);
    EXPECT_FALSE(current->text(0).endsWith("[0]")) << current->text(0).toStdString();
    EXPECT_GT(window.ItemsView->RowCount(), 0);
}

TEST_F(ErrorWindowTest, CategoriesCountAndShowTheirMessages) {
    TErrorMDIForm window(nullptr, nullptr);
    QTreeWidgetItem* network = Node(window, "Hálózat [");
    QTreeWidgetItem* deadEnds = Node(window, "Zsákutcák");
    QTreeWidgetItem* equalEnds = Node(window, "Azonos végpontú szakaszok");
    ASSERT_TRUE(network && deadEnds && equalEnds);
    EXPECT_EQ(network->text(0), QStringLiteral("Hálózat [3]"));
    EXPECT_EQ(deadEnds->text(0), QStringLiteral("Zsákutcák [2]"));
    EXPECT_EQ(equalEnds->text(0), QStringLiteral("Azonos végpontú szakaszok [0]"));
    EXPECT_TRUE(deadEnds->font(0).bold());
    EXPECT_FALSE(equalEnds->font(0).bold());

    // An upper level shows no messages; a category its own, sorted by name, and the path in the caption.
    window.TreeView->setCurrentItem(network);
    EXPECT_EQ(window.ItemsView->RowCount(), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Hálózat [3]"));
    window.TreeView->setCurrentItem(deadEnds);
    ASSERT_EQ(window.ItemsView->RowCount(), 2);
    EXPECT_EQ(window.ItemsView->CellText(0, 0), QStringLiteral("Akna"));
    EXPECT_EQ(window.ItemsView->CellText(1, 1), QStringLiteral("Földszint"));
    EXPECT_EQ(window.ItemsView->CellText(1, 2), QString::fromUtf8("Külső—Konyha"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Hálózat [3] - Zsákutcák [2]"));

    // A refresh after the list changed recounts without growing the labels.
    TGlobalMessages::Instance().AddError(GlobalErrorCode::EqualEnds, 51, 0, "Hurok", "", "", 3, nullptr);
    window.RefreshItems();
    window.RefreshItems();
    EXPECT_TRUE(Node(window, "Azonos végpontú szakaszok [1]"));
    EXPECT_TRUE(Node(window, "Hálózat [4]"));
    EXPECT_EQ(window.ItemsView->RowCount(), 2);  // the chosen category stays chosen
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Hálózat [4] - Zsákutcák [2]"));
    // A change of the interface language shows at the next refresh.
    languages.SetLanguage(QStringLiteral("English"));
    window.RefreshItems();
    EXPECT_EQ(Node(window, "Hálózat"), nullptr);
    EXPECT_EQ(window.ItemsView->RowCount(), 2);
    languages.SetLanguage(QStringLiteral("Magyar"));

    // Outside network mode and without a project a message opens nothing (and does not fail).
    opened.clear();
    SetSectionDialogHook(&Opened);
    window.ItemsView->SelectData(0);
    window.ItemModify();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(TGlobalMessages::Instance().Items.size(), 4u);
    SetSectionDialogHook(nullptr);
}

TEST_F(ErrorWindowTest, ADoubleClickOutsideNetworkModeOpensTheSectionFromTheStore) {
    QTemporaryDir dir;
    TDataModuleForm store(dir.path(), QStringLiteral("p.kvo"), true, &WriteItemTestRecords);
    TDataModuleForm* previousStore = OpenProjectStore();
    SetOpenProjectStore(&store);
    TNormalSection kitchen;
    kitchen.SetName(QStringLiteral("Konyha ablak"));
    kitchen.SetNameAndId(kitchen.GetName(), store.CreateTableItem(TNormalSection::ItemKind, 0, kitchen.GetName()));
    kitchen.SetGroup(QString(), 0);
    ASSERT_TRUE(kitchen.SaveToProject(store));

    opened.clear();
    SetSectionDialogHook(&Opened);
    TErrorMDIForm window(nullptr, &store);
    ASSERT_TRUE(window.SelectCode(GlobalErrorCode::DeadEnd));
    ASSERT_EQ(window.ItemsView->RowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(window.ItemsView->SelectData(window.ItemsView->RowData(row)));
        window.ItemModify();
    }
    // "Akna" is in no store: only the kitchen window opened, and its edit was stored.
    EXPECT_EQ(opened, QStringList({"Konyha ablak"}));
    ASSERT_TRUE(store.FindTable(TNormalSection::ItemKind, 0, QStringLiteral("Konyha ablak")));
    TNormalSection stored;
    stored.SetNameAndId(store.CurrentName(), store.CurrentId());
    ASSERT_TRUE(stored.LoadFromProject(store));
    EXPECT_EQ(stored.Comment, QStringLiteral("opened"));
    SetSectionDialogHook(nullptr);
    SetOpenProjectStore(previousStore);
}
}  // namespace

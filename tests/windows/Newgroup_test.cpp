// The new-group dialog in store mode (create, rename, refusals) and in tree mode.
#include "windows/Newgroup.h"

#include "app/Apptest.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Tests the dialog that asks for a name in its two modes. With a store it checks the name against
// the existing records and creates or renames the record itself on OK. With a tree node it checks
// the nodes below that one and only hands the name back through EnteredName. Each test starts from
// a new store holding the group Pince, and refusals are caught by the scripted message boxes.
class NewGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        languages.SetTextForTest("IDS_GROUPNAMEEXIST", "group exists");
        languages.SetTextForTest("IDS_ITEMNAMEEXIST", "item exists");
        languages.SetTextForTest("IDS_NEWITEMNAME", "new item");
        store = std::make_unique<TDataModuleForm>(dir.path(), "groups.kvo", true);
        store->CreateTableItem(TDataModuleForm::KindSectionGroup, 0, "Pince");
    }
    TVQLanguages languages;
    QTemporaryDir dir;
    std::unique_ptr<TDataModuleForm> store;
    ScriptedMessageBoxes boxes;
};
}  // namespace

TEST_F(NewGroupTest, CreatesAGroupAndRefusesANameInUse) {
    TNewGroupForm form(nullptr, false, QString(), true, 0, TDataModuleForm::KindSectionGroup, store.get());
    EXPECT_FALSE(form.OK->isEnabled());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Új csoport létrehozása"));
    form.Name->setText("Pince  ");  // trailing blanks are cut before the check
    // The button does not react to a name in use; the clash is looked up only in OKClick.
    EXPECT_TRUE(form.OK->isEnabled());
    form.OKClick();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("group exists"));
    EXPECT_EQ(boxes.Messages()[0].flags, MessageBoxFlags::IconWarning);
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.Name->setText("Padlás ");
    form.OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.EnteredName(), QStringLiteral("Padlás"));
    ASSERT_TRUE(store->FindTable(TDataModuleForm::KindSectionGroup, 0, "Padlás"));
    // CurrentId belongs to the record that FindTable found in the line above, so the order of
    // these two checks matters.
    EXPECT_EQ(form.NewId(), store->CurrentId());
}

TEST_F(NewGroupTest, BlanksOnlyEnableOkButDoNothing) {
    TNewGroupForm form(nullptr, false, QString(), false, 0, TDataModuleForm::KindSection, store.get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("new item"));
    form.Name->setText("   ");
    // Enabling looks at the text as typed, so three blanks are enough. OKClick cuts them, finds
    // nothing left and returns without a message.
    EXPECT_TRUE(form.OK->isEnabled());
    form.OKClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(NewGroupTest, NamesAreLimitedToWhatTheStoreKeeps) {
    TNewGroupForm form(nullptr, false, QString(), true, 0, TDataModuleForm::KindSectionGroup, store.get());
    form.Name->setText(QString(64, QChar('x')));
    EXPECT_EQ(form.Name->text().size(), 64);
    // QLineEdit's insert obeys the maximum length just as typing does.
    form.Name->insert("y");  // a 65th character cannot be typed
    EXPECT_EQ(form.Name->text().size(), 64);
}

TEST_F(NewGroupTest, RenameUnchangedTouchesNothingAndRenameRenames) {
    // Comparing the whole store image would also reveal a record rewritten with the same contents.
    const QByteArray before = store->Image();
    {
        TNewGroupForm form(nullptr, true, "Pince", true, 0, TDataModuleForm::KindSectionGroup, store.get());
        EXPECT_EQ(form.Name->text(), QStringLiteral("Pince"));
        // Pince is in the store already, but as the form's own old name it must not be refused as
        // a duplicate.
        form.OKClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(store->Image(), before);
    }
    TNewGroupForm form(nullptr, true, "Pince", true, 0, TDataModuleForm::KindSectionGroup, store.get());
    form.Name->setText("Alagsor");
    form.OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(store->FindTable(TDataModuleForm::KindSectionGroup, 0, "Alagsor"));
    // The old name has to be gone, or the record would have been copied and not renamed.
    EXPECT_FALSE(store->FindTable(TDataModuleForm::KindSectionGroup, 0, "Pince"));
}

TEST_F(NewGroupTest, TreeModeChecksOnlyGroupNodesUnderTheParent) {
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, QStringList{"Gyökér"});
    root->setData(0, Qt::UserRole, 0);
    auto* group = new QTreeWidgetItem(root, QStringList{"A"});
    group->setData(0, Qt::UserRole, 1);
    auto* item = new QTreeWidgetItem(root, QStringList{"B"});
    // The number in the user role tells the kinds apart: the group A carries 1, the item B a
    // negative value. That is why A is refused as a name below and B is not.
    item->setData(0, Qt::UserRole, -2);
    TNewGroupForm form(nullptr, root, &tree);
    form.Name->setText("A");
    form.OKClick();
    EXPECT_EQ(boxes.Messages().size(), 1u);
    EXPECT_NE(form.result(), QDialog::Accepted);
    form.Name->setText("B");  // an item of that name is no obstacle for a group
    form.OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // No store is given in this mode, so the name is the dialog's whole result.
    EXPECT_EQ(form.EnteredName(), QStringLiteral("B"));
}

// The type-change wizard: its pages, the chosen sections taken once however often Next is pressed, the rule
// list filled from a file (a damaged line named) and saved only after the question when the file exists.
#include "windows/Changehydraulics.h"

#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "platform/Safefile.h"
#include "platform/ui/Filechooser.h"
#include "project/Myprojektdb.h"
#include "project/Newprojekt.h"
#include "project/Section.h"
#include "project/ui/Qtgrouptree.h"

#include <QComboBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Each test starts with a fresh project in its own temporary folder: one group, Emelet, holding
// the sections S1 and S2, both already saved. Hence the expected counts below: two sections when
// everything or the whole group is taken, one when only S2 is ticked.
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<TDataModuleForm>(dir.path() + "/", "W.kvo", true, WriteNewProjectRecords);
        const int32_t g = store->CreateGroupPath(TDataModuleForm::KindSectionGroup, "Emelet", '\\');
        for (const char* name : {"S1", "S2"}) {
            store->CreateTableItem(TDataModuleForm::KindSection, g, name);
            TNormalSection s;
            // CurrentId is read right after CreateTableItem, so the section is saved under the
            // item just created for it.
            s.SetNameAndId(name, store->CurrentId());
            s.SaveToProject(*store);
        }
    }
    // The stored records of the two sections, one after the other.
    QByteArray Records() {
        // FindTable moves the store's current table, so a caller must not count on its earlier
        // position after this call. The check inside is EXPECT because a gtest ASSERT returns
        // without a value and cannot be used in a function that returns one.
        QByteArray all;
        std::vector<Reference> sections;
        store->ListTables(TDataModuleForm::KindSection, sections);
        for (const Reference& r : sections) {
            EXPECT_TRUE(store->FindTable(TDataModuleForm::KindSection, r.key, r.name));
            MyMemoryStream s;
            store->ReadTable(s);
            all += s.Data();
        }
        return all;
    }
    // Declared before the store, so it is destroyed after it: the project is closed before its
    // folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<TDataModuleForm> store;
    ScriptedMessageBoxes boxes;
    TVQLanguages languages;
};
}  // namespace

TEST_F(WizardTest, RulesModeGoesToTheRulesPageAndAMacroRetryTakesTheSectionsOnce) {
    TChangeHydraulicsForm wizard(nullptr, *store);
    EXPECT_EQ(wizard.KindMask(), 0xF);
    EXPECT_FALSE(wizard.MakroName->isEnabled());
    wizard.NextClick();
    EXPECT_EQ(wizard.Pages->currentIndex(), 1);
    EXPECT_EQ(wizard.ChosenSections().size(), 2u);

    TChangeHydraulicsForm byMakro(nullptr, *store);
    byMakro.ChangeByMakroButton->setChecked(true);
    EXPECT_TRUE(byMakro.MakroName->isEnabled());
    byMakro.NextClick();  // no macro: the wizard stays
    // The second press must start the selection anew; if it appended, the count would be 4 instead
    // of 2.
    byMakro.NextClick();
    EXPECT_EQ(byMakro.ChosenSections().size(), 2u);
    EXPECT_EQ(byMakro.result(), 0);

    // Only the ticked section, when only the chosen ones are asked for.
    TChangeHydraulicsForm chosen(nullptr, *store);
    // value(0) yields a null pointer when the search finds nothing, which the assertion stops
    // before the item is used.
    QTreeWidgetItem* s2 = chosen.ProjektItemTree->findItems("S2", Qt::MatchRecursive).value(0);
    ASSERT_NE(s2, nullptr);
    // Emitting the tree's own signal also tests that it is connected. A section is ticked by a
    // plain double click, and the tick switches the wizard to the chosen ones.
    emit chosen.ProjektItemTree->itemDoubleClicked(s2, 0);
    EXPECT_TRUE(chosen.OnlySelectedButton->isChecked());
    chosen.OpenValvesButton->setChecked(true);
    // S2's record carries a chunk this program skips: storing the section again would drop it.
    ASSERT_TRUE(store->FindTable(TDataModuleForm::KindSection, s2->parent() ? GroupNodes::Data(s2->parent()) : 0, "S2"));
    MyMemoryStream record;
    store->ReadTable(record);
    QByteArray extended = record.Data();
    // The four bytes go in front of the record's last two, which stay at the end: a record of 20
    // bytes gets them at offset 18 and grows to 24.
    extended.insert(extended.size() - 2, QByteArray::fromHex("63000000"));
    store->WriteTable(MyMemoryStream(extended));
    store->Post();
    // The extended record must still load; otherwise it could stay unchanged below merely because
    // the section was unreadable.
    TNormalSection readable;
    readable.SetNameAndId("S2", store->CurrentId());
    ASSERT_TRUE(readable.LoadFromProject(*store));
    // Both snapshots are taken after the test's own Post, so only what NextClick does can make a
    // difference.
    const QByteArray before = Records();
    const size_t steps = store->UndoList().size();
    chosen.NextClick();
    ASSERT_EQ(chosen.ChosenSections().size(), 1u);
    EXPECT_EQ(chosen.ChosenSections()[0].name, "S2");
    // Opening the valves changes no section of this program: none is written again.
    EXPECT_EQ(Records(), before);
    // Equal bytes alone would not reveal a section rewritten with the same content; an extra undo
    // step would.
    EXPECT_EQ(store->UndoList().size(), steps);
}

TEST_F(WizardTest, APlainDoubleClickOpensAGroupAndOnlyShiftTicksIt) {
    TChangeHydraulicsForm wizard(nullptr, *store);
    QTreeWidgetItem* group = wizard.ProjektItemTree->findItems("Emelet", Qt::MatchRecursive).value(0);
    ASSERT_NE(group, nullptr);
    // The state is remembered rather than assumed, so the test holds whether the tree starts open
    // or closed.
    const bool open = group->isExpanded();
    wizard.ProjektItemTreeDblClick(group, false);
    EXPECT_NE(group->isExpanded(), open);
    EXPECT_FALSE(wizard.OnlySelectedButton->isChecked());
    wizard.OpenValvesButton->setChecked(true);
    // The second argument stands for Shift.
    wizard.ProjektItemTreeDblClick(group, true);
    EXPECT_TRUE(wizard.OnlySelectedButton->isChecked());
    wizard.NextClick();
    EXPECT_EQ(wizard.ChosenSections().size(), 2u);  // the whole group
}

TEST_F(WizardTest, RuleFilesLoadedNamedWhenDamagedAndOverwrittenOnlyAfterTheQuestion) {
    // The placeholders are out of order on purpose of the text: %1 takes the file name and %2 the
    // line number.
    languages.SetTextForTest("IDS_RULEFILELINEERROR", "Line %2 of %1 is wrong: %3");
    const QString file = dir.filePath("r.tzk");
    SafeWriteFile(file, "Change_Rules\r\n2#A#a#X#x\r\n");
    TChangeHydraulicsForm wizard(nullptr, *store);
    // The file holds a row for the first rule only. Loading fills in the matching rule and keeps
    // the other, so the list still shows two.
    wizard.Rules() = {{2, "A", "a", "", ""}, {3, "B", "b", "", ""}};
    ScriptedFileChooser files;
    files.Answer(file);
    wizard.LoadButtonClick();
    EXPECT_EQ(wizard.Rules()[0].NewCode, "X");
    EXPECT_EQ(wizard.ConversionList->topLevelItemCount(), 2);

    SafeWriteFile(dir.filePath("bad.tzk"), "Change_Rules\r\n2#A#a#Y#y\r\nz#B#b#C#c\r\n");
    files.Answer(dir.filePath("bad.tzk"));
    wizard.LoadButtonClick();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.startsWith("Line 3 of bad.tzk")) << boxes.Messages()[0].text.toStdString();
    EXPECT_EQ(wizard.Rules()[0].NewCode, "X");  // nothing taken from the damaged file

    // The wizard now holds two rules and the file one, so a write in spite of No would show in the
    // bytes.
    wizard.Rules()[1].NewCode = "N";
    boxes.Answer(MessageBoxResult::No);
    files.Answer(file);
    wizard.SaveButtonClick();
    EXPECT_EQ(ReadWholeFile(file), QByteArray("Change_Rules\r\n2#A#a#X#x\r\n"));
    boxes.Answer(MessageBoxResult::Yes);
    files.Answer(file);
    wizard.SaveButtonClick();
    // The loaded X is written back along with the edited rule, whose empty last field still leaves
    // its closing #.
    EXPECT_EQ(ReadWholeFile(file), QByteArray("Change_Rules\r\n2#A#a#X#x\r\n3#B#b#N#\r\n"));
}

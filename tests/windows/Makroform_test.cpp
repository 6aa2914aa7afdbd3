// The macro dialog: storing, replacing, loading and deleting macros, and their exchange through the clipboard
// and macro files, with scripted answers.
#include "windows/Makroform.h"

#include "app/Apptest.h"
#include "foundation/ui/Qtclipboard.h"
#include "platform/ui/Filechooser.h"
#include "project/Hydraulic.h"
#include "project/Itemstestsupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
class MakroFormTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        lang.SetTextForTest("IDS_WANTITEMDELETE", "Delete %s?");
        lang.SetTextForTest("IDS_OVERWRITEMACROITEM", "Overwrite?");
        InstallQtClipboard();
    }
    THydraulicMakro Item(float a12, const QString& point0 = "A") {
        THydraulicMakro m(false);
        m.Element().a12 = a12;
        m.Element().Points[0].SetName(point0);
        return m;
    }
    float StoredA12(const QString& name) {
        THydraulicMakro m(false);
        EXPECT_TRUE(Load(m, THydraulicMakro::ItemKind, name));
        return m.Element().a12;
    }
    void Select(TMakroForm& form, const QString& name) {
        const auto found = form.List->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        form.List->setCurrentItem(found.first());
    }
};
}  // namespace

TEST_F(MakroFormTest, StoreReplaceLoadAndDelete) {
    THydraulicMakro item = Item(1.5f, "Lakás");
    TMakroForm form(nullptr, &item, 0, store.get());
    EXPECT_EQ(form.List->count(), 0);
    EXPECT_FALSE(form.AddButton->isEnabled());
    EXPECT_FALSE(form.DeleteButton->isEnabled());
    EXPECT_FALSE(form.ExportButton->isEnabled());
    EXPECT_TRUE(form.ElementText->text().contains("Lakás"));  // the element to be stored

    form.Name->setText("Ablak");
    ASSERT_TRUE(form.AddButton->isEnabled());
    form.AddButtonClick();
    ASSERT_EQ(form.List->count(), 1);
    EXPECT_FLOAT_EQ(StoredA12("Ablak"), 1.5f);

    // The same name (any letter case) asks first; Cancel keeps the stored macro, OK replaces it.
    item.Element().a12 = 2.5f;
    form.Name->setText("ABLAK");
    boxes.Answer(MessageBoxResult::Cancel);
    form.AddButtonClick();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Overwrite?");
    EXPECT_FLOAT_EQ(StoredA12("Ablak"), 1.5f);
    form.Name->setText("Ablak");
    boxes.Answer(MessageBoxResult::Ok);
    form.AddButtonClick();
    EXPECT_FLOAT_EQ(StoredA12("Ablak"), 2.5f);
    EXPECT_EQ(form.List->count(), 1);

    // OK with a selected macro loads it into the item and closes.
    item.Element().a12 = 9;
    Select(form, "Ablak");
    EXPECT_EQ(form.Name->text(), "Ablak");
    EXPECT_TRUE(form.DeleteButton->isEnabled());
    ASSERT_TRUE(form.OKClick());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(item.Element().a12, 2.5f);

    form.setResult(0);
    boxes.Answer(MessageBoxResult::Cancel);
    form.DeleteButtonClick();
    EXPECT_EQ(boxes.Messages().back().text, "Delete Ablak?");
    EXPECT_EQ(form.List->count(), 1);
    boxes.Answer(MessageBoxResult::Ok);
    form.DeleteButtonClick();
    EXPECT_EQ(form.List->count(), 0);
    EXPECT_FALSE(store->FindTable(THydraulicMakro::ItemKind, 0, "Ablak"));
}

TEST_F(MakroFormTest, OkWithoutSelectionLeavesTheElementAndTheSectionDialogEntry) {
    THydraulicMakro stored = Item(4);
    stored.SetName("Kürtő");
    Store(stored, THydraulicMakro::ItemKind);
    THydraulic element;
    element.a12 = 7;
    WhenModal([](QWidget* w) { qobject_cast<TMakroForm*>(w)->OKClick(); });
    EXPECT_TRUE(ShowMakroDialog(nullptr, element, store.get()));
    EXPECT_FLOAT_EQ(element.a12, 7);
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TMakroForm*>(w);
        form->List->setCurrentRow(0);
        EXPECT_TRUE(form->ElementText->text().contains(": 4"));  // the selected macro's a12
        form->OKClick();
    });
    EXPECT_TRUE(ShowMakroDialog(nullptr, element, store.get()));
    EXPECT_FLOAT_EQ(element.a12, 4);
    WhenModal([](QWidget* w) { w->findChild<QPushButton*>("Button2")->click(); });
    element.a12 = 1;
    EXPECT_FALSE(ShowMakroDialog(nullptr, element, store.get()));
    EXPECT_FLOAT_EQ(element.a12, 1);
}

TEST_F(MakroFormTest, ClipboardAndFileExchange) {
    for (auto [name, a12] : {std::pair{"M1", 1.0f}, std::pair{"M2", 2.0f}}) {
        THydraulicMakro m = Item(a12);
        m.SetName(name);
        Store(m, THydraulicMakro::ItemKind);
    }
    THydraulicMakro item = Item(0);
    TMakroForm form(nullptr, &item, 0, store.get());
    form.ExportButtonClick();
    EXPECT_TRUE(form.ImportButton->isEnabled());
    const QString file = dir.filePath("makrok.xml");
    ScriptedFileChooser files;
    files.Answer(file);
    form.ExportToFileButtonClick();
    ASSERT_TRUE(QFileInfo::exists(file));

    // Into another project: the clipboard gives two macros, the file (answered No for a name present) none.
    QTemporaryDir other;
    TDataModuleForm target(other.path(), "t.kvo", true, &WriteItemTestRecords);
    TMakroForm into(nullptr, &item, 0, &target);
    into.ImportButtonClick();
    EXPECT_EQ(into.List->count(), 2);
    WhenModal([](QWidget* w) { w->findChild<QPushButton*>("NoForAll")->click(); });
    files.Answer(file);
    into.ImportFromFileButtonClick();
    EXPECT_EQ(into.List->count(), 2);
    EXPECT_FALSE(target.IsStepOpen());
}

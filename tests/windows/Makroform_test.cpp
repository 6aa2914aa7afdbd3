// The macro dialog: storing, replacing, loading and deleting macros, and their exchange through the clipboard
// and macro files, with scripted answers.
#include "windows/Makroform.h"

#include "app/Apptest.h"
#include "foundation/ui/Qtclipboard.h"
#include "platform/ui/Filechooser.h"
#include "project/Hydraulic.h"
#include "project/Itemstestsupport.h"
#include "foundation/ui/Linechart.h"
#include "project/Section.h"
#include "windows/Brivolasection.h"
#include "windows/Exportform.h"
#include "windows/Modalrun.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QTreeWidget>
#include <deque>

namespace {
// Exercises the macro dialog on a project store: macros are stored from an element, replaced,
// loaded, deleted and carried to another project by clipboard and file. Nested dialogs are
// answered by script: item selections from the selections queue, message boxes from boxes, other
// modal windows by a WhenModal callback. Each answer has to be set before the call that opens its
// dialog, because that call returns only after the dialog is done. The tests then read the outcome
// from the form, the element and the store.
class MakroFormTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        lang.SetTextForTest("IDS_WANTITEMDELETE", "Delete %s?");
        lang.SetTextForTest("IDS_OVERWRITEMACROITEM", "Overwrite?");
        lang.SetTextForTest("IDS_MACROCATEGORY", "Macros");
        InstallQtClipboard();
        // The item selection dialogs of export and import are answered in turn; none left: cancelled.
        SetModalRunner([this](QDialog& d) {
            // A dialog that is not an export form is reported as rejected as well. An answer works
            // on the live form, and the result its OKClick sets is what the caller gets.
            auto* form = qobject_cast<TExportForm*>(&d);
            if (!form || selections.empty()) return int(QDialog::Rejected);
            // Copied and removed before it runs, so a selection opened from inside an answer would
            // take the next entry and not this one again.
            auto answer = selections.front();
            selections.pop_front();
            answer(*form);
            return form->result();
        });
    }
    void TearDown() override {
        // The runner holds a pointer to this fixture and must not stay installed after it is gone.
        SetModalRunner({});
        ItemsTest::TearDown();
    }
    std::deque<std::function<void(TExportForm&)>> selections;
    // Builds a macro without a name. The a12 value serves as its mark: the tests tell by it which
    // macro was stored or loaded.
    THydraulicMakro Item(float a12, const QString& point0 = "A") {
        THydraulicMakro m(false);
        m.Element().a12 = a12;
        m.Element().Points[0].SetName(point0);
        return m;
    }
    // Reads the record back from the store and not from the form, so it proves what was really
    // written. If the load fails, the test is marked failed and the a12 of a new macro is
    // returned.
    float StoredA12(const QString& name) {
        THydraulicMakro m(false);
        EXPECT_TRUE(Load(m, THydraulicMakro::ItemKind, name));
        return m.Element().a12;
    }
    // Picks a macro by its exact name, as a click in the list would. A failed ASSERT leaves only
    // this method; the calling test goes on with the selection it had.
    void Select(TMakroForm& form, const QString& name) {
        const auto found = form.List->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        form.List->setCurrentItem(found.first());
    }
};
}  // namespace

TEST_F(MakroFormTest, StoreReplaceLoadAndDelete) {
    THydraulicMakro item = Item(1.5f, "Lakás");
    // The form works on the item through its address: a later change to item is what the next Add
    // stores, and OK writes the chosen macro into it.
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
    // An ASSERT, because the next line indexes the list and must not run when no box was shown.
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
    // The item held 9 just before, so 2.5 can only have come from the stored macro.
    EXPECT_FLOAT_EQ(item.Element().a12, 2.5f);

    // The same form is used further, so the Accepted left by OKClick is cleared. Ablak is still
    // selected, and the deletion works on it.
    form.setResult(0);
    boxes.Answer(MessageBoxResult::Cancel);
    form.DeleteButtonClick();
    EXPECT_EQ(boxes.Messages().back().text, "Delete Ablak?");
    EXPECT_EQ(form.List->count(), 1);
    boxes.Answer(MessageBoxResult::Ok);
    form.DeleteButtonClick();
    EXPECT_EQ(form.List->count(), 0);
    // The list could be emptied without touching the project, so the record itself is looked up
    // too.
    EXPECT_FALSE(store->FindTable(THydraulicMakro::ItemKind, 0, "Ablak"));
}

TEST_F(MakroFormTest, OkWithoutSelectionLeavesTheElementAndTheSectionDialogEntry) {
    THydraulicMakro stored = Item(4);
    stored.SetName("Kürtő");
    Store(stored, THydraulicMakro::ItemKind);
    THydraulic element;
    element.a12 = 7;
    WhenModal([](QWidget* w) { qobject_cast<TMakroForm*>(w)->OKClick(); });
    // True tells only that the dialog was accepted. With no macro selected the element keeps its
    // 7.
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
    // Button2 leaves the dialog without accepting: the call returns false and the element keeps
    // the 1 set below.
    WhenModal([](QWidget* w) { w->findChild<QPushButton*>("Button2")->click(); });
    element.a12 = 1;
    EXPECT_FALSE(ShowMakroDialog(nullptr, element, store.get()));
    EXPECT_FLOAT_EQ(element.a12, 1);
}

TEST_F(MakroFormTest, ExportAndImportGoThroughTheItemSelection) {
    // The two macros differ in a12, so each can still be recognised after it has been renamed.
    for (auto [name, a12] : {std::pair{"M1", 1.0f}, std::pair{"M2", 2.0f}}) {
        THydraulicMakro m = Item(a12);
        m.SetName(name);
        Store(m, THydraulicMakro::ItemKind);
    }
    THydraulicMakro item = Item(0);
    TMakroForm form(nullptr, &item, 0, store.get());
    // Cancelling the selection puts nothing on the clipboard.
    form.ExportButtonClick();
    // The selections queue is still empty, so the runner rejected the form. Import stays disabled
    // while there are no macros to paste.
    EXPECT_FALSE(form.ImportButton->isEnabled());
    // Only M2 is ticked: the export carries that one macro.
    QString title;
    selections.push_back([&](TExportForm& f) {
        // Copied out because the selection form can be reached only inside this answer, while the
        // check comes after the export.
        title = f.ItemView->topLevelItem(0)->text(0);
        f.SelectedButton->setChecked(true);
        QTreeWidgetItem* root = f.ItemView->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == "M2") f.ItemViewDoubleClick(root->child(i), false);
        f.OKClick();
    });
    form.ExportButtonClick();
    EXPECT_EQ(title, "Macros");
    ASSERT_TRUE(form.ImportButton->isEnabled());
    const QString file = dir.filePath("makrok.xml");
    ScriptedFileChooser files;
    files.Answer(file);
    selections.push_back([](TExportForm& f) {
        // Both macros go into the file, while the clipboard holds M2 alone. The two imports below
        // rely on this difference.
        f.AllButton->setChecked(true);
        f.OKClick();
    });
    form.ExportToFileButtonClick();
    ASSERT_TRUE(QFileInfo::exists(file));

    // Into another project: the clipboard import renames the record in the selection dialog; the file
    // (answered No for names present) adds the one macro not yet there.
    QTemporaryDir other;
    // The second project has its own folder and starts without macros, so whatever its list shows
    // later came in by import.
    TDataModuleForm target(other.path(), "t.kvo", true, &WriteItemTestRecords);
    TMakroForm into(nullptr, &item, 0, &target);
    selections.push_back([](TExportForm& f) {
        QTreeWidgetItem* root = f.ItemView->topLevelItem(0);
        ASSERT_EQ(root->childCount(), 1);
        QTreeWidgetItem* node = root->child(0);
        EXPECT_EQ(node->text(0), "M2");
        f.NodeEdited(node, "M2", "M1");
        // Ticks through the root node, which takes in the one macro below it.
        f.ItemViewDoubleClick(root, true);
        f.OKClick();
    });
    into.ImportButtonClick();
    ASSERT_EQ(into.List->count(), 1);
    EXPECT_EQ(into.List->item(0)->text(), "M1");
    {
        THydraulicMakro m(false);
        ASSERT_TRUE(LoadMakro(target, "M1", m));
        EXPECT_FLOAT_EQ(m.Element().a12, 2);  // the bytes of M2 under the new name
    }
    // The target's M1 is the renamed M2, so the M1 in the file meets a name in use and is turned
    // down. M2 is free there and gets added, which makes two macros.
    WhenModal([](QWidget* w) { w->findChild<QPushButton*>("NoForAll")->click(); });
    files.Answer(file);
    into.ImportFromFileButtonClick();
    EXPECT_EQ(into.List->count(), 2);
    // Both imports must have closed any step they opened in the store.
    EXPECT_FALSE(target.IsStepOpen());
}

// A macro brings the properties of the element: type, a12, h, temperature symbol and sub-elements.
// What ties the element to its section stays: points, Closed, Volume and the calculated results.
// The two sides get different values, such as Volume 999 against 120, so a value copied by mistake
// would show.
TEST_F(MakroFormTest, TakingAMacroKeepsTheSectionsPointsClosedStateAndResults) {
    THydraulicMakro stored = Item(3, "Makró pont");
    stored.SetName("Kémény");
    stored.Element().Type = THydraulic::Chimney;
    stored.Element().h = 12;
    stored.Element().TemperatureSymbol = "tChimney";
    stored.Element().SubElements.resize(2);
    stored.Element().Closed = 1;
    stored.Element().Volume = 999;
    Store(stored, THydraulicMakro::ItemKind);

    THydraulic element;
    element.Points[0].SetName("P1");
    element.Points[1].SetName("P2");
    element.Closed = 0;
    element.Volume = 120;
    element.TotalPressureLoss = 4.5f;
    element.CalcErrors = 2;
    element.a12 = 7;
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TMakroForm*>(w);
        form->List->setCurrentRow(0);
        form->OKClick();
    });
    ASSERT_TRUE(ShowMakroDialog(nullptr, element, store.get()));
    EXPECT_EQ(element.Type, THydraulic::Chimney);
    EXPECT_FLOAT_EQ(element.a12, 3);
    EXPECT_FLOAT_EQ(element.h, 12);
    EXPECT_EQ(element.TemperatureSymbol, "tChimney");
    EXPECT_EQ(element.SubElements.size(), 2u);
    EXPECT_EQ(element.Points[0].GetName(), "P1");
    EXPECT_EQ(element.Points[1].GetName(), "P2");
    EXPECT_EQ(element.Closed, 0);
    EXPECT_DOUBLE_EQ(element.Volume, 120);
    EXPECT_FLOAT_EQ(element.TotalPressureLoss, 4.5f);
    EXPECT_EQ(element.CalcErrors, 2);
}

TEST_F(MakroFormTest, TheSectionEditorStoresItsFieldsAsAMacroAndShowsATakenOne) {
    THydraulicMakro fan = Item(0, "Makró pont");
    fan.SetName("Ventilátor");
    fan.Element().Type = THydraulic::Fan;
    fan.Element().c[0] = 50;
    fan.Element().c[1] = -0.5f;
    fan.Element().Limit = 80;
    Store(fan, THydraulicMakro::ItemKind);
    // The editor is given no store of its own; its macro dialog works on the open project's store,
    // which has to be set before the button is clicked.
    SetOpenProjectStore(store.get());

    TNormalSection section;
    section.SetNameAndId("Ablak", 1);
    // A reference into the section, so the checks below see at once what the editor changes there.
    THydraulic& h = section.Hydraulic;
    h.Points[0].SetName("P1");
    h.Points[1].SetName("P2");
    h.Type = THydraulic::Opening;
    h.a12 = 0.3f;
    h.l = 2;
    h.TemperatureSymbol = "20";
    TBrivolaSectionModifyForm editor(&section, nullptr);
    ASSERT_NE(editor.MakroButton, nullptr);

    // "Megjegyez" stores what the fields hold, also a value typed but not yet taken; Cancel changes nothing.
    editor.a->setText("0.75");
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TMakroForm*>(w);
        ASSERT_NE(form, nullptr);
        form->Name->setText("Ablak 0.75");
        form->AddButtonClick();
        // Add has already written the macro, so leaving through Button2 does not undo it. It only
        // means that no macro is taken over.
        form->Button2->click();
    });
    editor.MakroButton->click();
    // The section held 0.3, so 0.75 shows that the typed text was read from the field before the
    // macro dialog opened.
    EXPECT_FLOAT_EQ(StoredA12("Ablak 0.75"), 0.75f);
    EXPECT_EQ(h.Type, THydraulic::Opening);
    EXPECT_TRUE(editor.WindowPanel->isVisibleTo(&editor));

    // Taking the fan over fills the fields of its type and shows its panel; the ends stay the section's.
    WhenModal([this](QWidget* w) {
        auto* form = qobject_cast<TMakroForm*>(w);
        Select(*form, "Ventilátor");
        form->OKClick();
    });
    editor.MakroButton->click();
    EXPECT_EQ(h.Type, THydraulic::Fan);
    EXPECT_TRUE(editor.findChild<QRadioButton*>("BrivolaType1")->isChecked());
    // The fields show the shortest form of the numbers, without trailing zeros.
    EXPECT_EQ(editor.c[0]->text(), "50");
    EXPECT_EQ(editor.c[1]->text(), "-0.5");
    EXPECT_EQ(editor.Limit->text(), "80");
    EXPECT_TRUE(editor.PolinomPanel->isVisibleTo(&editor));
    EXPECT_FALSE(editor.WindowPanel->isVisibleTo(&editor));
    // The fan was stored with "Makró pont" as its first point; that name must not reach the field
    // or the section.
    EXPECT_EQ(editor.NodeName1->text(), "P1");
    EXPECT_EQ(h.Points[0].GetName(), "P1");
    EXPECT_EQ(editor.Chart1->Points().size(), TBrivolaSectionModifyForm::kChartPoints);
    // The fields read back as the macro's values: OK keeps the fan.
    editor.OKClick();
    // OKClick reads the texts back into the section, so 50 and 80 must survive the way from number
    // to text and back.
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(h.c[0], 50);
    EXPECT_FLOAT_EQ(h.Limit, 80);
    // The store belongs to the fixture and goes with it, so the global pointer must be cleared
    // first.
    SetOpenProjectStore(nullptr);
}

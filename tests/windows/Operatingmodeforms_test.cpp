// The operating-mode list and editor, driven with scripted names and answers on a project of three sections.
#include "windows/Modifyoperatingmode.h"
#include "windows/Newoperatingmode.h"

#include "app/Apptest.h"
#include "project/Itemstestsupport.h"
#include "project/Operatingmode.h"
#include "project/Section.h"
#include "windows/Newansistring.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>

namespace {
// Drives the operating-mode list and the mode editor through their own buttons and tables, then
// checks what reached the project store, the options and the undo list. The fixture fills the
// store with sections and saved options, and both forms work on that same store and options
// object. Modal dialogs block the click that opens them, so a test has to arrange the answer first
// and click afterwards. Results are read back from the store where saving matters, and the size
// and caption of the undo list show whether an action wrote anything.
class ModeFormsTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // The checks compare whole texts, so these must be set before a form uses them: "Delete
        // %s?" becomes "Delete A?" for a mode named A.
        for (auto [k, v] : {std::pair{"IDS_WANTITEMDELETE", "Delete %s?"}, std::pair{"IDS_OPERATINGMODETITLE", "Mode name"},
                            std::pair{"IDS_SSMODIFYOPERATINGMODE", "Change mode"},
                            std::pair{"IDS_EXPRESSIONERROR", "bad expression: "}})
            lang.SetTextForTest(k, v);
        // W1 starts closed and W2 open, so a new mode has one section of each state to take over,
        // and the editor test can tell the two rows apart.
        for (auto [name, closed] : {std::pair{"W1", 1}, std::pair{"W2", 0}}) {
            TNormalSection s;
            s.SetName(name);
            s.Hydraulic.Closed = int16_t(closed);
            Store(s, TNormalSection::ItemKind);
        }
        ASSERT_TRUE(options.SaveToProject(store.get(), false));
    }
    // Loads a new copy from the store at each call, so a check sees what was saved. A failed load
    // is reported but does not stop the test, and a default section is returned.
    TNormalSection Section(const QString& name) {
        TNormalSection s;
        EXPECT_TRUE(Load(s, TNormalSection::ItemKind, name));
        return s;
    }
    QString LastCaption() {
        QString caption;
        store->GetUndoCaption(caption);
        return caption;
    }
    // Answers the next name dialog with text (or cancels with an empty one) and then, when editor is
    // given, acts on the mode editor that opens after it.
    static void AnswerName(const QString& text, std::function<void(TModifyOperatingModeForm*)> editor = {}) {
        // The handler runs only after this function has returned, so it captures the text and the
        // editor action by value.
        WhenModal([text, editor](QWidget* w) {
            auto* names = qobject_cast<TNewAnsiStringForm*>(w);
            ASSERT_NE(names, nullptr);
            if (text.isEmpty()) {
                names->reject();
                return;
            }
            names->Name->setText(text);
            if (!names->OK->isEnabled()) {
                names->reject();  // a name in use: the dialog refuses it
                return;
            }
            // Must be set up before OK is clicked, because the editor opens while the caller's
            // button click is still running.
            if (editor)
                WhenModal([editor](QWidget* e) { editor(qobject_cast<TModifyOperatingModeForm*>(e)); });
            names->OK->click();
        });
    }
    QStringList Rows(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
};
}  // namespace

TEST_F(ModeFormsTest, ListCreatesCopiesRenamesAndRefusesNamesInUse) {
    TNewOperatingModeForm form(nullptr, &options, store.get());
    EXPECT_EQ(form.Names->count(), 0);
    for (QPushButton* b : {form.ModifyButton, form.CopyButton, form.RenameButton, form.DeleteButton, form.SetButton})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(form.NewButton->isEnabled());

    // New: the name, then the editor opens at once; leaving it with Cancel keeps the mode.
    bool editorOpened = false;
    AnswerName("Tél", [&](TModifyOperatingModeForm* e) {
        ASSERT_NE(e, nullptr);
        editorOpened = true;
        e->reject();
    });
    form.NewButtonClick();
    EXPECT_TRUE(editorOpened);
    EXPECT_EQ(Rows(form.Names), QStringList{"Tél"});
    EXPECT_EQ(form.Names->currentRow(), 0);
    EXPECT_EQ(options.FindOperatingModeId("Tél"), 1);
    EXPECT_EQ(LastCaption(), "Create mode Tél");
    EXPECT_TRUE(form.SetButton->isEnabled());

    // A name in use is refused by the name dialog: nothing is made.
    AnswerName("Tél");
    form.NewButtonClick();
    // Still one mode, as the helper found OK disabled and rejected the dialog.
    EXPECT_EQ(options.OperatingModes.size(), 1u);

    AnswerName("Nyár", [](TModifyOperatingModeForm* e) { e->reject(); });
    // The source is the current row, Tél; the editor opens after the name here too.
    form.CopyButtonClick();
    EXPECT_EQ(Rows(form.Names), (QStringList{"Tél", "Nyár"}));
    EXPECT_NE(Section("W1").FindOperatingMode(2), nullptr);  // copied from the source's states

    // Rename to the same name writes nothing; to another name renames the row and the mode.
    const size_t steps = store->UndoList().size();
    AnswerName("Nyár");
    form.RenameButtonClick();
    EXPECT_EQ(store->UndoList().size(), steps);
    AnswerName("Nyári nap");
    form.RenameButtonClick();
    EXPECT_EQ(Rows(form.Names), (QStringList{"Tél", "Nyári nap"}));
    EXPECT_EQ(LastCaption(), "Rename mode Nyár->Nyári nap");
    // Empty text makes the helper cancel the dialog, so the name has to stay as it was.
    AnswerName("");
    form.RenameButtonClick();
    EXPECT_EQ(options.OperatingModes[1].Name, "Nyári nap");
}

TEST_F(ModeFormsTest, DeleteAsksWithNoAsDefaultAndApplyClosesTheList) {
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "A"));
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "B"));
    TNewOperatingModeForm form(nullptr, &options, store.get());
    EXPECT_EQ(form.Names->currentRow(), 0);
    form.DeleteButtonClick();  // no answer given: the default button, No
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Delete A?");
    EXPECT_EQ(boxes.Messages()[0].flags, 292);
    EXPECT_EQ(options.OperatingModes.size(), 2u);
    // The answer must be waiting before the click, since the question is asked inside it.
    boxes.Answer(MessageBoxResult::Yes);
    form.DeleteButtonClick();
    EXPECT_EQ(Rows(form.Names), QStringList{"B"});
    // Deleting a mode also removes its state from the sections, not just its entry in the options.
    EXPECT_EQ(Section("W1").FindOperatingMode(1), nullptr);

    // B keeps id 2 after A is gone, although it now stands in row 0; ids and rows are not
    // interchangeable.
    options.FindOperatingMode(2)->AddTemperature(TTemperatureSymbol(TProjektOptions::StandardTemperatureModeName(0), 3));
    form.Names->setCurrentRow(0);
    form.SetButtonClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Applying the mode carries its first standard temperature, 3, into the project's own tOut.
    EXPECT_FLOAT_EQ(options.tOut, 3);
    EXPECT_EQ(LastCaption(), "Set mode B");
}

TEST_F(ModeFormsTest, EditorTakesBothTablesBackInOneStepThatUndoes) {
    ASSERT_TRUE(CreateOperatingMode(options, *store, QString(), "A"));
    // Counted after the mode is created, so that later differences come from the editor alone.
    const size_t steps = store->UndoList().size();
    TModifyOperatingModeForm editor(nullptr, 1, &options, store.get());
    ASSERT_EQ(editor.Temperatures->rowCount(), 6);
    EXPECT_EQ(editor.Temperatures->item(0, 0)->text(), "tk");
    EXPECT_EQ(editor.Temperatures->item(0, 1)->text(), "-15");
    EXPECT_FALSE(editor.Temperatures->item(0, 0)->isEditable());
    ASSERT_EQ(editor.Sections->rowCount(), 2);
    // The order of the rows is not assumed: if W2 is in row 0, then 1 - w2 gives row 1 for W1, and
    // the other way round.
    int w2 = editor.Sections->item(0, 1)->text() == "W2" ? 0 : 1;
    EXPECT_EQ(editor.Sections->item(1 - w2, 2)->checkState(), Qt::Checked);  // W1 closed
    EXPECT_EQ(editor.Sections->item(w2, 2)->checkState(), Qt::Unchecked);

    // A refused temperature keeps the editor open and writes nothing.
    editor.Temperatures->item(1, 1)->setText("húsz");
    EXPECT_FALSE(editor.OKButtonClick());
    EXPECT_EQ(editor.StatusBar->currentMessage(), "bad expression: húsz");
    EXPECT_EQ(store->UndoList().size(), steps);
    EXPECT_TRUE(options.FindOperatingMode(1)->Temperatures.empty());
    lang.SetTextForTest("IDS_BELOWABSOLUTEZERO", "%1: %2 below absolute zero");
    // Row 1 still holds "húsz" here, so two rows are wrong at once and the message must name the
    // upper one.
    editor.Temperatures->item(0, 1)->setText("-300");
    EXPECT_FALSE(editor.OKButtonClick());
    EXPECT_EQ(editor.StatusBar->currentMessage(), "tk: -300 below absolute zero");  // named by its row
    EXPECT_EQ(store->UndoList().size(), steps);
    editor.Temperatures->item(0, 1)->setText("-15");

    // A decimal comma is accepted: "22,5" is stored as 22.5.
    editor.Temperatures->item(1, 1)->setText("22,5");
    editor.Sections->item(w2, 2)->setCheckState(Qt::Checked);
    ASSERT_TRUE(editor.OKButtonClick());
    // Changes in both tables share a single undo step.
    EXPECT_EQ(store->UndoList().size(), steps + 1);
    EXPECT_EQ(LastCaption(), "Change mode");
    EXPECT_EQ(Section("W2").FindOperatingMode(1)->Closed, 1);
    // A separate options object, loaded from the store, shows what was saved rather than what the
    // editor left in memory.
    TProjektOptions stored(false);
    ASSERT_TRUE(stored.LoadFromProject(store.get()));
    // All six rows are saved, including those left unedited.
    ASSERT_EQ(stored.OperatingModes.at(0).Temperatures.size(), 6u);
    EXPECT_FLOAT_EQ(stored.OperatingModes[0].Temperatures[1].Value, 22.5f);
    ASSERT_TRUE(store->UndoStep());
    EXPECT_EQ(Section("W2").FindOperatingMode(1)->Closed, 0);
    // Loaded again because undo changes the store and not this copy; the mode had no temperatures
    // before the edit, so the list is empty once more.
    ASSERT_TRUE(stored.LoadFromProject(store.get()));
    EXPECT_TRUE(stored.OperatingModes.at(0).Temperatures.empty());
}

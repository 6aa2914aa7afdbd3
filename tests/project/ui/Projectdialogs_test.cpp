// The dialogs of the project options, the project data and the point, driven offscreen as a user would.
#include "project/ui/Pointmodify.h"
#include "project/ui/Projektdataform.h"
#include "project/ui/Projektoptionsform.h"

#include "app/Apptest.h"
#include "foundation/ui/Qtclipboard.h"
#include "platform/Numberformat.h"
#include "platform/ui/Filechooser.h"
#include "project/Itemstestsupport.h"
#include "project/Makro.h"
#include "project/Point.h"
#include "project/ui/Dialogparts.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTreeView>

namespace {
// Drives the options, project data and point dialogs by filling their controls and calling their
// button handlers, then compares the object behind the dialog with its earlier state. The fixture
// makes its own store the open one for the length of a test, so code that asks for the open
// project finds it. The tests check that OK writes the edited values, that a refused text leaves
// the object as it was, and that Cancel takes back what an export or import already wrote. Modal
// windows are answered by callbacks set with WhenModal before the call that opens them.
class ProjectDialogsTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        lang.SetTextForTest("IDS_EXPRESSIONERROR", "bad expression: ");
        lang.SetTextForTest("IDS_WRONGVALUE", "wrong value:");
        // The base SetUp has to run first because it provides the store that is made the open one
        // here.
        previousStore = OpenProjectStore();
        SetOpenProjectStore(store.get());
    }
    void TearDown() override {
        // The shared pointer is put back before the base TearDown, so it never points to a store
        // that is already released.
        SetOpenProjectStore(previousStore);
        ItemsTest::TearDown();
    }
    TDataModuleForm* previousStore = nullptr;
};

// Qt keeps the selection and the current index apart. Both are set, so a handler finds the row
// whichever of the two it reads.
void SelectRow(QTreeView* view, int row) {
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->setCurrentIndex(view->model()->index(row, 0));
}
}  // namespace

TEST_F(ProjectDialogsTest, OptionsOkWritesOnlyWhatWasShownAndChanged) {
    // Values the shown texts round (5 and 4 significant digits) and defaults no control shows.
    options.pOut = 101.325f;
    // Read back from its shown text 123.5, this value would change by 0.044. The exact comparison
    // after OK therefore proves that an unedited field isn't written.
    options.tChimney = 123.456f;
    // The macro name is in no store entry made here, so the combo has no such item; the name must
    // still survive OK.
    options.NormalSectionStruct = {"Acél", "Kőzetgyapot", "No such macro", "$P-a", "$P-b"};
    TProjektOptionsForm form(nullptr, &options);
    EXPECT_EQ(form.pOut->text(), "101.32");  // 101.325f is 101.32499...
    EXPECT_EQ(form.Temperature[4]->text(), "123.5");
    // Only the temperatures page is offered.
    EXPECT_EQ(form.PageControl->currentWidget()->objectName(), "Temperatures");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(form.PageControl->isTabVisible(i));

    // A decimal comma is accepted, so this text becomes -12.5.
    form.Temperature[0]->setText("-12,5");
    form.OKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(options.tOut, -12.5f);
    EXPECT_EQ(options.pOut, 101.325f);      // not edited: exact
    EXPECT_EQ(options.tChimney, 123.456f);
    EXPECT_EQ(options.NormalSectionStruct.TubeType, "Acél");
    EXPECT_EQ(options.NormalSectionStruct.IsolationType, "Kőzetgyapot");
    EXPECT_EQ(options.NormalSectionStruct.DefaultMakro, "No such macro");
    EXPECT_EQ(options.NormalSectionStruct.ConnectionName1, "$P-b");
}

TEST_F(ProjectDialogsTest, RefusedNumbersKeepTheDialogOpenMarkedAndChangeNothing) {
    const TProjektOptions before = options;
    TProjektOptionsForm form(nullptr, &options);
    struct Case {
        int edit;  // 0 pOut, 1.. the temperatures
        const char* text;
        const char* message;
    };
    lang.SetTextForTest("IDS_BELOWABSOLUTEZERO", "%1: %2 °C is below absolute zero");
    const Case cases[] = {{0, "0", "wrong value: 0"},
                          {0, "-3", "wrong value: -3"},
                          {2, "2*x", "bad expression: 2*x"},
                          {1, "-300", "Külső levegő (tkülső): -300 °C is below absolute zero"}};
    for (const Case& c : cases) {
        // Case 2 is Temperature[1]. Case 1 is Temperature[0] itself, so there -300 replaces the
        // valid 5 set just below.
        QLineEdit* edit = c.edit == 0 ? form.pOut : form.Temperature[c.edit - 1];
        // The 5 is valid, yet tOut must keep its old value: a single refused field stops the whole
        // write.
        form.Temperature[0]->setText("5");  // a valid change read before the refused one
        edit->setText(c.text);
        form.OKClick();
        EXPECT_NE(form.result(), QDialog::Accepted) << c.text;
        EXPECT_EQ(form.StatusBar->currentMessage(), QString::fromUtf8(c.message));
        EXPECT_TRUE(IsMarkedRefused(edit));
        EXPECT_EQ(options.tOut, before.tOut) << c.text;
        EXPECT_EQ(options.pOut, before.pOut);
        // Refills the fields the cases spoil, so the next round holds just one bad text and the
        // message is about that one. Temperature[0] gets its 5 again at the top of the loop.
        edit->setText("");
        form.pOut->setText(FormatGeneral(before.pOut, 5));
        form.Temperature[1]->setText(FormatGeneral(before.tHeatedRoom, 4));
    }
    // Saving a settings file is guarded the same way: no file is asked for.
    ScriptedFileChooser files;
    form.pOut->setText("abc");
    form.SaveButtonClick();
    EXPECT_TRUE(files.Requests().empty());
}

TEST_F(ProjectDialogsTest, SymbolButtonsAndCommands) {
    options.TemperatureSymbols = {TTemperatureSymbol("Padlás", 5)};
    TProjektOptionsForm form(nullptr, &options);
    ASSERT_EQ(form.SymbolsModel->rowCount(), 1);
    EXPECT_EQ(form.SymbolsModel->item(0, 1)->text(), "5");
    struct Step {
        const char* name;
        const char* value;
        bool newEnabled;
    };
    // New needs a name and a readable number together: an empty name, an empty value and the text
    // x all keep it disabled.
    const Step steps[] = {{"", "7,5", false}, {"Pince", "7,5", true}, {"Pince", "", false}, {"Pince", "x", false}};
    for (const Step& s : steps) {
        form.SymbolName->setText(s.name);
        form.SymbolValue->setText(s.value);
        EXPECT_EQ(form.NewSymbol->isEnabled(), s.newEnabled) << s.name << " " << s.value;
        EXPECT_FALSE(form.ModifySymbol->isEnabled());  // no row selected
    }
    // The last step left x in the value but Pince in the name, so only the value has to be set
    // again.
    form.SymbolValue->setText("7,5");
    form.NewSymbolClick();
    ASSERT_EQ(options.TemperatureSymbols.size(), 2u);
    EXPECT_FLOAT_EQ(options.TemperatureSymbols[1].Value, 7.5f);
    SelectRow(form.SymbolsList, 0);
    EXPECT_TRUE(form.ModifySymbol->isEnabled());
    // The double click loads the selected row into the edits, replacing Pince with Padlás. Modify
    // then works on that row with the edited texts.
    form.SymbolsListDblClick();
    EXPECT_EQ(form.SymbolName->text(), "Padlás");
    lang.SetTextForTest("IDS_BELOWABSOLUTEZERO", "%1: %2 °C is below absolute zero");
    form.SymbolValue->setText("-274");  // no temperature is that low
    form.ModifySymbolClick();
    EXPECT_FLOAT_EQ(options.TemperatureSymbols[0].Value, 5);
    EXPECT_TRUE(form.StatusBar->currentMessage().endsWith(QString::fromUtf8("-274 °C is below absolute zero")));
    // The options get the result 7, while the list goes on showing the expression.
    form.SymbolValue->setText("6+1");
    form.ModifySymbolClick();
    EXPECT_FLOAT_EQ(options.TemperatureSymbols[0].Value, 7);
    EXPECT_EQ(form.SymbolsModel->item(0, 1)->text(), "6+1");  // the text as typed
    // Row 0 is still selected, so Padlás is deleted and Pince moves up to index 0.
    form.DeleteSymbolClick();
    ASSERT_EQ(options.TemperatureSymbols.size(), 1u);
    EXPECT_EQ(options.TemperatureSymbols[0].Name, "Pince");
    EXPECT_EQ(form.SymbolsModel->rowCount(), 1);
}

TEST_F(ProjectDialogsTest, SettingsFilesSaveAndLoadThroughTheDialog) {
    options.TemperatureSymbols = {TTemperatureSymbol("Padlás", 5)};
    options.NormalSectionStruct.ConnectionName0 = "$P-x";
    const QString file = dir.filePath("beallitas.tqn");
    ScriptedFileChooser files;
    // The answer is queued first because SaveButtonClick asks for the file name before it returns.
    files.Answer(file);
    {
        TProjektOptionsForm form(nullptr, &options);
        form.SaveButtonClick();
    }
    ASSERT_TRUE(QFileInfo::exists(file));
    // Loading into a second object shows that the values come from the file and not from the
    // options that were saved.
    TProjektOptions other(false);
    files.Answer(file);
    TProjektOptionsForm form(nullptr, &other);
    form.LoadButtonClick();
    ASSERT_EQ(other.TemperatureSymbols.size(), 1u);
    EXPECT_EQ(form.SymbolsModel->rowCount(), 1);
    EXPECT_EQ(form.Section.ConnectionName0->text(), "$P-x");
}

TEST_F(ProjectDialogsTest, TreeButtonsOpenThePickerOnlyForAFilledCombo) {
    TProjektOptionsForm form(nullptr, &options);
    form.TreeButtonClick(form.Section.TubeTypeTree);  // empty: no picker, nothing waits
    // Both items share the words "Acél cső", so the tree has one group. Its second leaf, row 1, is
    // combo index 1.
    form.Section.TubeType->addItems({"Acél cső 20x2", "Acél cső 25x2"});
    int chosen = -1;
    // Must be set before TreeButtonClick, which doesn't return until the picker is closed.
    WhenModal([&](QWidget* w) {
        auto* view = w->findChild<QTreeView*>("TreeView");
        const QModelIndex group = view->model()->index(0, 0);
        view->setCurrentIndex(view->model()->index(1, 0, group));
        // Sent to the view as a key event, so the dialog's own key handling picks the leaf and
        // closes the window.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
    });
    form.TreeButtonClick(form.Section.TubeTypeTree);
    chosen = form.Section.TubeType->currentIndex();
    EXPECT_EQ(chosen, 1);
}

TEST_F(ProjectDialogsTest, MacroComboOffersTheProjectsMacros) {
    THydraulicMakro m(false);
    m.SetName("Ablak");
    // Stored before the form is built, because the combo already offers the macro when the
    // constructor returns.
    Store(m, THydraulicMakro::ItemKind);
    options.NormalSectionStruct.DefaultMakro = "Ablak";
    TProjektOptionsForm form(nullptr, &options);
    EXPECT_EQ(form.Section.DefaultMakro->currentText(), "Ablak");
    EXPECT_TRUE(form.StoreControls());
    EXPECT_EQ(options.NormalSectionStruct.DefaultMakro, "Ablak");
}

TEST_F(ProjectDialogsTest, ProjectDataCancelAfterExportAndImportRestores) {
    InstallQtClipboard();
    TProjektData data;
    data.Lists[0] = QStringList{"Fő utca 1.", "Budapest"};
    data.Date = "2026. 12. 26.";
    const TProjektData before = data;
    {
        TProjektDataForm form(nullptr, &data);
        EXPECT_EQ(form.Memo[0]->toPlainText(), "Fő utca 1.\nBudapest");
        // The backslash checks that the line comes through the export and the import unchanged.
        form.Memo[2]->setPlainText("Kovács\\Tervező");
        form.ExportButtonClick();
        EXPECT_EQ(data.Lists[2], QStringList{"Kovács\\Tervező"});  // taken over by the export
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        EXPECT_TRUE(mime->hasFormat(ClipboardMimeType(RegisterClipboardFormat("XML_PROJEKT"))));
        // The export has already written Lists[2] into data, so Cancel must bring back the state
        // from when the dialog was opened.
        form.reject();
        EXPECT_EQ(data, before);
    }
    {
        // Import in another dialog: the exported lines come back; Cancel drops them again.
        TProjektDataForm form(nullptr, &data);
        form.ImportButtonClick();
        EXPECT_EQ(form.Memo[2]->toPlainText(), "Kovács\\Tervező");
        EXPECT_EQ(data.Lists[2], QStringList{"Kovács\\Tervező"});
        form.reject();
        EXPECT_EQ(data, before);
    }
    {
        TProjektDataForm form(nullptr, &data);
        form.ImportButtonClick();
        form.OKClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(data.Lists[2], QStringList{"Kovács\\Tervező"});
        EXPECT_EQ(data.Lists[0], before.Lists[0]);
    }
    // Foreign clipboard data under the format is passed over without a message.
    auto* mime = new QMimeData();
    mime->setData(ClipboardMimeType(RegisterClipboardFormat("XML_PROJEKT")), "<not xml");
    // The clipboard takes ownership of the QMimeData here, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(mime);
    const TProjektData kept = data;
    TProjektDataForm form(nullptr, &data);
    form.ImportButtonClick();
    EXPECT_EQ(data, kept);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(ProjectDialogsTest, PointDialogShowsTheDerivedNameAndRefusesNonNumbers) {
    TPointName point;
    // The $P at the start is replaced by the first path macro, so the derived name is HouseA-P1
    // while the stored name keeps $P.
    point.SetName("$P-P1");
    point.SetPathMacros("HouseA", "");
    point.x = "12,5";
    {
        TPointModifyForm form(&point, nullptr);
        EXPECT_EQ(form.CreatedNodeName->text(), "HouseA-P1");
        EXPECT_EQ(form.x->text(), "12,5");
        form.y->setText("abc");
        // A valid comment beside the bad y: it must not reach the point either, as nothing is
        // written until all the fields are accepted.
        form.Comment->setText("sarok");
        form.OKClick();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.StatusBar->currentMessage(), "bad expression: abc");
        EXPECT_TRUE(IsMarkedRefused(form.y));
        EXPECT_EQ(point.y, "0.");
        EXPECT_TRUE(point.Comment.isEmpty());
        // The same dialog is corrected and confirmed again. The comment is still in its edit and
        // is written this time.
        form.y->setText("3*2");
        form.OKClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(point.y, "3*2");  // kept as typed
    EXPECT_EQ(point.Comment, "sarok");
    // The item's Modify goes through the installed dialog.
    InstallPointDialog();
    // Cancel in the dialog makes Modify return false, which tells the caller that nothing was
    // changed.
    WhenModal([](QWidget* w) { w->findChild<QPushButton*>("Cancel")->click(); });
    EXPECT_FALSE(point.Modify(nullptr));
}

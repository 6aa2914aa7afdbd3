// The catalogue window driven by script offscreen: groups and items made, moved by synthetic drops, undone
// and redone, copied and exported into another project and compared there entry by entry; the transfer
// records' bytes; damaged clipboard data; renames; search and replace over several groups.
#include "windows/ChildWin.h"

#include "calc/Globalerror.h"
#include "calc/Network.h"
#include "calc/Networkgraf.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Clipboardtestsupport.h"
#include "foundation/Listheaderformat.h"
#include "foundation/ui/Listheader.h"
#include "foundation/ui/Listrowmodel.h"
#include "foundation/ui/Listviewwithheader.h"
#include "platform/Registry.h"
#include "project/Section.h"
#include "project/Itemstestsupport.h"
#include "project/ui/Qtgrouptree.h"
#include "windows/Exportform.h"
#include "windows/Modalrun.h"
#include "windows/Newgroup.h"
#include "windows/Searchreplace.h"
#include "app/Apptest.h"
#include "platform/ui/Messageboxdialog.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QPushButton>
#include <QMimeData>
#include <QRadioButton>
#include <QTreeWidgetItemIterator>
#include <deque>
#include <tuple>

using namespace GroupNodes;

namespace {
// The main window's part after undo and redo: the catalogue windows rebuild and reload.
class WindowsHost : public TProjectHost {
public:
    bool IsNetworkMode() const override { return false; }
    void SetSaveEnabled(bool) override {}
    void ResetChildWindows() override {
        for (TChildWinForm* w : CatalogueWindows()) w->ResetChildWindow();
    }
    void RefreshChildWindows() override {
        for (TChildWinForm* w : CatalogueWindows()) w->RefreshChildWindow();
    }
};

// One live entry of sections or section groups, with its place as a printable path.
using Entry = std::tuple<int16_t, QString, QByteArray>;

std::vector<Entry> Entries(const TDataModuleForm& store) {
    std::vector<Entry> out;
    for (const TProjektDBTableItem& e : store.Directory()) {
        if (e.IsDeleted() || (e.kind != 50 && e.kind != 51)) continue;
        const QString path = store.GetGroupPath(50, e.owner, QStringLiteral("\\")) + e.name;
        out.emplace_back(e.kind, path, e.size > 0 ? store.Image().mid(e.offset, e.size) : QByteArray());
    }
    std::sort(out.begin(), out.end());
    return out;
}

QByteArray BlobOf(const TDataModuleForm& store, const QString& path) {
    for (const Entry& e : Entries(store))
        if (std::get<0>(e) == 51 && std::get<1>(e) == path) return std::get<2>(e);
    return "missing";
}

std::vector<std::pair<int16_t, QString>> Places(const TDataModuleForm& store) {
    std::vector<std::pair<int16_t, QString>> out;
    for (const Entry& e : Entries(store)) out.emplace_back(std::get<0>(e), std::get<1>(e));
    return out;
}

bool CommentDialog(TNormalSection& s, QObject*) {
    s.Comment = QStringLiteral("comment of ") + s.GetName();
    s.LevelHeight2 = 2.5f;
    return true;
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetItemTexts(lang);
        for (const char* key :
             {"IDS_ITEMNAMEEXIST", "IDS_GROUPNAMEEXIST", "IDS_CONFLICTEXISTEDNAMES", "IDS_PASTEERROR", "IDS_IMPORTSKIPPED",
              "IDS_PASTEITEMNAMEEXIST", "IDS_ROOTNAMECANNOTCHANGE", "IDS_GROUPNAMESEPARATOR", "IDS_ENDSEARCHANDREPLACE",
              "IDS_SEARCHANDREPLACEERROR", "IDS_CLIPBOARDDATAERROR", "IDS_IMPORTFAILED"})
            lang.SetTextForTest(QString::fromLatin1(key), QString::fromLatin1(key));
        lang.SetTextForTest("IDS_PRINTCATEGORY+10", "Sections");
        lang.SetTextForTest("IDS_SSPASTE", "Paste");
        lang.SetTextForTest("IDS_SSSEARCHANDREPLACE", "Search");
        ListHeaderXMLDocument = &xml;
        ColumnModuleMask = 2;
        previousOptions = CurrentProjektOptions;
        CurrentProjektOptions = &options;
        previousHost = SetProjectHost(&host);
        SetSectionDialogHook(&CommentDialog);
        SetModalRunner([this](QDialog& d) {
            if (dialogs.empty()) return int(QDialog::Rejected);
            auto answer = dialogs.front();
            dialogs.pop_front();
            return answer(d);
        });
        a = std::make_unique<TDataModuleForm>(dir.path(), "a.kvo", true, &WriteItemTestRecords);
        b = std::make_unique<TDataModuleForm>(dir.path(), "b.kvo", true, &WriteItemTestRecords);
    }
    void TearDown() override {
        SetModalRunner({});
        SetSectionDialogHook(nullptr);
        SetProjectHost(previousHost);
        CurrentProjektOptions = previousOptions;
        ListHeaderXMLDocument = nullptr;
    }

    // The next name dialog is answered with name and OK.
    void Name(const QString& name) {
        dialogs.push_back([name](QDialog& d) {
            auto& form = dynamic_cast<TNewGroupForm&>(d);
            form.Name->setText(name);
            form.OKClick();
            return form.result();
        });
    }
    // The next selection dialog: act, then OK.
    void Select(std::function<void(TExportForm&)> act) {
        dialogs.push_back([act](QDialog& d) {
            auto& form = dynamic_cast<TExportForm&>(d);
            act(form);
            form.OKClick();
            return form.result();
        });
    }
    std::unique_ptr<TChildWinForm> Window(TDataModuleForm& store) {
        auto w = std::make_unique<TChildWinForm>(nullptr, &store, 10);
        w->resize(800, 500);
        w->show();
        QApplication::processEvents();
        return w;
    }
    static QTreeWidgetItem* Node(TChildWinForm& w, const QString& text) {
        for (QTreeWidgetItemIterator it(w.TreeView); *it; ++it)
            if ((*it)->text(0) == text) return *it;
        return nullptr;
    }
    static int Row(TChildWinForm& w, const QString& caption) {
        for (int r = 0; r < w.RowCount(); ++r)
            if (w.RowCaption(r) == caption) return r;
        return -1;
    }
    static void Choose(TChildWinForm& w, const QString& group) { w.TreeView->setCurrentItem(Node(w, group)); }
    // A drop of data on the node, delivered to the tree as the platform would deliver it.
    static bool Drop(TChildWinForm& w, QMimeData* data, QTreeWidgetItem* target) {
        const QPointF at = w.TreeView->visualItemRect(target).center();
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.TreeView->viewport(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.TreeView->viewport(), &move);
        const bool accepted = move.isAccepted();
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.TreeView->viewport(), &drop);
        delete data;
        return accepted;
    }

    TVQLanguages lang;
    QDomDocument xml;
    QTemporaryDir dir;
    FixedDensityOptions options;
    TProjektOptions* previousOptions = nullptr;
    WindowsHost host;
    TProjectHost* previousHost = nullptr;
    ScriptedMessageBoxes boxes;
    TestClipboard clipboard;
    std::deque<std::function<int(QDialog&)>> dialogs;
    std::unique_ptr<TDataModuleForm> a, b;
};
}  // namespace

TEST_F(CatalogueTest, AScriptedSessionEndsWithWhatTheUserExpects) {
    auto w = Window(*a);
    ASSERT_EQ(w->TreeView->topLevelItemCount(), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sections"));
    EXPECT_EQ(w->CurrentGroupKey(), 0);
    EXPECT_EQ(w->RowCount(), 0);

    // Two groups, Pince with Belső inside it; three items at the root, edited through the section dialog.
    Name("Pince");
    w->CreateGroupExecute();
    Name("Belső");
    w->CreateGroupExecute();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sections - Pince - Belső"));
    Choose(*w, "Sections");
    for (const char* name : {"s1", "s2", "s3"}) {
        Name(QString::fromLatin1(name));
        w->CreateItemExecute();
    }
    ASSERT_EQ(w->RowCount(), 3);
    const int32_t s1 = w->ItemsView->RowModel()->Key(Row(*w, "s1")).toInt();

    // s1 dragged onto Pince; s3 onto its own group is refused with a message.
    EXPECT_TRUE(Drop(*w, w->RowDragData(Row(*w, "s1")), Node(*w, "Pince")));
    EXPECT_EQ(Row(*w, "s1"), -1);
    Drop(*w, w->RowDragData(Row(*w, "s3")), Node(*w, "Sections"));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("IDS_CONFLICTEXISTEDNAMES"));
    // Pince onto its own subgroup is not accepted while dragging, and refused again at the drop.
    EXPECT_FALSE(Drop(*w, w->NodeDragData(Node(*w, "Pince")), Node(*w, "Belső")));
    EXPECT_EQ(Node(*w, "Pince")->parent(), w->TreeView->topLevelItem(0));
    const auto before = Entries(*a);

    // Undo puts s1 back at the root; the window follows and keeps its place by ids.
    Choose(*w, "Pince");
    w->SelectRow(Row(*w, "s1"));
    w->UndoActionExecute();
    EXPECT_EQ(w->CurrentGroupName(), QStringLiteral("Pince"));
    EXPECT_EQ(w->RowCount(), 0);
    Choose(*w, "Sections");
    EXPECT_EQ(w->FindRowById(s1), Row(*w, "s1"));
    EXPECT_GE(Row(*w, "s1"), 0);
    w->RedoActionExecute();
    EXPECT_EQ(Row(*w, "s1"), -1);
    EXPECT_EQ(Entries(*a), before);

    // s1 copied into project b and pasted there: the same record under the same name.
    Choose(*w, "Pince");
    w->SelectRow(Row(*w, "s1"));
    w->PrepareMenu();
    ASSERT_TRUE(w->EditCopy->isEnabled());
    w->EditCopyExecute();
    auto w2 = Window(*b);
    w2->PrepareMenu();
    EXPECT_TRUE(w2->EditPaste->isEnabled());
    w2->EditPasteExecute();
    EXPECT_EQ(w2->RowCount(), 1);
    EXPECT_EQ(b->UndoList().front().caption, QStringLiteral("Paste"));

    // Everything exported from a and imported into b: the groups are made, s1 pasted at the root stays.
    Select([](TExportForm& f) { EXPECT_TRUE(f.AllButton->isChecked()); });
    w->ExportExecute();
    Select([](TExportForm& f) {
        f.ItemViewDoubleClick(f.ItemView->topLevelItem(0), false);  // a group needs Shift
        EXPECT_EQ(State(f.ItemView->topLevelItem(0)), Unchecked);
        f.ItemViewDoubleClick(f.ItemView->topLevelItem(0), true);
    });
    w2->ImportExecute();
    const std::vector<std::pair<int16_t, QString>> expected = {
        {50, "Pince"}, {51, "Pince\\s1"}, {51, "s1"}, {51, "s2"}, {51, "s3"}};
    EXPECT_EQ(Places(*b), expected);
    for (const QString& path : {QStringLiteral("Pince\\s1"), QStringLiteral("s2"), QStringLiteral("s3")})
        EXPECT_EQ(BlobOf(*b, path), BlobOf(*a, path)) << path.toStdString();
    EXPECT_EQ(BlobOf(*b, "s1"), BlobOf(*a, "Pince\\s1"));
    TNormalSection read;
    ASSERT_TRUE(ReadRecord(read, BlobOf(*b, "s2")));
    EXPECT_EQ(read.Comment, QStringLiteral("comment of s2"));
    EXPECT_EQ(read.LevelHeight2, 2.5f);
}

TEST_F(CatalogueTest, TransferRecordsHaveTheirLayout) {
    const int32_t ga = a->CreateTableItem(50, 0, "A");
    const int32_t gb = a->CreateTableItem(50, ga, "B");
    a->CreateTableItem(51, gb, "x");
    a->CreateTableItem(51, 0, "r");
    auto w = Window(*a);
    // Nothing ticked, "only the ticked ones": the end mark alone (and the clipboard's NUL).
    Select([](TExportForm& f) { f.SelectedButton->setChecked(true); });
    w->ExportExecute();
    EXPECT_EQ(clipboard.Format(w->MultiFormat()), Hex("010000 010000 FFFFFFFF 00"));
    Select([](TExportForm&) {});
    w->ExportExecute();
    const QByteArray bytes = clipboard.Format(w->MultiFormat());
    // In tree order: A\B\x first (path "A" LF "B"), then r at the root (empty path).
    ASSERT_TRUE(bytes.startsWith(Hex("0400 410A4200 0200 7800")));
    TClipboardStream stream(true);
    stream.PrivateData.Write(bytes);
    const QList<TClipboardRecord> records = stream.ReadRecordHeaders();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].GroupPath, QStringLiteral("A\nB"));
    EXPECT_EQ(records[1].GroupPath, QString());
    EXPECT_EQ(records[1].DataPosition, records[0].End + 3 + 4 + 4);  // the second header follows the first record
    EXPECT_EQ(bytes.mid(records[0].End, 3), Hex("010000"));
    // The record's data is the single-item private data: name, then the section's record without version.
    TNormalSection x;
    x.SetName("x");
    EXPECT_EQ(bytes.mid(records[0].DataPosition, records[0].End - records[0].DataPosition),
              Hex("0200 7800") + ClipboardRecordOf(x));
}

TEST_F(CatalogueTest, DamagedOrDuplicateClipboardDataStoresNothingWrong) {
    auto w = Window(*a);
    // A single-item record that does not read: reported, nothing stored, the paste step closed.
    const size_t steps = a->UndoList().size();
    clipboard.PutFormat(w->SingleFormat(), Hex("0300 6162 00 0100 FFFF"));
    w->EditPasteExecute();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("IDS_PASTEERROR"));
    EXPECT_EQ(a->UndoList().size(), steps);
    EXPECT_FALSE(a->IsStepOpen());
    EXPECT_EQ(w->RowCount(), 0);
    // A multi-item stream whose end offset points outside it: the import dialog is not shown.
    clipboard.PutFormat(w->MultiFormat(), Hex("010000 0200 7800 FFFF0000 00"));
    Select([](TExportForm&) { ADD_FAILURE() << "no dialog expected"; });
    w->ImportExecute();
    EXPECT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(dialogs.size(), 1u);
    dialogs.clear();
    // Two records of one path and name: the first is imported, the second left out and named.
    TNormalSection x;
    x.SetName("x");
    QByteArray twice;
    {
        TClipboardStream out(true);  // gone before the import, as a stream of another program would be
        for (const char* comment : {"first", "second"}) {
            x.Comment = QString::fromLatin1(comment);
            out.WriteRecordHeader("G", "x");
            out.BeginRecord();
            WriteItemString(out.PrivateData, "x");
            x.SaveToStream(out.PrivateData, false);
            out.EndRecord();
        }
        out.WriteEndMarker();
        twice = out.PrivateData.Data();
    }
    clipboard.PutFormat(w->MultiFormat(), twice + QByteArray(1, '\0'));
    Select([](TExportForm& f) { f.ItemViewDoubleClick(f.ItemView->topLevelItem(0), true); });
    w->ImportExecute();
    const std::vector<std::pair<int16_t, QString>> expected = {{50, "G"}, {51, "G\\x"}};
    EXPECT_EQ(Places(*a), expected);
    TNormalSection read;
    ASSERT_TRUE(ReadRecord(read, BlobOf(*a, "G\\x")));
    EXPECT_EQ(read.Comment, QStringLiteral("first"));
    EXPECT_EQ(boxes.Messages().back().text, QStringLiteral("IDS_IMPORTSKIPPED"));
}

TEST_F(CatalogueTest, RenamesCheckTheirNames) {
    const int32_t g = a->CreateTableItem(50, 0, "Pince");
    a->CreateTableItem(50, 0, "Padlás");
    a->CreateTableItem(51, g, "s1");
    a->CreateTableItem(51, g, "s2");
    auto w = Window(*a);
    QTreeWidgetItem* pince = Node(*w, "Pince");
    const size_t steps = a->UndoList().size();
    // Unchanged, blanks only, the own name with blanks: nothing happens and nothing is said.
    for (const char* text : {"Pince", "   ", "Pince  "}) w->TreeViewEdited(pince, "Pince", QString::fromLatin1(text));
    EXPECT_TRUE(boxes.Messages().empty());
    // Refused: the root, a sibling's name, a backslash.
    w->TreeViewEdited(w->TreeView->topLevelItem(0), "Sections", "Mind");
    w->TreeViewEdited(pince, "Pince", "Padlás");
    w->TreeViewEdited(pince, "Pince", "Pince\\Alsó");
    ASSERT_EQ(boxes.Messages().size(), 3u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("IDS_ROOTNAMECANNOTCHANGE"));
    EXPECT_EQ(boxes.Messages()[1].text, QStringLiteral("IDS_GROUPNAMEEXIST"));
    EXPECT_EQ(boxes.Messages()[2].text, QStringLiteral("IDS_GROUPNAMESEPARATOR"));
    EXPECT_EQ(a->UndoList().size(), steps);
    w->TreeViewEdited(pince, "Pince", "Alagsor  ");
    EXPECT_EQ(pince->text(0), QStringLiteral("Alagsor"));
    EXPECT_TRUE(a->FindTable(50, 0, "Alagsor"));
    // The new-group dialog refuses a backslash where it is typed.
    Choose(*w, "Alagsor");
    Name("A\\B");
    w->CreateGroupExecute();
    EXPECT_EQ(boxes.Messages().back().text, QStringLiteral("IDS_GROUPNAMESEPARATOR"));
    EXPECT_EQ(Node(*w, "A\\B"), nullptr);
    // Items: own name with blanks is unchanged; a sibling's name is refused; a free one is stored trimmed.
    boxes.Clear();
    w->ItemCaptionEdited(Row(*w, "s1"), "s1 ");
    w->ItemCaptionEdited(Row(*w, "s1"), "s2");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("IDS_ITEMNAMEEXIST"));
    w->ItemCaptionEdited(Row(*w, "s1"), "s9 ");
    EXPECT_GE(Row(*w, "s9"), 0);
    EXPECT_TRUE(a->FindTable(51, g, "s9"));
}

TEST_F(CatalogueTest, EnterF2AndDelWorkOnTheSelectedRowAndARenamedRowTakesItsPlace) {
    for (const char* name : {"b", "c", "d"}) a->CreateTableItem(51, 0, name);
    auto w = Window(*a);
    Choose(*w, "Sections");
    ASSERT_EQ(w->RowCount(), 3);
    const auto press = [&w](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w->ItemsView, &event);
    };
    // Enter opens the item in its editor and stores the edit.
    w->SelectRow(Row(*w, "c"));
    press(Qt::Key_Return);
    TNormalSection read;
    ASSERT_TRUE(ReadRecord(read, BlobOf(*a, "c")));
    EXPECT_EQ(read.Comment, QStringLiteral("comment of c"));

    // F2 opens the name editor; the renamed row moves to its place among the names and stays selected.
    w->SelectRow(Row(*w, "d"));
    press(Qt::Key_F2);
    auto* edit = w->ItemsView->findChild<QLineEdit*>("InPlaceEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText("a");
    emit edit->editingFinished();
    EXPECT_TRUE(a->FindTable(51, 0, "a"));
    QStringList rows;
    for (int r = 0; r < w->RowCount(); ++r) rows << w->RowCaption(r);
    EXPECT_EQ(rows, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(w->SelectedRow(), 0);

    // Del asks first: No keeps the item, Yes deletes it.
    boxes.Clear();
    boxes.Answer(MessageBoxResult::No);
    press(Qt::Key_Delete);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(a->FindTable(51, 0, "a"));
    boxes.Answer(MessageBoxResult::Yes);
    press(Qt::Key_Delete);
    EXPECT_FALSE(a->FindTable(51, 0, "a"));
    EXPECT_EQ(w->RowCount(), 2);
    // Without a selected row the keys do nothing.
    w->ItemsView->clearSelection();
    press(Qt::Key_Delete);
    EXPECT_EQ(boxes.Messages().size(), 2u);
}

TEST_F(CatalogueTest, SearchActsOnTheActiveCatalogueWindowOnlyAndItsEndIsSaidAboveTheDialog) {
    a->CreateTableItem(51, 0, "room-1");
    b->CreateTableItem(51, 0, "room-2");
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(1000, 700);
    main.show();
    auto* inA = new TChildWinForm(nullptr, a.get(), 10);
    auto* inB = new TChildWinForm(nullptr, b.get(), 10);
    QMdiSubWindow* frameA = area->addSubWindow(inA);
    QMdiSubWindow* frameB = area->addSubWindow(inB);
    frameA->show();
    frameB->show();
    auto* other = area->addSubWindow(new QWidget());
    other->show();
    inB->Keress1Click();
    std::unique_ptr<TSearchAndReplaceForm> form(TSearchAndReplaceForm::Instance());
    ASSERT_NE(form, nullptr);
    form->SearchString->setText("room-?");
    form->FromBegining->setChecked(true);
    inA->ItemsView->clearSelection();
    inB->ItemsView->clearSelection();

    area->setActiveSubWindow(frameB);
    form->SearchButton->click();
    EXPECT_EQ(inB->SelectedRow(), 0);
    EXPECT_EQ(inA->SelectedRow(), -1);
    // Another kind of child window is current: the search does nothing.
    inB->ItemsView->clearSelection();
    area->setActiveSubWindow(other);
    form->SearchButton->click();
    EXPECT_EQ(inA->SelectedRow(), -1);
    EXPECT_EQ(inB->SelectedRow(), -1);
    EXPECT_TRUE(boxes.Messages().empty());

    // The end of the search is said in a box that belongs to the dialog the user works in.
    const MessageBoxHandler scripted = SetMessageBoxHandler(nullptr);
    InstallQtMessageBoxes(&main);
    area->setActiveSubWindow(frameA);
    form->FromBegining->setChecked(false);
    inA->SelectRow(0);
    form->show();
    QApplication::setActiveWindow(form.get());
    QWidget* owner = nullptr;
    bool onTop = false;
    WhenModal([&](QWidget* w) {
        owner = w->parentWidget();
        onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        static_cast<QDialog*>(w)->accept();
    });
    form->SearchButton->click();
    SetMessageBoxHandler(scripted);
    EXPECT_EQ(owner, form.get());
    EXPECT_TRUE(onTop);
}

TEST_F(CatalogueTest, SearchAndReplaceWalksEveryGroup) {
    const int32_t g1 = a->CreateTableItem(50, 0, "G1");
    const int32_t g2 = a->CreateTableItem(50, 0, "G2");
    a->CreateTableItem(51, 0, "root-1");
    a->CreateTableItem(51, g1, "room-1");
    a->CreateTableItem(51, g2, "room-2");
    a->CreateTableItem(51, g2, "hall");
    auto w = Window(*a);
    w->Keress1Click();
    TSearchAndReplaceForm* form = TSearchAndReplaceForm::Instance();
    ASSERT_NE(form, nullptr);
    // A plain search examines the first row of each further group.
    form->SearchString->setText("room-?");
    w->SelectRow(0);
    w->SearchAndReplace(TSearchAndReplaceForm::Search);
    EXPECT_EQ(w->CurrentGroupName(), QStringLiteral("G1"));
    EXPECT_EQ(w->RowCaption(w->SelectedRow()), QStringLiteral("room-1"));
    w->SearchAndReplace(TSearchAndReplaceForm::Search);
    EXPECT_EQ(w->CurrentGroupName(), QStringLiteral("G2"));
    EXPECT_EQ(w->RowCaption(w->SelectedRow()), QStringLiteral("room-2"));
    EXPECT_TRUE(boxes.Messages().empty());
    w->SearchAndReplace(TSearchAndReplaceForm::Search);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("IDS_ENDSEARCHANDREPLACE"));

    // Replace all from the beginning: every match renamed once, in one step.
    boxes.Clear();
    const size_t steps = a->UndoList().size();
    form->SearchString->setText("*-?");
    form->ReplaceString->setText("*_?");
    w->SearchAndReplace(TSearchAndReplaceForm::ReplaceAll | TSearchAndReplaceForm::FromBeginning);
    EXPECT_TRUE(a->FindTable(51, 0, "root_1"));
    EXPECT_TRUE(a->FindTable(51, g1, "room_1"));
    EXPECT_TRUE(a->FindTable(51, g2, "room_2"));
    EXPECT_TRUE(a->FindTable(51, g2, "hall"));
    EXPECT_EQ(a->UndoList().size(), steps + 1);
    EXPECT_EQ(a->UndoList().front().caption, QStringLiteral("Search"));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("IDS_ENDSEARCHANDREPLACE"));
    // Wildcards in another order: one message per matching name, nothing renamed.
    boxes.Clear();
    form->ReplaceString->setText("?_*");
    form->SearchString->setText("*_?");
    w->SearchAndReplace(TSearchAndReplaceForm::ReplaceAll | TSearchAndReplaceForm::FromBeginning);
    EXPECT_EQ(std::count_if(boxes.Messages().begin(), boxes.Messages().end(),
                            [](const auto& m) { return m.text == QStringLiteral("IDS_SEARCHANDREPLACEERROR"); }),
              3);
    EXPECT_TRUE(a->FindTable(51, g2, "room_2"));
    delete form;
}

TEST_F(CatalogueTest, TextDropsAndGroupDeletes) {
    const int32_t g = a->CreateTableItem(50, 0, "G");
    const int32_t h = a->CreateTableItem(50, g, "H");
    const int32_t k = a->CreateTableItem(50, h, "K");
    a->CreateTableItem(51, 0, "s");
    a->CreateTableItem(51, h, "t");
    a->CreateTableItem(51, k, "u");
    auto w = Window(*a);
    // A text drop moves the row picked up last, and only with the program's prefix.
    auto text = [](const char* t) {
        auto* data = new QMimeData();
        data->setText(QString::fromLatin1(t));
        return data;
    };
    EXPECT_FALSE(Drop(*w, text("Source=Vistrel_00 s"), Node(*w, "G")));  // no row picked up
    w->SetDragRow(Row(*w, "s"));
    EXPECT_FALSE(Drop(*w, text("something else"), Node(*w, "G")));
    EXPECT_GE(Row(*w, "s"), 0);
    EXPECT_TRUE(Drop(*w, text("Source=Vistrel_00 s"), Node(*w, "G")));
    EXPECT_EQ(Row(*w, "s"), -1);
    EXPECT_TRUE(a->FindTable(51, g, "s"));

    // Deleting G: K first, then H, then G, each with its items in a step of its own; the root is refused.
    const size_t steps = a->UndoList().size();
    Choose(*w, "Sections");
    w->DeleteGroupExecute();
    EXPECT_EQ(boxes.Messages().back().flags, MessageBoxFlags::IconWarning);
    Choose(*w, "G");
    boxes.Answer(MessageBoxResult::Yes);
    w->DeleteGroupExecute();
    EXPECT_EQ(boxes.Messages().back().flags,
              MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion | MessageBoxFlags::DefButton2);
    EXPECT_EQ(Node(*w, "G"), nullptr);
    EXPECT_EQ(a->UndoList().size(), steps + 3);
    EXPECT_TRUE(Entries(*a).empty());
    // One undo brings back G with s, but not yet H.
    w->UndoActionExecute();
    ASSERT_NE(Node(*w, "G"), nullptr);
    EXPECT_EQ(Node(*w, "H"), nullptr);
    EXPECT_TRUE(a->FindTable(51, g, "s"));
}

TEST_F(CatalogueTest, ThePointWindowUsesThePointKindsAndFormats) {
    lang.SetTextForTest("IDS_PRINTCATEGORY+15", "Points");
    const int32_t g = a->CreateTableItem(76, 0, "Emelet");
    a->CreateTableItem(77, g, "P1");
    a->CreateTableItem(51, g, "not a point");
    auto w = std::make_unique<TChildWinForm>(nullptr, a.get(), 15);
    EXPECT_EQ(ClipboardFormatName(w->SingleFormat()), QStringLiteral("PX Point 1.0"));
    EXPECT_EQ(ClipboardFormatName(w->MultiFormat()), QStringLiteral("PX Point Export 1.0"));
    Choose(*w, "Emelet");
    ASSERT_EQ(w->RowCount(), 1);
    EXPECT_EQ(w->RowCaption(0), QStringLiteral("P1"));
    w->SelectRow(0);
    w->EditCutExecute();
    EXPECT_FALSE(a->FindTable(77, g, "P1"));
    Choose(*w, "Points");
    w->EditPasteExecute();
    EXPECT_TRUE(a->FindTable(77, 0, "P1"));
    EXPECT_EQ(w->RowCount(), 1);
}

TEST_F(CatalogueTest, SectionCellsStandUnderTheirOwnTitlesBeforeAndAfterACalculation) {
    for (int t = 0; t <= 4; ++t) lang.SetTextForTest(QStringLiteral("IDS_BRIVOLATYPES+%1").arg(t), QStringLiteral("type %1").arg(t));
    // The sample's temperature symbols are the Hungarian names of the standard temperatures.
    const char* standard[] = {"Külső", "Fűtött helyiség", "Fűtetlen helyiség", "Lépcsőház", "Kémény", "Akna"};
    for (int t = 0; t < 6; ++t)
        lang.SetTextForTest(QStringLiteral("IDS_STANDARDTEMPERATURESYMBOL+%1").arg(t), QString::fromUtf8(standard[t]));
    // A layout stored under the window's layout name for the duct-piece columns: dropped, the template shows.
    const QString layoutKey = QStringLiteral("\\Software\\Tarvoni\\Pelmarindax\\Headers\\SectionList");
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(layoutKey, true));
        reg.WriteString("Order", "0,1,2,3,4,5");
        reg.WriteString("2", "-8crI");
        reg.Flush();
    }
    const QString file = dir.filePath("Minta.kvo");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VISTREL_SOURCE_DIR "/examples/Minta.kvo"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    TDataModuleForm store(dir.path(), "Minta.kvo", false);
    // The air of the house is lighter where it is warm, so the calculation has flows to show.
    struct GasOptions : TProjektOptions {
        GasOptions() : TProjektOptions(false) {}
        double AirDensity(double t) const override { return 353.0 / (t + 273.15); }
    } gas;
    ASSERT_TRUE(gas.LoadFromProject(&store));
    CurrentProjektOptions = &gas;
    auto w = Window(store);
    {
        Registry reg;
        ASSERT_TRUE(reg.OpenKey(layoutKey, true));
        EXPECT_FALSE(reg.ValueExists("Order"));
        EXPECT_FALSE(reg.ValueExists("2"));
    }
    const TListHeaderFormat& format = *w->ListHeader1->Format();
    const QList<short> ids = {0, 22, 28, 30, 29, 2, 11, 26, 31, 32};
    ASSERT_EQ(format.ColumnCount, ids.size());
    for (short p = 0; p < format.ColumnCount; ++p) {
        EXPECT_EQ(format.GetColumn(p)->ID, ids[p]);
        EXPECT_TRUE(format.GetColumn(p)->Visible) << ids[p];
    }
    const auto title = [&format](short id) {
        for (const TListHeaderFormatCol& c : format.Columns)
            if (c.ID == id) return c.Lines[1].Text;
        return QString();
    };
    EXPECT_EQ(title(2), "[kg/h]");
    EXPECT_EQ(title(11), "[Pa]");
    EXPECT_EQ(title(29), "[m\\u3\\p/h]");

    // Every cell of every row of a floor against the section's own values, by the column's ID.
    const auto check = [&](const char* when, std::vector<QString>& flows) {
        SCOPED_TRACE(when);
        Choose(*w, "Földszint");
        const auto& rows = w->ItemsView->RowModel()->Rows();
        EXPECT_EQ(rows.size(), 7);
        for (const TListRow& row : rows) {
            ASSERT_TRUE(store.FindTable(51, w->CurrentGroupKey(), row.Caption));
            TNormalSection s;
            s.SetNameAndId(store.CurrentName(), store.CurrentId());
            ASSERT_TRUE(s.LoadFromProject(store));
            const THydraulic& h = s.Hydraulic;
            ASSERT_EQ(row.SubItems.size(), format.ColumnCount - 1);
            for (short p = 0; p < format.ColumnCount; ++p) {
                const TListHeaderFormatCol& c = *format.GetColumn(p);
                const QString cell = p == 0 ? row.Caption : row.SubItems[p - 1];
                QString expected;
                switch (c.ID) {
                case 0: expected = s.GetName(); break;
                case 22: expected = h.Points[0].GetName() + QChar(0x2014) + h.Points[1].GetName(); break;
                case 28: expected = QStringLiteral("type %1").arg(h.Type); break;
                case 30: expected = s.Comment; break;
                case 29: expected = c.FormatValue(float(h.Volume / gas.AirDensity(h.Temperature))); break;
                case 2: expected = c.FormatValue(float(h.Volume)); break;
                case 11: expected = c.FormatValue(h.TotalPressureLoss); break;
                case 26: expected = h.Closed ? "x" : "-"; break;
                case 31: expected = c.FormatValue(h.Temperature); break;
                case 32: expected = h.Type == 0 && h.IsOpened ? "x" : "-"; break;
                }
                EXPECT_EQ(cell, expected) << row.Caption.toStdString() << " column " << c.ID;
                if (c.ID == 2) flows.push_back(cell);
            }
        }
    };
    std::vector<QString> before, after;
    check("before", before);

    {
        TStoreStep step(store, "calc");
        TNetwork network;
        network.SetProject(&store, &gas);
        ASSERT_TRUE(network.LoadFromProject(&store));
        ASSERT_TRUE(network.Check());
        ASSERT_TRUE(network.Calculate());
        ASSERT_TRUE(network.StoreResults());
        TNetworkGraf::ClearGrafDBItems();
        TGlobalMessages::Instance().Clear();
    }
    w->RefreshChildWindow();
    check("after", after);
    EXPECT_NE(after, before);  // the calculated flows are what the rows show now
    CurrentProjektOptions = &options;
}

TEST_F(CatalogueTest, ComplexDeleteAsksOnceNamingHowManyGo) {
    lang.SetTextForTest("IDS_WANTCOMPLEXDELETE+10", "Delete %s sections?");
    lang.SetTextForTest("IDS_SSCOMPLEXDELETE", "Complex delete");
    const int32_t g = a->CreateTableItem(50, 0, "G");
    a->CreateTableItem(51, 0, "r");
    a->CreateTableItem(51, g, "x");
    a->CreateTableItem(51, g, "y");
    auto w = Window(*a);
    const size_t steps = a->UndoList().size();
    // The dialog offers every item; No keeps them all and opens no step.
    Select([](TExportForm& f) { EXPECT_TRUE(f.AllButton->isChecked()); });
    boxes.Answer(MessageBoxResult::No);
    w->ComplexDeleteActionExecute();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("Delete 3 sections?"));
    EXPECT_EQ(boxes.Messages()[0].flags,
              MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion | MessageBoxFlags::DefButton2);
    EXPECT_EQ(a->UndoList().size(), steps);
    EXPECT_EQ(Places(*a).size(), 4u);
    // Nothing ticked: nothing to ask about.
    boxes.Clear();
    Select([](TExportForm& f) { f.SelectedButton->setChecked(true); });
    w->ComplexDeleteActionExecute();
    EXPECT_TRUE(boxes.Messages().empty());
    // Yes: every item goes in one step, the group stays.
    Select([](TExportForm&) {});
    boxes.Answer(MessageBoxResult::Yes);
    w->ComplexDeleteActionExecute();
    const std::vector<std::pair<int16_t, QString>> left = {{50, "G"}};
    EXPECT_EQ(Places(*a), left);
    ASSERT_EQ(a->UndoList().size(), steps + 1);
    EXPECT_EQ(a->UndoList().front().caption, QStringLiteral("Complex delete"));
    EXPECT_EQ(w->RowCount(), 0);
}

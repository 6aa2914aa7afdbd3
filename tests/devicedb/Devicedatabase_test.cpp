// The device database dialog: loading sources (the shipped examples give the build's starter database; bad
// input is reported with file, line and element and leaves nothing half-stored), the tree's types, deleting,
// the export (every item with "all", numbers and characters that read back unchanged), the maintainer tools,
// the download through the dialog, and what closing it does.
#include "Devicedbfixture.h"
#include "Localhttpserver.h"
#include "Zipbuilder.h"

#include "devicedb/Devicedbhierarchy.h"
#include "devicedb/Devicedbset.h"
#include "devicedb/Itemlistitem.h"
#include "devicedb/Mediumitem.h"
#include "devicedb/Ziparchive.h"
#include "devicedb/ui/Devicedatabase.h"
#include "devicedb/ui/Devicedbtree.h"
#include "devicedb/ui/Streamsave.h"
#include "foundation/Compressing.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "platform/ui/Filechooser.h"

#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <map>

namespace {
// Drives the device database dialog without a user: XML is built in memory or written to temporary
// files, fed in through import, load or download, and the outcome is read from the store, the tree
// and the recorded message boxes. Header, Medium and Doc nest into each other to make the input.
// The fixture supplies the store, the languages and scripted answers, and each test opens its own
// form. Closing a form is part of the behaviour under test, since it saves a changed store and
// empties the caches, so the scopes around the forms matter.
QByteArray Header(const QString& name, const QString& path, const QString& extra = {}) {
    return QStringLiteral("<ItemHeader><Date><Year>2024</Year><Month>1</Month><Day>15</Day></Date><ItemPath>%1</ItemPath>"
                          "<ItemName>%2</ItemName>%3</ItemHeader>")
        .arg(path, name, extra)
        .toUtf8();
}
// The result has no root element, so several items can be joined before Doc or the fixture's Write
// adds one. An empty body stands for the default temperatures -30 and 80.
QByteArray Medium(const QString& name, const QString& path = QStringLiteral("Media"), const QString& body = {}) {
    return "<TermaxoDBMedium Type=\"air\">" + Header(name, path) +
           (body.isEmpty() ? QByteArray("<TempMin>-30</TempMin><TempMax>80</TempMax>") : body.toUtf8()) +
           "</TermaxoDBMedium>\n";
}

QByteArray Doc(const QByteArray& items) { return "<TermaxoDB>" + items + "</TermaxoDB>"; }

// Every live entry of a store with its data block, by (kind, name).
std::map<std::pair<int, QString>, QByteArray> LiveEntries(TDeviceDataModuleForm& s) {
    std::map<std::pair<int, QString>, QByteArray> out;
    for (const TDeviceDBTableItem& e : s.Directory()) {
        // Deleted entries stay in the directory and are only marked, so they are passed over.
        if (e.IsDeleted()) continue;
        // The search also selects the entry that the following read takes its data from, so the
        // two calls belong together.
        s.FindTable(e.Kind, e.Name);
        out[{e.Kind, e.Name}] = s.ReadTableData();
    }
    return out;
}

// Gives every dialog test a store, loaded languages and message boxes that record their text and
// take prepared answers.
class DeviceDatabaseDialog : public DeviceStoreFixture {
protected:
    void SetUp() override {
        DeviceStoreFixture::SetUp();
        languages.PackedOnlyForInterface = false;
        languages.LoadLanguages(doc, BinaryDir() + QStringLiteral("/languages/*.xm?"));
        // The tests compare whole message texts, so the language is fixed here. A test that needs
        // another one sets it itself.
        languages.SetLanguage(QStringLiteral("English"));
    }
    std::unique_ptr<TDeviceDatabaseForm> Open(TDeviceDatabaseServices services = {}) {
        return std::make_unique<TDeviceDatabaseForm>(nullptr, std::move(services));
    }
    // The body goes in as it is, so a test can pass broken XML. The open is checked with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    QString Write(const QString& name, const QByteArray& body) {
        const QString file = dir.filePath(QStringLiteral("src/") + name);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TermaxoDB>\n" + body + "</TermaxoDB>\n");
        return file;
    }
    // Returns the first exact match at any depth, or null. The same group name can stand under
    // several device types, and then the caller must pick by type.
    QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text) {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Declared before the languages that are loaded with it, so it is destroyed after them.
    QDomDocument doc;
    TVQLanguages languages;
    ScriptedMessageBoxes boxes;
};
}  // namespace

TEST_F(DeviceDatabaseDialog, TheShippedSourcesLoadIntoTheSameItemsAsTheStarterDatabase) {
    languages.SetLanguage(QStringLiteral("Magyar"));  // the language the build makes the starter database in
    const QString starter = BinaryDir() + QStringLiteral("/share/Tarvoni/Pelmarindax");
    ASSERT_TRUE(QFile::exists(starter + QStringLiteral("/Pelmarindax.wyx")));
    QStringList sources;
    // Sorting by name keeps the load order the same on every run.
    for (const QFileInfo& f : QDir(SourceDir() + QStringLiteral("/examples/devicedb")).entryInfoList({"*.xml"}, QDir::Files, QDir::Name))
        sources << f.absoluteFilePath();
    ASSERT_FALSE(sources.isEmpty());
    {
        ScriptedFileChooser files;
        // The scripted chooser takes several files as one answer, joined by line feeds.
        files.Answer(sources.join('\n'));
        auto form = Open();
        form->LoadClick();
        EXPECT_EQ(form->LastReport().Failed, 0);
        // No problem to tell, only the one count after the load.
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].flags, MessageBoxFlags::IconInformation);
        EXPECT_TRUE(boxes.Messages()[0].text.contains(QString::number(form->LastReport().Stored)));
        EXPECT_GT(form->TreeView->topLevelItemCount(), 0);
    }
    TDeviceDataModuleForm built(starter, kDeviceDatabaseFileName);
    const auto expected = LiveEntries(built);
    const auto loaded = LiveEntries(*store);
    // Guards against a nearly empty starter database, with which the comparison below would prove
    // little.
    EXPECT_GT(expected.size(), 3u);
    // Equal counts, together with every expected key being found, mean that neither side has an
    // extra entry. The data blocks are then compared byte for byte.
    EXPECT_EQ(loaded.size(), expected.size());
    for (const auto& [key, data] : expected) {
        const auto it = loaded.find(key);
        ASSERT_NE(it, loaded.end()) << key.second.toStdString();
        EXPECT_EQ(it->second, data) << key.second.toStdString();
    }
}

TEST_F(DeviceDatabaseDialog, BadInputIsNamedWithFileLineAndElementAndTheLoadGoesOn) {
    // With the check switched on, the item carrying a wrong code is refused, while items without a
    // code still load.
    DeviceDBUseChecksum = true;
    const QString notXml = Write("broken.xml", "<TermaxoDBMedium><unclosed>");
    // The two bad items stand between two good ones, so that Last is stored only if the load goes
    // on after an error.
    const QString mixed =
        Write("mixed.xml", Medium("First") + "<TermaxoDBMedium Type=\"air\">" +
                               Header("Coded", "Media", "<SecurityCode>12345</SecurityCode>") +
                               "<TempMin>0</TempMin></TermaxoDBMedium>\n" +
                               Medium("BadNumber", "Media", "<TempMin>12 apples</TempMin>") + Medium("Last"));
    auto form = Open();
    const TDeviceImportReport r = form->LoadFiles({notXml, mixed});
    // First and Last are stored. The failures are one from the broken file, then Coded and
    // BadNumber.
    EXPECT_EQ(r.Stored, 2);
    EXPECT_EQ(r.Failed, 3);  // the item of the broken file too
    // One box for the load: what it stored, then the problems in their order.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    const QString summary = boxes.Messages()[0].text;
    EXPECT_EQ(boxes.Messages()[0].flags, MessageBoxFlags::IconWarning);
    EXPECT_TRUE(summary.startsWith("Items stored in the device database: 2. Not loaded because of errors: 3.\n\n"))
        << summary.toStdString();
    // indexOf gives -1 for a missing text, so the chain checks presence and order at once: the
    // first must be at least 0 and each later one greater.
    const qsizetype broken = summary.indexOf("broken.xml"), coded = summary.indexOf("Coded"),
                    apples = summary.indexOf("<TempMin> 12 apples");
    EXPECT_TRUE(broken >= 0 && coded > broken && apples > coded) << summary.toStdString();
    EXPECT_TRUE(summary.contains("mixed.xml (")) << summary.toStdString();
    for (const char* name : {"First", "Last"}) EXPECT_TRUE(store->FindTable(kMediumType, name)) << name;
    // Nothing half-stored: neither entry nor catalogue line for the failed items.
    for (const char* name : {"Coded", "BadNumber"}) EXPECT_FALSE(store->FindTable(kMediumType, name)) << name;
    EXPECT_EQ(Node(form->TreeView, "Coded"), nullptr);
    EXPECT_NE(Node(form->TreeView, "Last"), nullptr);
}

TEST_F(DeviceDatabaseDialog, TreeNodesTakeTheirTypeFromTheirDataAndGroupsDeleteWithTheirSubgroups) {
    // The group names are chosen for the deletion below: G\Sub lies inside G, GX only begins with
    // the same letter, and the piece list has a G of its own.
    ASSERT_EQ(ImportDeviceXml(*store, Doc(Medium("A", "G") + Medium("B", "G\\Sub") + Medium("C", "GX") +
                                          "<TermaxoDBPieceList>" + Header("P", "G") + "</TermaxoDBPieceList>")), 4);
    auto form = Open();
    QTreeWidget* tree = form->TreeView;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    // Captions that say nothing about the type (or say another one) do not change it.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) tree->topLevelItem(i)->setText(0, DeviceTypeCaption(kAirPathType));
    QTreeWidgetItem* b = Node(tree, "B");
    ASSERT_NE(b, nullptr);
    tree->setCurrentItem(b);
    QString name, path;
    // The call returns the device type and fills in the name and group path of the selected node.
    EXPECT_EQ(form->SelectedEntry(name, path), kMediumType);
    EXPECT_EQ(name, "B");
    EXPECT_EQ(path, "G\\Sub");

    // The medium group G (with its subgroup), asked with No as the default; the piece list's G stays.
    QTreeWidgetItem* group = nullptr;
    // Two nodes are called G, so the type decides which one is deleted.
    for (QTreeWidgetItem* n : tree->findItems("G", Qt::MatchExactly | Qt::MatchRecursive))
        if (DeviceNodeType(n) == kMediumType) group = n;
    ASSERT_NE(group, nullptr);
    tree->setCurrentItem(group);
    // The answer has to be in place before the click, because the question is asked during it.
    boxes.Answer(MessageBoxResult::Yes);
    form->DeleteClick();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.contains("G"));
    EXPECT_EQ(boxes.Messages()[0].flags, MessageBoxFlags::YesNo | MessageBoxFlags::IconQuestion | MessageBoxFlags::DefButton2);
    EXPECT_FALSE(store->FindTable(kMediumType, "A"));
    EXPECT_FALSE(store->FindTable(kMediumType, "B"));
    // C must survive: a plain prefix comparison of the paths would have taken GX along with G.
    EXPECT_TRUE(store->FindTable(kMediumType, "C"));
    EXPECT_TRUE(store->FindTable(kPieceListType, "P"));
    EXPECT_EQ(Node(form->TreeView, "Sub"), nullptr);
    // A catalogue root deletes nothing and asks nothing.
    form->TreeView->setCurrentItem(form->TreeView->topLevelItem(0));
    form->DeleteClick();
    // Still the one box from before, so the click on the root has asked nothing.
    EXPECT_EQ(boxes.Messages().size(), 1u);
}

TEST_F(DeviceDatabaseDialog, ADeleteKeepsTheOpenedGroupsOpenAndChoosesTheNearestNodeLeft) {
    ASSERT_EQ(ImportDeviceXml(*store, Doc(Medium("A", "G\\Sub") + Medium("B", "G\\Sub") + Medium("C", "H"))), 3);
    auto form = Open();
    QTreeWidget* tree = form->TreeView;
    QTreeWidgetItem* a = Node(tree, "A");
    ASSERT_NE(a, nullptr);
    // Opens the whole chain from the item's group up to the root, which is the same chain checked
    // after the deletion.
    for (QTreeWidgetItem* n = a->parent(); n; n = n->parent()) n->setExpanded(true);
    tree->setCurrentItem(a);
    boxes.Answer(MessageBoxResult::Yes);
    form->DeleteClick();
    ASSERT_FALSE(store->FindTable(kMediumType, "A"));
    // The node is looked up again by its text, and the deleted item's pointer is not used any
    // more.
    QTreeWidgetItem* b = Node(tree, "B");
    ASSERT_NE(b, nullptr);
    for (QTreeWidgetItem* n = b->parent(); n; n = n->parent()) EXPECT_TRUE(n->isExpanded()) << n->text(0).toStdString();
    // The selection goes to the group although the neighbour B is still there.
    EXPECT_EQ(tree->currentItem(), b->parent());  // the deleted item's group
    EXPECT_FALSE(Node(tree, "H")->isExpanded());  // what was closed stays closed
}

TEST_F(DeviceDatabaseDialog, ExportWithAllWritesEveryItemThatReadsBackUnchanged) {
    const QString odd = QStringLiteral("Levegő € 中");  // ő is in ISO-8859-2, € and 中 are not
    // The numbers carry seven or eight significant digits, so an export that rounded to six would
    // change the stored records. The piece list adds a second device type to the round trip.
    ASSERT_EQ(ImportDeviceXml(*store, Doc(Medium(odd, "Közegek",
                                             "<TempMin>-12.345678</TempMin><TempMax>0.1</TempMax><Characteristic Mode=\"polinom\">"
                                             "<Name>ro</Name><PolinomValue>1.2345678e-5</PolinomValue><PolinomValue>1.292</PolinomValue>"
                                             "</Characteristic>") +
                                          Medium("Second") + "<TermaxoDBPieceList>" + Header("P", "G") +
                                          "<ListItem Type=\"TERMAXO32MEDIUM\"><Name>n</Name><Quantity>0.3333333</Quantity></ListItem>"
                                          "</TermaxoDBPieceList>")), 3);
    const auto before = LiveEntries(*store);
    DeviceDBSet set(true);  // nothing ticked, "all items" chosen
    ASSERT_TRUE(set.AllSelected());
    const QString file = dir.filePath("export.xml");
    TDeviceDatabaseForm::ExportSet(set, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-2\""));
    // These are the decimal character references of € (8364) and 中 (20013), which the file's
    // encoding cannot hold directly.
    EXPECT_TRUE(text.contains("&#8364;") && text.contains("&#20013;")) << text.toStdString();

    // Loaded into an empty database, the export gives the same item records.
    QTemporaryDir other;
    TDeviceDataModuleForm fresh(other.path(), kDeviceDatabaseFileName);
    // Forms work on this global store pointer, so it is turned to the empty database for the
    // import and back again before that database goes out of scope.
    DeviceStore = &fresh;
    {
        // The inner block closes the form while the pointer still leads to the new database, so
        // the saving on close goes there too.
        auto form = Open();
        form->LoadFiles({file});
    }
    DeviceStore = store.get();
    const auto after = LiveEntries(fresh);
    for (const auto& [key, data] : before) {
        // Catalogue entries are left out, as the comparison is about the items themselves.
        if (TDeviceDataModuleForm::IsCatalogueKind(int16_t(key.first))) continue;
        const auto it = after.find(key);
        ASSERT_NE(it, after.end()) << key.second.toStdString();
        // The contents are compared unpacked, so the packed bytes need not agree.
        EXPECT_EQ(Compressing::Unpack(it->second, 1 << 20), Compressing::Unpack(data, 1 << 20)) << key.second.toStdString();
    }

    // Only the ticked ones without "all"; none ticked gives an empty document.
    set.SetAllSelected(false);
    TDeviceDatabaseForm::ExportSet(set, file);
    // The file object is still open from the first reading, and Qt refuses to open it twice.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray empty = f.readAll();
    EXPECT_TRUE(empty.contains("<TermaxoDB>") && !empty.contains("TermaxoDBMedium")) << empty.toStdString();
}

TEST_F(DeviceDatabaseDialog, MaintainerToolsShowTheSecurityCodeOfAnItemAndListAGroup) {
    ASSERT_EQ(ImportDeviceXml(*store, Doc(Medium("A", "G") + Medium("B", "G"))), 2);
    TDeviceDatabaseServices services;
    auto plain = Open();
    // The form is never shown, so isVisible would be false in both modes. isVisibleTo asks whether
    // the control would appear together with its form.
    EXPECT_FALSE(plain->CodeChecking->isVisibleTo(plain.get()));
    services.MaintainerMode = true;
    auto form = Open(services);
    EXPECT_TRUE(form->CodeChecking->isVisibleTo(form.get()));
    // The plain check value is the last four bytes of the stored block; with an id it is enciphered.
    store->FindTable(kMediumType, "A");
    const QByteArray block = store->ReadTableData();
    const auto last = reinterpret_cast<const uint8_t*>(block.constData() + block.size() - 4);
    // Puts the four bytes together with the lowest first: 01 02 00 00 gives 1 + 2 * 256 = 513. The
    // top byte is made unsigned before the shift, so that a value above 127 does not overflow an
    // int.
    const int32_t value = int32_t(last[0] | last[1] << 8 | last[2] << 16 | uint32_t(last[3]) << 24);
    EXPECT_EQ(form->MakeSecurityCodeElement("A", "G", kMediumType),
              QStringLiteral("<SecurityCode Language=\"EN\">%1</SecurityCode>").arg(value));
    form->DBID->setText("KEY");
    const QString coded = form->MakeSecurityCodeElement("A", "G", kMediumType);
    EXPECT_TRUE(coded.contains(">KEY_")) << coded.toStdString();
    // The coded element is what the import accepts for exactly this item.
    DeviceDBUseChecksum = true;
    // Name, group and content repeat the stored item A, because the code was made from exactly
    // that item.
    const QString src = Write("coded.xml", "<TermaxoDBMedium Type=\"air\">" + Header("A", "G", coded) +
                                               "<TempMin>-30</TempMin><TempMax>80</TempMax></TermaxoDBMedium>\n");
    boxes.Answer(MessageBoxResult::Yes);
    EXPECT_EQ(form->LoadFiles({src}).Stored, 1);
    ASSERT_EQ(boxes.Messages().size(), 1u);  // only the count
    EXPECT_EQ(boxes.Messages()[0].text, "Items stored in the device database: 1.");
    boxes.Clear();

    QTreeWidgetItem* group = Node(form->TreeView, "G");
    ASSERT_NE(group, nullptr);
    QStringList list;
    form->AddCodeList(group, list);
    // The group name comes first, and the code lines of the two items stand at positions 2 and 5.
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list[0], "G");
    EXPECT_TRUE(list[2].startsWith("    <SecurityCode"));
    EXPECT_TRUE(list[5].startsWith("    <SecurityCode"));
}

TEST_F(DeviceDatabaseDialog, DownloadNeedsAServerAndLoadsTheChosenEntries) {
    TDeviceDatabaseServices services;
    {
        // No server address is set in these services. The button stays enabled all the same, and
        // the click answers with a message.
        auto form = Open(services);
        EXPECT_EQ(form->ZipName->currentText(), "pelmarindax.zip");
        EXPECT_TRUE(form->DownLoadButton->isEnabled());
        form->DownLoadButtonClick();
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_TRUE(boxes.Messages()[0].text.contains("No server")) << boxes.Messages()[0].text.toStdString();
    }
    boxes.Clear();
    LocalHttpServer server;
    server.body = MakeZip({{"db/one.xml", "<TermaxoDB>" + Medium("One") + "</TermaxoDB>"},
                           {"db/two.xml", "<TermaxoDB>" + Medium("Two") + "</TermaxoDB>"}});
    // Open takes the services by value, so the address and the chooser below must be set before
    // the form is made.
    services.ServerAddress = server.Base();
    QStringList listed;
    // Takes the place of the selection dialog: it notes every entry offered and picks index 1, the
    // second one. The list it fills is declared before the form and so outlives it.
    services.ChooseEntries = [&](QWidget*, const TZipArchive& archive) {
        for (int i = 0; i < archive.Count(); ++i) listed << archive.EntryAt(i).Name;
        return QVector<int>{1};
    };
    auto form = Open(services);
    form->DownLoadButtonClick();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Items stored in the device database: 1.");
    boxes.Clear();
    // The requested path is made from /database/ and the name in the ZipName box.
    EXPECT_EQ(server.requestPath, "/database/pelmarindax.zip");
    EXPECT_EQ(listed, (QStringList{"db/one.xml", "db/two.xml"}));
    EXPECT_TRUE(store->FindTable(kMediumType, "Two"));
    EXPECT_FALSE(store->FindTable(kMediumType, "One"));
    EXPECT_NE(Node(form->TreeView, "Two"), nullptr);

    // A failed download is one warning with the reason.
    server.status = 404;
    form->DownLoadButtonClick();
    // The boxes were cleared after the successful download, so this count belongs to the failed
    // one alone.
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.contains("404"));
}

TEST_F(DeviceDatabaseDialog, ManyDamagedEntriesGiveOneSummaryAndAnOversizedEntryStopsNoOther) {
    QVector<ZipEntrySpec> entries;
    // The number is padded to two digits, giving bad00 to bad19.
    for (int i = 0; i < 20; ++i) entries.push_back({QStringLiteral("db/bad%1.xml").arg(i, 2, 10, QLatin1Char('0')), "not < xml"});
    // One entry claims 4 GB: it is passed over, and the entries after it load.
    entries.push_back({"db/claims4gb.xml", "<TermaxoDB/>", QDateTime(QDate(2024, 3, 14), QTime(12, 30)), false, 0, 0xFFFFFFFFll});
    // The good entry comes last, so it is stored only if none of the 21 before it ends the load.
    entries.push_back({"db/good.xml", "<TermaxoDB>" + Medium("Good") + "</TermaxoDB>"});
    LocalHttpServer server;
    server.body = MakeZip(entries);
    TDeviceDatabaseServices services;
    services.ServerAddress = server.Base();
    // Chooses every entry, so the damaged ones are really tried.
    services.ChooseEntries = [](QWidget*, const TZipArchive& archive) {
        QVector<int> all;
        for (int i = 0; i < archive.Count(); ++i) all << i;
        return all;
    };
    auto form = Open(services);
    form->DownLoadButtonClick();
    EXPECT_TRUE(store->FindTable(kMediumType, "Good"));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    const QString summary = boxes.Messages()[0].text;
    for (const char* named : {"db/bad00.xml", "db/bad04.xml"}) EXPECT_TRUE(summary.contains(QLatin1String(named))) << named;
    EXPECT_FALSE(summary.contains("db/bad05.xml"));
    // There are 20 damaged entries and one oversized, 21 in all. The summary names the first five,
    // bad00 to bad04, and 21 - 5 = 16 are only counted.
    EXPECT_TRUE(summary.contains("16 more problems (21 in all)")) << summary.toStdString();
    // The report keeps the full list, so the oversized entry can be found here although the
    // summary cuts it off.
    EXPECT_TRUE(form->LastReport().Problems.join('\n').contains("db/claims4gb.xml"));
}

TEST_F(DeviceDatabaseDialog, ClosingSavesOnlyAChangedDatabaseAndAlwaysEmptiesTheCaches) {
    ASSERT_EQ(ImportDeviceXml(*store, Doc(Medium("A"))), 1);
    // Saving first gives an unmodified store, so a later change of the file time could only come
    // from the form.
    store->SaveDatabase();
    const QString file = store->GetFileName();
    const QDateTime saved = QFileInfo(file).lastModified();
    const int32_t generation = StreamSave().Generation();
    // Puts one item into the cache, without which the empty cache after closing would prove
    // nothing.
    ASSERT_NE(MediumCache().GetItem("A"), nullptr);
    // Opens a form and destroys it at once: a close with nothing changed.
    Open().reset();
    EXPECT_EQ(MediumCache().Count(), 0);
    EXPECT_EQ(QFileInfo(file).lastModified(), saved);
    EXPECT_FALSE(store->IsModified());
    // The generation goes up by one on closing even when nothing was saved.
    EXPECT_EQ(StreamSave().Generation(), generation + 1);
    {
        // Loading alone leaves the store modified. The save comes at the end of this block, when
        // the form is destroyed.
        auto form = Open();
        form->LoadFiles({Write("b.xml", Medium("B"))});
        EXPECT_TRUE(store->IsModified());
    }
    EXPECT_FALSE(store->IsModified());
    // Reopening reads the database from disk, which shows that B was really written.
    Reopen();
    EXPECT_TRUE(store->FindTable(kMediumType, "B"));
}

TEST_F(DeviceDatabaseDialog, DeleteAndLoadKeepTheOpenNodesAndTheSelection) {
    // B2 keeps the subgroup Sub alive after B is deleted, so there is a group left to select.
    ASSERT_EQ(ImportDeviceXml(*store, Doc(Medium("A", "G") + Medium("B", "G\\Sub") + Medium("B2", "G\\Sub") +
                                          Medium("C", "GX"))), 4);
    auto form = Open();
    QTreeWidget* tree = form->TreeView;
    // Looks the node up afresh on each call, so the checks do not hold pointers across a deletion
    // or a load.
    auto group = [&](const QString& text) {
        QTreeWidgetItem* n = Node(tree, text);
        EXPECT_NE(n, nullptr) << text.toStdString();
        return n;
    };
    // Each named group is opened together with all its parents. GX is left closed as the
    // counterexample.
    for (const char* open : {"G", "Sub"}) {
        for (QTreeWidgetItem* n = group(open); n; n = n->parent()) n->setExpanded(true);
    }
    tree->setCurrentItem(Node(tree, "B"));
    boxes.Answer(MessageBoxResult::Yes);
    form->DeleteClick();
    ASSERT_EQ(Node(tree, "B"), nullptr);
    // The open groups stay open, the closed one closed; the deleted item's group becomes the selection.
    auto expectState = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(group("G")->isExpanded());
        EXPECT_TRUE(group("G")->parent()->isExpanded());
        EXPECT_TRUE(group("Sub")->isExpanded());
        EXPECT_FALSE(group("GX")->isExpanded());
        // Inside this lambda a failed ASSERT leaves only the lambda, and the test itself goes on.
        ASSERT_NE(tree->currentItem(), nullptr);
        EXPECT_EQ(tree->currentItem(), group("Sub"));
        EXPECT_TRUE(form->Delete->isEnabled());
    };
    expectState("after the deletion");
    // A load keeps them too, also where it adds to an open group.
    form->LoadFiles({Write("more.xml", Medium("D", "G\\Sub") + Medium("E", "New"))});
    // D was added to the selected group and E to a new one, yet neither may move the selection.
    expectState("after the load");
    EXPECT_NE(Node(tree, "D"), nullptr);
    EXPECT_FALSE(group("New")->isExpanded());
}

TEST_F(DeviceDatabaseDialog, TheLoadCountSpeaksTheUsersLanguage) {
    struct Case {
        const char* language;
        const char* report;
    } cases[] = {{"English", "Items stored in the device database: 1. Kept unchanged: 1."},
                 {"Magyar", "Az eszköz adatbázisba tárolt elemek: 1. Változatlanul hagyva: 1."}};
    // Old is already stored, so each load below meets one duplicate and asks whether to overwrite
    // it.
    ASSERT_EQ(ImportDeviceXml(*store, Doc(Medium("Old"))), 1);
    TDeviceDatabaseServices services;
    services.AskOverwrite = [](QWidget*, const QString&, const QString&) { return false; };
    // The language is part of the new item's name, because the store is kept between the rounds
    // and a repeated name would count as a second duplicate.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        languages.SetLanguage(QString::fromLatin1(c.language));
        boxes.Clear();
        auto form = Open(services);
        // The old one is kept (No to the overwrite question), a new one is stored.
        form->LoadFiles({Write("two.xml", Medium("Old") + Medium(QStringLiteral("New ") + c.language))});
        ASSERT_EQ(boxes.Messages().size(), 1u);
        // Both sides are compared as UTF-8 bytes, which toStdString delivers.
        EXPECT_EQ(boxes.Messages()[0].text.toStdString(), c.report);
    }
}

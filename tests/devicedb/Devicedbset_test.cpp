// Selection sets: set files written and read back, damaged files refused with the selection kept, the last
// set file in the registry, the iteration over the selection and the trees of a set.
#include "devicedb/Devicedbfixture.h"
#include "devicedb/Devicedbhierarchy.h"
#include "devicedb/Devicedbset.h"
#include "devicedb/ui/Devicedbtree.h"
#include "devicedb/ui/Streamsave.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Registry.h"

#include <QFile>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Fills a store with two media and three air-path elements, then checks how selections of them
// move between set objects, set files, the registry and tree widgets. Tests select items by name,
// save or load a set, and compare the names that come out selected. The registry value and the
// global DeviceSet pointer outlive a single set object, so the test that changes them puts them
// back. The saved tree states at the end need no database, only tree widgets.
class Sets : public DeviceStoreFixture {
protected:
    // The base set-up has to run first, since Catalogue writes into the store it provides.
    void SetUp() override {
        DeviceStoreFixture::SetUp();
        languages.SetTextForTest("IDS_DEVICEDBTYPES+10", "Media");
        languages.SetTextForTest("IDS_DEVICEDBTYPES+14", "Air-path elements");
        Catalogue(10, {{"air", "Media"}, {"water", "Media"}});
        Catalogue(14, {{"Ablak", "Openings\\Windows"}, {"Ajtó", "Openings\\Doors"}, {"Kürtő", "Shafts"}});
    }
    // Gives each item both a store entry and a catalogue line. The entries get no data, which is
    // enough here because sets work with names and paths only.
    void Catalogue(int16_t type, std::vector<std::pair<QString, QString>> items) {
        DeviceDBHierarchy c;
        c.SetType(type);
        for (const auto& [name, path] : items) {
            store->CreateTableItem(type, name);
            c.SetItem(name, path);
        }
        c.Save();
    }
    // Leaves exactly the given names selected, as the old selection is cleared first. A name the
    // catalogue lacks is skipped silently, so a misspelt one shows up only in the later
    // comparison.
    static void Select(DeviceDBSet& set, int type, const QStringList& names) {
        DeviceDBHierarchy* c = set.GetHierarchy(type);
        c->ClearSelection();
        for (const QString& n : names) {
            int at;
            if (c->FindName(n, at)) c->SetSelected(at, true);
        }
    }
    // Lists the names in catalogue order, whatever order they were selected in; expected lists
    // have to follow that order.
    static QStringList Selected(const DeviceDBSet& set, int type) {
        QStringList out;
        const DeviceDBHierarchy* c = set.GetHierarchy(type);
        for (int i = 0; i < c->Count(); ++i)
            if (c->IsSelected(i)) out << c->Names()[i];
        return out;
    }
    TVQLanguages languages;
    QString File(const QString& name) const { return dir.filePath(name); }
    static void Write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Uses the program's own string writer, so the expected bytes below test the layout of a set file
// and not the encoding of its strings.
QByteArray String(const QByteArray& utf8) {
    MyMemoryStream s;
    WriteItemString(s, QString::fromUtf8(utf8));
    return s.Data();
}
QByteArray Count(int32_t n) {
    MyMemoryStream s;
    WriteLong(s, n);
    return s.Data();
}
}  // namespace

TEST_F(Sets, SetFileFormAndRoundTrip) {
    DeviceDBSet set(true);
    set.SaveSetFile(File("empty.set"));
    QByteArray expected = String("2.0 Set file");
    // The file has a section for each type from 0 to 14, made of a name and a count. Types without
    // a section name still write an empty string and a zero count, so the sections keep their
    // places.
    for (int type = 0; type < 15; ++type)
        expected += String(type == 1 ? "[ITEMLISTS]" : type == 10 ? "[MEDIUMS]" : type == 14 ? "[BRIVOLA]" : "") + Count(0);
    EXPECT_EQ(Read(File("empty.set")), expected);

    Select(set, 14, {"Ajtó", "Kürtő"});
    Select(set, 10, {"water"});
    set.SaveSetFile(File("two.set"));
    EXPECT_EQ(set.SetName(), File("two.set"));

    DeviceDBSet other(true);
    ASSERT_TRUE(other.LoadSetFile(File("two.set")));
    EXPECT_EQ(Selected(other, 14), (QStringList{"Ajtó", "Kürtő"}));
    EXPECT_EQ(Selected(other, 10), QStringList{"water"});

    QString name, path;
    int type = 0;
    QStringList walked;
    while (other.NextSelectedItem(name, path, type)) walked << QString::number(type) + ":" + name + ":" + path;
    // The walk goes by type and then by catalogue order, so the medium comes first although the
    // elements were selected before it.
    EXPECT_EQ(walked, (QStringList{"10:water:Media", "14:Ajtó:Openings\\Doors", "14:Kürtő:Shafts"}));
    EXPECT_TRUE(other.NextSelectedItem(name, path, type));  // starts again after the end

    // A set built with false offers no items and refuses even a sound set file, by its return
    // value and without an exception.
    DeviceDBSet plain(false);
    EXPECT_FALSE(plain.NextSelectedItem(name, path, type));
    EXPECT_FALSE(plain.LoadSetFile(File("two.set")));

    // A name the database no longer holds is ignored; the others are selected.
    Write(File("gone.set"), String("2.0 Set file") + String("[BRIVOLA]") + Count(2) + String("Nincs") + String("Ablak"));
    ASSERT_TRUE(other.LoadSetFile(File("gone.set")));
    EXPECT_EQ(Selected(other, 14), QStringList{"Ablak"});
}

TEST_F(Sets, DamagedSetFilesAreRefusedAndTheSelectionStays) {
    DeviceDBSet set(true);
    Select(set, 14, {"Ablak"});
    const QByteArray head = String("2.0 Set file") + String("[BRIVOLA]");
    struct Case { const char* what; QByteArray bytes; };
    // The counts test that a number from the file is checked before it is used. In the row with a
    // sound first section, "Ajtó" has already been read when the damage is met, so the selection
    // may change only after the whole file has been read.
    const Case cases[] = {
        {"other header", String("1.0 Set file") + String("[BRIVOLA]") + Count(0)},
        {"huge count", head + Count(0x7fffffff) + String("Ajtó")},
        {"negative count", head + Count(-1)},
        {"string past the end", head + Count(1) + QByteArray::fromHex("0a00414243")},
        {"damage after a sound section", head + Count(1) + String("Ajtó") + String("[MEDIUMS]") + Count(3)},
        {"empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so the count of one message below belongs to this file
        // alone.
        ScriptedMessageBoxes boxes;
        Write(File("bad.set"), c.bytes);
        EXPECT_FALSE(set.LoadSetFile(File("bad.set"))) << c.what;
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.what;
        EXPECT_TRUE(boxes.Messages()[0].text.endsWith(" [" + File("bad.set") + "]")) << c.what;
        EXPECT_EQ(boxes.Messages()[0].flags, MessageBoxFlags::IconWarning);
        EXPECT_EQ(Selected(set, 14), QStringList{"Ablak"}) << c.what;
    }
    // A file that can't be opened raises an exception, unlike a damaged one, which gives a warning
    // box and false.
    EXPECT_THROW(set.LoadSetFile(File("missing.set")), Exception);
}

TEST_F(Sets, LastSetFileAtStartAndExit) {
    DeviceDBSet set(true);
    Select(set, 14, {"Kürtő"});
    set.SaveSetFile(File("last.set"));
    set.SaveLastSetFile();  // all items chosen: no set file to remember
    Registry reg;
    ASSERT_TRUE(OpenProgramKey(reg));
    EXPECT_EQ(reg.ReadString("LastSetFile"), "");
    // A new set starts with all items chosen; only after this is switched off does the next call
    // write the file name to the registry.
    set.SetAllSelected(false);
    set.SaveLastSetFile();
    EXPECT_EQ(reg.ReadString("LastSetFile"), File("last.set"));

    DeviceDBSet next(true);
    next.LoadLastSetFile();
    // Loading the remembered file also switches the set from all items to the selection of the
    // file.
    EXPECT_FALSE(next.AllSelected());
    EXPECT_EQ(Selected(next, 14), QStringList{"Kürtő"});

    reg.WriteString("LastSetFile", File("missing.set"));
    DeviceDBSet failed(true);
    // LoadSetFile throws for a missing file, but at program start this must not get out: the set
    // simply stays at all items.
    failed.LoadLastSetFile();
    EXPECT_TRUE(failed.AllSelected());
    reg.WriteString("LastSetFile", "");

    DeviceSet = &next;
    EXPECT_FALSE(DeviceDBSet::IsAllSelected());
    // Cleared before "next" goes out of scope, or the global would point to a dead object. Without
    // a set, all items count as selected.
    DeviceSet = nullptr;
    EXPECT_TRUE(DeviceDBSet::IsAllSelected());
}

TEST_F(Sets, TreesOfTheSetFollowTheSelectionAndTheChecks) {
    DeviceDBSet set(true);
    Select(set, 14, {"Ablak"});
    set.SetAllSelected(false);
    QTreeWidget tree;
    FillTree(set, &tree, {14}, false, true, true);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(root->text(0), set.GetHierarchy(14)->Caption());
    ASSERT_EQ(root->childCount(), 1);  // only the selected item's groups
    // The path "Openings\Windows" becomes two nested nodes above the item. "Doors" and "Shafts"
    // are absent, as nothing in them is selected.
    EXPECT_EQ(root->child(0)->child(0)->child(0)->text(0), "Ablak");

    tree.clear();
    set.SetAllSelected(true);  // all items whatever the flags
    FillTree(set, &tree, {0, 10, 14}, true, true, true);
    // Three types are asked for but only two roots appear, since type 0 has no items to show.
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    const QString caption = set.GetHierarchy(14)->Caption();
    // The order of the two roots is left open here, so the root is found by its caption.
    QTreeWidgetItem* elements = tree.topLevelItem(0)->text(0) == caption ? tree.topLevelItem(0) : tree.topLevelItem(1);
    QTreeWidgetItem* openings = elements->child(0);
    EXPECT_EQ(openings->text(0), "Openings");
    EXPECT_EQ(NodeStateIndex(openings), 2);  // one of its two items ticked
    ToggleNode(openings);
    // Toggling a partly ticked group ticks all of it: "Ajtó" joins "Ablak" and the state goes from
    // 2 to 1. The root stays at 2 because "Kürtő" is still unticked.
    EXPECT_EQ(NodeStateIndex(openings), 1);
    EXPECT_EQ(NodeStateIndex(elements), 2);
    // Ticks live only in the tree until this call copies them into the set.
    ReadChecks(set, &tree);
    EXPECT_EQ(Selected(set, 14), (QStringList{"Ablak", "Ajtó"}));

    tree.clear();
    FillTree(set, &tree, {0}, false, true, false);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST(SavedTreeStates, SlotsGenerationsAndShapes) {
    TStreamSave states;
    QTreeWidget tree;
    // The tab and backslash in the text must come back unchanged, whatever characters the saved
    // form uses between its parts.
    auto* a = new QTreeWidgetItem(&tree, QStringList{"a\tb\\c"});
    a->setData(0, Qt::UserRole, 0);
    auto* child = new QTreeWidgetItem(a, QStringList{"child"});
    child->setData(0, Qt::UserRole, 15);
    new QTreeWidgetItem(child, QStringList{"size"});
    child->child(0)->setData(0, Qt::UserRole, -1);
    new QTreeWidgetItem(&tree, QStringList{"second"});

    // Valid slots are 0 to 15; the numbers just outside are refused, not clamped.
    EXPECT_FALSE(states.Restore(&tree, -1));
    EXPECT_FALSE(states.Restore(&tree, 16));
    // With -1 the call picks a free slot and returns its number, which the caller keeps for
    // Restore.
    const int slot = states.Save(&tree, -1);
    ASSERT_EQ(slot, 0);
    QTreeWidget copy;
    ASSERT_TRUE(states.Restore(&copy, slot));
    ASSERT_EQ(copy.topLevelItemCount(), 2);
    QTreeWidgetItem* ra = copy.topLevelItem(0);
    EXPECT_EQ(ra->text(0), "a\tb\\c");
    // The source node was never expanded, so it is Restore that opens nodes with children.
    EXPECT_TRUE(ra->isExpanded());
    ASSERT_EQ(ra->childCount(), 1);
    EXPECT_EQ(ra->child(0)->data(0, Qt::UserRole).toInt(), 15);
    EXPECT_EQ(ra->child(0)->child(0)->data(0, Qt::UserRole).toInt(), -1);
    EXPECT_EQ(copy.topLevelItem(1)->text(0), "second");

    // A new generation makes the states saved so far stale: the slot number is still valid, but
    // Restore returns false until the slot is saved again.
    states.NextGeneration();
    EXPECT_FALSE(states.Restore(&copy, slot));
    EXPECT_EQ(copy.topLevelItemCount(), 2);  // untouched
    QTreeWidget small;
    new QTreeWidgetItem(&small, QStringList{"only"});
    EXPECT_EQ(states.Save(&small, slot), slot);
    ASSERT_TRUE(states.Restore(&copy, slot));
    // Restore replaces what the tree held; the two earlier roots are gone and only the new one is
    // left.
    ASSERT_EQ(copy.topLevelItemCount(), 1);
    EXPECT_EQ(copy.topLevelItem(0)->childCount(), 0);

    QTreeWidget empty;
    EXPECT_EQ(states.Save(&empty, slot), slot);
    // An empty tree is a valid saved state, so Restore succeeds and clears the target, unlike the
    // failed call above.
    EXPECT_TRUE(states.Restore(&copy, slot));
    EXPECT_EQ(copy.topLevelItemCount(), 0);

    // Slot 0 is in use again in this generation, so the free ones handed out are 1 to 15.
    for (int i = 1; i < 16; ++i) EXPECT_EQ(states.Save(&tree, -1), i);
    EXPECT_EQ(states.Save(&tree, -1), -1);
    // With all slots full, a request for a new one returns -1, yet a slot named by its number can
    // still be overwritten.
    EXPECT_EQ(states.Save(&tree, 3), 3);
}

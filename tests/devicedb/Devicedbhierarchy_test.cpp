// Per-type catalogues: the dated record forms, group deletion, selections and set-file parts.
#include "Devicedbfixture.h"
#include "devicedb/Devicedbhierarchy.h"
#include "platform/Codepage.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

#include <QDomDocument>

namespace {
class Catalogues : public DeviceStoreFixture {
protected:
    QByteArray Record(QDate* date = nullptr) {
        MemoryStream s;
        if (store->FindTable(0x4000 + 14, "Hierarchy")) store->ReadTable(s);
        if (date) *date = store->CurrentDate();
        return s.Data();
    }
    void PutRecord(const QByteArray& bytes, QDate date) {
        store->CreateTableItem(0x4000 + 14, "Hierarchy");
        store->WriteTable(MemoryStream(bytes));
        store->SetCurrentDate(date);
    }
};
}  // namespace

TEST_F(Catalogues, RecordFormsByDate) {
    DeviceDBHierarchy h;
    h.SetType(14);
    h.SetItem("a", "X\\Y");
    h.SetItem(QString::fromUtf8("ő"), "");
    h.SaveHierarchy(*store);
    QDate date;
    EXPECT_EQ(Record(&date), Hex("0200 0200 6100 0400 585C5900 0300 C59100 0100 00"));
    EXPECT_EQ(date, QDate(1901, 2, 1));
    h.SetItemWithMask("b", "X", 4);
    h.Save();
    EXPECT_EQ(Record(&date).right(10), Hex("0200 6200 0200 5800 0400"));
    EXPECT_EQ(date, QDate(1901, 2, 2));
    EXPECT_EQ(h.Masks(), (QVector<int16_t>{0, 0, 4}));  // one mask per item, also for the items read without

    DeviceDBHierarchy back;
    back.SetType(14);
    back.LoadHierarchy();
    EXPECT_EQ(back.Names(), (QStringList{"a", QString::fromUtf8("ő"), "b"}));
    EXPECT_EQ(back.Paths(), (QStringList{"X\\Y", "", "X"}));
    EXPECT_EQ(back.Masks(), (QVector<int16_t>{0, 0, 4}));

    // January: code page 1250 strings; day 2: with masks.
    PutRecord(Hex("0100 0200 F500 0100 00 1000"), QDate(1901, 1, 2));
    back.LoadHierarchy();
    EXPECT_EQ(back.Names(), QStringList{FromCp1250(QByteArray("\xF5"))});
    EXPECT_EQ(back.Masks(), QVector<int16_t>{16});
    // A record that ends too early is a read error.
    PutRecord(Hex("0300 0200 6100 0100 00"), QDate(1901, 2, 1));
    EXPECT_THROW(back.LoadHierarchy(), Exception);
    // No record: an empty catalogue.
    DeviceDBHierarchy none;
    none.SetType(10);
    none.LoadHierarchy();
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(Catalogues, ItemsAndGroupDeletion) {
    DeviceDBHierarchy h;
    h.SetType(14);
    const char* items[][2] = {{"1", "A\\B"}, {"2", "A\\B\\C"}, {"3", "A\\BC"}, {"4", "A"}, {"5", ""}};
    for (auto& it : items) {
        store->CreateTableItem(14, it[0]);
        h.SetItem(it[0], it[1]);
    }
    h.SetItem("1", "A\\B");  // an existing name changes only its path
    EXPECT_EQ(h.Count(), 5);
    h.DeleteItems("A\\B");
    EXPECT_EQ(h.Names(), (QStringList{"3", "4", "5"}));
    EXPECT_FALSE(store->FindTable(14, "1"));
    EXPECT_FALSE(store->FindTable(14, "2"));
    EXPECT_TRUE(store->FindTable(14, "3"));
    h.RemoveByName("4");
    int at = -1;
    EXPECT_TRUE(h.FindName("5", at));
    EXPECT_EQ(at, 1);
    h.DeleteItems("");
    EXPECT_EQ(h.Count(), 0);
    EXPECT_FALSE(store->FindTable(14, "5"));
}

TEST_F(Catalogues, SelectionsAndSetFileParts) {
    DeviceDBHierarchy h;
    h.SetType(10);
    EXPECT_EQ(h.SetFileSection(), "[MEDIUMS]");
    h.CreateSelectionFlags();
    EXPECT_FALSE(h.HasSelection());  // an empty catalogue has no flags
    EXPECT_TRUE(h.ComboBoxNames(false).isEmpty());
    for (const char* n : {"a", "b", "c"}) h.SetItem(n, "");
    h.Save();
    h.CreateSelectionFlags();
    EXPECT_EQ(h.ComboBoxNames(false), (QStringList{"a", "b", "c"}));  // nothing selected: all
    h.SetSelected(2, true);
    EXPECT_EQ(h.ComboBoxNames(false), QStringList{"c"});
    EXPECT_EQ(h.ComboBoxNames(true).size(), 3);
    int i = 0;
    EXPECT_TRUE(h.NextSelected(i));
    EXPECT_EQ(i, 2);
    i = 3;
    EXPECT_FALSE(h.NextSelected(i));

    // Another writer puts "x" in front; the selection follows the name.
    DeviceDBHierarchy other;
    other.SetType(10);
    other.SetItem("x", "");
    for (const char* n : {"a", "b", "c"}) other.SetItem(n, "");
    other.Save();
    h.ReloadKeepingSelection();
    EXPECT_EQ(h.ComboBoxNames(false), QStringList{"c"});
    EXPECT_TRUE(h.IsSelected(3));

    MyMemoryStream s;
    h.WriteSelection(s);
    EXPECT_EQ(s.Data(), Hex("01000000 0200 6300"));
    s.Seek(0);
    other.CreateSelectionFlags();
    other.SetSelected(0, true);
    other.ReadSelection(s);
    EXPECT_EQ(other.CountSelected(), 1);
    EXPECT_TRUE(other.IsSelected(3));
    MyMemoryStream unknown(Hex("02000000 0200 7A00 0200 6100"));  // "z" is not in the catalogue
    other.ReadSelection(unknown);
    EXPECT_EQ(other.ComboBoxNames(false), QStringList{"a"});
}

TEST_F(Catalogues, RegisteringStoredItemsKeepsTheRecordAsAWholeSaveWould) {
    // An older record (January: code page 1250 strings) is taken over and written anew in the current form.
    PutRecord(Hex("0100 0200 F500 0100 00"), QDate(1901, 1, 1));
    DeviceDBHierarchy::RegisterItem(*store, 14, "b", "G", std::nullopt);
    DeviceDBHierarchy::RegisterItem(*store, 14, "c", "G", std::nullopt);
    DeviceDBHierarchy::RegisterItem(*store, 14, "b", "H", std::nullopt);  // a known name changes its path
    DeviceDBHierarchy expected;
    expected.SetType(14);
    for (auto [n, p] : {std::pair{QString::fromUtf8("ő"), ""}, {"b", "H"}, {"c", "G"}}) expected.SetItem(n, p);
    TDeviceDataModuleForm other(dir.path() + "/other", kDeviceDatabaseFileName);
    expected.SaveHierarchy(other);
    other.FindTable(0x4000 + 14, "Hierarchy");
    QDate date;
    EXPECT_EQ(Record(&date), other.ReadTableData());
    EXPECT_EQ(date, QDate(1901, 2, 1));

    // A change made through a whole catalogue in between is seen by the next registration.
    DeviceDBHierarchy h;
    h.SetType(14);
    h.LoadHierarchy();
    h.RemoveByName("b");
    h.Save();
    DeviceDBHierarchy::RegisterItem(*store, 14, "d", "", std::int16_t(2));  // with a mask: every item gets one
    h.LoadHierarchy();
    EXPECT_EQ(h.Names(), (QStringList{QString::fromUtf8("ő"), "c", "d"}));
    EXPECT_EQ(h.Masks(), (QVector<int16_t>{0, 0, 2}));
    Record(&date);
    EXPECT_EQ(date, QDate(1901, 2, 2));
    DeviceDBHierarchy::RegisterItem(*store, 14, "e", "E", std::int16_t(4));
    h.LoadHierarchy();
    EXPECT_EQ(h.Names().size(), 4);
    EXPECT_EQ(h.Masks().last(), 4);
    EXPECT_EQ(h.Paths().last(), "E");
}

TEST(CatalogueCaption, FollowsTheInterfaceLanguage) {
    TVQLanguages languages;
    QDomDocument document;
    languages.PackedOnlyForInterface = false;
    languages.LoadLanguages(document, QStringLiteral(VISTREL_SOURCE_DIR "/languages/*.xml"));
    DeviceDBHierarchy catalogue;
    catalogue.SetType(14);
    languages.SetLanguage(QStringLiteral("Magyar"));
    EXPECT_EQ(catalogue.Caption(), QStringLiteral("Légtechnikai elemek"));
    // A catalogue made in one language shows the other after a switch: every tree built later says it anew.
    languages.SetLanguage(QStringLiteral("English"));
    EXPECT_EQ(catalogue.Caption(), QStringLiteral("Air-path elements"));
}

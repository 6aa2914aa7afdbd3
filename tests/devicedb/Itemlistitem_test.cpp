// Piece lists: XML with type names and language filter, record round trip, used materials and codes.
#include "devicedb/Calccollector.h"
#include "devicedb/Devicedbfixture.h"
#include "devicedb/Itemlistitem.h"
#include "foundation/Vqlanguages.h"
#include "foundation/Xmlwriter.h"
#include "platform/Exception.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// The three entries cover a known type, an unknown type and no type at all. The first quantity is
// an expression with a decimal comma, and the second entry has a name only in a language that is
// not in use.
const QByteArray kList =
    "<TermaxoDB><TermaxoDBPieceList><ItemHeader><Date><Year>2024</Year><Month>1</Month><Day>1</Day></Date>"
    "<ItemPath>P</ItemPath><ItemName>@SET</ItemName></ItemHeader>"
    "<ListItem Type=\"TERMAXO32MEDIUM\"><Name>Levegő</Name><Quantity>2*1,5</Quantity><DimensionString>m3</DimensionString>"
    "<EstimateCode>E-1</EstimateCode></ListItem>"
    "<ListItem Type=\"NOSUCH\"><Name Language=\"XX\">x</Name><Quantity>2</Quantity><EstimateCode>@OTHER</EstimateCode></ListItem>"
    "<ListItem><Name>Csavar</Name><Quantity>8</Quantity><EstimateCode>E-2</EstimateCode></ListItem>"
    "</TermaxoDBPieceList></TermaxoDB>";

// Takes ownership only if the cast succeeds. An item of another kind stays with its first owner,
// which deletes it, and the caller gets null.
std::unique_ptr<ItemListDBItem> ReadList(const QByteArray& xml) {
    auto item = ReadFirstItem(xml);
    auto* list = dynamic_cast<ItemListDBItem*>(item.get());
    if (list) item.release();
    return std::unique_ptr<ItemListDBItem>(list);
}
}  // namespace

TEST_F(DeviceStoreFixture, PieceListReadsWritesStoresAndExpands) {
    TVQLanguages languages;
    // \"db\" is the text for pieces. It stands in below wherever an entry has no dimension of its
    // own.
    languages.SetTextForTest("IDS_NUMBEROFPIECES", "db");
    auto list = ReadList(kList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Entries.size(), 3u);
    EXPECT_EQ(list->Entries[0].Type, 10);
    // 2 * 1,5 = 3: the comma is read as a decimal separator and the product is worked out.
    EXPECT_EQ(list->Entries[0].Quantity, 3);
    // An unknown type name becomes 15, whereas a missing attribute gives 0, so the two cases can
    // be told apart after reading.
    EXPECT_EQ(list->Entries[1].Type, 15);
    EXPECT_EQ(list->Entries[1].Name, "");
    EXPECT_EQ(list->Entries[2].Type, 0);
    EXPECT_EQ(list->Entries[0].ListTexts(), (QStringList{"Levegő", "TERMAXO32MEDIUM", "3", "m3", "E-1"}));
    EXPECT_EQ(list->Entries[2].ListTexts()[3], "db");

    // Written and read back: the unknown type is written empty and reads back as 0.
    TXMLWriter w(QString(), "TermaxoDB", QString(), true);
    list->WriteXML(w);
    // The document has to be closed before its data is read back, or the root element would lack
    // its end tag.
    w.CloseDocument();
    auto back = ReadList(w.Data());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Entries.size(), 3u);
    EXPECT_EQ(back->Entries[0].Type, 10);
    EXPECT_EQ(back->Entries[1].Type, 0);
    EXPECT_EQ(back->Entries[2].EstimateCode, "E-2");

    // The row is created under the item's name first and then filled by the save. Loading later
    // finds it by type and name, so the new item needs no group.
    store->CreateTableItem(kPieceListType, list->Name);
    list->SaveToDeviceDatabase();
    ASSERT_TRUE(store->FindTable(kPieceListType, "@SET"));
    ItemListDBItem loaded("@SET", "");
    loaded.LoadFromDeviceDatabase();
    ASSERT_EQ(loaded.Entries.size(), 3u);
    EXPECT_EQ(loaded.Entries[0].DimensionString, "m3");

    const auto m = loaded.MakeUsedMaterialItem(1, "Group", "Default");
    ASSERT_TRUE(m.has_value());
    // Entry 1 has an empty name, so the default passed by the caller is used. Its unit falls back
    // to the text for pieces in the same way.
    EXPECT_EQ(m->Name, "Default");
    EXPECT_EQ(m->Group, "Group");
    EXPECT_EQ(m->Unit, "db");
    EXPECT_EQ(m->Quantity, 2);
    EXPECT_EQ(m->EstimateCode, "@OTHER");
    // The index counts from 0, so with three entries 3 is just past the end and gives no item.
    EXPECT_FALSE(loaded.MakeUsedMaterialItem(3, "G", "D").has_value());

    QTemporaryDir files;
    const QString codes = files.filePath("codes.txt");
    QFile f(codes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("E-2;\tknown\r\n");
    // The file is closed before the collector is given its path, so that the line has left the
    // write buffer. The same QFile is opened again below to read the result.
    f.close();
    TCalcCollector collector(codes);
    loaded.CollectCalc(&collector);
    collector.SaveNewCodes();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // E-1 was not in the file and is added with its entry's name. The code @OTHER must not be
    // added as a new one.
    EXPECT_TRUE(text.contains("E-1;\tLevegő"));
    EXPECT_FALSE(text.contains("@OTHER"));

    MyMemoryStream bad(Hex("0100 0500 0200 41"));  // five entries announced, a broken one given
    EXPECT_THROW(loaded.LoadFromStream(bad), Exception);
    // A failed load leaves the entries read earlier in place; the item is not emptied or half
    // replaced.
    EXPECT_EQ(loaded.Entries.size(), 3u);
}

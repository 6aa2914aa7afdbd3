// Air-path element items: loss laws, full names, the XML reader and writer (sizes included, so that export
// and import round-trip), the binary record with its chunks and the tree nodes.
#include "devicedb/Brivolaitem.h"
#include "devicedb/Devicedbfixture.h"
#include "devicedb/Devicedbhierarchy.h"
#include "foundation/Xmlwriter.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

namespace {
// Builds small XML documents for one air-path item and checks what becomes of them as objects, as
// written XML, as binary records and as tree rows. Item wraps a body in a document, Read parses it
// into a BrivolaDBItem, and Written goes the other way, so Read(Written(x)) is one full round
// trip. The first two tests work on objects filled in memory. The last two run on the store
// fixture, and the record test also assembles raw bytes chunk by chunk.
QByteArray Item(const QByteArray& type, const QByteArray& body) {
    return "<TermaxoDB><BrivolaDBItem Type=\"" + type + "\"><ItemHeader><Date><Year>2024</Year><Month>2</Month>"
           "<Day>3</Day></Date><ItemPath>G\\H</ItemPath><ItemName>Elem</ItemName><HomePage/></ItemHeader>" +
           body + "</BrivolaDBItem></TermaxoDB>";
}

// Ownership moves in two steps. The cast is tested while the first pointer still owns the object,
// and only then is it released and wrapped again. An item of another class gives null and is
// destroyed with the first pointer.
std::unique_ptr<BrivolaDBItem> Read(const QByteArray& xml) {
    auto item = ReadFirstItem(xml);
    auto* b = dynamic_cast<BrivolaDBItem*>(item.get());
    if (!b) return nullptr;
    item.release();
    return std::unique_ptr<BrivolaDBItem>(b);
}

// The document is closed before its bytes are taken, because Read needs a complete one to parse.
QByteArray Written(BrivolaDBItem& item) {
    TXMLWriter w(QString(), "TermaxoDB", QString(), true);
    item.WriteXML(w);
    w.CloseDocument();
    return w.Data();
}

// Stands in for a real tree by recording each added node as a row. The data value tells which call
// made the row: 15 for an ordinary node, -1 for a size.
class TreeSink : public DeviceTreeSink {
public:
    struct Row {
        QString text;
        int data;
        Node parent;
    };
    Node AddNode(Node parent, const QString& text) override { return add(parent, text, 15); }
    Node AddSizeNode(Node parent, const QString& text) override { return add(parent, text, -1); }
    std::vector<Row> rows;

private:
    // The handle is the number of rows after the push, so the first node gets 1 and no node is
    // ever null. It is only a number to compare and must not be dereferenced.
    Node add(Node parent, const QString& text, int data) {
        rows.push_back({text, data, parent});
        return reinterpret_cast<Node>(rows.size());
    }
};
}  // namespace

TEST(AirPathLaws, LossesOfEachKind) {
    WindowDBItem w;
    w.a12 = 2;
    // With a12 at 2 and a length of 1, a flow of 2 gives a loss of 1. The reversed flow gives the
    // same loss with a minus sign.
    w.Length = 1;
    EXPECT_NEAR(double(w.WindowPressureLoss(2)), 1, 1e-12);
    EXPECT_NEAR(double(w.WindowPressureLoss(-2)), -1, 1e-12);
    w.Length = 0;  // no gap: no loss, never an infinity
    EXPECT_EQ(w.WindowPressureLoss(50), 0);

    AirInflowSubType a;
    // Only the square term is set, so 50 gives 50 * 50 = 2500. Beyond the limit the value at 100,
    // which is 10000, grows with the square of the flow ratio: (200 / 100)² * 10000 = 40000.
    // Negative flow mirrors the result.
    a.Polinom[2] = 1;
    a.Limit = 100;
    EXPECT_NEAR(double(a.AirInflowPressureLoss(50)), 2500, 1e-9);
    EXPECT_NEAR(double(a.AirInflowPressureLoss(200)), 40000, 1e-6);
    EXPECT_NEAR(double(a.AirInflowPressureLoss(-200)), -40000, 1e-6);

    FanSubType f;
    // The curve is 100 - v, so a flow of -50 gives 150: the sign goes into the polynomial itself.
    f.Polinom[0] = 100;
    f.Polinom[1] = -1;
    EXPECT_NEAR(double(f.FanPressureLoss(0)), 100, 1e-12);
    EXPECT_NEAR(double(f.FanPressureLoss(-50)), 150, 1e-12);  // not mirrored
    // At the limit the curve gives 100 - 10 = 90, and a flow of 20 is twice the limit, hence the
    // factor 4. The bare polynomial would give 80, so this case does tell scaling from plain
    // evaluation. On the negative side the starting value is 100 + 10 = 110.
    f.Limit = 10;
    EXPECT_NEAR(double(f.FanPressureLoss(20)), 90 * 4, 1e-9);
    EXPECT_NEAR(double(f.FanPressureLoss(-20)), 110 * 4, 1e-9);
}

TEST(AirPathItem, FullNamesAndKindLists) {
    BrivolaDBItem item("Elem", "G");
    item.TypeIndex = BrivolaDBItem::Tunnel;
    SectionSubType piece;
    piece.SizeName = "20x20";
    // The section and the window share one size name, so each later answer depends on which list
    // the item's kind selects.
    item.Sections.push_back(piece);
    WindowDBItem w;
    w.SizeName = "20x20";
    w.FullName = "window";
    item.Windows.push_back(w);
    struct Case { QString nameBase, full; };
    // An empty base falls back to the item name and a space. Otherwise the first %s takes the size
    // and a second one stays as text, and a base without %s gets the size appended.
    const Case cases[] = {{"", "Elem 20x20"}, {"K %s / %s", "K 20x20 / %s"}, {"K-", "K-20x20"}};
    for (const Case& c : cases) {
        item.NameBase = c.nameBase;
        EXPECT_EQ(item.SubItemFullName("20x20"), c.full) << c.nameBase.toStdString();
    }
    EXPECT_EQ(item.SizeNames(), QStringList{"20x20"});  // the windows of a shaft item are not its sizes
    EXPECT_EQ(item.SubItemPressureLoss("none", 10, 20), 0);
    item.TypeIndex = BrivolaDBItem::Window;
    // The window's own full name is used here, although NameBase still holds "K-" from the loop
    // and would give "K-20x20".
    EXPECT_EQ(item.SubItemFullName("20x20"), "window");
    EXPECT_EQ(item.TypeMask(), 1);
    item.TypeIndex = BrivolaDBItem::AirIntake;
    EXPECT_EQ(item.TypeMask(), 8);
    EXPECT_EQ(item.SubItemPressureLoss("20x20", 10, 20), 0);  // held by another list only

    TreeSink sink;
    item.TypeIndex = BrivolaDBItem::Tunnel;
    // The tunnel gives two rows, the item and its one section. The window stays out, and the size
    // row hangs under handle 1, the first row.
    item.AddToTree(sink, nullptr);
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[0].text, "Elem");
    EXPECT_EQ(sink.rows[1].text, "20x20");
    EXPECT_EQ(sink.rows[1].data, -1);
    EXPECT_EQ(sink.rows[1].parent, reinterpret_cast<DeviceTreeSink::Node>(1));
}

TEST_F(DeviceStoreFixture, AirPathElementXmlReadsEveryKindAndRoundTrips) {
    // The item is a fan, yet it carries sizes of all four kinds, and the reader must fill every
    // list whatever the type says. The body also mixes in awkward values: a quoted name base, a
    // product as limit, a decimal comma, a coefficient index past the end and a coefficient that
    // is no number.
    auto item = Read(Item("Fan",
                          "<NameBase>\"TV %s \"</NameBase>"
                          "<FanSubType><SizeName>200</SizeName><FullName Language=\"XX\">no</FullName><Limit>2*200</Limit>"
                          "<InitialVolume>150</InitialVolume><Polinom n=\"0\">-180</Polinom><Polinom n=\"2\">0,001</Polinom>"
                          "<Polinom n=\"7\">5</Polinom><Polinom n=\"1\">abc</Polinom></FanSubType>"
                          "<WindowSubType/>"
                          "<WindowSubType><SizeName>w</SizeName><a12>0.3</a12><Openeda12>25</Openeda12><Length>7.8</Length>"
                          "<InitialVolume>1</InitialVolume></WindowSubType>"
                          "<AirInflowSubType><SizeName>a</SizeName><Limit>60</Limit><Polinom n=\"2\">0.0111</Polinom></AirInflowSubType>"
                          "<SectionSubType CrossType=\"Circle\"><SizeName>s</SizeName><d>0.15</d><Length>1</Length>"
                          "<Roughness>0.1</Roughness></SectionSubType>"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->TypeIndex, BrivolaDBItem::Fan);
    // The enclosing quotes are removed but the space before the closing one stays, which is how a
    // base can end in a blank.
    EXPECT_EQ(item->NameBase, "TV %s ");
    ASSERT_EQ(item->Fans.size(), 1u);
    // This reference is used again after the round trip, so the item's fan list must not change
    // until then.
    const FanSubType& fan = item->Fans[0];
    EXPECT_EQ(fan.SizeName, "200");
    EXPECT_EQ(fan.FullName, "");
    // The limit is read as an expression: 2*200 gives 400.
    EXPECT_EQ(fan.Limit, 400);
    EXPECT_EQ(fan.Polinom[0], -180);
    EXPECT_FLOAT_EQ(fan.Polinom[2], 0.001f);
    EXPECT_EQ(fan.Polinom[1], 0);  // an unreadable coefficient is passed over
    ASSERT_EQ(item->Windows.size(), 2u);  // the empty-element size did not swallow the next one
    EXPECT_EQ(item->Windows[1].SizeName, "w");
    EXPECT_FLOAT_EQ(item->Windows[1].Length, 7.8f);
    ASSERT_EQ(item->AirInflows.size(), 1u);
    ASSERT_EQ(item->Sections.size(), 1u);
    EXPECT_FLOAT_EQ(item->Sections[0].d, 0.15f);

    // Export writes every size, so that the import reads the same item back.
    auto back = Read(Written(*item));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name, "Elem");
    EXPECT_EQ(back->GroupPath, "G\\H");
    EXPECT_EQ(back->NameBase, item->NameBase);
    EXPECT_EQ(back->TypeIndex, item->TypeIndex);
    ASSERT_EQ(back->Fans.size(), 1u);
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(back->Fans[0].Polinom[i], fan.Polinom[i]);
    EXPECT_EQ(back->Fans[0].Limit, 400);
    EXPECT_EQ(back->Fans[0].InitialVolume, 150);
    ASSERT_EQ(back->Windows.size(), 2u);
    EXPECT_FLOAT_EQ(back->Windows[1].a12, 0.3f);
    EXPECT_FLOAT_EQ(back->Windows[1].Openeda12, 25);
    ASSERT_EQ(back->AirInflows.size(), 1u);
    EXPECT_FLOAT_EQ(back->AirInflows[0].Polinom[2], 0.0111f);
    ASSERT_EQ(back->Sections.size(), 1u);
    EXPECT_EQ(back->Sections[0].CrossType, SectionSubType::Circle);
    EXPECT_FLOAT_EQ(back->Sections[0].Roughness, 0.1f);

    // A window's a12 that is no number fails the whole read, unlike a fan coefficient.
    EXPECT_THROW(Read(Item("Window", "<WindowSubType><a12>x</a12></WindowSubType>")), Exception);
    // An unknown type name still yields an item, of the unknown kind. A single quote has no
    // partner, so it is kept as text.
    auto other = Read(Item("Nothing", "<NameBase>\"</NameBase>"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->TypeIndex, BrivolaDBItem::UnknownKind);
    EXPECT_EQ(other->NameBase, "\"");
    EXPECT_EQ(Read(Written(*other))->TypeIndex, BrivolaDBItem::UnknownKind);
}

TEST_F(DeviceStoreFixture, AirPathElementRecordRoundTripsThroughTheStoreAndSkipsUnknownChunks) {
    auto item = Read(Item("Tunnel", "<NameBase>K</NameBase>"
                                    "<SectionSubType CrossType=\"Square\"><SizeName>25x25</SizeName><A>0.25</A><B>0.25</B>"
                                    "<Length>1</Length></SectionSubType>"
                                    "<WindowSubType><SizeName>w</SizeName><a12>1</a12></WindowSubType>"));
    ASSERT_NE(item, nullptr);
    store->CreateTableItem(kAirPathType, item->Name);
    item->SaveToDeviceDatabase();
    DeviceDBHierarchy catalogue;
    catalogue.SetType(kAirPathType);
    catalogue.LoadHierarchy();
    // The saved item must appear in the catalogue with the mask of its kind, 4 for a tunnel.
    ASSERT_EQ(catalogue.Count(), 1);
    EXPECT_EQ(catalogue.Masks(), QVector<int16_t>{4});

    BrivolaDBItem* cached = BrivolaCache().GetItem("Elem");
    ASSERT_NE(cached, nullptr);
    // The second call must return the same object and not load another copy. The cache is emptied
    // further down, so this pointer is not used after that.
    EXPECT_EQ(BrivolaCache().GetItem("Elem"), cached);
    EXPECT_EQ(cached->TypeIndex, BrivolaDBItem::Tunnel);
    EXPECT_EQ(cached->NameBase, "K");
    ASSERT_EQ(cached->Sections.size(), 1u);
    EXPECT_FLOAT_EQ(cached->Sections[0].A, 0.25f);
    ASSERT_EQ(cached->Windows.size(), 1u);
    EXPECT_EQ(cached->Windows[0].SizeName, "w");
    store->ClearCaches();
    EXPECT_EQ(BrivolaCache().Count(), 0);

    // A chunk of an unknown tag between the known ones is skipped by its length.
    MyMemoryStream record;
    // A record is a 16-bit version, then chunks of tag, length and content, then the end tag 100.
    // BeginChunk returns a position that the matching EndChunk needs.
    WriteShort(record, 1);
    int at = BeginChunk(record, 101);
    WriteShort(record, 3);
    WriteItemString(record, "N");
    EndChunk(record, at);
    at = BeginChunk(record, 250);
    WriteLong(record, int32_t(100));  // would read as tag 100 (end) if not skipped
    EndChunk(record, at);
    at = BeginChunk(record, 105);
    AirInflowSubType inlet;
    inlet.SizeName = "LB";
    inlet.SaveToStream(record);
    EndChunk(record, at);
    WriteShort(record, 100);
    BrivolaDBItem loaded("x", "");
    // Writing left the stream at its end, so it is rewound before loading.
    record.Seek(0);
    loaded.LoadFromStream(record);
    EXPECT_EQ(loaded.TypeIndex, 3);
    EXPECT_EQ(loaded.NameBase, "N");
    ASSERT_EQ(loaded.AirInflows.size(), 1u);
    EXPECT_EQ(loaded.AirInflows[0].SizeName, "LB");

    struct Bad { QByteArray bytes; };
    // The numbers are little-endian. In the second record 6500 is tag 101 and 0400 a length of 4,
    // but only two bytes follow.
    const Bad bad[] = {{Hex("0200")},               // version 2
                       {Hex("0100 6500 0400 0300")},  // chunk longer than the record
                       {Hex("0100 6600 0000")}};      // no end tag
    // The item filled above is reused on purpose: a loader that cleared its lists before checking
    // the record would show no inlet here.
    for (const Bad& b : bad) {
        MyMemoryStream s(b.bytes);
        EXPECT_THROW(loaded.LoadFromStream(s), Exception) << b.bytes.toHex().toStdString();
        EXPECT_EQ(loaded.AirInflows.size(), 1u);  // a damaged record leaves the item as it was
    }
}

// The graph view record and XML element: golden bytes, round trips through the store and the XML, the zoom
// steps, old and refused versions, damaged records, and the label hit test, move and rescale.
#include "results/Grafviewinfo.h"

#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace {

// Pins the saved form of a graph view from two sides: SampleView builds the object and SampleBody
// spells out the bytes it must give, so a change to one needs the other. The record tests pass
// such bodies through a project store in a temporary directory and compare the outcome with
// ExpectSame; XmlOf and FromXml form the same loop for the XML. Messages raised while reading
// collect in the fixture's boxes and add up within one test. The label tests at the end work on
// plain objects without a store.
TGrafViewInfo SampleView() {
    TGrafViewInfo v;
    v.ViewName = QStringLiteral("Földszint");
    v.MetafileName = QStringLiteral("a.emf");
    v.WithDimension = 1;
    v.Enlargement = 2.0f;
    v.FontSize = 12;
    v.GetViewOptions(1).Color = 0xFF;
    TPictItem label;
    label.Type = 1;
    label.x = 10;
    label.y = 20;
    label.Angle = 90;
    label.ID = QStringLiteral("K1");
    v.AddLabel(label);
    return v;
}

// After the version come chunks of a little-endian 16-bit tag, a 16-bit payload length and the
// payload, with a zero tag at the end. The picture chunk's 0e00 is 14: two bytes of string length,
// six for a.emf with its terminator and three 16-bit values.
const char* const SampleBody =
    "6500"                                                  // version 101
    "0100 0e00 0600 612e656d6600 0100 0300 0000"            // picture, with unit, zoom step 3, no frame
    "0200 0a00 0000 0100 0000 00000000"                     // categories 0..3
    "0200 0a00 0100 0100 0000 ff000000"
    "0200 0a00 0200 0100 0000 00000000"
    "0200 0a00 0300 0100 0000 00000000"
    "0300 1700 01000000 0a000000 14000000 5a000000 0300 4b3100 0000"  // the point label
    "0400 0200 0c00"                                        // font size 12
    "0000";

// The Root wrapper is needed because FromXml looks for GrafViewInfo as a child of the document
// element.
QString XmlOf(const TGrafViewInfo& v) {
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("Root"));
    v.WriteXml(w);
    w.writeEndElement();
    return text;
}

// Only EXPECT_ checks work here, since the ASSERT_ ones return without a value; after a failed
// parse the code goes on and ReadXml gets a null element.
TGrafViewInfo FromXml(const QString& text) {
    QDomDocument doc;
    EXPECT_TRUE(bool(doc.setContent(text)));
    TGrafViewInfo v;
    v.ReadXml(doc.documentElement().firstChildElement(QStringLiteral("GrafViewInfo")));
    return v;
}

// Leaves ViewName out, because the record body does not hold it; the XML test compares it
// separately.
void ExpectSame(const TGrafViewInfo& a, const TGrafViewInfo& b) {
    EXPECT_EQ(a.MetafileName, b.MetafileName);
    EXPECT_EQ(a.WithDimension, b.WithDimension);
    EXPECT_FLOAT_EQ(a.Enlargement, b.Enlargement);
    EXPECT_EQ(a.FontSize, b.FontSize);
    EXPECT_EQ(a.WithFrame, b.WithFrame);
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) EXPECT_EQ(a.GetViewOptions(c), b.GetViewOptions(c)) << c;
    EXPECT_EQ(a.Labels(), b.Labels());
}

class GrafViewRecord : public ::testing::Test {
protected:
    void SetUp() override {
        lang.SetTextForTest(QStringLiteral("IDS_VERSIONERR"), QStringLiteral("version %d"));
        lang.SetTextForTest(QStringLiteral("IDS_DATAREADERROR"), QStringLiteral("read error"));
    }
    // Loads a record body from a store entry, as a view window opens it.
    bool Load(const QByteArray& blob, TGrafViewInfo& v) {
        TDataModuleForm store(dir.path(), QStringLiteral("g.kvo"), true);
        store.CreateTableItem(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("v"));
        // FindTable makes the new entry the current one; WriteTable and LoadFromProject get no
        // name and depend on this call.
        EXPECT_TRUE(store.FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, QStringLiteral("v")));
        MyMemoryStream s(blob);
        store.WriteTable(s);
        return v.LoadFromProject(&store);
    }
    QTemporaryDir dir;
    TVQLanguages lang;
    ScriptedMessageBoxes boxes;
};

TEST_F(GrafViewRecord, BodyIsByteExactAndRoundTripsThroughTheStore) {
    const TGrafViewInfo v = SampleView();
    MyMemoryStream s;
    v.WriteBody(s, true);
    EXPECT_EQ(s.Data().toHex(), Hex(SampleBody).toHex());

    TDataModuleForm store(dir.path(), QStringLiteral("g.kvo"), true);
    store.CreateTableItem(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, v.ViewName);
    ASSERT_TRUE(store.FindTable(TGrafViewInfo::RecordKind, TGrafViewInfo::RootOwner, v.ViewName));
    ASSERT_TRUE(v.SaveToProject(&store));
    ASSERT_TRUE(store.SaveProject());
    // A second store object reads the file, so the comparison covers what SaveProject wrote and
    // not what the first store holds in memory.
    TDataModuleForm reopened(dir.path(), QStringLiteral("g.kvo"), false);
    ASSERT_TRUE(reopened.FindTable(TGrafViewInfo::RecordKind, 0, v.ViewName));
    TGrafViewInfo back;
    ASSERT_TRUE(back.LoadFromProject(&reopened));
    ExpectSame(v, back);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(GrafViewRecord, EmptyRecordGivesTheDefaults) {
    TGrafViewInfo v;
    // A body without even a version number counts as success, not as damage.
    ASSERT_TRUE(Load(QByteArray(), v));
    EXPECT_FLOAT_EQ(v.Enlargement, 1.0f);
    EXPECT_EQ(v.FontSize, 10);
    EXPECT_EQ(v.LabelCount(), 0);
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) EXPECT_EQ(v.GetViewOptions(c), TPictItemViewOptions()) << c;
}

TEST_F(GrafViewRecord, ZoomIsStoredAsItsStepAndKeptWholeInTheXml) {
    const struct {
        float typed, reopened;
    } cases[] = {{1.5f, 1.0f}, {0.3f, 0.25f}, {3.0f, 2.0f}, {8.0f, 4.0f}, {0.1f, 0.25f}, {4.0f, 4.0f}};
    for (const auto& c : cases) {
        TGrafViewInfo v;
        // The record keeps the highest step not above the typed value: 3.0 lies between 2.0 and
        // 4.0 and reopens as 2.0. Values beyond the ends are held to them, so 8.0 gives 4.0 and
        // 0.1 gives 0.25.
        v.Enlargement = c.typed;
        MyMemoryStream s;
        v.WriteBody(s, true);
        TGrafViewInfo back;
        ASSERT_TRUE(Load(s.Data(), back));
        EXPECT_FLOAT_EQ(back.Enlargement, c.reopened) << c.typed;
        EXPECT_FLOAT_EQ(FromXml(XmlOf(v)).Enlargement, c.typed) << c.typed;
    }
}

TEST_F(GrafViewRecord, OldVersionReadsCodePage1250AndUnknownVersionsAreRefused) {
    QByteArray old = Hex(SampleBody);
    // The low byte of the version comes first, so changing it from 0x65 to 0x64 turns 101 into
    // 100.
    old[0] = char(100);
    // The label's ID becomes "Kő" in code page 1250 (0xF5), as long as "K1".
    const QByteArray label = Hex("0300 1700 01000000 0a000000 14000000 5a000000 0300 4b3100 0000");
    const QByteArray legacy = Hex("0300 1700 01000000 0a000000 14000000 5a000000 0300 4bf500 0000");
    // The equal length keeps the chunk's 1700 and the string's 0300 true. A lone 0xF5 is not valid
    // UTF-8, so the right letter shows that the code page was used.
    old.replace(label, legacy);
    TGrafViewInfo v;
    ASSERT_TRUE(Load(old, v));
    ASSERT_EQ(v.LabelCount(), 1);
    EXPECT_EQ(v.GetLabel(0)->ID, QStringLiteral("Kő"));

    QByteArray newer = Hex(SampleBody);
    newer[0] = char(102);
    TGrafViewInfo refused;
    EXPECT_FALSE(Load(newer, refused));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("version 102"));
    EXPECT_EQ(boxes.Messages()[0].flags, 48);
    // The version is checked before the picture chunk is applied, so the refused object keeps its
    // empty name.
    EXPECT_EQ(refused.MetafileName, QString());
}

TEST_F(GrafViewRecord, DamagedRecordsAreReportedAndOutOfRangeValuesPassedOver) {
    // Cut inside the label chunk: the settings and categories read so far stay.
    const QByteArray full = Hex(SampleBody);
    TGrafViewInfo cut;
    // The label chunk runs from byte 76 to 103, so 100 bytes leave 20 of its 23 payload bytes:
    // type, position and angle are there, the ID's terminator and the options are not. A half-read
    // label must not be added.
    EXPECT_FALSE(Load(full.left(100), cut));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(boxes.Messages()[0].text.endsWith(QStringLiteral(": read error"))) << boxes.Messages()[0].text.toStdString();
    EXPECT_EQ(cut.MetafileName, QStringLiteral("a.emf"));
    EXPECT_EQ(cut.GetViewOptions(1).Color, 0xFF);
    EXPECT_EQ(cut.LabelCount(), 0);

    // A category of 7, a zoom step of 9, a zoom of 0, a font size of 0 and an unknown chunk: all passed over.
    const QByteArray odd = Hex("6500"
                               "0100 0900 010000 0000 0900 0000"
                               "0200 0a00 0700 0000 0100 ff000000"
                               "0500 0400 00000000"
                               "0400 0200 0000"
                               "0900 0200 abcd"
                               "0000");
    TGrafViewInfo v;
    ASSERT_TRUE(Load(odd, v));
    EXPECT_FLOAT_EQ(v.Enlargement, 1.0f);
    EXPECT_EQ(v.FontSize, 10);
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) EXPECT_EQ(v.GetViewOptions(c), TPictItemViewOptions()) << c;
    // Still the one message from the cut record above; the odd values raise none of their own.
    EXPECT_EQ(boxes.Messages().size(), 1u);
}

TEST_F(GrafViewRecord, XmlHoldsEveryFieldAndRoundTrips) {
    TGrafViewInfo v = SampleView();
    // The backslash is written as two and the line break as a backslash with n, so that reading
    // can tell them apart.
    v.ViewName = QStringLiteral("a\\b\nc");
    // 1.5 is not a step: the index is written as 2, the step for 1.0, so reading must go by
    // Enlargement to get 1.5 back.
    v.Enlargement = 1.5f;
    const QString xml = XmlOf(v);
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<GrafViewInfo WithDimension=\"1\" EnlargementIndex=\"2\" Enlargement=\"1.5\" FontSize=\"12\" WithFrame=\"0\">"
        "<ViewName>a\\\\b\\nc</ViewName><MetafileName>a.emf</MetafileName>"
        "<ViewOptions Index=\"0\" Enabled=\"1\" DataIndex=\"0\" Color=\"0\"/>"
        "<ViewOptions Index=\"1\" Enabled=\"1\" DataIndex=\"0\" Color=\"255\"/>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<PictItem Type=\"1\" x=\"10\" y=\"20\" Angle=\"90\" ID=\"K1\" Options=\"0\"/></GrafViewInfo>")));
    const TGrafViewInfo back = FromXml(xml);
    EXPECT_EQ(back.ViewName, v.ViewName);
    ExpectSame(v, back);

    // Without attributes: the defaults; an Index outside 0..3 or missing is passed over; comma decimals read.
    const TGrafViewInfo bare = FromXml(QStringLiteral(
        "<R><GrafViewInfo Enlargement=\"0,5\"><ViewOptions Index=\"9\" Color=\"5\"/><ViewOptions Color=\"6\"/>"
        "<Other/></GrafViewInfo></R>"));
    EXPECT_FLOAT_EQ(bare.Enlargement, 0.5f);
    EXPECT_EQ(bare.FontSize, 10);
    for (int c = 0; c < GrafLabel::CategoryCount; ++c) EXPECT_EQ(bare.GetViewOptions(c).Color, 0) << c;
    EXPECT_FLOAT_EQ(FromXml(QStringLiteral("<R><GrafViewInfo/></R>")).Enlargement, 1.0f);
}

TEST(PictItem, HitTestFollowsTheTextDirectionAndTheCategory) {
    TGrafViewInfo view;
    TPictItem label;
    label.x = 100;
    label.y = 50;
    // The hit area is 30 long and 8 across, with the anchor inside and the far edges outside. At
    // 90 degrees the text runs upwards: (107,21) is 29 along and 7 across, a hit, while (108,30)
    // is 8 across, a miss. At 180 it runs left, and (71,43) is again 29 along and 7 across.
    const struct {
        int angle, px, py;
        bool hit;
    } cases[] = {
        {0, 100, 50, true},   {0, 129, 57, true},  {0, 130, 50, false}, {0, 100, 49, false}, {0, 99, 50, false},
        {90, 100, 50, true},  {90, 100, 21, true}, {90, 107, 21, true}, {90, 108, 30, false}, {90, 100, 51, false},
        {90, 99, 30, false},  {180, 71, 43, true}, {180, 101, 50, false},
    };
    for (const auto& c : cases) {
        label.Angle = c.angle;
        EXPECT_EQ(label.HitTest(view, c.px, c.py), c.hit) << c.angle << " " << c.px << "," << c.py;
    }
    label.Angle = 0;
    view.GetViewOptions(GrafLabel::Sections).Enabled = 0;
    EXPECT_FALSE(label.HitTest(view, 100, 50));
    // The view options run from 0 to 3, so this type must be turned away before it serves as an
    // index.
    label.Type = 9;  // no category
    EXPECT_FALSE(label.HitTest(view, 100, 50));
}

TEST(PictItem, MoveAndRescale) {
    TPictItem label;
    label.x = -3;
    label.y = 7;
    EXPECT_FALSE(label.MoveBy(0, 0));
    // Coordinates are multiplied by the second argument and divided by the first, and the fraction
    // is cut towards zero: -3 * 1 / 2 gives -1, not -2.
    EXPECT_TRUE(label.Rescale(2, 1));
    EXPECT_EQ(label.x, -1);
    EXPECT_EQ(label.y, 3);
    EXPECT_FALSE(label.Rescale(0, 5));
    EXPECT_FALSE(label.Rescale(5, -1));
    EXPECT_EQ(label.x, -1);
    label.x = 2000000000;
    // The product 2000000000 * 1000 does not fit 32 bits, so it needs a wider type for x to come
    // back unchanged. The result is true although nothing moved, unlike MoveBy(0, 0).
    EXPECT_TRUE(label.Rescale(1000, 1000));
    EXPECT_EQ(label.x, 2000000000);
    EXPECT_TRUE(label.MoveBy(1, -2));
    EXPECT_EQ(label.y, 1);

    TGrafViewInfo view;
    view.AddLabel(label);
    EXPECT_FALSE(view.DeleteLabel(1));
    EXPECT_FALSE(view.DeleteLabel(-1));
    EXPECT_EQ(view.GetLabel(1), nullptr);
    EXPECT_FALSE(view.SetEnlargementIndex(5));
    EXPECT_TRUE(view.DeleteLabel(0));
}

}  // namespace

// The point item: its record (golden bytes, the code page 1250 version, clipboard data), XML form, list
// cells, derived name, RTF block and clipboard copy and paste.
#include "Itemstestsupport.h"
#include "foundation/Base.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "platform/Exception.h"
#include "project/Point.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

namespace {

class PointTest : public ItemsTest {};

QByteArray Xml(const TPointName& p, const QString& path) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    p.WriteXML(w, path);
    return out;
}

QDomElement Parse(const QByteArray& xml, QDomDocument& doc) {
    EXPECT_TRUE(doc.setContent(xml));
    return doc.documentElement();
}

TListHeaderFormat Format(std::initializer_list<std::pair<short, bool>> columns) {
    TListHeaderFormat f;
    for (const auto& [id, visible] : columns) {
        TListHeaderFormatCol c;
        c.ID = id;
        c.Visible = visible;
        f.Order.append(short(f.Columns.size()));
        f.Columns.append(c);
    }
    f.ColumnCount = short(f.Columns.size());
    return f;
}

}  // namespace

TEST_F(PointTest, NewPointRecordIsByteExactAndReadsBack) {
    TPointName p;
    // version 103 | chunk 1: "0." "0." | chunk 2: "" | end
    EXPECT_EQ(RecordOf(p), Hex("6700 0100 0A00 0300302E00 0300302E00 0200 0300 010000 0000"));
    EXPECT_EQ(ClipboardRecordOf(p), RecordOf(p).mid(2));

    p.x = "12,5";
    p.y = "3*4";
    p.Comment = "Kazán\r\nmögött";
    TPointName back;
    ASSERT_TRUE(ReadRecord(back, RecordOf(p)));
    EXPECT_EQ(back.x, "12,5");
    EXPECT_EQ(back.y, "3*4");
    EXPECT_EQ(back.Comment, "Kazán\r\nmögött");

    // Clipboard data carries no version word and is read as version 0 (the current version).
    MyMemoryStream clip(ClipboardRecordOf(p));
    TPointName fromClip;
    ASSERT_TRUE(fromClip.LoadFromStream(clip, 0));
    EXPECT_EQ(fromClip.Comment, p.Comment);
}

TEST_F(PointTest, Version102ReadsCodePage1250AndOtherVersionsAreRefused) {
    // version 102 | chunk 1: "ő" (F5) "1" | chunk 2: "Ű" (DB) | end
    const QByteArray old = Hex("6600 0100 0800 0200F500 02003100 0200 0400 0200DB00 0000");
    TPointName p;
    ASSERT_TRUE(ReadRecord(p, old));
    EXPECT_EQ(p.x, QString::fromUtf8("ő"));
    EXPECT_EQ(p.y, "1");
    EXPECT_EQ(p.Comment, QString::fromUtf8("Ű"));
    EXPECT_TRUE(boxes.Messages().empty());

    for (int16_t v : {int16_t(101), int16_t(104)}) {
        QByteArray rec = old;
        rec[0] = char(v);
        TPointName q;
        q.x = "kept";
        EXPECT_FALSE(ReadRecord(q, rec));
        EXPECT_EQ(q.x, "kept");
    }
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].text, "version 101");
    EXPECT_EQ(boxes.Messages()[0].flags, 48);
}

TEST_F(PointTest, UnknownChunksAreSkippedAndDamagedRecordsRaise) {
    // A chunk 9 of a later version between the two known ones.
    const QByteArray withExtra = Hex("6700 0100 0800 02004100 02004200 0900 0300 AABBCC 0200 0300 010000 0000");
    TPointName p;
    ASSERT_TRUE(ReadRecord(p, withExtra));
    EXPECT_EQ(p.x, "A");
    EXPECT_EQ(p.y, "B");

    const QByteArray damaged[] = {
        Hex("6700 0100 0800 02004100"),                    // chunk longer than the record
        Hex("6700 0100 0400 02004100 02004200 0000"),      // second string outside the chunk's length
        Hex("6700 0100 0800 02004100 02004200"),           // no end tag
    };
    for (const QByteArray& d : damaged) {
        TPointName q;
        q.x = "kept";
        EXPECT_THROW(ReadRecord(q, d), Exception) << d.toHex().constData();
        EXPECT_EQ(q.x, "kept");
    }
}

TEST_F(PointTest, XmlFormRoundTripsAndKeepsWhatIsAbsent) {
    TPointName p;
    p.SetName("P\\1\n");
    p.x = "1.5";
    p.y = "-2";
    QDomDocument doc;
    QDomElement e = Parse(Xml(p, "A\nB"), doc);
    EXPECT_EQ(e.tagName(), "Point");
    EXPECT_EQ(e.attribute("x"), "1.5");
    EXPECT_TRUE(e.firstChildElement("Comment").isNull());  // an empty comment writes no child
    EXPECT_EQ(e.firstChildElement("ItemHeader").firstChildElement("ItemName").text(), "P\\\\1\\n");

    p.Comment = "c\td";
    QDomElement e2 = Parse(Xml(p, "A\nB"), doc);
    TPointName back;
    QString path;
    ASSERT_TRUE(back.ReadXML(e2, path));
    EXPECT_EQ(back.GetName(), p.GetName());
    EXPECT_EQ(path, "A\nB");
    EXPECT_EQ(back.x, "1.5");
    EXPECT_EQ(back.y, "-2");
    EXPECT_EQ(back.Comment, "c\td");

    QDomElement bare = Parse("<Point y=\"7\"/>", doc);
    TPointName kept;
    kept.x = "keep";
    kept.ReadXML(bare, path);
    EXPECT_EQ(kept.x, "keep");
    EXPECT_EQ(kept.y, "7");
    EXPECT_EQ(kept.Comment, "");
}

TEST_F(PointTest, DerivedNameAndListCells) {
    TPointName p;
    p.SetName("$P-P1");
    p.x = "abc";  // not a number: kept as typed, converted only where it is used
    p.y = "2";
    p.Comment = "note";
    p.SetPathMacros("HouseA", "House");
    EXPECT_EQ(p.GetDerivedName(), "HouseA-P1");

    TListHeaderFormat f = Format({{0, true}, {1, true}, {2, false}, {4, true}, {30, true}, {99, true}});
    TListRow row;
    p.FillListItem(row, &f);
    EXPECT_EQ(row.Caption, "$P-P1");
    EXPECT_EQ(row.SubItems, QStringList({"abc", "HouseA-P1", "note", ""}));
    TListRow none;
    p.FillListItem(none, nullptr);
    EXPECT_TRUE(none.Caption.isEmpty() && none.SubItems.isEmpty());
}

TEST_F(PointTest, RtfBlockEscapesEveryText) {
    TPointName p;
    p.SetName("A{\\}ő");
    p.x = "1";
    p.y = "2";
    TPrintfStringStream rtf;
    p.WriteEscapedRtf(rtf);
    const QByteArray text = rtf.Data();
    EXPECT_TRUE(text.contains("{\\b A\\{\\\\\\}\\u337?}\\tab ")) << text.constData();
    EXPECT_TRUE(text.contains("Node: A\\{\\\\\\}\\u337?\\par ")) << text.constData();
    EXPECT_TRUE(text.contains("x:\\tab 1\\par ")) << text.constData();
}

TEST_F(PointTest, CopyWritesTitlesOnceAndPasteReadsBack) {
    TPointName a, b;
    a.SetName("A");
    a.x = "1";
    b.SetName("B");
    b.Comment = "second";
    TClipboardStream clip(false);
    EXPECT_TRUE(a.CopyToClipboard(clip, nullptr));
    clip.PrivateData.Seek(clip.PrivateData.Size());
    EXPECT_TRUE(b.CopyToClipboard(clip, nullptr));
    // Title row, four column titles, then one row per point.
    EXPECT_EQ(clip.CurrentRow, 4);
    int titleCells = 0, rowCells = 0;
    for (const TClipboardExcelCell& c : clip.Cells) (c.Row < 2 ? titleCells : rowCells)++;
    EXPECT_EQ(titleCells, 5);
    EXPECT_EQ(rowCells, 8);

    clip.PrivateData.Seek(0);
    TPointName pa, pb;
    ASSERT_TRUE(pa.PasteFromClipboard(clip));
    ASSERT_TRUE(pb.PasteFromClipboard(clip));
    EXPECT_EQ(pa.GetName(), "A");
    EXPECT_EQ(pa.x, "1");
    EXPECT_EQ(pb.GetName(), "B");
    EXPECT_EQ(pb.Comment, "second");

    // Past the end: nothing to read, the paste fails and the point stays as it was.
    EXPECT_FALSE(pb.PasteFromClipboard(clip));
    EXPECT_EQ(pb.GetName(), "B");
}

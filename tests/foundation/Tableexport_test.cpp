// Table export: a whole table to the clipboard as RTF, tab-separated Unicode text and SpreadsheetML, each
// read back from the clipboard offscreen.
#include "Columnstestsupport.h"
#include "Rtftestsupport.h"
#include "foundation/Clipboardstream.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Tableexport.h"
#include "foundation/ui/Listheader.h"
#include "foundation/ui/Listrowmodel.h"
#include "foundation/ui/Listviewwithheader.h"
#include "foundation/ui/Qtclipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QDomDocument>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {
TListHeaderFormatCol Column(short id, short width, int numberFormat, const QString& line1, const QString& line2) {
    TListHeaderFormatCol c;
    // In these tests format 0 marks a text column and 2 a number column, which decides how the
    // cells below are typed in the exports.
    c.ID = id;
    c.Width = width;
    c.NumberFormat = numberFormat;
    c.Lines[0].Text = line1;
    c.Lines[1].Text = line2;
    return c;
}

// Name (text, 20), kv (number, 10), a hidden column, Note (text, 10); two title lines.
TListHeaderFormat ThreeShown() {
    TListHeaderFormat f;
    f.TitleRows = 2;
    f.Columns = {Column(0, 20, 0, "Name", ""), Column(5, 10, 2, "k\\dv\\p", "-"), Column(7, 5, 2, "Hidden", ""),
                 Column(9, 10, 0, "Note", "")};
    // The hidden column lies between two shown ones, so an export that only cut off the tail would
    // be caught. The rows in the tests carry no cell for it: the second item after the name
    // belongs to Note.
    f.Columns[2].Visible = false;
    f.ColumnCount = 4;
    f.Order = {0, 1, 2, 3};
    return f;
}

// The caller supplies the document, so the parsed tree lives as long as the elements taken from it
// are used. If a level is missing, the result is a null element without children, and the row
// checks then fail.
QDomElement Rows(const QByteArray& xml, QDomDocument& doc) {
    EXPECT_TRUE(doc.setContent(xml));
    return doc.documentElement().firstChildElement("Worksheet").firstChildElement("Table");
}

QList<QDomElement> Children(const QDomElement& e, const QString& name) {
    QList<QDomElement> out;
    // This takes direct children only, in document order, and skips siblings with other names.
    for (QDomElement c = e.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name)) out << c;
    return out;
}
}  // namespace

TEST(TableExport, RowsOfAllThreeForms) {
    const TListHeaderFormat f = ThreeShown();
    // The kv column gets one decimal comma number and one dash for "no value". The dash in the
    // name column and the "1/2" in Note are plain text and must survive as they are.
    const QList<TListRow> rows = {{"Ő-1", {"12,5", "3 kg"}}, {"-", {"-", "1/2"}}};
    TQZKClipboardStream s;
    ExportTable(f, &rows, s);

    // RTF: two title rows and two item rows in one table of the shown columns' widths.
    const QByteArray rtf = s.Rtf();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl"));
    EXPECT_EQ(QByteArray(
                  "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fnil Microsoft Sans Serif;}{\\f1\\froman\\fcharset2 "
                  "Symbol;}{\\f2\\fswiss\\fcharset1 Microsoft Sans Serif;}{\\f3\\froman\\fprq2\\fcharset238{\\*\\fname "
                  "Times New Roman;}Times New Roman CE;}}\r\n{\\colortbl\\red0\\green0\\blue0;}\\deflang1038\\pard\\plain"
                  "\\f3\\fs20 \\lang1038 \\trowd \\trgaph71\\trleft-71 \r\n")
                  .size(),
              322);
    // The cell edges are running sums of the shown widths at 100 per unit: 20 gives 2000, then 10
    // gives 3000 and 10 more gives 4000. Counting the hidden width of 5 would put the last edge at
    // 4500.
    EXPECT_TRUE(rtf.contains("\\cellx2000\\cellx3000\\cellx4000\\pard\\plain \\f3\\fs20\\lang1038 \\intbl "));
    EXPECT_EQ(rtf.count("\\row\r\n"), 4);
    // The title "k\dv\p" turns its v into an RTF subscript group; the control marks themselves
    // must not appear.
    EXPECT_TRUE(rtf.contains("k{\\sub v}\\cell "));
    EXPECT_TRUE(rtf.contains("\\u336?-1\\cell 12,5\\cell 3 kg\\cell \\row"));
    EXPECT_TRUE(rtf.endsWith("\\pard\\plain \\f3\\fs20\\lang1038 \\par "));
    QString why;
    // Rtf() ends at the last \par without the closing brace, whereas the stored payload has it and
    // one more byte after it. That byte is cut off before the check for a single complete
    // document.
    EXPECT_TRUE(IsOneRtfDocument(s.Payloads().value(0).Bytes.chopped(1), &why)) << why.toStdString();

    // Text: the cells of a row separated by TABs (none after the last), every row ended by CR LF; each
    // cell once.
    EXPECT_EQ(s.Text(), QString::fromUtf8("Name\tkv\tNote\r\n\t-\t\r\nŐ-1\t12,5\t3 kg\r\n-\t\t1/2\r\n"));

    // HTML: one table row per row (no trailing empty one), numbers as shown with their value beside them,
    // the subscript title as a sub element, texts escaped.
    const QString html = QString::fromUtf8(s.Html());
    EXPECT_EQ(html.count("<tr>"), 4);
    EXPECT_TRUE(html.contains("<tr><td>Name</td><td>k<sub>v</sub></td><td>Note</td></tr>")) << html.toStdString();
    // The value in sdval has a decimal point and the shown text keeps its comma.
    EXPECT_TRUE(html.contains(QString::fromUtf8("<tr><td>Ő-1</td><td sdval=\"12.5\">12,5</td><td>3 kg</td></tr>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains("<tr><td>-</td><td></td><td>1/2</td></tr>")) << html.toStdString();

    EXPECT_TRUE(s.SpreadsheetXml().startsWith("<?xml version=\"1.0\"?><Workbook xmlns="));
    QDomDocument doc;
    const QDomElement table = Rows(s.SpreadsheetXml(), doc);
    const QList<QDomElement> xmlRows = Children(table, "Row");
    // Two title rows, two item rows and one empty closing row make five. The assertion also guards
    // the indexing of rows 0 to 3 below.
    ASSERT_EQ(xmlRows.size(), 5);
    EXPECT_FALSE(xmlRows.last().hasChildNodes());
    struct Expect {
        int row, cell;
        const char* tag;
        const char* type;
        const char* text;
    };
    // Rows 0 and 1 are titles, so items start at row 2. A dash in the number column must still
    // give a cell of type Number, but with no text in it.
    const Expect cells[] = {
        {0, 0, "Data", "String", "Name"},  {2, 0, "Data", "String", "Ő-1"}, {2, 1, "Data", "Number", "12.5"},
        {2, 2, "Data", "String", "3 kg"},   {3, 0, "Data", "String", "-"},   {3, 1, "Data", "Number", ""},
        {3, 2, "Data", "String", "1/2"},
    };
    for (const Expect& e : cells) {
        // An index past the end gives a null element here, so a missing cell fails the assertion
        // below instead of reading out of range.
        const QDomElement cell = Children(xmlRows[e.row], "Cell").value(e.cell);
        const QDomElement data = cell.firstChildElement(e.tag);
        ASSERT_FALSE(data.isNull()) << e.row << "," << e.cell;
        EXPECT_EQ(data.attribute("ss:Type"), e.type) << e.row << "," << e.cell;
        EXPECT_EQ(data.text(), QString::fromUtf8(e.text)) << e.row << "," << e.cell;
    }
    // The subscript title keeps a real Sub element in an HTML-namespaced ss:Data.
    const QDomElement rich = Children(xmlRows[0], "Cell").value(1).firstChildElement("ss:Data");
    ASSERT_FALSE(rich.isNull());
    EXPECT_EQ(rich.attribute("xmlns"), "http://www.w3.org/TR/REC-html40");
    EXPECT_EQ(rich.firstChildElement("Sub").text(), "v");
    // The text of an element includes that of its descendants, so "k" and the nested "v" join to
    // "kv".
    EXPECT_EQ(rich.text(), "kv");
}

TEST(TableExport, TitlesOnlyWithoutListAndMarkupInTextsStaysText) {
    TListHeaderFormat f = ThreeShown();
    TQZKClipboardStream titles;
    // A null row list means that only the two title lines are exported.
    ExportTable(f, nullptr, titles);
    EXPECT_EQ(titles.Rtf().count("\\row"), 2);
    EXPECT_EQ(titles.Text().count("\r\n"), 2);

    // Texts that look like RTF or spreadsheet markup are written as text.
    const QList<TListRow> rows = {{"a{b}\\c", {"<Sub>1</Sub>", "x"}}};
    TQZKClipboardStream s;
    ExportTable(f, &rows, s);
    EXPECT_TRUE(s.Rtf().contains("a\\{b\\}\\\\c\\cell "));
    // The closing brace is added by hand because Rtf() leaves the outer group open.
    EXPECT_TRUE(IsOneRtfDocument(s.Rtf() + "}", nullptr));
    QDomDocument doc;
    const QDomElement row = Children(Rows(s.SpreadsheetXml(), doc), "Row").value(2);
    const QDomElement data = Children(row, "Cell").value(1).firstChildElement("Data");
    EXPECT_EQ(data.attribute("ss:Type"), "String");
    EXPECT_EQ(data.text(), "<Sub>1</Sub>");
    // With no child element, the "<Sub>" in the cell was escaped and not taken for markup, unlike
    // the subscript in a title.
    EXPECT_TRUE(data.firstChildElement().isNull());
    EXPECT_TRUE(s.Html().contains("<td>a{b}\\c</td><td>&lt;Sub&gt;1&lt;/Sub&gt;</td>")) << s.Html().constData();
}

TEST(TableExport, HeaderPutsEveryFormOnTheClipboard) {
    InstallQtClipboard();
    QDomDocument xmlDoc;
    // The global points to a local document, so it is set before the header takes its format name
    // and cleared again before this test ends; otherwise it would dangle.
    ListHeaderXMLDocument = &xmlDoc;
    TListTable table;
    table.Header()->SetFormatName("NetworkPointsTitle");
    table.View()->RowModel()->AppendRow({"P1", {"12,5"}});
    // The leading \red is a mark in the item text and must not reach any exported form: the checks
    // below expect plain "P2".
    table.View()->RowModel()->AppendRow({"\\redP2", {"-"}});
    table.Header()->ExportTableAction();
    ListHeaderXMLDocument = nullptr;

    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const QStringList lines = mime->text().split("\r\n");
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[2], "P1\t12,5");
    EXPECT_EQ(lines[3], "P2\t");
    const QString html = QString::fromUtf8(mime->data("text/html"));
    EXPECT_TRUE(html.contains("<td>P2</td><td></td>")) << html.toStdString();
    const QByteArray rtf = mime->data("text/rtf");
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // On the clipboard the outer RTF group is closed, unlike in Rtf() of the stream.
    EXPECT_TRUE(rtf.endsWith("\\par }"));
    const QByteArray xml = mime->data(ClipboardMimeType(SpreadsheetClipboardFormat()));
    // The clipboard data carries a terminating zero byte, which is cut off below because it is not
    // part of the XML.
    ASSERT_TRUE(xml.endsWith('\0'));
    QDomDocument doc;
    const QList<QDomElement> rows = Children(Rows(xml.chopped(1), doc), "Row");
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(Children(rows[2], "Cell").value(1).firstChildElement("Data").attribute("ss:Type"), "Number");
    EXPECT_EQ(Children(rows[3], "Cell").value(0).text(), "P2");
}

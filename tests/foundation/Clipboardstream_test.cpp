// The clipboard stream: one transfer in every form at once (offscreen Qt clipboard, one process), the byte
// form of each payload, export records read back, damaged payloads, the second-language period and the RTF
// helpers.
#include "foundation/Clipboardstream.h"
#include "foundation/Stringtable.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Qtclipboard.h"
#include "platform/Exception.h"
#include "Columnstestsupport.h"
#include "testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {
// The low byte comes first whatever the machine's byte order, as the clipboard's UTF-16 needs it:
// U+0151 becomes 51 01.
QByteArray Utf16(const QString& s) {
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// The calls have to come in this order: header, BeginRecord, data, EndRecord, and one end marker
// after the last record. The reader finds a record's end through its header and stops at the
// marker.
void WriteTwoRecords(TClipboardStream& cs) {
    cs.WriteRecordHeader("A\nB", QString::fromUtf8("Szakasz ő"));
    cs.BeginRecord();
    WriteItemString(cs.PrivateData, "first");
    cs.EndRecord();
    cs.WriteRecordHeader("", "second");
    cs.BeginRecord();
    cs.EndRecord();  // an empty record
    cs.WriteEndMarker();
}
}  // namespace

TEST(ClipboardStream, OneTransferPlacesEveryFormAtOnce) {
    // Needed before any transfer, since PutToClipboard and GetFromClipboard work on the clipboard
    // installed here.
    InstallQtClipboard();
    const uint32_t privateFormat = RegisterClipboardFormat("PX Section Export");
    // Format names compare without regard to case, and registering one again gives the same id.
    // Registered ids start at 0xC000, as on Windows, away from the predefined formats.
    EXPECT_EQ(RegisterClipboardFormat("px section export"), privateFormat);
    EXPECT_GE(privateFormat, 0xC000u);
    QByteArray privateBytes;
    {
        TClipboardStream cs(true);
        WriteTwoRecords(cs);
        // Kept for the import below. The second stream writes the same two records, so the bytes
        // must match.
        privateBytes = cs.PrivateData.Data();
        cs.Text.WriteString(QString::fromUtf8("sor ő\r\n"));
        cs.Rtf.WriteBytes("{\\rtf1 ");
        cs.WriteRtfCell(QString::fromUtf8("a{b}\\ő"));
        cs.WriteRtfRowEnd();
        cs.XmlNode.appendChild(cs.XmlDocument.createElement("Point"));
        cs.AddTextCell("cell00");
        // AddTextCell moves on by one column, so the next cell would land in column 1. Going to 2
        // leaves a gap, which both cell forms have to show.
        cs.SetColumn(2);
        cs.AddTextCell("cell02");
        cs.NextRow();
        cs.SetColumn(1);
        cs.AddTextCell("c<Sub>1</Sub>1");

        const QList<TClipboardStream::Payload> payloads = cs.Payloads(privateFormat);
        QStringList names;
        for (const auto& p : payloads)
            names << (p.Format == CF_TEXT ? "CF_TEXT" : p.Format == CF_UNICODETEXT ? "CF_UNICODETEXT" : ClipboardFormatName(p.Format));
        EXPECT_EQ(names, QStringList({"PX Section Export", "CF_TEXT", "Rich Text Format", "XML", "CF_UNICODETEXT",
                                      "XML Spreadsheet"}));
        // Each payload ends with an added zero byte, which the import finds in its data again.
        EXPECT_EQ(payloads[0].Bytes, privateBytes + QByteArray(1, '\0'));
        // The length is given because the text is compared byte by byte: ő is the single byte F5
        // in the 8-bit form, which makes seven bytes in all.
        EXPECT_EQ(payloads[1].Bytes, QByteArray("sor \xF5\r\n", 7) + QByteArray(1, '\0'));
        // Braces and backslashes in a cell are escaped, and ő is written as its decimal code 337
        // with "?" for readers that do not know it. The closing brace of the document is added by
        // the stream and not by the caller.
        EXPECT_EQ(payloads[2].Bytes, QByteArray("{\\rtf1 a\\{b\\}\\\\\\u337?\\cell \\row\r\n}") + QByteArray(1, '\0'));
        EXPECT_EQ(payloads[3].Bytes.toStdString(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Termaxo32Project><Point/>"
                                                "</Termaxo32Project>").toStdString() + '\0');
        // A tab follows each cell, the last in a row included, and the skipped columns keep their
        // tabs. The three zero bytes are the two of the UTF-16 terminator and the one that each
        // payload gets.
        EXPECT_EQ(payloads[4].Bytes.toHex().toStdString(), (Utf16("cell00\t\tcell02\t\r\n\tc<Sub>1</Sub>1\t") + QByteArray(3, '\0')).toHex().toStdString());
        // A skipped column becomes an empty Cell element, and the Sub tags in the cell text are
        // passed through as markup, not escaped.
        EXPECT_EQ(payloads[5].Bytes,
                  QByteArray("<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                             "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                             "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
                             "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                             "xmlns:html=\"http://www.w3.org/TR/REC-html40\"><Worksheet ss:Name=\"Export\"><Table>"
                             "<Row><Cell><Data ss:Type=\"String\">cell00</Data></Cell><Cell/>"
                             "<Cell><Data ss:Type=\"String\">cell02</Data></Cell></Row>"
                             "<Row><Cell/><Cell><Data ss:Type=\"String\">c<Sub>1</Sub>1</Data></Cell></Row>"
                             "</Table></Worksheet></Workbook>\n") + QByteArray(1, '\0'));
    }
    {
        TClipboardStream cs(true);
        WriteTwoRecords(cs);
        cs.Text.WriteString("plain");
        cs.Rtf.WriteBytes("{\\rtf1 x");
        cs.XmlNode.appendChild(cs.XmlDocument.createElement("Point"));
        cs.AddNumberCell(1.5f);
        // The blocks end the first stream before the second one begins, and this one before the
        // clipboard is read.
        cs.PutToClipboard(privateFormat);
    }
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->text(), "1.5\t");  // the cells' Unicode text wins over the 8-bit text
    EXPECT_EQ(mime->data("text/rtf"), "{\\rtf1 x}");
    EXPECT_TRUE(mime->hasFormat("application/x-qt-windows-mime;value=\"XML\""));
    EXPECT_TRUE(mime->data("application/x-qt-windows-mime;value=\"XML Spreadsheet\"").contains("ss:Type=\"Number\">1.5<"));
    EXPECT_EQ(mime->data("application/x-qt-windows-mime;value=\"PX Section Export\""), privateBytes + QByteArray(1, '\0'));

    // Import: the private data comes back with its NUL; the records are found by their headers.
    TClipboardStream in(true);
    ASSERT_TRUE(in.GetFromClipboard(privateFormat));
    // The extra byte is the terminating zero. It lies behind the end marker, so reading the
    // records must stop at the marker and not at the end of the data.
    EXPECT_EQ(in.PrivateData.Size(), privateBytes.size() + 1);
    const QList<TClipboardRecord> records = in.ReadRecordHeaders();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].GroupPath, "A\nB");
    EXPECT_EQ(records[0].Name, QString::fromUtf8("Szakasz ő"));
    EXPECT_EQ(records[1].Name, "second");
    // An empty record is kept, with its data position equal to its end.
    EXPECT_EQ(records[1].DataPosition, records[1].End);
    in.SeekRecord(records[0].DataPosition);
    QString first;
    ReadItemString(in.PrivateData, first);
    EXPECT_EQ(first, "first");
    // Reading the record's one string ends exactly at End, which shows that End is a position in
    // the whole stream and not a length.
    EXPECT_EQ(in.PrivateData.Position(), records[0].End);

    MemoryStream rtf;
    EXPECT_TRUE(in.GetFormatFromClipboard(RegisterClipboardFormat("Rich Text Format"), rtf));
    EXPECT_EQ(rtf.Data(), QByteArray("{\\rtf1 x}") + QByteArray(1, '\0'));
    MemoryStream none;
    // A format that is registered but was not placed gives false.
    EXPECT_FALSE(in.GetFormatFromClipboard(RegisterClipboardFormat("Never placed"), none));
}

TEST(ClipboardStream, EmptyFormsAreLeftOutButTheClipboardIsEmptied) {
    InstallQtClipboard();
    // Old content is put there first, so that the emptied clipboard can be told from one that was
    // not touched.
    QGuiApplication::clipboard()->setText("old");
    {
        TClipboardStream cs(false);
        EXPECT_TRUE(cs.Payloads(0).isEmpty());
    }
    {
        TClipboardStream cs(false);
        // With nothing to place, the call still clears what was there.
        cs.PutToClipboard(0);
    }
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
    const uint32_t f = RegisterClipboardFormat("PX Point");
    {
        TClipboardStream cs(false);
        WriteItemString(cs.PrivateData, "p");
        cs.PutToClipboard(f);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(),
              QStringList({"application/x-qt-windows-mime;value=\"PX Point\""}));
    TClipboardStream in(false);
    // There is data on the clipboard, but under another private format, so the import refuses it.
    EXPECT_FALSE(in.GetFromClipboard(RegisterClipboardFormat("PX Other")));
}

TEST(ClipboardStream, NumberCellsAndCellOrder) {
    // Hungarian writes a decimal comma. The cells must use a point all the same, because programs
    // read them as numbers.
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    TClipboardStream cs(false);
    const float values[] = {1.5f, 12345678.0f, 1e-5f, 0.0f, -2.25f};
    for (float v : values) cs.AddNumberCell(v);
    QStringList texts;
    for (const auto& c : cs.Cells) texts << c.Text;
    // Seven significant digits are kept, and the exponent has three digits with no plus sign:
    // 12345678 becomes 1.234568E007.
    EXPECT_EQ(texts, QStringList({"1.5", "1.234568E007", "1E-005", "0", "-2.25"}));
    // The default locale holds for the whole process, so it is put back before the other checks.
    QLocale::setDefault(QLocale::c());

    TClipboardStream two(false);
    // Row 1 is filled before row 0. The output is ordered by row and column and not by the order
    // of the calls.
    two.SetRow(1);
    two.AddTextCell("b");
    two.SetRow(0);
    two.SetColumn(0);
    two.AddTextCell("a");
    two.SetColumn(0);
    two.AddTextCell("a2");  // the same place twice: both written, the second one to the right
    EXPECT_EQ(two.UnicodeCellText(), Utf16("a\ta2\t\r\nb\t") + QByteArray(2, '\0'));
    // Cells that start below row 0 give one row per index in both forms.
    TClipboardStream low(false);
    low.SetRow(2);
    low.AddTextCell("x");
    EXPECT_EQ(low.UnicodeCellText(), Utf16("\r\n\r\nx\t") + QByteArray(2, '\0'));
    // Counting "<Row" without the closing bracket finds the two empty rows as well as the filled
    // one.
    EXPECT_EQ(low.SpreadsheetXml().count("<Row"), 3);
}

TEST(ClipboardStream, DamagedOrForeignPayloadsAreRefused) {
    TVQLanguages languages;
    languages.SetTextForTest("IDS_CLIPBOARDDATAERROR", "bad clipboard data");
    QString g, n;
    int32_t pos = 0;
    {
        TClipboardStream cs(true);
        // -1 means that there is no further record: for empty data, and below for the end marker.
        EXPECT_EQ(cs.ReadRecordHeader(g, n, pos), -1);  // empty data
        cs.WriteEndMarker();
        // Writing leaves the position at the end, so the marker can be read just after going back
        // to 0.
        cs.SeekRecord(0);
        EXPECT_EQ(cs.ReadRecordHeader(g, n, pos), -1);
        EXPECT_EQ(cs.PrivateData.Position(), cs.PrivateData.Size());
    }
    // Builds a record by hand with a chosen end position, which the normal writing calls would
    // fill in themselves.
    auto record = [](int32_t end) {
        MyMemoryStream s;
        WriteItemString(s, "g");
        WriteItemString(s, "n");
        WriteLong(s, end);
        WriteItemString(s, "payload");
        return s.Data();
    };
    const QByteArray damaged[] = {
        record(2),                   // ends before its own data
        record(1000),                // ends past the data
        record(0),
        Hex("0100 00 0500 6162"),    // an item string cut short
        Hex("ff7f 00"),              // an impossible count
        Hex("0100 00 0100 00 0100"), // the end field cut short
        QByteArray("{\\rtf1 foreign}"),
    };
    for (const QByteArray& bytes : damaged) {
        TClipboardStream cs(true);
        cs.PrivateData.Write(bytes);
        // The zero byte is added as a real transfer does, so the reader meets the same tail as
        // after an import.
        cs.PrivateData.Write(QByteArray(1, '\0'));
        try {
            cs.ReadRecordHeaders();
            // ADD_FAILURE does not leave the test, so the remaining payloads are tried as well.
            ADD_FAILURE() << bytes.toHex().toStdString();
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
    }
}

TEST(ClipboardStream, SecondLanguageForTheTransferNestsInThePrintingPeriod) {
    TVQLanguages languages;
    languages.Languages.emplace_back();
    languages.Languages.back().Id = "Magyar";
    languages.Languages.back().Strings.insert("IDS_X", "magyar");
    languages.Languages.emplace_back();
    languages.Languages.back().Id = "English";
    languages.Languages.back().Strings.insert("IDS_X", "english");
    // Both pointers refer to elements of Languages, so they are set after the last one is added; a
    // growing container may move its elements.
    languages.Language = &languages.Languages[0];
    languages.SecondLanguage = &languages.Languages[1];
    EXPECT_EQ(LangText("IDS_X"), "magyar");
    {
        TClipboardStream cs(false);
        // The second language holds for the lifetime of the stream: the constructor switches to
        // it, and the end of the block brings the first one back.
        EXPECT_EQ(LangText("IDS_X"), "english");
    }
    EXPECT_EQ(LangText("IDS_X"), "magyar");
    {
        // The guard opens an outer period and the stream an inner one. If the stream's end simply
        // switched the first language on, the rest of the printing would come out in the wrong
        // language.
        SecondLanguageGuard printing;  // the printing window's period
        { TClipboardStream cs(false); }
        EXPECT_EQ(LangText("IDS_X"), "english");  // a transfer during printing does not end it
    }
    EXPECT_EQ(LangText("IDS_X"), "magyar");
}

TEST(ClipboardStream, RtfHelpersEscapeTheirTexts) {
    SetResourceStringForTest(99001, "{\\b %s}\\par ");
    TPrintfStringStream s;
    WriteResourceFormatRtf(s, 99001, QString::fromUtf8("név {x}\\y"));
    WriteRtfText(s, QString::fromUtf8("€"));
    WriteRtfAlignment(s, 2);
    // 2 writes \qc, while a value without a known alignment, such as 7, writes nothing.
    WriteRtfAlignment(s, 7);
    WriteTextIf(s, false, "no");
    WriteTextIf(s, true, "yes");
    WriteResourceTextIf(s, 99001, false);
    EXPECT_EQ(s.Data(), QByteArray("{\\b n\\u233?v \\{x\\}\\\\y}\\par \\u8364?\\qc yes"));
    TPrintfStringStream h;
    WriteRtfHeaderResource(h, "NoSuchHeader");
    // A header name that does not exist leaves the stream empty and throws nothing.
    EXPECT_EQ(h.Size(), 0);
}

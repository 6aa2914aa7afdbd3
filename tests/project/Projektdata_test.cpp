// Project data: the kind-0 record with its older forms, the XML and clipboard forms and the report-header RTF.
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "project/Programsettings.h"
#include "project/Projektdata.h"
#include "testsupport.h"

#include <QDate>
#include <QDomDocument>
#include <QLocale>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace {
// The planner list stays empty and the other texts carry awkward characters: ő lies outside
// Latin-1, the braces are special in RTF, and the backslash is the escape sign of the XML whole
// texts.
TProjektData Sample() {
    TProjektData d;
    d.Lists[TProjektData::Building] = {QString::fromUtf8("Fő utca 1"), "Budapest"};
    d.Lists[TProjektData::Customer] = {"A {B}"};
    d.Lists[TProjektData::Comment] = {"x\\y"};
    d.Date = "2024.01.02";
    return d;
}

QByteArray Xml(const TProjektData& d) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    d.WriteXML(w);
    return out;
}

// The start value is taken by copy, so a test can read over filled data and still keep its own
// object. A parse failure is recorded with EXPECT because ASSERT cannot be used in a function that
// returns a value.
TProjektData FromXml(const QByteArray& xml, TProjektData d = TProjektData()) {
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(xml)) << xml.constData();
    d.ReadXML(doc.documentElement());
    return d;
}
}  // namespace

TEST(ProjektData, RecordIsByteExactAndReadsBack) {
    // Version 13, then a chunk with tag 1 and length 15. Each of the five texts is a 16-bit length
    // that counts the closing zero, so an empty text is 01 00 00 and five of them make 15 bytes.
    // FF00 ends the record.
    EXPECT_EQ(TProjektData().SaveToRecord(), Hex("0D00 0100 0F00 010000 010000 010000 010000 010000 FF00"));
    TProjektData d;
    d.Lists[TProjektData::Customer] = {"A", "B"};
    d.Date = "1.2";
    // Each list line ends in CR LF, so A and B take six bytes plus the zero, which gives length 7.
    // The chunk length is 3 + 9 + 3 + 3 + 6 = 24, or 0x18.
    EXPECT_EQ(d.SaveToRecord(), Hex("0D00 0100 1800 010000 0700 410D0A420D0A00 010000 010000 0400 312E3200 FF00"));
    const TProjektData sample = Sample();
    TProjektData back;
    ASSERT_TRUE(back.LoadFromRecord(sample.SaveToRecord()));
    EXPECT_EQ(back, sample);
}

TEST(ProjektData, OlderRecordsAndExtraChunks) {
    // Version 11: no chunks and no end tag, code page 1250 texts ("Ő" = D5).
    const QByteArray v11 = Hex("0B00 0500 D5720D0A00 010000 010000 010000 0300 3132 00");
    TProjektData d;
    ASSERT_TRUE(d.LoadFromRecord(v11));
    // The line break that closes the stored text must not yield a second, empty line.
    EXPECT_EQ(d.Lists[0], QStringList{QString::fromUtf8("Őr")});
    EXPECT_EQ(d.Date, "12");
    EXPECT_EQ(d.SaveToRecord().left(4), Hex("0D00 0100"));
    // Version 13 with a chunk of tag 5 before the data and one after it.
    const QByteArray v13 = Hex("0D00") + Hex("0500 0300 AABBCC") + TProjektData().SaveToRecord().mid(2, 19) +
                           Hex("0500 0000") + Hex("FF00");
    // The slice mid(2, 19) is the data chunk without version and end tag: 4 header bytes plus 15
    // of payload. Loading over filled data shows that empty texts replace the old ones.
    TProjektData e = Sample();
    ASSERT_TRUE(e.LoadFromRecord(v13));
    EXPECT_EQ(e, TProjektData());
}

TEST(ProjektData, RefusedAndDamagedRecordsChangeNothing) {
    TVQLanguages lang;
    lang.SetTextForTest("IDS_VERSIONERR", "version %d");
    ScriptedMessageBoxes boxes;
    for (const char* version : {"0E00", "0A00"}) {
        TProjektData d = Sample();
        // Only the version differs from a good record, 14 being too new and 10 too old, so the
        // refusal cannot come from the body.
        EXPECT_FALSE(d.LoadFromRecord(Hex(version) + TProjektData().SaveToRecord().mid(2)));
        EXPECT_EQ(d, Sample());
    }
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].text, "version 14");
    EXPECT_EQ(boxes.Messages()[0].flags, 48);
    TProjektData d = Sample();
    // Ten bytes leave the chunk header promising 15 bytes of payload with only 4 present. Damage
    // throws, whereas a wrong version returns false, and in both cases the object keeps its
    // content.
    EXPECT_THROW(d.LoadFromRecord(TProjektData().SaveToRecord().left(10)), Exception);
    EXPECT_EQ(d, Sample());
}

TEST(ProjektData, XmlHoldsLinesAndEscapedWholeTexts) {
    TProjektData d;
    d.Lists[TProjektData::Building] = {"a\\b", "c"};
    d.Date = "d\\";
    // Every list appears twice: unescaped, one Line element per line, and as a whole text where a
    // backslash is doubled and a line break becomes the letters \r\n. The date is written without
    // this escaping.
    EXPECT_EQ(Xml(d), QByteArray("<ProjektData><Line Index=\"0\">a\\b</Line><Line Index=\"0\">c</Line>"
                                 "<Address>a\\\\b\\r\\nc\\r\\n</Address><Customer></Customer><Planer></Planer>"
                                 "<Comment></Comment><Date>d\\</Date></ProjektData>"));
    // With both forms present the lines must be taken once, so two lines come back and not four.
    EXPECT_EQ(FromXml(Xml(d)), d);
    EXPECT_EQ(FromXml(Xml(Sample())), Sample());

    struct Case {
        const char* xml;
        QStringList list0, list1;
        const char* date;
    };
    // An index outside the lists and a missing index are both ignored. Without Line elements the
    // whole text is used, and a lone \n is enough to split it. A missing Date element keeps the
    // old date, while the lists are replaced even if the XML has nothing for them.
    const Case cases[] = {
        {"<ProjektData><Line Index=\"1\">x</Line><Line Index=\"1\">y</Line><Line Index=\"7\">no</Line>"
         "<Line>no</Line></ProjektData>",
         {}, {"x", "y"}, "kept"},
        {"<ProjektData><Address>p\\nq</Address><Date>today</Date></ProjektData>", {"p", "q"}, {}, "today"},
    };
    for (const Case& c : cases) {
        TProjektData start = Sample();
        start.Date = "kept";
        const TProjektData r = FromXml(c.xml, start);
        EXPECT_EQ(r.Lists[0], c.list0) << c.xml;
        EXPECT_EQ(r.Lists[1], c.list1) << c.xml;
        EXPECT_TRUE(r.Lists[2].isEmpty() && r.Lists[3].isEmpty()) << c.xml;
        EXPECT_EQ(r.Date, c.date) << c.xml;
    }
}

TEST(ProjektData, ClipboardFormRoundTrip) {
    const QByteArray xml = Sample().ClipboardXml();
    EXPECT_TRUE(xml.contains("<Termaxo32Project><ProjektData>"));
    TProjektData d;
    ASSERT_TRUE(d.ReadClipboardXml(xml));
    EXPECT_EQ(d, Sample());
    // Unclosed XML is answered with false, not an exception, and the target keeps what it held.
    EXPECT_FALSE(d.ReadClipboardXml("<Termaxo32Project><ProjektData>"));
    EXPECT_EQ(d, Sample());
}

TEST(ProjektData, ReportHeaderLinesAreEscaped) {
    TVQLanguages lang;
    lang.SetTextForTest("ID_PROJEKT0", QString::fromUtf8("Építmény"));
    lang.SetTextForTest("ID_PROJEKT1", "Customer");
    lang.SetTextForTest("ID_PROJEKT3", "Date");
    TProjektData d = Sample();
    QByteArray rtf;
    d.WriteRtf(rtf);
    const QByteArray head = "\\pard\\tx1440\\plain\\f3\\fs20 {\\b ";
    EXPECT_EQ(rtf, head + "\\u201?p\\u237?tm\\u233?ny:}\\tab F\\u337? utca 1\\par\r\n" +
                       "\\tab Budapest\\par\r\n" + head + "Customer:}\\tab A \\{B\\}\\par\r\n" + head +
                       "Date:}\\tab 2024.01.02\\par\r\n");
    // Without a date and with empty lists nothing is written.
    QByteArray none;
    TProjektData().WriteRtf(none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(ProjektData, NewProjectDefaults) {
    TProjectProgramSettings settings;
    settings.Planer = {"Planner Ltd", "Street 2"};
    settings.InitDate = false;
    TProjektData d = Sample();
    d.SetNewProjectDefaults(settings);
    EXPECT_EQ(d.Lists[TProjektData::Planer], settings.Planer);
    // With InitDate off the planner is still replaced, but the date already there stays.
    EXPECT_EQ(d.Date, "2024.01.02");
    settings.InitDate = true;
    d.SetNewProjectDefaults(settings);
    // The short format depends on the default locale, so the expected text is computed and not
    // written out.
    EXPECT_EQ(d.Date, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

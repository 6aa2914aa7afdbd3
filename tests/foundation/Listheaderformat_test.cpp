// Column formats: the seven built-in templates, language titles, the template reader's edge cases, the
// template writer and the text form.
#include "foundation/Listheaderformat.h"
#include "foundation/Qzkxmlparser.h"
#include "foundation/Units.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "Columnstestsupport.h"

#include <QDomDocument>
#include <gtest/gtest.h>

namespace {
struct TemplateFixture : ::testing::Test {
    QDomDocument doc;
    void SetUp() override {
        ListHeaderXMLDocument = &doc;
        ColumnModuleMask = 2;
    }
    void TearDown() override {
        ListHeaderXMLDocument = nullptr;
        ColumnModuleMask = -1;
    }
};

QList<short> Ids(const TListHeaderFormat& f) {
    QList<short> ids;
    for (short p = 0; p < f.ColumnCount; ++p) ids << f.GetColumn(p)->ID;
    return ids;
}

// Reads a Title element from a document, as LoadFormat does.
bool ReadTitle(TListHeaderFormat& f, const QByteArray& xml) {
    TQZKXmlParser parser(xml);
    while (parser.Next())
        if (parser.IsStartTag(QStringLiteral("Title"))) return f.ReadXML(&parser);
    return false;
}
}  // namespace

TEST_F(TemplateFixture, EveryBuiltInTemplateLoadsByNameInAnyCase) {
    struct Case {
        const char* name;
        short rows;
        QList<short> ids;
    };
    const Case cases[] = {
        {"ErrorTitle", 1, {0, 1, 2}},
        {"NETWORKPOINTSTITLE", 2, {0, 1}},
        {"networksectionstitle", 2, {0, 30, 22, 28, 29, 2, 11, 31, 32}},
        {"ResistItemsTitle", 2, {0, 8, 1, 9, 2, 3, 4, 5, 6, 7}},
        {"SectionItemsTitle", 2, {0, 22, 28, 30, 29, 2, 11, 26, 31, 32}},
        {"SectionsListTitle", 2, {0, 1, 2, 3, 4, 5}},
        {"UsedMaterialsTableTitle", 1, {0, 1, 2}},
        {"PointItemsTitle", 2, {0, 4, 1, 2, 30}},
        {"NetworkConsumersTitle", 1, {}},
        {"", 1, {}},
    };
    for (const Case& c : cases) {
        TListHeaderFormat f;
        EXPECT_TRUE(f.LoadFormat(c.name));
        EXPECT_EQ(f.TitleRows, c.rows) << c.name;
        EXPECT_EQ(Ids(f), c.ids) << c.name;
        EXPECT_EQ(f.Order.size(), f.ColumnCount);
        for (short p = 0; p < f.ColumnCount; ++p) EXPECT_EQ(f.Order.at(p), p);
    }
    // Without the shared document the XML templates are not read.
    ListHeaderXMLDocument = nullptr;
    TListHeaderFormat f;
    f.LoadFormat("ErrorTitle");
    EXPECT_EQ(f.ColumnCount, 0);
}

TEST_F(TemplateFixture, SectionItemsTemplateDetails) {
    TListHeaderFormat f;
    f.LoadFormat("SectionItemsTitle");
    ASSERT_EQ(f.ColumnCount, 10);
    const TListHeaderFormatCol& flow = *f.GetColumn(4);
    EXPECT_EQ(flow.ID, 29);
    EXPECT_EQ(flow.Width, 10);
    EXPECT_EQ(flow.TitleAlignment, 2);
    EXPECT_EQ(flow.DataAlignment, 1);
    EXPECT_EQ(flow.NumberFormat, 2);
    EXPECT_EQ(flow.FloatFormat, 2);
    EXPECT_EQ(flow.Precision, 5);
    EXPECT_EQ(flow.Digits, 1);
    EXPECT_TRUE(flow.ShowZeros);
    EXPECT_EQ(flow.Lines[0].Text, QString::fromUtf8("V\\; (térfogatáram)"));
    EXPECT_EQ(flow.Lines[1].Text, "[m\\u3\\p/h]");
    EXPECT_EQ(flow.Lines[1].MeasurementID, "Flow");
    EXPECT_EQ(flow.Lines[1].DefaultUnit, 2);
    EXPECT_EQ(flow.Lines[1].ChosenUnit, 2);
    const TListHeaderFormatCol& name = *f.GetColumn(0);
    EXPECT_EQ(name.NumberFormat, 0);
    EXPECT_EQ(name.Lines[1].Text, "");
    EXPECT_EQ(name.Lines[1].DefaultUnit, -1);
    EXPECT_EQ(f.GetColumn(8)->Lines[1].Text, QString::fromUtf8("[°C]"));
    EXPECT_EQ(f.GetColumn(8)->Lines[1].DefaultUnit, 0);

    TListHeaderFormat net;
    net.LoadFormat("NetworkSectionsTitle");
    EXPECT_EQ(net.GetColumn(1)->ID, 30);
    EXPECT_EQ(net.GetColumn(1)->Lines[1].Text, "");  // <Row/>
    TListHeaderFormat resist;
    resist.LoadFormat("ResistItemsTitle");
    EXPECT_EQ(resist.GetColumn(0)->NumberFormat, 1);
    EXPECT_FALSE(resist.GetColumn(0)->ShowZeros);  // "I"
    EXPECT_EQ(resist.GetColumn(7)->Lines[0].Text, QString::fromUtf8("k\\dv\\p"));
    EXPECT_EQ(resist.GetColumn(3)->Lines[1].DefaultUnit, 2);  // [mm]
}

TEST_F(TemplateFixture, ActiveLanguageReplacesTitles) {
    TVQLanguages languages;
    languages.Languages.emplace_back();
    TLanguage& en = languages.Languages.back();
    en.Id = "English";
    en.UserInterface = true;
    TLanguageTitle t;
    t.Name = "SectionItemsTitle";
    t.Codes = {0x0000, 0x001D, 0x011D, 0x0103};  // column 0 line 0, column 29 lines 0 and 1, column 3 line 1
    t.Texts = {"Section", "V\\; (volume flow)", "[m\\u3\\p/h]", "none"};
    en.Titles.append(t);
    languages.Languages.emplace_back();
    TLanguage& de = languages.Languages.back();
    de.Id = "Deutsch";
    TLanguageTitle d = t;
    d.Texts = {"Abschnitt", "V", "[m\\u3\\p/h]", "-"};
    de.Titles.append(d);
    languages.Language = &en;
    languages.SecondLanguage = &de;

    TListHeaderFormat f;
    f.LoadFormat("sectionitemstitle");  // the entry is found by the name as the program asks for it
    TListHeaderFormat g;
    g.LoadFormat("SectionItemsTitle");
    EXPECT_EQ(g.GetColumn(0)->Lines[0].Text, "Section");
    EXPECT_EQ(g.GetColumn(4)->Lines[0].Text, "V\\; (volume flow)");
    EXPECT_EQ(g.GetColumn(4)->Lines[1].DefaultUnit, 2);
    {
        SecondLanguageGuard guard;
        TListHeaderFormat printed;
        printed.LoadFormat("SectionItemsTitle");
        EXPECT_EQ(printed.GetColumn(0)->Lines[0].Text, "Abschnitt");
    }
    TListHeaderFormat again;
    again.LoadFormat("SectionItemsTitle");
    EXPECT_EQ(again.GetColumn(0)->Lines[0].Text, "Section");
}

TEST(ListHeaderFormatReader, EdgeCasesOfTheTemplateForm) {
    ResetMeasurementsForTest();
    LoadMeasurements();
    ColumnModuleMask = 2;
    TListHeaderFormat f;
    ASSERT_TRUE(ReadTitle(f, "<Titles><Title Rows=\"2\">"
                             "<Column ID=\"1\" Width=\"5\"/>"  // an empty element is no column
                             "<Column ID=\"2\" Width=\"6\" Format=\"E\"><Row>a</Row><Row>b</Row><Row>c</Row></Column>"
                             "<Column ID=\"3\" Width=\"7\" ModulFlag=\"1\"><Row>x</Row></Column>"
                             "<Column ID=\"4\" Width=\"8\" ModulFlag=\"!1\" TitleAlignment=\"Right\"><Row/><Row>d</Row></Column>"
                             "<Column ID=\"5\" Width=\"9\" ModulFlag=\"1,2\"><Row>e</Row></Column>"
                             "</Title></Titles>"));
    EXPECT_EQ(Ids(f), QList<short>({2, 4}));
    EXPECT_EQ(f.Order, QList<short>({0, 1}));
    const TListHeaderFormatCol& c2 = *f.GetColumn(0);
    EXPECT_EQ(c2.Lines[0].Text, "a");
    EXPECT_EQ(c2.Lines[1].Text, "b");  // the third Row is skipped
    EXPECT_EQ(c2.FloatFormat, 1);
    EXPECT_FALSE(c2.ShowZeros);
    EXPECT_EQ(c2.Width, 6);
    const TListHeaderFormatCol& c4 = *f.GetColumn(1);
    EXPECT_EQ(c4.TitleAlignment, 0);  // the alignment words compare exactly
    EXPECT_EQ(c4.Lines[0].Text, "d");  // an empty Row fills no line
    EXPECT_EQ(c4.Lines[1].Text, "");

    EXPECT_EQ(f.GetColumn(-1), nullptr);
    EXPECT_EQ(f.GetColumn(2), nullptr);
    f.SwapColumns(0, 2);
    EXPECT_EQ(f.Order, QList<short>({0, 1}));
    f.SwapColumns(0, 1);
    EXPECT_EQ(Ids(f), QList<short>({4, 2}));

    TListHeaderFormat copy;
    copy = f;
    EXPECT_EQ(Ids(copy), QList<short>({4, 2}));
    copy = copy;
    EXPECT_EQ(copy.ColumnCount, 2);

    for (const char* bad : {"<Title Rows=\"x\"></Title>", "<Title Rows=\"1\"><Column Width=\"3\"/><Column Width=\"3\"></Column></Title>",
                            "<Title Rows=\"1\"><Column ID=\"1\" Width=\"\"></Column></Title>"}) {
        TListHeaderFormat g;
        EXPECT_THROW(ReadTitle(g, bad), Exception) << bad;
    }
    ColumnModuleMask = -1;
}

TEST_F(TemplateFixture, WrittenTemplatesReadBackTheSame) {
    for (const char* name : {"ErrorTitle", "NetworkPointsTitle", "NetworkSectionsTitle", "ResistItemsTitle",
                             "SectionItemsTitle", "SectionsListTitle", "UsedMaterialsTableTitle"}) {
        TListHeaderFormat f;
        f.LoadFormat(name);
        f.GetColumn(0)->ShowZeros = false;
        f.GetColumn(0)->NumberFormat = 2;
        QDomDocument out;
        QDomElement root = out.createElement("Titles");
        out.appendChild(root);
        f.WriteXML(root);
        TListHeaderFormat g;
        ASSERT_TRUE(ReadTitle(g, out.toByteArray())) << name;
        ASSERT_EQ(g.ColumnCount, f.ColumnCount);
        EXPECT_EQ(g.TitleRows, f.TitleRows);
        for (short i = 0; i < f.ColumnCount; ++i) {
            const TListHeaderFormatCol &a = f.Columns[i], &b = g.Columns[i];
            EXPECT_EQ(a.ID, b.ID);
            EXPECT_EQ(a.Width, b.Width);
            EXPECT_EQ(a.TitleAlignment, b.TitleAlignment);
            EXPECT_EQ(a.DataAlignment, b.DataAlignment);
            EXPECT_EQ(a.FormatCode(), b.FormatCode()) << name << " " << a.ID;
            EXPECT_EQ(a.ShowZeros, b.ShowZeros);
            for (int j = 0; j < f.TitleRows; ++j) {
                EXPECT_EQ(a.Lines[j].Text, b.Lines[j].Text);
                EXPECT_EQ(a.Lines[j].MeasurementID, b.Lines[j].MeasurementID);
                EXPECT_EQ(a.Lines[j].DefaultUnit, b.Lines[j].DefaultUnit);
            }
        }
    }
}

TEST(ListHeaderFormatReader, TextForm) {
    TListHeaderFormat f;
    const QByteArray text = "2\r\n3\r\n10\r\n5.1fcr29\r\nV\r\n[m3/h]\r\n-12\r\nIlc7\r\nA\r\nB\r\n"
                            "4\r\n[1]s99\r\nX\r\nY\r\n";
    ColumnModuleMask = 2;
    ASSERT_TRUE(f.ReadText(text));
    EXPECT_EQ(f.TitleRows, 2);
    ASSERT_EQ(f.ColumnCount, 2);  // the third column fails the module test
    const TListHeaderFormatCol& a = *f.GetColumn(0);
    EXPECT_EQ(a.Width, 10);
    EXPECT_TRUE(a.Visible);
    EXPECT_EQ(a.FormatCode(), "5.1f");
    EXPECT_EQ(a.TitleAlignment, 2);
    EXPECT_EQ(a.DataAlignment, 1);
    EXPECT_EQ(a.ID, 29);
    EXPECT_EQ(a.Lines[0].Text, "V");
    EXPECT_EQ(a.Lines[1].Text, "[m3/h]");
    const TListHeaderFormatCol& b = *f.GetColumn(1);
    EXPECT_FALSE(b.Visible);
    EXPECT_EQ(b.Width, 12);
    EXPECT_EQ(b.FormatCode(), "I");
    EXPECT_EQ(b.TitleAlignment, 0);
    EXPECT_EQ(b.DataAlignment, 2);
    EXPECT_EQ(b.ID, 7);
    EXPECT_EQ(b.Lines[1].Text, "B");
    // A text that announces more columns than it holds ends at its end.
    TListHeaderFormat g;
    EXPECT_TRUE(g.ReadText("1\r\n30000\r\n5\r\nsll1\r\nA"));
    EXPECT_EQ(g.ColumnCount, 1);
    ColumnModuleMask = -1;
}

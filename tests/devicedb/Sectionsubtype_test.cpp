// Duct and shaft pieces: the record, both XML forms, the table cells and the pressure loss.
#include "Devicedbfixture.h"
#include "devicedb/Mediumitem.h"
#include "devicedb/Sectionsubtype.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Xmlwriter.h"
#include "platform/Exception.h"

#include <QDomDocument>
#include <QLocale>
#include <QXmlStreamWriter>
#include <cstring>
#include <limits>

namespace {
// Leaves CrossType at its default, which the project XML writes as "Circle". The diameter and
// length are in metres, the roughness in millimetres.
SectionSubType Round(float d, float length, float roughness, float zeta) {
    SectionSubType p;
    p.d = d;
    p.Length = length;
    p.Roughness = roughness;
    p.ResistValue = zeta;
    return p;
}

class Pieces : public DeviceStoreFixture {};
}  // namespace

TEST(SectionPieces, BinaryRecord) {
    SectionSubType p;
    p.SizeName = "D200";
    p.FullName = QString::fromUtf8("Kürtő");
    p.CrossType = 1;
    p.Length = 2;
    p.A = 0.5f;
    p.LastLoss = -1;
    MyMemoryStream s;
    EXPECT_EQ(p.SaveToStream(s), 1);
    // Both strings carry a 16-bit length that counts the closing zero: 4 + 1 for "D200", and 7 + 1
    // for the name, whose two accented letters take two bytes each in UTF-8. CrossType follows as
    // 16 bits, then seven floats that begin with Length and end with A, B and LastLoss.
    EXPECT_EQ(s.Data(), Hex("0500 44323030 00 0800 4BC3BC7274C591 00 0100 00000040 00000000 00000000 00000000 0000003F 00000000 000080BF"));
    // Writing left the position at the end, so loading has to start by going back.
    s.Seek(0);
    SectionSubType back;
    back.LoadFromStream(s);
    EXPECT_EQ(back.FullName, p.FullName);
    EXPECT_EQ(back.A, 0.5f);
    EXPECT_EQ(back.LastLoss, -1.f);
    // The strings and CrossType take 7 + 10 + 2 = 19 bytes, so a record of 20 ends one byte into
    // Length. Loading must throw there and not go on with half a number.
    MyMemoryStream cut(s.Data().left(20));
    EXPECT_THROW(back.LoadFromStream(cut), Exception);
}

TEST(SectionPieces, ProjectXml) {
    SectionSubType p = Round(0.25f, 3.5f, 0.15f, 1.2f);
    p.SizeName = "S";
    p.FullName = "F & G";
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement("Brivola");
    p.WriteXML(w);
    w.writeEndElement();
    // The children have a fixed order, and sides of 0 are written too. LastLoss is missing from
    // this form, so a computed loss is lost on the way through XML, unlike in the binary record.
    EXPECT_TRUE(xml.contains("<SectionSubType CrossType=\"Circle\"><FullName>F &amp; G</FullName><SizeName>S</SizeName>"
                             "<Length>3.5</Length><Roughness>0.15</Roughness><ResistValue>1.2</ResistValue><d>0.25</d>"
                             "<A>0</A><B>0</B></SectionSubType>"))
        << xml.toStdString();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));
    SectionSubType back;
    back.ReadXML(doc.documentElement().firstChildElement());
    EXPECT_EQ(back.FullName, "F & G");
    EXPECT_EQ(back.d, 0.25f);
    EXPECT_EQ(back.ResistValue, 1.2f);

    ASSERT_TRUE(doc.setContent(QByteArray("<SectionSubType CrossType=\"Oval\"><B>0,3</B><A>0.2</A></SectionSubType>")));
    // The roughness of 7 is set beforehand to show that reading fills an existing object: what the
    // element does not contain keeps its value. The comma in "0,3" is taken as a decimal point.
    SectionSubType other = Round(0, 0, 7, 0);
    other.ReadXML(doc.documentElement());
    EXPECT_EQ(other.CrossType, 2);
    EXPECT_EQ(other.Roughness, 7.f);  // missing: unchanged
    EXPECT_EQ(other.B, 0.3f);
    ASSERT_TRUE(doc.setContent(QByteArray("<SectionSubType><d>abc</d></SectionSubType>")));
    // Text that is no number raises an exception; it is not read as 0.
    EXPECT_THROW(other.ReadXML(doc.documentElement()), Exception);

    QDomDocument out;
    QDomElement root = out.createElement("Brivola");
    out.appendChild(root);
    other.WriteXML(root);
    EXPECT_EQ(root.firstChildElement().attribute("CrossType"), "Square");  // computed as rectangular
}

TEST_F(Pieces, DeviceXml) {
    ItemMacros = {{"$D", "200"}};
    TDeviceXmlParser parser("<SectionSubType CrossType=\"Circle\"><SizeName>D$D</SizeName>"
                            "<FullName Language=\"XX\">other</FullName><FullName>Cső $D</FullName>"
                            "<d>$D</d><Length>2*1,5</Length></SectionSubType>");
    // Next moves the parser to the start element, which ReadDeviceXML expects to be the current
    // one.
    ASSERT_TRUE(parser.Next());
    SectionSubType p;
    // A number is not expanded by macros: "$D" is no number.
    EXPECT_THROW(p.ReadDeviceXML(parser), Exception);
    TDeviceXmlParser good("<SectionSubType CrossType=\"Square\"><SizeName>D$D</SizeName>"
                          "<FullName Language=\"XX\">other</FullName><FullName>Cső $D</FullName>"
                          "<A>0.2</A><Length>2*1,5</Length></SectionSubType>");
    ASSERT_TRUE(good.Next());
    SectionSubType q;
    // Macros are put into the texts, so "D$D" becomes "D200". The name marked with the language
    // "XX" is passed over for the one without a language. Numbers may be expressions with a
    // decimal comma: 2*1,5 gives 3.
    EXPECT_TRUE(q.ReadDeviceXML(good));
    EXPECT_EQ(q.SizeName, "D200");
    EXPECT_EQ(q.FullName, QString::fromUtf8("Cső 200"));
    EXPECT_EQ(q.CrossType, 1);
    EXPECT_EQ(q.Length, 3.f);
}

TEST_F(Pieces, DeviceXmlNumbersReadBackAsWritten) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {-30, "-30"},           // plain where that is exact, not "-3E1"
        {1200, "1200"},
        {0.1f, "0.1"},
        {123456792, "123456792"},
        {1e-5f, "1E-5"},
        {3.4028235e38f, "3.40282347E38"},
        {std::numeric_limits<float>::quiet_NaN(), "NAN"},
        {std::numeric_limits<float>::infinity(), "INF"},
        {-std::numeric_limits<float>::infinity(), "-INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Just the length varies; the other values are ordinary numbers, so a failing row points
        // at the one text under test.
        SectionSubType p = Round(0.2f, c.value, 0.1f, 1);
        TXMLWriter w(QString(), "TermaxoDB", QString(), true);
        p.WriteDeviceXML(w);
        w.CloseDocument();
        EXPECT_TRUE(w.Data().contains("<Length>" + QByteArray(c.text) + "</Length>")) << w.Data().toStdString();
        const qsizetype at = w.Data().indexOf("<SectionSubType");
        ASSERT_GE(at, 0);
        // The parser is given the text from the piece's own element on, without the document head
        // and root in front of it.
        TDeviceXmlParser parser(w.Data().mid(at));
        ASSERT_TRUE(parser.Next());
        SectionSubType back;
        ASSERT_TRUE(back.ReadDeviceXML(parser));
        // Compares the bits, because NaN is unequal to itself and would fail an ordinary
        // comparison even when it was read back correctly.
        EXPECT_EQ(std::memcmp(&back.Length, &p.Length, sizeof(float)), 0) << back.Length;
    }
}

TEST(SectionPieces, CellsAndDescription) {
    SectionSubType p;
    p.CrossType = 1;
    p.A = 0.2f;
    p.B = 0.3f;
    p.FullName = "Akna";
    TListHeaderFormatCol col;
    col.ID = 1;
    QString text;
    p.CellText(col, text);
    EXPECT_EQ(text, "0.2x0.3");
    col.ID = 0;
    p.CellText(col, text);
    EXPECT_EQ(text, "Akna");
    // The text still holds "Akna" here, so the empty result shows that an unknown column clears it
    // and does not leave the last cell's content.
    col.ID = 9;
    p.CellText(col, text);
    EXPECT_EQ(text, "");
    SectionSubType r = Round(0.125f, 12.5f, 0.1f, 1.5f);
    // Without a language the English labels stand in; a round piece names its diameter, not the sides.
    const QLocale locale;
    // The C locale fixes the decimal point whatever the machine is set to. The check below does
    // not end the test when it fails, so the former default is put back in either case.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(SectionDescription(r), "Length: 12.5 m; Roughness: 0.1 mm; Loss coefficient ζ: 1.5; Diameter d: 0.125 m");
    QLocale::setDefault(locale);
}

TEST(SectionPieces, PressureLoss) {
    struct Case {
        const char* what;
        SectionSubType piece;
        double V, expected;  // m³/h, Pa (reference: Colebrook solved to convergence, Re = w·D/nu)
    };
    SectionSubType rect;
    rect.CrossType = 1;
    rect.A = 0.2f;
    rect.B = 0.3f;
    rect.Length = 5;
    rect.ResistValue = 0.5f;
    SectionSubType unknownShape = rect;
    unknownShape.CrossType = 2;
    // The first row by hand: 500 m³/h through a 0.2 m circle is 4.42 m/s, a dynamic pressure of
    // 11.73 Pa and Re of about 58900. With a friction factor of 0.02195, 11.73 * (0.02195 * 10 /
    // 0.2 + 1.5) gives 30.46 Pa. The 0.2 x 0.3 duct uses its hydraulic diameter, 2 * 0.2 * 0.3 /
    // 0.5 = 0.24 m.
    const Case cases[] = {
        {"round", Round(0.2f, 10, 0.1f, 1.5f), 500, 30.463195},
        {"reverse", Round(0.2f, 10, 0.1f, 1.5f), -500, -30.463195},
        {"rectangular, smooth", rect, 1000, 11.565930},
        {"unknown shape as rectangular", unknownShape, 1000, 11.565930},
        {"no flow", Round(0.2f, 10, 0.1f, 1.5f), 0, 0},
        {"no cross-section", Round(0, 10, 0.1f, 1.5f), 500, 0},
    };
    // Taken by value because PressureLoss stores its result in the piece's LastLoss, while the
    // table is constant.
    for (auto c : cases) {
        const double dp = double(c.piece.PressureLoss(c.V, 1.2, 1.5e-5));
        // The tolerance is relative, about 0.003 Pa for the first row. The floor of 1 keeps it at
        // 1e-4 where the expected loss is 0, which would otherwise allow no deviation.
        EXPECT_NEAR(dp, c.expected, 1e-4 * std::max(1.0, std::abs(c.expected))) << c.what;
        EXPECT_FLOAT_EQ(c.piece.LastLoss, float(dp)) << c.what;
    }
    // Below Re = 2300 the friction factor is that of 2300; a smooth pipe converges to Colebrook's value.
    EXPECT_EQ(ColebrookFriction(100, 0.1, 0.2), ColebrookFriction(2300, 0.1, 0.2));
    EXPECT_NEAR(double(ColebrookFriction(1e5, 0, 0.1)), 0.0179898, 1e-6);
    // Without a viscosity (a medium lacking "nu") the loss stays finite.
    SectionSubType p = Round(0.2f, 10, 0, 1);
    EXPECT_TRUE(std::isfinite(double(p.PressureLoss(500, 1.2, 0))));
}

TEST_F(Pieces, AirComesFromTheDeviceDatabase) {
    SectionSubType p = Round(0.2f, 10, 0.1f, 1.5f);
    // No air medium: the defaults of a new medium object (water at 90 °C).
    EXPECT_DOUBLE_EQ(double(p.SectionPressureLoss(500, 20)), double(p.PressureLoss(500, 965.4f, 3.242e-7f)));
    MediumDBItem air(kAirMediumName, "Media");
    for (auto [name, value] : {std::pair{"ro", 1.2f}, std::pair{"nu", 1.5e-5f}}) {
        auto f = std::make_unique<MediumFunction>();
        f->Name = name;
        // A single coefficient makes each function give just that value at 20 °C. The medium then
        // has the density and viscosity used in the table of the PressureLoss test, so the same
        // 30.463195 Pa must come out.
        f->Coefficients = {value};
        air.Characteristics.push_back(std::move(f));
    }
    // The same piece gave the loss for water a moment ago. Once the medium is stored the result
    // changes, so the air data is looked up at the call and not kept from the first one.
    store->CreateTableItem(10, air.Name);
    air.SaveToDeviceDatabase();
    EXPECT_NEAR(double(p.SectionPressureLoss(500, 20)), 30.463195, 1e-3);
}

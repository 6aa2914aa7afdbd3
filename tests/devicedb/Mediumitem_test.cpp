// Medium items: curve evaluation, XML and binary forms, the media cache and the shipped starter database.
#include "Devicedbfixture.h"
#include "devicedb/Mediumitem.h"
#include "foundation/Xmlwriter.h"
#include "platform/Exception.h"
#include "platform/Safefile.h"

#include <cmath>

namespace {
// Only the polynomial mode takes the first list as coefficients. Any other mode, even one that
// does not exist, takes the two lists as temperatures and their values.
MediumFunction Curve(int16_t mode, QList<float> a, QList<float> values = {}) {
    MediumFunction f;
    f.Mode = mode;
    if (mode == MediumFunction::Polynomial)
        f.Coefficients = a;
    else
        f.Temperatures = a, f.Values = values;
    return f;
}

// Wraps the given attributes and body in a complete medium element with a fixed name, path and
// date. Both texts are inserted by a single arg call, so a percent sign in one of them is not
// taken for a placeholder.
std::unique_ptr<MediumDBItem> ReadMedium(const QString& attributes, const QString& body) {
    auto item = ReadFirstItem(QStringLiteral("<TermaxoDBMedium %1><ItemHeader><Date><Year>2020</Year><Month>1</Month>"
                                             "<Day>2</Day></Date><ItemPath>p</ItemPath><ItemName>m</ItemName>"
                                             "</ItemHeader>%2</TermaxoDBMedium>")
                                  .arg(attributes, body)
                                  .toUtf8());
    return std::unique_ptr<MediumDBItem>(dynamic_cast<MediumDBItem*>(item.release()));
}

class Media : public DeviceStoreFixture {};
}  // namespace

TEST(MediumCurves, Evaluation) {
    struct Case {
        MediumFunction f;
        double x, value;
    };
    // Coefficients start with the constant: 2 + 3 * 10 + 4 * 100 = 234. Two points give a line, so
    // at 20 the value is 1 + 20 * 0.2 = 5. Three points give a parabola through all of them: 0, 1,
    // 4 continue to 9 at 3, where a straight line would give 7. An unknown mode gives 0.
    const Case cases[] = {
        {Curve(0, {2, 3, 4}), 10, 234},
        {Curve(0, {}), 10, 0},
        {Curve(1, {0, 10}, {1, 3}), 5, 2},
        {Curve(1, {0, 10}, {1, 3}), 20, 5},  // extrapolated along the line
        {Curve(1, {7}, {4}), -50, 4},
        {Curve(1, {}, {}), 5, 0},            // no points: 0, not garbage
        {Curve(1, {0, 1, 2}, {0, 1, 4}), 3, 9},
        {Curve(1, {0, 10, 10}, {1, 3, 99}), 5, 2},  // a second point at 10 °C is passed over
        {Curve(7, {1}, {1}), 1, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.f.EvaluateMediumFunction(c.x), c.value, 1e-9) << c.x;
}

TEST_F(Media, XmlForm) {
    // The second point stands directly in the characteristic, without a PointItem around it, and
    // both forms must end up in the same table.
    auto m = ReadMedium("Type=\"WATER\"",
                        "<TempMin>-10</TempMin><TempMax>2*50</TempMax>"
                        "<Characteristic><Name>ro</Name><PointItem><Temperature>0</Temperature><PointValue>1</PointValue>"
                        "</PointItem><Temperature>10</Temperature><PointValue>3</PointValue></Characteristic>"
                        "<Characteristic Mode=\"polinom\"><Name>nu</Name><PolinomValue>1E-6</PolinomValue></Characteristic>");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Type, MediumDBItem::Water);
    EXPECT_EQ(m->TempMin, -10.f);
    EXPECT_EQ(m->TempMax, 100.f);
    ASSERT_EQ(m->Characteristics.size(), 2u);
    EXPECT_EQ(m->Characteristics[0]->Mode, MediumFunction::PointTable);  // no Mode: a point table
    // Halfway between 1 at 0 degrees and 3 at 10 degrees: 1 + 5 * 0.2 = 2.
    EXPECT_DOUBLE_EQ(m->Evaluate("ro", 5), 2);
    EXPECT_EQ(m->FindFunction("nu"), 1);
    // Curve names are compared with their case, and -1 stands for a name that is not found.
    EXPECT_EQ(m->FindFunction("RO"), -1);
    // A type word that is not recognised gives Unknown, but a missing attribute gives Liquid.
    EXPECT_EQ(ReadMedium("Type=\"steam\"", "")->Type, MediumDBItem::Unknown);
    EXPECT_EQ(ReadMedium("", "")->Type, MediumDBItem::Liquid);

    // Written and read back (numbers with five significant digits).
    m->Type = MediumDBItem::Unknown;
    TXMLWriter w(QString(), "TermaxoDB", QString(), true);
    m->WriteXML(w);
    w.CloseDocument();
    auto back = std::unique_ptr<MediumDBItem>(dynamic_cast<MediumDBItem*>(ReadFirstItem(w.Data()).release()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name, "m");
    EXPECT_EQ(back->GroupPath, "p");
    EXPECT_EQ(back->Date, QDate(2020, 1, 2));
    EXPECT_EQ(back->Type, MediumDBItem::Unknown);
    ASSERT_EQ(back->Characteristics.size(), 2u);
    EXPECT_EQ(back->Characteristics[0]->Temperatures, (QList<float>{0, 10}));
    EXPECT_EQ(back->Characteristics[1]->Coefficients, (QList<float>{1e-6f}));
    // Whatever form the points were read in, they are written as PointItem pairs. The comparison
    // is literal, including the space between the two elements.
    EXPECT_TRUE(w.Data().contains("<PointItem><Temperature>0</Temperature> <PointValue>1</PointValue></PointItem>"));
}

TEST_F(Media, PointTablesThatAreNoneAreRefused) {
    // Refused are two points at the same temperature, two temperatures with a single value, and a
    // coefficient that is no number. Evaluation passes over a repeated temperature by itself, as
    // the curve test shows, but the reader does not let such a table in.
    const char* bodies[] = {
        "<Characteristic><Name>ro</Name><Temperature>5</Temperature><PointValue>1</PointValue>"
        "<Temperature>5</Temperature><PointValue>2</PointValue></Characteristic>",
        "<Characteristic><Name>ro</Name><Temperature>5</Temperature><Temperature>6</Temperature>"
        "<PointValue>2</PointValue></Characteristic>",
        "<Characteristic Mode=\"polinom\"><Name>ro</Name><PolinomValue>abc</PolinomValue></Characteristic>",
    };
    for (const char* body : bodies) EXPECT_THROW(ReadMedium("", body), Exception) << body;
}

TEST_F(Media, BinaryRecord) {
    // Each type goes through a record holding one polynomial and one point table, since the two
    // modes fill different lists.
    for (int16_t type : {0, 1, 2, 3, 4}) {
        MediumDBItem m("m", "");
        m.Type = type;
        m.TempMin = -5;
        m.TempMax = 50;
        m.Characteristics.push_back(std::make_unique<MediumFunction>(Curve(0, {1, 2})));
        m.Characteristics.back()->Name = "ro";
        m.Characteristics.push_back(std::make_unique<MediumFunction>(Curve(1, {1}, {9})));
        m.Characteristics.back()->Name = "C";
        MyMemoryStream s;
        m.SaveToStream(s);
        MediumDBItem back("m", "");
        // Saving leaves the position at the end, so the stream is rewound before it is read.
        s.Seek(0);
        back.LoadFromStream(s);
        EXPECT_EQ(back.Type, type);
        EXPECT_EQ(back.TempMax, 50.f);
        ASSERT_EQ(back.Characteristics.size(), 2u);
        EXPECT_EQ(back.Characteristics[1]->Values, QList<float>{9});
        // The reader must use up exactly what was written. Bytes left over would mean that the two
        // sides disagree on the layout even if the checked fields match.
        EXPECT_TRUE(s.AtEnd());
    }
    // Version 0: no medium type word; its 8-bit names stay as they are.
    MyMemoryStream v0(Hex("0000 00000000 0000A042 0100 0300 726F00 0000 0100 0000803F"));
    MediumDBItem old("m", "");
    old.LoadFromStream(v0);
    // A record without a type gives Liquid, the same default as an XML element without the
    // attribute.
    EXPECT_EQ(old.Type, MediumDBItem::Liquid);
    EXPECT_EQ(old.TempMax, 80.f);
    EXPECT_DOUBLE_EQ(old.Evaluate("ro", 33), 1);
    MyMemoryStream v2(Hex("0200 00000000 00000000"));
    // A record that cannot be read in full must throw, not leave the caller with a medium that
    // looks complete.
    EXPECT_THROW(old.LoadFromStream(v2), Exception);
    MyMemoryStream cut(Hex("0100 00000000 00000000 0000 0100 0300 726F00 0000 0500 0000803F"));
    EXPECT_THROW(old.LoadFromStream(cut), Exception);
}

TEST_F(Media, CacheLoadsOnceUntilCleared) {
    // The miss is not remembered: once the item has been stored below, the same name is found.
    EXPECT_EQ(MediumCache().GetItem("IDS_AIR"), nullptr);
    MediumDBItem m("IDS_AIR", "Media");
    m.Characteristics.push_back(std::make_unique<MediumFunction>(Curve(0, {2})));
    m.Characteristics.back()->Name = "ro";
    store->CreateTableItem(10, m.Name);
    m.SaveToDeviceDatabase();
    MediumDBItem* first = MediumCache().GetItem("IDS_AIR");
    ASSERT_NE(first, nullptr);
    // The same pointer shows that the second request was answered from the cache and not loaded
    // again. Names are matched with their case here too.
    EXPECT_EQ(MediumCache().GetItem("IDS_AIR"), first);
    EXPECT_EQ(MediumCache().Count(), 1);
    EXPECT_EQ(MediumCache().GetItem("ids_air"), nullptr);
    // After this the cache no longer holds the medium, and the test does not use the earlier
    // pointer again. The evaluation below has to load the item anew.
    store->ClearCaches();
    EXPECT_EQ(MediumCache().Count(), 0);

    // The start values of -1 tell a result of 0 that was written from a variable that was never
    // touched.
    float ro = -1, nu = -1, c = -1;
    EXPECT_TRUE(EvaluateMediumProperties("IDS_AIR", 20, ro, nu, c));
    EXPECT_EQ(ro, 2.f);
    EXPECT_EQ(nu, 0.f);  // curves the medium lacks give 0
    EXPECT_EQ(c, 0.f);
    ro = -1;
    // For a medium that does not exist the function returns false and leaves the output alone, so
    // callers must check the result before using the values.
    EXPECT_FALSE(EvaluateMediumProperties("IDS_WATER", 20, ro, nu, c));
    EXPECT_EQ(ro, -1.f);
}

TEST_F(Media, StarterDatabaseGivesTheDensityOfDryAir) {
    // Read through the item readers and stored, as the device database dialog loads the file.
    TDeviceXmlParser parser(ReadWholeFile(SourceDir() + "/examples/devicedb/Starter.xml"));
    int stored = 0;
    while (parser.Next()) {
        // End tags and text are passed over, and so are elements that make no device item or whose
        // reading fails. Only items that were really read are counted.
        if (!parser.IsStartTag()) continue;
        auto item = CreateDeviceItemForElement(parser);
        if (!item || !item->ReadXML(parser)) continue;
        store->CreateTableItem(static_cast<int16_t>(item->TypeCode), item->Name);
        item->SaveToDeviceDatabase();
        ++stored;
    }
    EXPECT_GE(stored, 1);
    // Saving and reopening makes the values below come from the stored records and not from
    // objects still in memory.
    store->SaveDatabase();
    Reopen();

    // Published values for dry air at 101.325 kPa.
    struct Point {
        float t;     // °C
        double ro;   // kg/m³
        double nu;   // m²/s
        double c;    // J/(kg·K)
    };
    const Point table[] = {
        {-30, 1.451, 1.087e-5, 1004}, {-20, 1.394, 1.169e-5, 1005}, {0, 1.292, 1.338e-5, 1006},
        {20, 1.204, 1.516e-5, 1007},  {60, 1.059, 1.896e-5, 1007},  {80, 0.9994, 2.097e-5, 1008},
    };
    for (const auto& p : table) {
        float ro = 0, nu = 0, c = 0;
        // A failed lookup stops the test here, since the three values would stay 0 and only add
        // misleading failures.
        ASSERT_TRUE(EvaluateMediumProperties(kAirMediumName, p.t, ro, nu, c));
        // The deviation is measured as a ratio because the quantities differ so much in size: 0.5
        // % of 1.204 is about 0.006, which as an absolute limit would accept any viscosity near
        // 1.5e-5.
        EXPECT_NEAR(ro / p.ro, 1, 0.005) << p.t;
        EXPECT_NEAR(nu / p.nu, 1, 0.005) << p.t;
        EXPECT_NEAR(c / p.c, 1, 0.005) << p.t;
    }
}

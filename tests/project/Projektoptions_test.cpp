// Project options: the kind-1 record byte for byte, older versions, kept chunks, refused and damaged
// records, the XML form and settings files, temperature symbols and the air density's clear errors.
#include "devicedb/Mediumitem.h"
#include "devicedb/Mydevicedb.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Safefile.h"
#include "project/Programsettings.h"
#include "project/Projektoptions.h"
#include "testsupport.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

namespace {
// The default floats: pOut 101.3, tOut -15, 20, 16, 10, 100, 20.
const char* const kDefaultFloats = "0800 1C00 9A99CA42 000070C1 0000A041 00008041 00002041 0000C842 0000A041";

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        lang.SetTextForTest("IDS_VERSIONERR", "version %d");
        lang.SetTextForTest("IDS_TEMPERATURESYMBOLERROR", "unknown symbol: ");
        lang.SetTextForTest("IDS_NOAIRMEDIUM", "no air");
        lang.SetTextForTest("IDS_WRONGOUTDOORPRESSURE", "bad pressure %1");
        for (int k = 0; k < 6; ++k)
            lang.SetTextForTest(QStringLiteral("IDS_STANDARDTEMPERATURESYMBOL+%1").arg(k), QStringLiteral("std%1").arg(k));
    }
    TVQLanguages lang;
    ScriptedMessageBoxes boxes;
};

// The argument false gives the built-in defaults without reading the default settings file. The
// temperatures −15 and 12.5 are exact as floats, so their bytes and their XML text are
// predictable.
TProjektOptions Sample() {
    TProjektOptions o(false);
    TOperatingMode winter;
    winter.Name = "Winter";
    winter.ID = 2;
    winter.Temperatures = {{"StandardTemperatures_0", -15}, {"Attic", 12.5f}};
    o.OperatingModes.push_back(winter);
    o.TemperatureSymbols.push_back({"Attic", 12.5f});
    o.NormalSectionStruct.ConnectionName0 = "$PA";
    return o;
}

QByteArray OptionsXml(const TProjektOptions& o) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    o.WriteXML(w);
    return out;
}

// The document is passed in by the caller because it holds the tree to which the returned element
// belongs, and must last while the element is read.
QDomElement Parse(QDomDocument& doc, const QByteArray& xml) {
    EXPECT_TRUE(doc.setContent(xml)) << xml.constData();
    return doc.documentElement();
}
}  // namespace

TEST_F(OptionsTest, RecordIsByteExact) {
    // Version 15, then the floats chunk with tag 8 and length 0x1C = 28, seven floats of 4 bytes,
    // and the end tag 0. Empty mode and symbol lists write no chunk at all.
    EXPECT_EQ(TProjektOptions(false).SaveToRecord(), Hex("0F00") + Hex(kDefaultFloats) + Hex("0000"));
    // Mode chunk: name, id, count, then each (name, value).
    const QByteArray mode = Hex("0700 57696E74657200") + Hex("0200") + Hex("0200") +
                            Hex("1700") + QByteArray("StandardTemperatures_0") + Hex("00") + Hex("000070C1") +
                            Hex("0600") + QByteArray("Attic") + Hex("00") + Hex("00004841");
    // The text length counts the closing zero, so "Attic" has length 6. The float 12.5 is
    // 0x41480000 and appears with its lowest byte first.
    const QByteArray symbol = Hex("0600") + QByteArray("Attic") + Hex("00") + Hex("00004841");
    // The length covers the payload only, not the 4 bytes of tag and length, and both numbers have
    // their low byte first.
    auto chunk = [](int tag, const QByteArray& payload) {
        QByteArray c;
        c.append(char(tag & 0xFF)).append(char(tag >> 8));
        c.append(char(payload.size() & 0xFF)).append(char(payload.size() >> 8));
        return c + payload;
    };
    // The chunks stand in the order modes 7, floats 8, symbols 9, and each mode or symbol has a
    // chunk of its own.
    EXPECT_EQ(Sample().SaveToRecord(), Hex("0F00") + chunk(7, mode) + Hex(kDefaultFloats) + chunk(9, symbol) + Hex("0000"));
}

TEST_F(OptionsTest, RecordRoundTripKeepsUnknownChunksInPlace) {
    TProjektOptions o = Sample();
    // The two floats differ from the defaults, so finding them again proves that they were read.
    o.pOut = 99.5f;
    o.tTunnel = 7;
    // A record of a later program with a chunk of tag 12 after the symbols.
    QByteArray record = o.SaveToRecord();
    // The position two bytes before the end lies just ahead of the end tag, where a further chunk
    // belongs.
    record.insert(record.size() - 2, Hex("0C00 0300 AABBCC"));
    TProjektOptions back(false);
    ASSERT_TRUE(back.LoadFromRecord(record));
    EXPECT_EQ(back.OperatingModes, o.OperatingModes);
    EXPECT_EQ(back.TemperatureSymbols, o.TemperatureSymbols);
    EXPECT_FLOAT_EQ(back.pOut, 99.5f);
    EXPECT_FLOAT_EQ(back.tTunnel, 7);
    // The unknown chunk is kept with its tag and length, so saving can write it back as it came
    // and the whole record stays equal.
    EXPECT_EQ(back.KeptChunks, Hex("0C00 0300 AABBCC"));
    EXPECT_EQ(back.SaveToRecord(), record);
    // Loading the same record twice leaves each mode and symbol once.
    ASSERT_TRUE(back.LoadFromRecord(record));
    EXPECT_EQ(back.OperatingModes.size(), 1u);
    EXPECT_EQ(back.TemperatureSymbols.size(), 1u);
    EXPECT_EQ(back.SaveToRecord(), record);
}

TEST_F(OptionsTest, OlderVersionsReadCodePage1250AndSaveAsVersion15) {
    // Version 13: a symbol named "Kémény" in code page 1250 (é = E9), 12.5 °C.
    const QByteArray v13 = Hex("0D00") + Hex("0900 0D00 0800 4BE96DE96E7900 00004841") + Hex("0000");
    TProjektOptions o(false);
    ASSERT_TRUE(o.LoadFromRecord(v13));
    ASSERT_EQ(o.TemperatureSymbols.size(), 1u);
    EXPECT_EQ(o.TemperatureSymbols[0].Name, QString::fromUtf8("Kémény"));
    // The version read is not remembered: saving writes 15, with the name in UTF-8, where é is the
    // two bytes C3 A9.
    EXPECT_EQ(o.SaveToRecord().left(2), Hex("0F00"));
    EXPECT_TRUE(o.SaveToRecord().contains(QString::fromUtf8("Kémény").toUtf8()));
}

TEST_F(OptionsTest, TheFloatsChunkSetsOnlyTheFloatsItHolds) {
    struct Case {
        const char* chunk;
        float pOut, tOut, tHeated, tNotHeated, tStaircase;
    };
    // The floats come in a fixed order, and a shorter chunk fills only the first of them. Length
    // 0x10 = 16 holds four, so the staircase value 10 in the second case is the default and was
    // not read.
    const Case cases[] = {
        {"0800 0400 0000C842", 100, -15, 20, 16, 10},
        {"0800 1000 0000C842 00002041 00002041 00002041", 100, 10, 10, 10, 10},
        // Two bytes beyond the whole floats are skipped with the chunk, not read into the next one.
        {"0800 0600 0000C842 FFFF", 100, -15, 20, 16, 10},
        {"0800 0000", 101.3f, -15, 20, 16, 10},
    };
    for (const Case& c : cases) {
        TProjektOptions o(false);
        // The symbol chunk behind the floats is the probe for the position. Its 12.5 comes out
        // right only if reading continues exactly where the floats chunk ends.
        ASSERT_TRUE(o.LoadFromRecord(Hex("0F00") + Hex(c.chunk) + Hex("0900 0700 0100 00 00004841") + Hex("0000")))
            << c.chunk;
        EXPECT_FLOAT_EQ(o.pOut, c.pOut) << c.chunk;
        EXPECT_FLOAT_EQ(o.tOut, c.tOut) << c.chunk;
        EXPECT_FLOAT_EQ(o.tHeatedRoom, c.tHeated) << c.chunk;
        EXPECT_FLOAT_EQ(o.tNotHeatedRoom, c.tNotHeated) << c.chunk;
        EXPECT_FLOAT_EQ(o.tStaircase, c.tStaircase) << c.chunk;
        // The chimney temperature is the sixth float. No case is long enough to reach it, so the
        // default 100 must remain.
        EXPECT_FLOAT_EQ(o.tChimney, 100) << c.chunk;
        ASSERT_EQ(o.TemperatureSymbols.size(), 1u) << c.chunk;
        EXPECT_FLOAT_EQ(o.TemperatureSymbols[0].Value, 12.5f) << c.chunk;
    }
}

TEST_F(OptionsTest, AChunkLongerThanItsReaderNeedsDoesNotShiftTheNext) {
    // A symbol chunk with two trailing bytes, then a mode chunk.
    const QByteArray record = Hex("0F00") + Hex("0900 0A00 0200 4100 00004841 EEEE") +
                              Hex("0700 0800 0200 4D00 0500 0000") + Hex("0000");
    // The symbol uses 2 + 2 + 4 = 8 of its 10 bytes. If the other two were left unread, EEEE would
    // be taken for the next tag and the mode would be lost.
    TProjektOptions o(false);
    ASSERT_TRUE(o.LoadFromRecord(record));
    ASSERT_EQ(o.TemperatureSymbols.size(), 1u);
    EXPECT_EQ(o.TemperatureSymbols[0].Name, "A");
    ASSERT_EQ(o.OperatingModes.size(), 1u);
    EXPECT_EQ(o.OperatingModes[0].Name, "M");
    EXPECT_EQ(o.OperatingModes[0].ID, 5);
    // Surplus bytes inside a known chunk are dropped; only chunks with an unknown tag are kept.
    EXPECT_TRUE(o.KeptChunks.isEmpty());
}

TEST_F(OptionsTest, RefusedAndDamagedRecordsLeaveTheOptionsUnchanged) {
    const TProjektOptions before = Sample();
    struct Case {
        QByteArray record;
        bool refusedForVersion;
    };
    const Case cases[] = {
        {Hex("1000") + Hex(kDefaultFloats) + Hex("0000"), true},   // version 16
        {Hex("0C00") + Hex(kDefaultFloats) + Hex("0000"), true},   // version 12
        {Hex("0F00") + Hex("0900 0800 0200"), false},              // chunk runs past the end
        {Hex("0F00") + Hex(kDefaultFloats), false},                // no end tag
        {Hex("0F00") + Hex("0700 0200 0100"), false},              // mode cut short inside its chunk
    };
    // Both ways of failing must leave the object whole. A wrong version shows one message, returns
    // false and sets the refused mark, while damage throws and leaves the mark unset.
    for (const Case& c : cases) {
        TProjektOptions o = Sample();
        boxes.Clear();
        if (c.refusedForVersion) {
            EXPECT_FALSE(o.LoadFromRecord(c.record));
            EXPECT_TRUE(o.RecordRefused());
            ASSERT_EQ(boxes.Messages().size(), 1u);
            EXPECT_EQ(boxes.Messages()[0].flags, 48);
        } else {
            EXPECT_THROW(o.LoadFromRecord(c.record), Exception) << c.record.toHex().constData();
            EXPECT_FALSE(o.RecordRefused());
        }
        // Comparing the saved bytes checks the modes, symbols, floats and kept chunks in one step.
        EXPECT_EQ(o.SaveToRecord(), before.SaveToRecord()) << c.record.toHex().constData();
    }
}

TEST_F(OptionsTest, XmlKeepsTheAttributeOrder) {
    TProjektOptions o = Sample();
    o.ProducerStruct.TubeType = "T<1>";
    // The angle brackets are escaped in the attribute. Neither the seven floats nor the
    // temperatures of a mode appear here, so this form carries less than the record.
    EXPECT_EQ(OptionsXml(o),
              QByteArray("<ProjektOptions>"
                         "<Producer TubeType=\"T&lt;1&gt;\" IsolationType=\"\" DefaultMakro=\"\" ConnectionName0=\"\" "
                         "ConnectionName1=\"\"/>"
                         "<Consumer TubeType=\"\" IsolationType=\"\" DefaultMakro=\"\" ConnectionName0=\"\" "
                         "ConnectionName1=\"\"/>"
                         "<NormalSection TubeType=\"\" IsolationType=\"\" DefaultMakro=\"\" ConnectionName0=\"$PA\" "
                         "ConnectionName1=\"\"/>"
                         "<OperatingMode Name=\"Winter\" ID=\"2\"/>"
                         "<TemperatureSymbol Name=\"Attic\" Value=\"12.5\"/>"
                         "</ProjektOptions>"));
}

TEST_F(OptionsTest, ReadingXmlAppendsWithoutDuplicateModes) {
    TProjektOptions o = Sample();  // holds "Winter" with id 2
    QDomDocument doc;
    const QDomElement e = Parse(doc, "<ProjektOptions>"
                                     "<Consumer TubeType=\"Steel\"/>"
                                     "<OperatingMode Name=\"Winter\" ID=\"7\"/>"   // name present: skipped
                                     "<OperatingMode Name=\"Summer\" ID=\"2\"/>"   // id in use: new id
                                     "<OperatingMode Name=\"Night\" ID=\"9\"/>"
                                     "<OperatingMode Name=\"Day\"/>"               // no id: new id
                                     "<TemperatureSymbol Name=\"Cellar\" Value=\"8,5\"/>"
                                     "<Unknown/>"
                                     "</ProjektOptions>");
    // The entries are taken in document order, and each new id is one above the largest in use at
    // that moment. Summer finds id 2 taken by Winter and gets 3, Night keeps its free 9, and Day
    // then gets 10.
    o.ReadXML(e);
    ASSERT_EQ(o.OperatingModes.size(), 4u);
    EXPECT_EQ(o.OperatingModes[0].Name, "Winter");
    EXPECT_EQ(o.OperatingModes[0].ID, 2);
    EXPECT_EQ(o.OperatingModes[1].Name, "Summer");
    EXPECT_EQ(o.OperatingModes[1].ID, 3);
    EXPECT_EQ(o.OperatingModes[2].ID, 9);
    EXPECT_EQ(o.OperatingModes[3].Name, "Day");
    EXPECT_EQ(o.OperatingModes[3].ID, 10);
    EXPECT_EQ(o.ConsumerStruct.TubeType, "Steel");
    // An attribute missing from an element reads as an empty text.
    EXPECT_EQ(o.ConsumerStruct.IsolationType, "");
    ASSERT_EQ(o.TemperatureSymbols.size(), 2u);
    // The symbols are appended behind the existing one, and a decimal comma is accepted as well as
    // a point.
    EXPECT_FLOAT_EQ(o.TemperatureSymbols[1].Value, 8.5f);

    const QDomElement bad = Parse(doc, "<ProjektOptions><TemperatureSymbol Name=\"X\" Value=\"abc\"/></ProjektOptions>");
    // Text that is no number raises an exception and is not read as zero.
    EXPECT_THROW(o.ReadXML(bad), Exception);
}

TEST_F(OptionsTest, SettingsFileRoundTripAndDefaultFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("default.tqn");
    TProjektOptions o = Sample();
    o.ProducerStruct.DefaultMakro = "Macro 1";
    // Changed only to show below that a settings file does not carry the floats.
    o.pOut = 50;
    o.WriteSettingsFile(file);
    const QByteArray bytes = ReadWholeFile(file);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(bytes.contains("<VistrelProjektSettings>"));

    // The constructor looks up this global setting, so it has to be set before the object is made.
    // It is emptied straight afterwards so that objects made later, in other tests too, start from
    // the built-in defaults.
    ProjectProgramSettings().DefaultOptionsFile = (file);
    TProjektOptions fresh;  // reads the default settings file
    ProjectProgramSettings().DefaultOptionsFile = (QString());
    EXPECT_EQ(fresh.ProducerStruct, o.ProducerStruct);
    EXPECT_EQ(fresh.NormalSectionStruct, o.NormalSectionStruct);
    ASSERT_EQ(fresh.OperatingModes.size(), 1u);
    EXPECT_EQ(fresh.OperatingModes[0].Name, "Winter");
    EXPECT_EQ(fresh.OperatingModes[0].ID, 2);
    EXPECT_TRUE(fresh.OperatingModes[0].Temperatures.empty());  // not part of the XML form
    EXPECT_EQ(fresh.TemperatureSymbols, o.TemperatureSymbols);
    EXPECT_FLOAT_EQ(fresh.pOut, 101.3f);  // the floats are not part of the file

    // Reading the same file again adds no second mode of the same name.
    fresh.ReadSettingsFile(file);
    EXPECT_EQ(fresh.OperatingModes.size(), 1u);

    // A default file that cannot be read is reported and the defaults stay.
    ProjectProgramSettings().DefaultOptionsFile = (dir.filePath("missing.tqn"));
    boxes.Clear();
    // The constructor shows a message and carries on with the defaults, whereas a direct
    // ReadSettingsFile call, as at the end of this test, passes the failure on as an exception.
    TProjektOptions fallback;
    ProjectProgramSettings().DefaultOptionsFile = (QString());
    EXPECT_EQ(boxes.Messages().size(), 1u);
    EXPECT_TRUE(fallback.OperatingModes.empty());
    QFile broken(dir.filePath("broken.tqn"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<VistrelProjektSettings><ProjektOptions>");
    broken.close();
    EXPECT_THROW(fallback.ReadSettingsFile(broken.fileName()), Exception);
}

TEST_F(OptionsTest, TemperatureSymbolsResolveInOrder) {
    TProjektOptions o(false);
    // Three names are chosen to collide: std2 with a standard temperature, 12.5 with a number, and
    // andere3 with a standard name of the second language.
    o.TemperatureSymbols = {{"std2", 99}, {"Attic", 12.5f}, {"12.5", 3}, {"andere3", 1}};
    // A second loaded language: a project written under it names its standard temperatures in it.
    TLanguage other;
    other.Id = QStringLiteral("Andere");
    for (int k = 0; k < 6; ++k)
        other.Strings.insert(QStringLiteral("IDS_STANDARDTEMPERATURESYMBOL+%1").arg(k), QStringLiteral("andere%1").arg(k));
    lang.Languages.push_back(other);
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // The index of a standard name selects a float: 0 outdoor, 1 heated, 2 not heated, 3
    // staircase, 4 chimney, 5 tunnel. Standard names of any loaded language come first, so andere3
    // gives 10 and not the user's 1. User symbols follow, and only then is the text evaluated as a
    // number or formula.
    const Case cases[] = {
        {"std0", true, -15},
        {"std2", true, 16},  // the standard temperature wins over a user symbol of the same name
        {"std5", true, 20},
        {"Attic", true, 12.5f},
        {"12.5", true, 3},   // a symbol named like a number is a symbol
        {"12,5", true, 12.5f},
        {"2*3+1", true, 7},
        {"andere1", true, 20},  // another language's name: the same temperature in every interface language
        {"andere3", true, 10},
        {"Roof", false, -1},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        float value = -1;
        EXPECT_EQ(o.ResolveTemperatureSymbol(c.text, &value), c.ok) << c.text;
        // The start value −1 must survive a failed lookup, so the caller's variable is written on
        // success only.
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
        EXPECT_EQ(boxes.Messages().size(), c.ok ? 0u : 1u) << c.text;
    }
    // The boxes are cleared before each case, so this reads the message of the last one. The
    // unknown symbol must therefore stay at the end of the table.
    EXPECT_EQ(boxes.Messages()[0].text, "unknown symbol: Roof");
    boxes.Clear();
    float value = -1;
    EXPECT_FALSE(o.FindTemperatureSymbol(QStringLiteral("Roof"), &value));  // the quiet form shows nothing
    EXPECT_TRUE(boxes.Messages().empty());

    QStringList items{"Attic"};
    o.FillTemperatureSymbolCombo(items);
    // The existing item keeps its place, then come the six standard names and the user symbols.
    // Attic and std2 are already listed by then and are not added again.
    EXPECT_EQ(items, QStringList({"Attic", "std0", "std1", "std2", "std3", "std4", "std5", "12.5", "andere3"}));
}

TEST_F(OptionsTest, ModeIdsAreOneAboveTheLargest) {
    TProjektOptions o(false);
    EXPECT_EQ(o.NewOperatingModeId(), 1);
    o.OperatingModes.resize(2);
    o.OperatingModes[0].ID = 3;
    o.OperatingModes[1].ID = 1;
    // The new id follows the largest id, not the number of modes, and the gap at 2 stays open.
    EXPECT_EQ(o.NewOperatingModeId(), 4);
    // The result points into the vector itself, so it must not be kept across a change that moves
    // the elements.
    EXPECT_EQ(o.FindOperatingMode(1), &o.OperatingModes[1]);
    EXPECT_EQ(o.FindOperatingMode(2), nullptr);
}

TEST_F(OptionsTest, AirDensityWithoutAirOrPressureIsAClearError) {
    TProjektOptions o(false);
    // The device database of the test run holds no medium "IDS_AIR".
    try {
        o.AirDensity(20);
        // Reached only if no exception was thrown, so a silent result fails the test.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "no air");
    }
    // Air is still missing, yet the message now concerns the pressure, which shows that the
    // pressure is checked before the medium is looked up.
    o.pOut = 0;
    try {
        o.AirDensity(20);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "bad pressure 0");
    }
}

namespace {
// Adds a device database in a temporary folder and makes it the global DeviceStore that the
// density calculation uses. The pointer is borrowed from the fixture and must be reset before the
// fixture goes.
class OptionsWithAir : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        lang.SetTextForTest("IDS_WRONGAIRDENSITY", "bad density at %1: %2");
        store = std::make_unique<TDeviceDataModuleForm>(dir.path(), kDeviceDatabaseFileName);
        DeviceStore = store.get();
    }
    void TearDown() override {
        // The caches are emptied while the store still exists, and the global pointer is cleared
        // before the store is destroyed with the fixture.
        store->ClearCaches();
        DeviceStore = nullptr;
    }
    // A medium with the density ro = a + b·t.
    void StoreAir(float a, float b) {
        MediumDBItem m("IDS_AIR", "Media");
        auto ro = std::make_unique<MediumFunction>();
        ro->Name = "ro";
        // The coefficients run from the highest power down, so the slope b comes before the
        // constant a.
        ro->Coefficients = {b, a};
        m.Characteristics.push_back(std::move(ro));
        store->CreateTableItem(10, "IDS_AIR");
        m.SaveToDeviceDatabase();
    }
    // Members are destroyed in reverse order, so with the folder declared first the store is
    // closed before its files are removed.
    QTemporaryDir dir;
    std::unique_ptr<TDeviceDataModuleForm> store;
};
}  // namespace

TEST_F(OptionsWithAir, DensityFollowsTheMediumAndTheOutdoorPressure) {
    StoreAir(1.3f, -0.004f);
    TProjektOptions o(false);
    // 1.3 − 0.004 · 20 = 1.22, and at −10 degrees 1.3 + 0.04 = 1.34. The default pressure of 101.3
    // leaves the medium's value unscaled.
    EXPECT_NEAR(o.AirDensity(20), 1.22, 1e-6);
    EXPECT_NEAR(o.AirDensity(-10), 1.34, 1e-6);
    o.pOut = 50.65f;
    // The density is proportional to the outdoor pressure: 50.65 is half of 101.3, so 1.22 becomes
    // 0.61.
    EXPECT_NEAR(o.AirDensity(20), 0.61, 1e-6);
    o.pOut = -1;
    EXPECT_THROW(o.AirDensity(20), Exception);
}

TEST_F(OptionsWithAir, ANonPositiveDensityIsRefused) {
    // Both coefficients are zero, so the medium exists and the pressure is valid, but the density
    // comes out as 0. It is reported with its temperature and not returned.
    StoreAir(0, 0);
    TProjektOptions o(false);
    try {
        o.AirDensity(20);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "bad density at 20: 0");
    }
}

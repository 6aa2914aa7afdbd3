// The network record in the project store and its XML element.
#include "Networktestsupport.h"

#include "platform/Codepage.h"
#include "platform/Exception.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

namespace {
// The helpers reach the record's raw bytes through the store and not through TNetwork, so a test
// can compare exactly what a save wrote, or plant an old, newer or damaged record that saving
// would not produce. The store comes from NetworkTest's SetUp, new for each test, so each test
// starts without a network record.
class NetworkRecordTest : public NetworkTest {
protected:
    QByteArray StoredRecord() {
        if (!store->FindFirstTable(TNetwork::RecordKind, 0)) return QByteArray("<none>");
        MyMemoryStream s;
        store->ReadTable(s);
        return s.Data();
    }
    // Overwrites the first network entry and creates one only when there is none, so repeated
    // calls within a test replace the bytes instead of piling up entries. The write goes to the
    // store's current entry, the one just found or created, and has to stand between Edit and
    // Post.
    void PutRecord(const QByteArray& bytes) {
        if (!store->FindFirstTable(TNetwork::RecordKind, 0))
            store->CreateTableItem(TNetwork::RecordKind, 0, QStringLiteral("Network"));
        MyMemoryStream s(bytes);
        store->Edit();
        store->WriteTable(s);
        store->Post();
    }
    int NetworkEntries() const {
        std::vector<Reference> list;
        store->ListTables(TNetwork::RecordKind, list);
        return static_cast<int>(list.size());
    }
    static QByteArray Xml(const TNetwork& net) {
        QByteArray bytes;
        QXmlStreamWriter writer(&bytes);
        net.WriteXML(writer);
        return bytes;
    }
    // The caller supplies the document because a QDomElement only refers into its tree: doc must
    // outlive the returned element. The check is an EXPECT since a gtest ASSERT cannot be used in
    // a function that returns a value.
    static QDomElement Element(const QByteArray& xml, QDomDocument& doc) {
        EXPECT_TRUE(static_cast<bool>(doc.setContent(xml)));
        return doc.documentElement();
    }
};

// Connection point "R", point 1 empty, PressureOrigin1 100 Pa, excluded "X" and "Y", Options 0.
const char* const GoldenRecord =
    "3500"            // version 53
    "0000 3100"       // block 0, 49 bytes
    "9101 2500"       // chunk 401, 37 bytes
    "0200 5200"       // "R"
    "0100 00"         // ""
    "0000c842"        // 100.0
    "00000000"        // 0.0
    "00000000 00000000 00000000"
    "0200"            // two names
    "0200 5800 0200 5900"
    "9201 0200 0000"  // chunk 402: Options
    "9001"            // body end
    "0100";           // record end
}  // namespace

TEST_F(NetworkRecordTest, RecordIsWrittenByteExactAndReadBack) {
    TNetwork net;
    net.ConnectionPoints[0].SetName(QStringLiteral("R"));
    net.PressureOrigin1 = 100;
    net.ExcludedNames = {QStringLiteral("X"), QStringLiteral("Y")};
    ASSERT_TRUE(net.SaveToProject(store.get()));
    // Compared as hex text so that a mismatch shows readable bytes.
    EXPECT_EQ(StoredRecord().toHex(), Hex(GoldenRecord).toHex());

    TNetwork loaded;
    ASSERT_TRUE(loaded.LoadFromProject(store.get()));
    EXPECT_EQ(loaded.ConnectionPoints[0].GetName(), QStringLiteral("R"));
    EXPECT_EQ(loaded.ConnectionPoints[1].GetName(), QString());
    EXPECT_FLOAT_EQ(loaded.PressureOrigin1, 100);
    EXPECT_EQ(loaded.ExcludedNames, QStringList({"X", "Y"}));
}

TEST_F(NetworkRecordTest, SavingTwiceKeepsOneEntryWithTheNewContent) {
    TNetwork net;
    net.ConnectionPoints[0].SetName(QStringLiteral("R"));
    ASSERT_TRUE(net.SaveToProject(store.get()));
    net.PressureOrigin2 = -2.5f;
    net.Options = 3;
    net.Reserved[2] = 77;
    net.ConnectionPoints[1].SetName(QStringLiteral("Second"));
    ASSERT_TRUE(net.SaveToProject(store.get()));
    // The second save has to find the entry of the first and replace its content; creating another
    // would give 2 here.
    EXPECT_EQ(NetworkEntries(), 1);
    EXPECT_EQ(store->CurrentName(), QStringLiteral("Network"));

    TNetwork loaded;
    ASSERT_TRUE(loaded.LoadFromProject(store.get()));
    EXPECT_FLOAT_EQ(loaded.PressureOrigin2, -2.5f);
    EXPECT_EQ(loaded.Options, 3);
    EXPECT_EQ(loaded.Reserved[2], 77);
    EXPECT_EQ(loaded.ConnectionPoints[1].GetName(), QStringLiteral("Second"));
}

// A name's two-byte length counts its closing zero: 0300 stands before d5 e1 00, and 0100 before
// the lone zero of the empty second name. Read as Latin-1, D5 would come out as "Õ", so the
// expected "Ő" shows that the code page was applied.
TEST_F(NetworkRecordTest, OldRecordsHoldCodePage1250Names) {
    // Version 52: "Ő" and "á" are the bytes D5 and E1.
    const QByteArray record = Hex("3400 0000 2a00  9101 1e00  0300 d5e1 00  0100 00"
                                  "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"
                                  "0000  9201 0200 0100  9001  0100");
    // Guards the hand-written bytes: version, block header, chunk 401's header and its 30 bytes,
    // chunk 402, body end and record end make 50.
    ASSERT_EQ(record.size(), 2 + 4 + 4 + 0x1e + 6 + 2 + 2);
    PutRecord(record);
    TNetwork loaded;
    ASSERT_TRUE(loaded.LoadFromProject(store.get()));
    EXPECT_EQ(loaded.ConnectionPoints[0].GetName(), QString::fromUtf8("Őá"));
    EXPECT_EQ(loaded.Options, 1);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(NetworkRecordTest, MissingEmptyRefusedAndDamagedRecords) {
    TNetwork fresh;
    EXPECT_TRUE(fresh.LoadFromProject(store.get()));  // no record: the defaults
    EXPECT_EQ(fresh.ConnectionPoints[0].GetName(), QString());
    EXPECT_TRUE(fresh.LoadFromProject(nullptr));

    // An entry without any bytes loads like a missing one: success, not damage.
    PutRecord(QByteArray());
    EXPECT_TRUE(fresh.LoadFromProject(store.get()));

    struct Case {
        const char* what;
        QByteArray bytes;
        // True where the refusal must also show a message box; damaged records are refused without
        // one.
        bool versionMessage;
    };
    const QByteArray golden = Hex(GoldenRecord);
    QByteArray newer = golden;
    // Only the low byte of the version changes, 53 to 54, so the rest is still well formed and the
    // version alone causes the refusal.
    newer[0] = 54;
    // The first cut, at 20 bytes, ends three bytes into the 100.0 of PressureOrigin1. The second
    // loses only the record end, after a complete body, so values may not reach the network until
    // that tag has been read. The last block claims 255 bytes where 2 follow.
    const Case cases[] = {
        {"newer version", newer, true},
        {"cut in the body", golden.left(20), false},
        {"cut before the end tag", golden.left(golden.size() - 2), false},
        {"block longer than the record", Hex("3500 0000 ff00 9101"), false},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        PutRecord(c.bytes);
        TNetwork net;
        // Values other than the defaults, so that a load which resets the network fails the test
        // as well as one which half fills it.
        net.PressureOrigin1 = 5;
        net.ExcludedNames = {QStringLiteral("kept")};
        EXPECT_FALSE(net.LoadFromProject(store.get())) << c.what;
        // A refused or damaged record changes nothing.
        EXPECT_FLOAT_EQ(net.PressureOrigin1, 5) << c.what;
        EXPECT_EQ(net.ExcludedNames, QStringList({"kept"})) << c.what;
        EXPECT_EQ(boxes.Messages().size(), c.versionMessage ? 1u : 0u) << c.what;
        if (c.versionMessage) {
            EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("version 54"));
            EXPECT_EQ(boxes.Messages()[0].flags, MessageBoxFlags::IconWarning);
        }
    }
}

TEST_F(NetworkRecordTest, UnknownBlocksAndChunksAreSkippedByTheirLength) {
    // A block 7 before block 0, and a chunk 403 inside the body.
    QByteArray body = Hex(GoldenRecord).mid(6, 0x31 - 2);  // without the body end
    body += Hex("9301 0300 aabbcc 9001");
    QByteArray record = Hex("3500 0700 0200 1122 0000");
    // The block length is stored low byte first. The body is 47 golden bytes, 7 of chunk 403 and 2
    // of the body end, 56 in all, which gives 38 00.
    record += char(body.size() & 0xff);
    record += char(body.size() >> 8);
    record += body + Hex("0100");
    PutRecord(record);
    TNetwork loaded;
    ASSERT_TRUE(loaded.LoadFromProject(store.get()));
    EXPECT_EQ(loaded.ExcludedNames, QStringList({"X", "Y"}));
}

TEST_F(NetworkRecordTest, ABodyBeyondTheBlockLengthIsRefusedAndNothingIsWritten) {
    TNetwork net;
    // The block length has two bytes and so ends at 65,535; the characters of these names alone
    // come to 74,890. The save must notice this before it creates the entry, or an empty one would
    // be left behind.
    for (int i = 0; i < 4000; ++i) net.ExcludedNames << QStringLiteral("excluded point %1").arg(i);
    EXPECT_FALSE(net.SaveToProject(store.get()));
    EXPECT_EQ(NetworkEntries(), 0);
}

TEST_F(NetworkRecordTest, XmlElementIsWrittenByteExact) {
    TNetwork net;
    net.ConnectionPoints[0].SetName(QStringLiteral("Kültér"));
    // Written with seven significant digits, hence 123.4568 in the expected text.
    net.PressureOrigin1 = 123.456789f;
    net.PressureOrigin2 = -3;
    net.Options = 2;
    net.Reserved[0] = 9;  // not in the XML
    // Names are escaped: a backslash is doubled, and a tab becomes a backslash and "t".
    net.ExcludedNames = {QStringLiteral("a\\b"), QStringLiteral("x\ty")};
    EXPECT_EQ(QString::fromUtf8(Xml(net)),
              QString::fromUtf8("<Network PressureOrigin1=\"123.4568\" PressureOrigin2=\"-3\" Options=\"2\">"
                                "<ConnectionPoint Index=\"0\"><Name>Kültér</Name></ConnectionPoint>"
                                "<ConnectionPoint Index=\"1\"><Name></Name></ConnectionPoint>"
                                "<DisabledConnectionName>a\\\\b</DisabledConnectionName>"
                                "<DisabledConnectionName>x\\ty</DisabledConnectionName></Network>"));
}

TEST_F(NetworkRecordTest, XmlElementReadsBackAndTakesCommaDecimals) {
    TNetwork net;
    net.ConnectionPoints[0].SetName(QStringLiteral("Root"));
    net.ConnectionPoints[1].SetName(QStringLiteral("Second"));
    net.PressureOrigin1 = 1.5e-3f;
    // Seven significant digits, as many as the writer keeps, so the value survives the trip
    // through text.
    net.PressureOrigin2 = 98765.43f;
    net.Options = 7;
    // The backslash stands before an "s" and must not be taken for the start of an escape, while
    // the tab and the line feed must come back as single characters.
    net.ExcludedNames = {QStringLiteral("back\\slash"), QStringLiteral("tab\there"), QStringLiteral("line\nfeed")};
    QDomDocument doc;
    TNetwork read;
    ASSERT_TRUE(read.ReadXML(Element(Xml(net), doc)));
    EXPECT_EQ(read.ConnectionPoints[0].GetName(), QStringLiteral("Root"));
    EXPECT_EQ(read.ConnectionPoints[1].GetName(), QStringLiteral("Second"));
    EXPECT_FLOAT_EQ(read.PressureOrigin1, 1.5e-3f);
    EXPECT_FLOAT_EQ(read.PressureOrigin2, 98765.43f);
    EXPECT_EQ(read.Options, 7);
    EXPECT_EQ(read.ExcludedNames, net.ExcludedNames);

    // Missing attributes keep their values, other indexes and children are ignored, "," is a decimal point.
    QDomDocument doc2;
    TNetwork partial;
    partial.PressureOrigin2 = 4;
    ASSERT_TRUE(partial.ReadXML(Element("<Network PressureOrigin1=\"12,5\"><ConnectionPoint Index=\"2\"><Name>Z</Name>"
                                        "</ConnectionPoint><Other/></Network>",
                                        doc2)));
    EXPECT_FLOAT_EQ(partial.PressureOrigin1, 12.5f);
    EXPECT_FLOAT_EQ(partial.PressureOrigin2, 4);
    EXPECT_EQ(partial.ConnectionPoints[0].GetName(), QString());
    EXPECT_TRUE(partial.ExcludedNames.isEmpty());
}

// PressureOrigin1 is valid and stands before the bad number, yet its 7 must not stick: all values
// have to be parsed before the first is assigned.
TEST_F(NetworkRecordTest, ABadNumberInTheXmlRaisesAndChangesNothing) {
    QDomDocument doc;
    TNetwork net;
    net.PressureOrigin1 = 1;
    const QDomElement e = Element("<Network PressureOrigin1=\"7\" PressureOrigin2=\"abc\">"
                                  "<DisabledConnectionName>X</DisabledConnectionName></Network>",
                                  doc);
    EXPECT_THROW(net.ReadXML(e), Exception);
    EXPECT_FLOAT_EQ(net.PressureOrigin1, 1);
    EXPECT_TRUE(net.ExcludedNames.isEmpty());
}

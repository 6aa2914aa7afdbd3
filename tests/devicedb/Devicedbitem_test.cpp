// Device item base: type table and factories, the XML item header with its language filter, macros and
// security code, and storing and loading items through the device database.
#include "Devicedbfixture.h"
#include "devicedb/Devicedbhierarchy.h"
#include "devicedb/Mediumitem.h"
#include "foundation/Compressing.h"
#include "foundation/Rc4.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

namespace {
// Reads device items from small XML strings and checks the header fields, macros, security codes
// and error texts. Further tests store items through the fixture's database and compare the raw
// block with a record packed here. The header and macro tests lean on process-wide state
// (GlobalMacros, ItemMacros, DeviceDBUseChecksum), so values have to be set before the item is
// read. Storing and loading work on the store's current entry, which CreateTableItem or FindTable
// must choose first.
QByteArray Medium(const QString& header, const QString& body = QString()) {
    return QStringLiteral("<TermaxoDB><TermaxoDBMedium Type=\"gas\"><ItemHeader>%1</ItemHeader>%2</TermaxoDBMedium>"
                          "</TermaxoDB>")
        .arg(header, body)
        .toUtf8();
}
const QString kDate = QStringLiteral("<Date><Year>2021</Year><Month>3</Month><Day>14</Day></Date>");

// Gives the message of the Exception that reading raised, or an empty string when the item was
// read without one. Exceptions of other types pass through and fail the test.
QString ErrorOf(const QByteArray& xml) {
    try {
        ReadFirstItem(xml);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Reference for the cipher of the security codes, built apart from the item reader: the number is
// laid out low byte first, run through RC4 and read back in the same order. RC4 only XORs a key
// stream, so a second call with the same id restores the number.
int32_t Enciphered(const QString& id, int32_t n) {
    uint8_t b[4] = {uint8_t(n), uint8_t(uint32_t(n) >> 8), uint8_t(uint32_t(n) >> 16), uint8_t(uint32_t(n) >> 24)};
    QByteArray key;
    for (QChar c : id) key += char(c.unicode() & 0xFF), key += char(c.unicode() >> 8);
    rc4_key k;
    // The key length is the count of characters, although each character gave two bytes. For "AB"
    // the buffer holds 41 00 42 00 and only 41 00 is used; passing key.size() would change every
    // code.
    Rc4SetKey(k, reinterpret_cast<const uint8_t*>(key.constData()), int(id.size()));
    Rc4Crypt(k, b, 4);
    // The top byte is widened to unsigned before the shift, since a value of 80 hex or more would
    // otherwise be shifted into the sign bit of an int.
    return int32_t(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
}

class DeviceItems : public DeviceStoreFixture {};
}  // namespace

TEST(DeviceTypes, TableAndFactories) {
    // The set starts with a foreign code, 99, to show that DefinedTypeCodes replaces the contents
    // and does not add to them.
    QSet<int> codes{99};
    DefinedTypeCodes(codes);
    EXPECT_EQ(codes, (QSet<int>{1, 10, 14}));
    EXPECT_EQ(DeviceTypeName(10), "TERMAXO32MEDIUM");
    EXPECT_EQ(DeviceTypeName(14), "BRIVOLA");
    EXPECT_EQ(DeviceTypeName(5), "");
    EXPECT_EQ(DeviceTypeName(0), "");
    auto m = CreateDeviceItem(10, "n", "p");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->TypeCode, 10);
    EXPECT_EQ(m->Name, "n");
    EXPECT_NE(dynamic_cast<MediumDBItem*>(m.get()), nullptr);
    // An undefined type code gives a null item, not an exception, so callers have to test the
    // result.
    EXPECT_EQ(CreateDeviceItem(5, "n", "p"), nullptr);

    // Of these elements only the empty medium makes an item, with type 10 and no name. The global
    // macro element makes none, but reading it fills GlobalMacros.
    TDeviceXmlParser p("<X><Other/><TermaxoDBGlobalMacro><Macro ID=\"$A\">alpha</Macro></TermaxoDBGlobalMacro>"
                       "<TermaxoDBMedium/></X>");
    QStringList made;
    while (p.Next()) {
        if (!p.IsStartTag() && !p.IsEmptyElementTag()) continue;
        auto item = CreateDeviceItemForElement(p);
        if (item) made << QString::number(item->TypeCode) + ":" + item->Name;
    }
    EXPECT_EQ(made, QStringList{"10:"});
    ASSERT_EQ(GlobalMacros.size(), 1);
    EXPECT_EQ(GlobalMacros[0].ID, "$A");
    EXPECT_EQ(GlobalMacros[0].Text, "alpha");
    // The list outlives the test; a macro left in it would be expanded in the texts of later
    // tests.
    GlobalMacros.clear();
}

TEST_F(DeviceItems, HeaderIsReadWithLanguageFilterAndMacros) {
    TVQLanguages languages;
    languages.SetTextForTest("IDS_DEVICEDBLANGUAGE", "HU");
    // Under HU the EN macro $N is dropped, so "$N" stays as plain text in the name, while
    // Language="any" and a missing attribute both pass. The path uses $G twice to show that each
    // occurrence is replaced.
    auto item = ReadFirstItem(Medium(kDate +
                                     "<Macro ID=\"$G\">Gázok</Macro><Macro ID=\"$N\" Language=\"EN\">wrong</Macro>"
                                     "<ItemPath>$G\\$G</ItemPath><ItemName Language=\"EN\">English</ItemName>"
                                     "<ItemName Language=\"HU\">Földgáz $N</ItemName><HomePage Language=\"any\">h</HomePage>",
                                     "<Characteristic Mode=\"polinom\"><Name>ro $G</Name></Characteristic>"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name, QString::fromUtf8("Földgáz $N"));
    EXPECT_EQ(item->GroupPath, QString::fromUtf8("Gázok\\Gázok"));
    EXPECT_EQ(item->HomePage, "h");
    EXPECT_EQ(item->Date, QDate(2021, 3, 14));
    EXPECT_EQ(item->CheckValue, 0);
    // The item's macros stay for its body; the next header starts without them.
    EXPECT_EQ(ExpandMacros("$G"), QString::fromUtf8("Gázok"));
    auto next = ReadFirstItem(Medium(kDate + "<ItemPath>p</ItemPath><ItemName>$G</ItemName>"));
    EXPECT_EQ(next->Name, "$G");
}

TEST_F(DeviceItems, BadHeadersFailTheItem) {
    struct Case {
        const char* what;
        QString header;
        const char* message;
    };
    // Each row holds a fragment of the expected message. A name filtered out by its language
    // counts as absent, and a missing path is reported with the same "no name" text.
    const Case cases[] = {
        {"no date", "<ItemPath>p</ItemPath><ItemName>n</ItemName>", "valid date"},
        {"bad day", "<Date><Year>2021</Year><Month>2</Month><Day>30</Day></Date><ItemPath>p</ItemPath><ItemName>n</ItemName>", "valid date"},
        {"not an integer", "<Date><Year>20x1</Year></Date><ItemPath>p</ItemPath><ItemName>n</ItemName>", "whole number"},
        {"name of another language", kDate + "<ItemPath>p</ItemPath><ItemName Language=\"XX\">n</ItemName>", "no name"},
        {"no path", kDate + "<ItemName>n</ItemName>", "no name"},
    };
    // An item that reads without error gives an empty message, which contains none of the
    // fragments, so wrongly accepted headers fail here too.
    for (const auto& c : cases) EXPECT_TRUE(ErrorOf(Medium(c.header)).contains(c.message)) << c.what << ": " << ErrorOf(Medium(c.header)).toStdString();
}

TEST_F(DeviceItems, SecurityCodes) {
    struct Case {
        bool useChecksum;
        QString code;
        int32_t checkValue;  // expected; INT32_MIN: the item fails
    };
    // The text before "_" is the key and the number after it is deciphered. "AB_0" must give 0,
    // not the bare key stream that RC4 over four zero bytes would yield, so a zero number is a
    // case of its own.
    const Case cases[] = {
        {false, "AB_12345", 0},
        {true, "AB_12345", -1431155320},          // RC4 keyed with 41 00
        {true, QString::fromUtf8("Kód_-7"), -810984695},  // three characters: key 4B 00 F3
        {true, "777", 777},                        // no id: the number itself
        {true, "AB_0", 0},
        {true, "_5", INT32_MIN},                   // an "_" in front is part of the number text
        {true, "AB_x", INT32_MIN},
    };
    for (const auto& c : cases) {
        // Set before the item is read, because the code is evaluated while reading: with the flag
        // off, the first row gives 0 for a code that otherwise gives -1431155320.
        DeviceDBUseChecksum = c.useChecksum;
        const QByteArray xml = Medium(kDate + "<ItemPath>p</ItemPath><ItemName>n</ItemName><SecurityCode>" + c.code + "</SecurityCode>");
        if (c.checkValue == INT32_MIN) {
            EXPECT_FALSE(ErrorOf(xml).isEmpty()) << c.code.toStdString();
            continue;
        }
        auto item = ReadFirstItem(xml);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->CheckValue, c.checkValue) << c.code.toStdString();
    }
    // Ties the reference function to the fixed number of the second row, so that a later test can
    // use it to make valid codes.
    EXPECT_EQ(Enciphered("AB", 12345), -1431155320);
}

TEST(DeviceXmlMacros, ReplacementIsRepeatedAndASelfReferenceIsCapped) {
    EXPECT_EQ(ReplaceMacro("a$Xb$X", {"$X", "-"}), "a-b-");
    EXPECT_EQ(ReplaceMacro("$$XX", {"$X", ""}), "");  // removing "$X" forms it again, and it is replaced again
    // An empty ID has to leave the text alone, as an empty search text would match at every
    // position.
    EXPECT_EQ(ReplaceMacro("abc", {"", "zzz"}), "abc");
    try {
        // The replacement contains its own ID, so each pass would only lengthen the text: [$X],
        // [[$X]] and so on. The cap has to end this with an exception that names the macro.
        ReplaceMacro("$X", {"$X", "[$X]"});
        FAIL() << "endless replacement not stopped";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("$X"));
    }
    ItemMacros = {{"$A", "a$B"}};
    GlobalMacros = {{"$B", "b"}};
    // The item macro turns "$A$B" into "a$B$B", then the global one makes "abb". In the reverse
    // order the $B brought in by $A would be left over.
    EXPECT_EQ(ExpandMacros("$A$B"), "abb");  // item macros first, then the global ones
    ItemMacros.clear();
    GlobalMacros.clear();
}

TEST_F(DeviceItems, StoredAsAPackedBlockAndRegisteredInTheCatalogue) {
    MediumDBItem m("IDS_AIR", "Media");
    m.Date = QDate(2022, 6, 1);
    m.TempMin = -30;
    auto f = std::make_unique<MediumFunction>();
    f->Name = "ro";
    f->Coefficients = {1.5f, 2.5f};
    m.Characteristics.push_back(std::move(f));
    // Saving writes to the current entry, so the entry has to be created first.
    store->CreateTableItem(10, m.Name);
    m.SaveToDeviceDatabase();

    ASSERT_TRUE(store->FindTable(10, "IDS_AIR"));
    MemoryStream block;
    store->ReadTable(block);
    MyMemoryStream record;
    m.SaveToStream(record);
    // The stored block is exactly the packed record, with nothing put before or after it; the
    // check value below relies on this, being taken from the block's end.
    EXPECT_EQ(block.Data(), Compressing::Pack(record.Data()));
    EXPECT_EQ(store->CurrentDate(), QDate(2022, 6, 1));

    MediumDBItem probe("IDS_AIR", "");
    const int32_t check = probe.StoredCheckValue();
    // The check value is the last four bytes of the packed block, low byte first.
    EXPECT_EQ(check, int32_t(uint8_t(block.Data().at(block.Size() - 4)) | uint8_t(block.Data().at(block.Size() - 3)) << 8 |
                             uint8_t(block.Data().at(block.Size() - 2)) << 16 | uint32_t(uint8_t(block.Data().back())) << 24));
    // Saving and reopening makes the checks below read from the file and not from what the store
    // still holds in memory.
    store->SaveDatabase();
    Reopen();

    DeviceDBHierarchy catalogue;
    catalogue.SetType(10);
    catalogue.LoadHierarchy();
    EXPECT_EQ(catalogue.Names(), QStringList{"IDS_AIR"});
    EXPECT_EQ(catalogue.Paths(), QStringList{"Media"});
    EXPECT_TRUE(catalogue.Masks().isEmpty());

    ASSERT_TRUE(store->FindTable(10, "IDS_AIR"));
    MediumDBItem back("IDS_AIR", "");
    back.LoadFromDeviceDatabase();
    EXPECT_EQ(back.Date, QDate(2022, 6, 1));
    EXPECT_EQ(back.TempMin, -30.f);
    EXPECT_EQ(back.GroupPath, "");  // the group path lives in the catalogue only
    ASSERT_EQ(back.Characteristics.size(), 1u);
    EXPECT_EQ(back.Characteristics[0]->Coefficients, (QList<float>{1.5f, 2.5f}));

    // An entry without data (a failed store left it) fails to load with a message instead of a crash.
    store->CreateTableItem(10, "empty");
    MediumDBItem empty("empty", "");
    EXPECT_THROW(empty.LoadFromDeviceDatabase(), Exception);
    EXPECT_EQ(empty.StoredCheckValue(), 0);
}

TEST_F(DeviceItems, ABlockThatUnpacksBeyondTheRecordLimitIsRefusedWithTheReadError) {
    // A few kilobytes that would unpack to more than any item record: refused, not unpacked.
    const QByteArray bomb = Compressing::Pack(QByteArray(kMaxItemRecordSize + 1, '\0'));
    ASSERT_LT(bomb.size(), 64 * 1024);
    store->CreateTableItem(10, "huge");
    store->WriteTable(MemoryStream(bomb));
    store->Post();
    ASSERT_TRUE(store->FindTable(10, "huge"));
    MediumDBItem item("huge", "");
    QString message;
    try {
        item.LoadFromDeviceDatabase();
    } catch (const Exception& e) {
        message = e.Message();
    }
    // The read error, with the item and the database named.
    try {
        // Raised here only to get its text, so the test doesn't repeat the wording. The load error
        // puts the item and database names in front, hence endsWith.
        RaiseDataReadError();
    } catch (const Exception& e) {
        EXPECT_TRUE(message.endsWith(e.Message())) << message.toStdString();
    }
    EXPECT_TRUE(message.contains("\"huge\"")) << message.toStdString();
    EXPECT_TRUE(message.contains(store->GetFileName())) << message.toStdString();
}

TEST_F(DeviceItems, AnItemWhoseSecurityCodeDoesNotMatchIsNotStored) {
    const QString body = "<TempMin>1</TempMin><Characteristic Mode=\"polinom\"><Name>ro</Name><PolinomValue>1.25</PolinomValue></Characteristic>";
    const QString head = kDate + "<ItemPath>p</ItemPath><ItemName>gas</ItemName>";
    // The code of the item is made from its packed block.
    auto plain = ReadFirstItem(Medium(head, body));
    MyMemoryStream record;
    plain->SaveToStream(record);
    const QByteArray packed = Compressing::Pack(record.Data());
    const int32_t last = int32_t(uint8_t(packed.at(packed.size() - 4)) | uint8_t(packed.at(packed.size() - 3)) << 8 |
                                 uint8_t(packed.at(packed.size() - 2)) << 16 | uint32_t(uint8_t(packed.back())) << 24);
    // The code carries the enciphered check value. Reading it applies RC4 once more with the key
    // 5A 00 from "Z9" and so gets back the last four bytes of the packed block.
    const QString code = QStringLiteral("<SecurityCode>Z9_%1</SecurityCode>").arg(Enciphered("Z9", last));
    DeviceDBUseChecksum = true;

    auto good = ReadFirstItem(Medium(head + code, body));
    store->CreateTableItem(10, "gas");
    EXPECT_NO_THROW(good->SaveToDeviceDatabase());

    QString altered = body;
    // Changes one coefficient and keeps the code, so the packed block no longer ends in the bytes
    // the code was made from.
    altered.replace("1.25", "1.5");
    auto bad = ReadFirstItem(Medium(head + code, altered));
    ASSERT_TRUE(store->FindTable(10, "gas"));
    const int32_t before = store->CurrentEntry()->Offset;
    try {
        bad->SaveToDeviceDatabase();
        FAIL() << "altered item stored";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("gas")) << e.Message().toStdString();
    }
    // The offset is unchanged, so the entry still points to the block of the good item: the
    // refusal comes before the stored data is replaced.
    EXPECT_EQ(store->CurrentEntry()->Offset, before);
}

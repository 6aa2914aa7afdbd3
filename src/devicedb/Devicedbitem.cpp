// Device item base: storing and loading through the device database, the XML item header, the type table and
// the factories (formats in the header).
#include "devicedb/Devicedbitem.h"

#include "devicedb/Brivolaitem.h"
#include "devicedb/Devicedbhierarchy.h"
#include "devicedb/Devicedbtext.h"
#include "devicedb/Devicedbxml.h"
#include "devicedb/Itemlistitem.h"
#include "devicedb/Mediumitem.h"
#include "devicedb/Mydevicedb.h"
#include "foundation/Compressing.h"
#include "foundation/Rc4.h"
#include "foundation/Vqlanguages.h"
#include "foundation/Xmlwriter.h"
#include "platform/Exception.h"

#include <QDir>
#include <QHash>

// While false, ReadItemHeader passes over SecurityCode elements and takes no CheckValue from them.
bool DeviceDBUseChecksum = false;
DeviceItemViewHandler DeviceItemView = nullptr;

namespace {
// Links a type code to its stored type name and its XML element. Unused slots have code 0 and null
// texts, so every lookup must allow for null. The last slot has to stay unused, since
// DeviceTypeTableSlot returns it for a bad index.
const DeviceTypeSlot kTypeTable[kDeviceTypeSlots] = {
    {1, "TERMAXO32PIECELIST", "TermaxoDBPieceList"},
    {10, "TERMAXO32MEDIUM", "TermaxoDBMedium"},
    {14, "BRIVOLA", "BrivolaDBItem"},
    {0, nullptr, nullptr}, {0, nullptr, nullptr}, {0, nullptr, nullptr}, {0, nullptr, nullptr},
    {0, nullptr, nullptr}, {0, nullptr, nullptr}, {0, nullptr, nullptr}, {0, nullptr, nullptr},
    {0, nullptr, nullptr}, {0, nullptr, nullptr}, {0, nullptr, nullptr}, {0, nullptr, nullptr},
};

// This and the next two functions share one signature, so that Creators can hold them as plain
// function pointers.
std::unique_ptr<DeviceDBItem> NewMedium(const QString& name, const QString& path) {
    return std::make_unique<MediumDBItem>(name, path);
}

std::unique_ptr<DeviceDBItem> NewPieceList(const QString& name, const QString& path) {
    return std::make_unique<ItemListDBItem>(name, path);
}

std::unique_ptr<DeviceDBItem> NewAirPathElement(const QString& name, const QString& path) {
    return std::make_unique<BrivolaDBItem>(name, path);
}

using DeviceItemCreator = std::unique_ptr<DeviceDBItem> (*)(const QString& name, const QString& groupPath);

// The second half of the lookup from XML: kTypeTable turns an element into a type code, this table
// turns the code into an object. A new type needs an entry in both, or its elements yield no item.
const QHash<int32_t, DeviceItemCreator>& Creators() {
    static const QHash<int32_t, DeviceItemCreator> creators{
        {kPieceListType, &NewPieceList}, {kMediumType, &NewMedium}, {kAirPathType, &NewAirPathElement}};
    return creators;
}

// Raises when no database is open, so callers can use the reference without a test of their own.
TDeviceDataModuleForm& Store() {
    if (!DeviceStore)
        throw Exception(DeviceDBText(QStringLiteral("IDS_DEVICEDBNOTOPEN"), QStringLiteral("No device database is open.")));
    return *DeviceStore;
}

// Reads the tail as a little-endian number: 78 56 34 12 gives 0x12345678. Fewer than four bytes
// give 0. The top byte is shifted as unsigned because a value of 0x80 or more would not fit a
// signed shift.
int32_t LastFourBytes(const QByteArray& data) {
    if (data.size() < 4) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData() + data.size() - 4);
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
}

// The check value of a security code text (see the header).
int32_t SecurityCheckValue(const QString& code, int32_t current) {
    // Without a separator the whole text is the number and the id stays empty.
    QString id, number = code;
    const qsizetype us = code.indexOf(QLatin1Char('_'));
    // Splits at the first underscore: "AB_123" gives the id "AB" and the number 123. A leading
    // underscore does not count as a separator, so "_123" stays whole and is refused as not a
    // number.
    if (us > 0) {
        id = code.left(us);
        number = code.mid(us + 1);
    }
    bool ok = false;
    const int32_t n = number.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(DeviceDBMessage(QStringLiteral("IDS_XMLNOTINTEGER"),
                                        QStringLiteral("\"%s\" is not a whole number (element <%s>)."),
                                        {code, QStringLiteral("SecurityCode")}));
    // A code of 0 sets nothing and keeps the value the item already had.
    if (n == 0) return current;
    // Without an id the number is itself the check value; with one it is first run through the
    // cipher below.
    if (id.isEmpty()) return n;
    uint8_t bytes[4] = {uint8_t(n), uint8_t(uint32_t(n) >> 8), uint8_t(uint32_t(n) >> 16), uint8_t(uint32_t(n) >> 24)};
    // The key is the first n bytes of the id's UTF-16LE form, n being its number of characters.
    QByteArray utf16;
    for (QChar c : id) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    rc4_key key;
    // The length passed is in characters although each takes two bytes: "AB" is 41 00 42 00 in
    // UTF-16LE, and only 41 00 becomes the key.
    Rc4SetKey(key, reinterpret_cast<const uint8_t*>(utf16.constData()), static_cast<int>(id.size()));
    Rc4Crypt(key, bytes, 4);
    // Put together in the same byte order as LastFourBytes uses, so that the two results can be
    // compared directly.
    return static_cast<int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t(bytes[3]) << 24));
}
}  // namespace

// An index out of range gives the last slot, which is unused, so callers get a valid reference
// with code 0.
const DeviceTypeSlot& DeviceTypeTableSlot(int index) { return kTypeTable[index < 0 || index >= kDeviceTypeSlots ? kDeviceTypeSlots - 1 : index]; }

// Returns null for a code without a creator; the caller has to test for it.
std::unique_ptr<DeviceDBItem> CreateDeviceItem(int32_t typeCode, const QString& name, const QString& groupPath) {
    const DeviceItemCreator creator = Creators().value(typeCode, nullptr);
    return creator ? creator(name, groupPath) : nullptr;
}

// Null has two meanings here: the element is unknown, or it held the global macros, which have
// then been read from the parser already. In both cases there is no item to store.
std::unique_ptr<DeviceDBItem> CreateDeviceItemForElement(TDeviceXmlParser& parser) {
    const QString element = parser.Name();
    if (element == QLatin1String("TermaxoDBGlobalMacro")) {
        ReadGlobalMacros(parser);
        return nullptr;
    }
    for (const auto& slot : kTypeTable)
        if (slot.Element && element == QLatin1String(slot.Element)) return CreateDeviceItem(slot.Code, QString(), QString());
    return nullptr;
}

void DefinedTypeCodes(QSet<int>& codes) {
    codes.clear();
    // The range test drops the unused slots with code 0, which leaves 1, 10 and 14.
    for (const auto& slot : kTypeTable)
        if (slot.Code >= 1 && slot.Code <= 15) codes.insert(slot.Code);
}

QString DeviceTypeName(int32_t typeCode) {
    // Code 0 matches the first unused slot, whose type name is null; the result is then an empty
    // string.
    for (const auto& slot : kTypeTable)
        if (slot.Code == typeCode) return slot.TypeName ? QString::fromLatin1(slot.TypeName) : QString();
    return QString();
}

// text keys: IDS_DEVICEDBTYPES+1,10,14
QString DeviceTypeCaption(int32_t typeCode) { return LangText(QStringLiteral("IDS_DEVICEDBTYPES+%1").arg(typeCode)); }

// The store must already stand on the item's entry, through FindTable or CreateTableItem, because
// nothing here looks it up.
void DeviceDBItem::SaveToDeviceDatabase() {
    TDeviceDataModuleForm& store = Store();
    MyMemoryStream record;
    // Encoding, packing and the security check all come before Edit, so an item refused there
    // leaves the stored entry as it was.
    SaveToStream(record);
    MemoryStream packed(Compressing::Pack(record.Data()));
    // The comparison uses the packed bytes, exactly as they would be stored. A CheckValue of 0
    // means that the item has no code and is not checked.
    if (CheckValue != 0 && LastFourBytes(packed.Data()) != CheckValue)
        throw Exception(ReplaceFirstPlaceholder(
            DeviceDBText(QStringLiteral("IDS_TEXTCONVERTERROR+6"),
                         QStringLiteral("The security code of the item %s does not match its data; the item is not stored.")),
            Name));
    try {
        store.Edit();
        store.WriteTable(packed);
        store.SetCurrentDate(Date);
        store.Post();
    } catch (...) {
        // Gives up the edit begun above, so that the store is not left in it when the exception
        // travels on.
        store.Cancel();
        throw;
    }
    // Comes after Post for two reasons: the catalogue must list only items that were stored, and
    // registering moves the store to the catalogue's entry. An item class without a type mask
    // passes none, which leaves the masks in the catalogue alone.
    DeviceDBHierarchy::RegisterItem(store, static_cast<int16_t>(TypeCode), Name, GroupPath,
                                    HasTypeMask() ? std::optional<int16_t>(static_cast<int16_t>(TypeMask())) : std::nullopt);
}

// Loads from the entry the store stands on; Name is not used to find it.
void DeviceDBItem::LoadFromDeviceDatabase() {
    TDeviceDataModuleForm& store = Store();
    Date = store.CurrentDate();
    MemoryStream packed;
    store.ReadTable(packed);
    // Only unpacking and decoding are wrapped in the message that names item and file; an
    // exception from ReadTable above passes through unchanged.
    try {
        MyMemoryStream record(Compressing::Unpack(packed.Data(), kMaxItemRecordSize));
        LoadFromStream(record);
    } catch (const Exception& e) {
        // The reader's reason alone ("data read error") says neither which item nor which file.
        const TDeviceDBTableItem* entry = store.CurrentEntry();
        // text keys: IDS_DEVICEITEMREADERROR
        throw Exception(DeviceDBMessage(QStringLiteral("IDS_DEVICEITEMREADERROR"),
                                        QStringLiteral("The item \"%s\" of the device database %s cannot be read: %s"),
                                        {entry ? entry->Name : Name, QDir::toNativeSeparators(store.GetFileName()), e.Message()}));
    }
}

// Gives the value that a CheckValue is compared with, without unpacking the record. It also sets
// Date from the entry. Any failure, a closed database included, gives 0, the same as a record
// shorter than four bytes.
int32_t DeviceDBItem::StoredCheckValue() {
    try {
        TDeviceDataModuleForm& store = Store();
        Date = store.CurrentDate();
        MemoryStream packed;
        store.ReadTable(packed);
        return LastFourBytes(packed.Data());
    } catch (...) {
        return 0;
    }
}

void DeviceDBItem::WriteItemHeader(TXMLWriter& w) const {
    w.NewLineIndent(2);
    // Written without its end tag, as Date is below; each is closed by its own WriteEndTag after
    // its children, so the calls must stay paired.
    w.WriteElement(QStringLiteral("ItemHeader"), QString(), QString(), false, false);
    w.NewLineIndent(4);
    w.WriteElement(QStringLiteral("Date"), QString(), QString(), false, false);
    w.WriteElement(QStringLiteral("Year"), QString(), QString::number(Date.year()), true, false);
    w.WriteElement(QStringLiteral("Month"), QString(), QString::number(Date.month()), true, false);
    w.WriteElement(QStringLiteral("Day"), QString(), QString::number(Date.day()), true, false);
    w.WriteEndTag(QStringLiteral("Date"));
    w.NewLineIndent(4);
    w.WriteElement(QStringLiteral("ItemPath"), QString(), GroupPath, true, false);
    w.NewLineIndent(4);
    w.WriteElement(QStringLiteral("ItemName"), QString(), Name, true, false);
    w.NewLineIndent(4);
    w.WriteElement(QStringLiteral("HomePage"), QString(), HomePage, true, false);
    w.WriteEndTag(QStringLiteral("ItemHeader"));
}

// Reads up to the end tag of ItemHeader. Fields whose elements are absent keep their values,
// except for the date, which has to be complete.
void DeviceDBItem::ReadItemHeader(TDeviceXmlParser& parser) {
    // Macros belong to one item, so those of an earlier header must not carry over.
    ItemMacros.clear();
    int year = 0, month = 0, day = 0;
    bool ended = false;
    while (parser.Next()) {
        if (parser.IsEndTag(QStringLiteral("ItemHeader"))) {
            ended = true;
            break;
        }
        if (parser.IsStartTag(QStringLiteral("Macro"))) {
            TXMLMacroItem macro;
            // A macro joins the list only at this point, so header texts that stand before it are
            // expanded without it.
            if (ReadMacro(macro, parser)) ItemMacros.append(macro);
            continue;
        }
        if (!parser.IsContent()) continue;
        const QString& element = parser.Name();
        // The three parts are accepted anywhere within the header; the Date element around them is
        // not looked at.
        if (element == QLatin1String("Year"))
            year = XmlContentInteger(parser);
        else if (element == QLatin1String("Month"))
            month = XmlContentInteger(parser);
        else if (element == QLatin1String("Day"))
            day = XmlContentInteger(parser);
        else if (element == QLatin1String("ItemPath") || element == QLatin1String("ItemName") ||
                 element == QLatin1String("HomePage")) {
            // A text for another language is passed over. If several match, the last one stays.
            if (!LanguageMatches(parser)) continue;
            const QString text = ExpandMacros(parser.Text());
            if (element == QLatin1String("ItemPath"))
                GroupPath = text;
            else if (element == QLatin1String("ItemName"))
                Name = text;
            else
                HomePage = text;
        } else if (element == QLatin1String("SecurityCode")) {
            // The switch is tested first, so with checking off a malformed code is not even parsed
            // and raises nothing. The current value is handed in because a code of 0 keeps it.
            if (DeviceDBUseChecksum && LanguageMatches(parser)) CheckValue = SecurityCheckValue(parser.Text(), CheckValue);
        }
    }
    if (!ended) return;
    // A part that was missing is still 0, which makes the date invalid, as does a day such as 29
    // February 2001.
    const QDate date(year, month, day);
    if (!date.isValid())
        throw Exception(DeviceDBMessage(QStringLiteral("IDS_XMLDATEERROR"),
                                        QStringLiteral("The item header holds no valid date (%s-%s-%s)."),
                                        {QString::number(year), QString::number(month), QString::number(day)}));
    // Assigned only after the test, so a refused header leaves the previous date in place.
    Date = date;
    // Both are needed to store the item: the name identifies its entry, and the group path places
    // it in the catalogue.
    if (Name.isEmpty() || GroupPath.isEmpty())
        throw Exception(DeviceDBMessage(QStringLiteral("IDS_XMLPARSERERROR+0"),
                                        QStringLiteral("The item has no name or no group (name: \"%s\", group: \"%s\")."),
                                        {Name, GroupPath}));
}

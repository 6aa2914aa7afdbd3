// Piece-list items: entries, records and XML forms (formats in the header).
#include "devicedb/Itemlistitem.h"

#include "devicedb/Calccollector.h"
#include "devicedb/Devicedbtext.h"
#include "devicedb/Devicedbxml.h"
#include "foundation/Arithmetic.h"
#include "foundation/Xmlwriter.h"
#include "platform/Exception.h"
#include "platform/Numberformat.h"

namespace {
// The type code whose type name the text is; 0 for an empty text, 15 when no slot has that name.
int16_t TypeOfName(const QString& text) {
    // Slots are tried from 0 upwards, so a name that two slots share gives the lower code. An
    // empty text has no branch of its own: it matches the first slot whose name is empty.
    for (int k = 0; k < kDeviceTypeSlots; ++k)
        if (DeviceTypeName(k) == text) return static_cast<int16_t>(k);
    return 15;
}
}  // namespace

QString ItemListSubItem::UnitText() const {
    return DimensionString.isEmpty() ? DeviceDBText(QStringLiteral("IDS_NUMBEROFPIECES"), QStringLiteral("pcs"))
                                     : DimensionString;
}

QStringList ItemListSubItem::ListTexts() const {
    return {Name, DeviceTypeName(Type), FormatGeneral(Quantity, 7), UnitText(), EstimateCode};
}

// Reads up to the ListItem end tag and leaves the parser there, so the caller's loop goes on with
// the next sibling. A field whose element is absent keeps its value, hence the caller passes a
// fresh entry.
bool ItemListSubItem::ReadXML(TDeviceXmlParser& parser) {
    Type = TypeOfName(parser.Attribute(QStringLiteral("Type")));
    // A tag of this form has no separate end tag; the loop would run on and take the content of
    // the elements behind it.
    if (parser.IsEmptyElementTag()) return true;
    while (parser.Next()) {
        if (parser.IsEndTag(QStringLiteral("ListItem"))) return true;
        if (!parser.IsContent()) continue;
        const QString& element = parser.Name();
        if (element == QLatin1String("Name") || element == QLatin1String("DimensionString")) {
            // Each matching text overwrites the one before. A Name without Language followed by
            // one in the data language leaves the latter; in reverse order the neutral one stays.
            if (LanguageMatches(parser))
                (element == QLatin1String("Name") ? Name : DimensionString) = ExpandMacros(parser.Text());
        } else if (element == QLatin1String("EstimateCode")) {
            EstimateCode = ExpandMacros(parser.Text());
        } else if (element == QLatin1String("Quantity")) {
            // Macros are not applied to the quantity, so it must be written as a plain number.
            Quantity = StoredTextToValue(parser.Text(), ValueMode::Any);
        }
    }
    return false;
}

void ItemListSubItem::WriteXML(TXMLWriter& w) const {
    w.NewLineIndent(2);
    w.WriteElement(QStringLiteral("ListItem"), QStringLiteral("Type=\"%1\"").arg(DeviceTypeName(Type)), QString(), false, false);
    w.WriteElement(QStringLiteral("Name"), QString(), Name, true, false);
    w.Indent(1);
    // The shortest exact text is used here, so a quantity of 0.1 is written as 0.1 and reads back
    // as the same float. ListTexts rounds to 7 digits and suits display only.
    w.WriteElement(QStringLiteral("Quantity"), QString(), ExactFloatText(Quantity), true, false);
    w.Indent(1);
    w.WriteElement(QStringLiteral("DimensionString"), QString(), DimensionString, true, false);
    w.Indent(1);
    w.WriteElement(QStringLiteral("EstimateCode"), QString(), EstimateCode, true, false);
    w.WriteEndTag(QStringLiteral("ListItem"));
}

void ItemListSubItem::SaveToStream(MyMemoryStream& s) const {
    // The fields carry no tags, so this order is the format; LoadFromStream must read them in the
    // same order.
    WriteItemString(s, Name);
    WriteShort(s, Type);
    WriteLong(s, Quantity);
    WriteItemString(s, DimensionString);
    WriteItemString(s, EstimateCode);
}

void ItemListSubItem::LoadFromStream(MyMemoryStream& s) {
    ReadItemString(s, Name);
    ReadShort(s, Type);
    ReadLong(s, Quantity);
    ReadItemString(s, DimensionString);
    ReadItemString(s, EstimateCode);
}

ItemListDBItem::ItemListDBItem(const QString& name, const QString& groupPath) : DeviceDBItem(name, groupPath) {
    TypeCode = kPieceListType;
}

bool ItemListDBItem::ReadXML(TDeviceXmlParser& parser) {
    // A copy is kept because Name() changes as the parser moves on, and the closing tag is
    // recognised by it.
    const QString element = parser.Name();
    Version = 1;
    if (parser.IsEmptyElementTag()) return false;
    while (parser.Next()) {
        if (parser.IsEndTag(element)) return true;
        if (parser.IsStartTag(QStringLiteral("ItemHeader"))) {
            // The header comes before the entries because its macros are what ExpandMacros applies
            // to their texts.
            ReadItemHeader(parser);
        } else if (parser.IsStartTag(QStringLiteral("ListItem"))) {
            ItemListSubItem entry;
            entry.ReadXML(parser);
            Entries.push_back(entry);
        }
    }
    return false;
}

void ItemListDBItem::WriteXML(TXMLWriter& w) {
    w.NewLineIndent(0);
    w.WriteElement(QStringLiteral("TermaxoDBPieceList"), QString(), QString(), false, false);
    WriteItemHeader(w);
    for (const ItemListSubItem& e : Entries) e.WriteXML(w);
    w.NewLineIndent(0);
    w.WriteEndTag(QStringLiteral("TermaxoDBPieceList"));
}

int ItemListDBItem::SaveToStream(MyMemoryStream& s) {
    Version = 1;
    WriteShort(s, Version);
    WriteShort(s, static_cast<int16_t>(Entries.size()));
    for (const ItemListSubItem& e : Entries) e.SaveToStream(s);
    return 1;
}

int ItemListDBItem::LoadFromStream(MyMemoryStream& s) {
    int16_t version = 0;
    ReadShort(s, version);
    // This must precede the first entry, since the strings of version 0 are 8-bit. The version and
    // count are plain numbers and do not depend on it.
    if (version < 1) s.SetAnsiStrings(true);
    if (version != 0 && version != 1)
        throw Exception(DeviceDBMessage(QStringLiteral("IDS_VERSIONERR"), QStringLiteral("Unknown data version (%d)."),
                                        {QString::number(version)}));
    int16_t count = 0;
    ReadShort(s, count);
    if (count < 0) RaiseDataReadError();
    // Entries are gathered in a local list and moved in at the end, so an exception halfway leaves
    // Version and Entries as they were.
    std::vector<ItemListSubItem> entries;
    for (int i = 0; i < count; ++i) entries.emplace_back().LoadFromStream(s);
    Version = version;
    Entries = std::move(entries);
    return 1;
}

void ItemListDBItem::ShowView(QObject* owner) {
    if (DeviceItemView) DeviceItemView(*this, owner);
}

void ItemListDBItem::CollectCalc(TCalcCollector* collector) {
    if (!collector) return;
    for (const ItemListSubItem& e : Entries) collector->AddCode(e.EstimateCode, e.Name);
}

std::optional<TUsedMaterialItem> ItemListDBItem::MakeUsedMaterialItem(int index, const QString& group,
                                                                      const QString& defaultName) const {
    if (index < 0 || index >= static_cast<int>(Entries.size())) return std::nullopt;
    const ItemListSubItem& e = Entries[index];
    TUsedMaterialItem item(e.Type, e.Name.isEmpty() ? defaultName : e.Name, group, e.Quantity, e.UnitText());
    item.EstimateCode = e.EstimateCode;
    return item;
}

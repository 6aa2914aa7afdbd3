// Air-path element items: sizes, loss laws, records and XML forms (formats in the header).
#include "devicedb/Brivolaitem.h"
#include "foundation/Vqlanguages.h"
#include "foundation/Base.h"

#include "devicedb/Devicedbhierarchy.h"
#include "devicedb/Devicedbtext.h"
#include "devicedb/Devicedbxml.h"
#include "foundation/Arithmetic.h"
#include "foundation/Chunkreader.h"
#include "foundation/Xmlwriter.h"
#include "platform/Exception.h"
#include "platform/Numberformat.h"

#include <cmath>

namespace {
// Implements the catalogue items of air-path elements: openings, fans, air inlets and duct pieces,
// each kept as a list of sizes. TypeIndex picks the list that answers for an item's size names,
// full names, pressure losses and descriptions, while saving and writing put out the four lists
// whatever the kind. Records are a version followed by tagged chunks up to an end mark, and the
// XML form carries the same sizes as nested elements. BrivolaCache shares the loaded items, and
// FindAirPathSize searches them for the item and size behind a full name.
enum Tags : int16_t { TagEnd = 100, TagHead = 101, TagWindow = 102, TagFan = 103, TagPiece = 104, TagInflow = 105 };

// The position is the kind number: ReadXML stores the index of the matching name in TypeIndex and
// BrivolaKindName turns it back, so the order must agree with the kinds in the switches below.
const char* const kKindNames[4] = {"Window", "Fan", "Tunnel", "AirIntake"};
// What the writer emits for a kind outside the four; it reads back as the unknown kind.
const char* const kOtherKindName = "Other";

float ContentValue(const TDeviceXmlParser& parser) { return StoredTextToValue(parser.Text(), ValueMode::Any); }
QString Number(float v) { return ExactFloatText(v); }

[[noreturn]] void RaiseVersionError(int version) {
    throw Exception(DeviceDBMessage(QStringLiteral("IDS_VERSIONERR"), QStringLiteral("Unknown data version (%d)."),
                                    {QString::number(version)}));
}

// Size name or full name content: taken when the language matches, through the macros.
bool ReadNameContent(const TDeviceXmlParser& parser, QString& sizeName, QString& fullName) {
    const QString& element = parser.Name();
    const bool size = element == QLatin1String("SizeName");
    if (!size && element != QLatin1String("FullName")) return false;
    if (LanguageMatches(parser)) (size ? sizeName : fullName) = ExpandMacros(parser.Text());
    // True also for a text in another language, so the caller treats the element as dealt with and
    // does not look for a number in it.
    return true;
}

void WriteNames(TXMLWriter& w, const QString& sizeName, const QString& fullName) {
    w.WriteElement(QStringLiteral("SizeName"), QString(), sizeName, true, false);
    w.WriteElement(QStringLiteral("FullName"), QString(), fullName, true, false);
}

void WriteNumber(TXMLWriter& w, const char* element, float v) {
    w.WriteElement(QString::fromLatin1(element), QString(), Number(v), true, false);
}

// Compares the names exactly, case included, and returns the first of equal names. The pointer
// leads into the vector and holds until that list changes.
template <class T>
const T* FindSize(const std::vector<T>& list, const QString& sizeName) {
    for (const T& e : list)
        if (e.SizeName == sizeName) return &e;
    return nullptr;
}

// One chunk per size of the list.
template <class T>
void WriteChunks(MyMemoryStream& s, int16_t tag, const std::vector<T>& list) {
    for (const T& e : list) {
        // The start position goes to EndChunk once the payload is written; the loader relies on
        // the chunk's length to find the next tag.
        const int at = BeginChunk(s, tag);
        e.SaveToStream(s);
        EndChunk(s, at);
    }
}

template <class T>
void AppendSizeNames(const std::vector<T>& list, QStringList& out) {
    for (const T& e : list) out.append(e.SizeName);
}
}  // namespace

// A number outside 0 to 3 gives the fallback name, which matches no entry of the table when it is
// read back.
QString BrivolaKindName(int kind) {
    return QString::fromLatin1(kind >= 0 && kind < 4 ? kKindNames[kind] : kOtherKindName);
}

// ---- opening ----

long double WindowDBItem::WindowPressureLoss(double V) const {
    // The closed coefficient times the length is the flow at a loss of 1; Openeda12 has no part in
    // this law.
    const long double gap = static_cast<long double>(a12) * Length;
    // A gap without coefficient or length lets nothing through by its law; it is shown as no loss rather
    // than an infinity.
    if (gap == 0) return 0;
    // The loss is (|V| / gap) to the power 1.5. With a12 = 2 and Length = 5 the gap is 10, so V =
    // 40 gives 4^1.5 = 8 and V = -40 gives -8. The power needs the absolute value, since a
    // negative base with a broken exponent has no real result; the sign is put back afterwards.
    const long double dp = std::pow(std::fabs(static_cast<long double>(V)) / gap, 1.5L);
    return V < 0 ? -dp : dp;
}

// The fields carry no tags of their own, so their order here must stay the same as in
// LoadFromStream.
int WindowDBItem::SaveToStream(MyMemoryStream& s) const {
    WriteItemString(s, SizeName);
    WriteItemString(s, FullName);
    WriteLong(s, a12);
    WriteLong(s, Openeda12);
    WriteLong(s, Length);
    WriteLong(s, InitialVolume);
    return 1;
}

int WindowDBItem::LoadFromStream(MyMemoryStream& s) {
    ReadItemString(s, SizeName);
    ReadItemString(s, FullName);
    ReadLong(s, a12);
    ReadLong(s, Openeda12);
    ReadLong(s, Length);
    ReadLong(s, InitialVolume);
    return 1;
}

// Expects the parser on the size's own tag and reads up to the matching end tag. False means the
// input ran out first; what was read until then stays in the size.
bool WindowDBItem::ReadXML(TDeviceXmlParser& parser) {
    if (parser.IsEmptyElementTag()) return true;  // a size without data
    const QString element = parser.Name();
    while (parser.Next()) {
        if (parser.IsEndTag(element)) return true;
        if (!parser.IsContent() || ReadNameContent(parser, SizeName, FullName)) continue;
        const QString& name = parser.Name();
        // The element name picks the field to fill; an unknown element gives null and its content
        // is passed over.
        float* target = name == QLatin1String("a12")             ? &a12
                        : name == QLatin1String("Openeda12")     ? &Openeda12
                        : name == QLatin1String("Length")        ? &Length
                        : name == QLatin1String("InitialVolume") ? &InitialVolume
                                                                 : nullptr;
        if (target) *target = ContentValue(parser);
    }
    return false;
}

void WindowDBItem::WriteXML(TXMLWriter& w) const {
    w.NewLineIndent(2);
    w.WriteElement(QStringLiteral("WindowSubType"), QString(), QString(), false, false);
    WriteNames(w, SizeName, FullName);
    WriteNumber(w, "a12", a12);
    WriteNumber(w, "Openeda12", Openeda12);
    WriteNumber(w, "Length", Length);
    WriteNumber(w, "InitialVolume", InitialVolume);
    w.WriteEndTag(QStringLiteral("WindowSubType"));
}

QString WindowDescription(const WindowDBItem& w) {
    // text keys: IDS_ITEMDESCRIPTION+0..2
    return JoinDescription({DescriptionTerm(QStringLiteral("IDS_ITEMDESCRIPTION+0"), QStringLiteral("Gap coefficient (closed)"),
                                            w.a12, QStringLiteral("m³/h/m")),
                            DescriptionTerm(QStringLiteral("IDS_ITEMDESCRIPTION+1"), QStringLiteral("Gap coefficient (open)"),
                                            w.Openeda12, QStringLiteral("m³/h/m")),
                            DescriptionTerm(QStringLiteral("IDS_ITEMDESCRIPTION+2"), QStringLiteral("Gap length"), w.Length,
                                            QStringLiteral("m"))});
}

// ---- fan and air inlet ----

long double PolynomialSubType::Polynomial(long double x) const {
    // Evaluates c0 + c1·x + ... + c6·x^6 from the highest power down, without computing powers.
    // With c0 = 1, c1 = 2, c2 = 3, the rest 0 and x = 2, the sum runs 3, then 3·2 + 2 = 8, then
    // 8·2 + 1 = 17.
    long double s = 0;
    for (int i = 6; i >= 0; --i) s = s * x + Polinom[i];
    return s;
}

int PolynomialSubType::SaveToStream(MyMemoryStream& s) const {
    WriteItemString(s, SizeName);
    WriteItemString(s, FullName);
    WriteLong(s, Limit);
    WriteLong(s, InitialVolume);
    // The coefficients follow from c0 to c6 without a count, so the length of the array is part of
    // the record format.
    for (float c : Polinom) WriteLong(s, c);
    return 1;
}

int PolynomialSubType::LoadFromStream(MyMemoryStream& s) {
    ReadItemString(s, SizeName);
    ReadItemString(s, FullName);
    ReadLong(s, Limit);
    ReadLong(s, InitialVolume);
    for (float& c : Polinom) ReadLong(s, c);
    return 1;
}

bool PolynomialSubType::ReadXML(TDeviceXmlParser& parser) {
    if (parser.IsEmptyElementTag()) return true;
    const QString element = parser.Name();
    QString power;  // the n attribute of the Polinom element being read
    while (parser.Next()) {
        if (parser.IsEndTag(element)) return true;
        if (parser.IsStartTag(QStringLiteral("Polinom"))) {
            // The power stands in the start tag and the coefficient in the content that follows,
            // so it is held here until that content arrives.
            power = parser.Attribute(QStringLiteral("n"));
            continue;
        }
        if (!parser.IsContent() || ReadNameContent(parser, SizeName, FullName)) continue;
        const QString& name = parser.Name();
        if (name == QLatin1String("Limit")) {
            Limit = ContentValue(parser);
        } else if (name == QLatin1String("InitialVolume")) {
            InitialVolume = ContentValue(parser);
        } else if (name == QLatin1String("Polinom")) {
            // A coefficient whose power or value cannot be read is passed over.
            bool ok = false;
            const int n = power.trimmed().toInt(&ok);
            // Accepts the powers 0 to 6, the valid indexes of Polinom; a missing attribute fails
            // the conversion and is skipped as well.
            if (!ok || n < 0 || n >= 7) continue;
            try {
                Polinom[n] = ContentValue(parser);
            } catch (const Exception&) {
            }
        }
    }
    return false;
}

void PolynomialSubType::WriteXML(TXMLWriter& w, const QString& element) const {
    w.NewLineIndent(2);
    w.WriteElement(element, QString(), QString(), false, false);
    WriteNames(w, SizeName, FullName);
    WriteNumber(w, "Limit", Limit);
    WriteNumber(w, "InitialVolume", InitialVolume);
    // Zero coefficients are left out, so a reader keeps its starting value for them. Each written
    // one carries its power in n, which makes the gaps harmless.
    for (int i = 0; i < 7; ++i)
        if (Polinom[i] != 0)
            w.WriteElement(QStringLiteral("Polinom"), QStringLiteral("n=\"%1\"").arg(i), Number(Polinom[i]), true, false);
    w.WriteEndTag(element);
}

long double AirInflowSubType::AirInflowPressureLoss(double V) const {
    // The curve is evaluated for the absolute flow and the sign is put back at the end, so a
    // reversed flow gives the same loss with the opposite sign.
    const long double x = std::fabs(static_cast<long double>(V));
    long double dp;
    // Beyond the limit the loss grows with the square of the flow from the curve's value at the
    // limit. With Limit = 100 and a value of 20 there, V = 200 gives q = 2 and 20·4 = 80. At the
    // limit q is 1, so the two parts meet; a limit of 0 or less leaves the polynomial in force
    // throughout.
    if (Limit > 0 && x > Limit) {
        const long double q = static_cast<float>(x) / static_cast<long double>(Limit);
        dp = Polynomial(Limit) * q * q;
    } else {
        dp = Polynomial(x);
    }
    return V < 0 ? -dp : dp;
}

// Unlike the air inlet's law, the signed flow goes into the polynomial, so reversed flow has its
// own branch of the curve and the result is not mirrored. Beyond the limit the value at the end on
// the same side is scaled by the square: with Limit = 100 and a value of 30 at -100, V = -200
// gives 30·4 = 120.
long double FanSubType::FanPressureLoss(double V) const {
    if (Limit > 0 && std::fabs(V) > Limit) {
        const long double q = static_cast<float>(V) / static_cast<long double>(Limit);
        return Polynomial(V < 0 ? -Limit : Limit) * q * q;
    }
    return Polynomial(V);
}

namespace {
// c0 .. c6, named as the section editor's columns name them.
QStringList CoefficientTerms(const PolynomialSubType& f) {
    QStringList terms;
    // Zero coefficients are listed too, so the seven terms keep their places in the description.
    for (int i = 0; i < 7; ++i)
        terms << QStringLiteral("c%1: ").arg(i) + LocaleDecimals(FormatGeneral(f.Polinom[i], 4));
    return terms;
}
}  // namespace

QString FanDescription(const PolynomialSubType& f) { return JoinDescription(CoefficientTerms(f)); }

QString AirInflowDescription(const PolynomialSubType& a) {
    // text keys: IDS_ITEMDESCRIPTION+3
    return JoinDescription(CoefficientTerms(a) << DescriptionTerm(QStringLiteral("IDS_ITEMDESCRIPTION+3"),
                                                                  QStringLiteral("Limit"), a.Limit, QStringLiteral("m³/h")));
}

// ---- the item ----

BrivolaDBItem::BrivolaDBItem(const QString& name, const QString& groupPath) : DeviceDBItem(name, groupPath) {
    TypeCode = kAirPathType;
}

uint16_t BrivolaDBItem::TypeMask() const {
    // A number outside the known range is taken as the unknown kind, which also keeps the shift
    // valid. A TypeIndex of 2, for example, gives the mask 4.
    const int kind = TypeIndex >= 0 && TypeIndex <= UnknownKind ? int(TypeIndex) : int(UnknownKind);
    return static_cast<uint16_t>(1u << kind);
}

// These lookups search their own list whatever TypeIndex says and return null for a missing size,
// so the callers pick the list by kind and test the result.
const WindowDBItem* BrivolaDBItem::FindWindow(const QString& n) const { return FindSize(Windows, n); }
const AirInflowSubType* BrivolaDBItem::FindAirInflow(const QString& n) const { return FindSize(AirInflows, n); }
const FanSubType* BrivolaDBItem::FindFan(const QString& n) const { return FindSize(Fans, n); }
const SectionSubType* BrivolaDBItem::FindSection(const QString& n) const { return FindSize(Sections, n); }

// Lists the sizes of the item's own kind; entries in the other lists are not shown, and an unknown
// kind gives an empty list.
QStringList BrivolaDBItem::SizeNames() const {
    QStringList names;
    switch (TypeIndex) {
        case Window: AppendSizeNames(Windows, names); break;
        case Fan: AppendSizeNames(Fans, names); break;
        case Tunnel: AppendSizeNames(Sections, names); break;
        case AirIntake: AppendSizeNames(AirInflows, names); break;
        default: break;
    }
    return names;
}

// A size's own full name comes first; without one the name is built from NameBase. For size "100"
// an empty base under the item name "Duct" gives "Duct 100", the base "Duct DN%s mm" gives "Duct
// DN100 mm", and "Duct-" gives "Duct-100". A size that is not in the list gets a built name too,
// so a result does not prove that the size exists.
QString BrivolaDBItem::SubItemFullName(const QString& sizeName) const {
    QString full;
    switch (TypeIndex) {
        case Window: if (auto* e = FindWindow(sizeName)) full = e->FullName; break;
        case Fan: if (auto* e = FindFan(sizeName)) full = e->FullName; break;
        case Tunnel: if (auto* e = FindSection(sizeName)) full = e->FullName; break;
        case AirIntake: if (auto* e = FindAirInflow(sizeName)) full = e->FullName; break;
        default: break;
    }
    if (!full.isEmpty()) return full;
    if (NameBase.isEmpty()) return Name + QLatin1Char(' ') + sizeName;
    if (NameBase.contains(QLatin1String("%s"))) return ReplaceFirstPlaceholder(NameBase, sizeName);
    return NameBase + sizeName;
}

// The flow V goes to the law of the item's kind; the temperature T matters just for duct pieces. A
// missing size or an unknown kind gives 0, which a caller cannot tell from a real loss of 0.
long double BrivolaDBItem::SubItemPressureLoss(const QString& sizeName, double V, double T) {
    switch (TypeIndex) {
        case Window: if (auto* e = FindWindow(sizeName)) return e->WindowPressureLoss(V); break;
        case Fan: if (auto* e = FindFan(sizeName)) return e->FanPressureLoss(V); break;
        case Tunnel:
            // Walks the list itself because FindSection returns a pointer to const, while here the
            // size is passed on as a modifiable object.
            for (SectionSubType& e : Sections)
                if (e.SizeName == sizeName) return e.SectionPressureLoss(V, T);
            break;
        case AirIntake: if (auto* e = FindAirInflow(sizeName)) return e->AirInflowPressureLoss(V); break;
        default: break;
    }
    return 0;
}

QString BrivolaDBItem::SubItemDescription(const QString& sizeName) const {
    switch (TypeIndex) {
        case Window: if (auto* e = FindWindow(sizeName)) return WindowDescription(*e); break;
        case Fan: if (auto* e = FindFan(sizeName)) return FanDescription(*e); break;
        case Tunnel: if (auto* e = FindSection(sizeName)) return SectionDescription(*e); break;
        case AirIntake: if (auto* e = FindAirInflow(sizeName)) return AirInflowDescription(*e); break;
        default: break;
    }
    return QString();
}

// The sizes become children of the item's node, and that node is returned; an item of unknown kind
// gets no children.
DeviceTreeSink::Node BrivolaDBItem::AddToTree(DeviceTreeSink& tree, DeviceTreeSink::Node parent) {
    DeviceTreeSink::Node node = tree.AddNode(parent, Name);
    for (const QString& size : SizeNames()) tree.AddSizeNode(node, size);
    return node;
}

void BrivolaDBItem::ShowView(QObject* owner) {
    // The view is a hook that may be unset; the call then does nothing.
    if (DeviceItemView) DeviceItemView(*this, owner);
}

int BrivolaDBItem::SaveToStream(MyMemoryStream& s) {
    // The record is written in the version 1 layout whatever version the item was loaded from, so
    // the item's own number is raised with it.
    Version = 1;
    WriteShort(s, Version);
    const int at = BeginChunk(s, TagHead);
    WriteShort(s, TypeIndex);
    WriteItemString(s, NameBase);
    EndChunk(s, at);
    // The four lists are written regardless of the kind, so sizes outside the item's own kind
    // survive a save and load. The loader sorts chunks by tag and does not depend on the order of
    // the lists.
    WriteChunks(s, TagWindow, Windows);
    WriteChunks(s, TagInflow, AirInflows);
    WriteChunks(s, TagFan, Fans);
    WriteChunks(s, TagPiece, Sections);
    // The end mark is a bare tag without a length, which is why the loader tests for it before it
    // reads one.
    WriteShort(s, TagEnd);
    return 1;
}

int BrivolaDBItem::LoadFromStream(MyMemoryStream& s) {
    int16_t version = 0;
    ReadShort(s, version);
    // Must be set before the first string is read, since records below version 1 hold their texts
    // in the ANSI form.
    if (version < 1) s.SetAnsiStrings(true);
    if (version != 0 && version != 1) RaiseVersionError(version);
    // Read apart and taken over whole, so a damaged record leaves the item as it was.
    int16_t kind = TypeIndex;
    // The kind and the name base start from the item's present values and keep them if the record
    // has no head chunk; the size lists start empty and replace the old ones.
    QString nameBase = NameBase;
    std::vector<WindowDBItem> windows;
    std::vector<AirInflowSubType> inflows;
    std::vector<FanSubType> fans;
    std::vector<SectionSubType> pieces;
    for (;;) {
        const int16_t tag = ReadChunkTag(s);
        if (tag == TagEnd) break;
        // The payload is cut out into a stream of its own, so a size reader works inside its chunk
        // and the next tag is found by the length, however much of the chunk was read.
        MyMemoryStream chunk = TakeChunkPayload(s, ReadChunkLength(s));
        switch (tag) {
            case TagHead:
                ReadShort(chunk, kind);
                ReadItemString(chunk, nameBase);
                break;
            case TagWindow: windows.emplace_back().LoadFromStream(chunk); break;
            case TagFan: fans.emplace_back().LoadFromStream(chunk); break;
            // Duct pieces also receive the record's version, unlike the other sizes.
            case TagPiece: pieces.emplace_back().LoadFromStream(chunk, version); break;
            case TagInflow: inflows.emplace_back().LoadFromStream(chunk); break;
            default: break;  // a chunk of a later version: skipped by its length
        }
    }
    Version = version;
    TypeIndex = kind;
    NameBase = nameBase;
    Windows = std::move(windows);
    AirInflows = std::move(inflows);
    Fans = std::move(fans);
    Sections = std::move(pieces);
    return 1;
}

// Reads straight into the item, unlike LoadFromStream: sizes are added to the lists already there,
// and what was read before the input ran out remains. The result is true when the item's end tag
// was reached.
bool BrivolaDBItem::ReadXML(TDeviceXmlParser& parser) {
    const QString element = parser.Name();
    Version = 1;
    const QString type = parser.Attribute(QStringLiteral("Type"));
    // Stays the unknown kind when the Type attribute is missing or matches none of the four names.
    TypeIndex = UnknownKind;
    for (int i = 0; i < 4; ++i)
        if (type == QLatin1String(kKindNames[i])) {
            TypeIndex = static_cast<int16_t>(i);
            break;
        }
    if (parser.IsEmptyElementTag()) return false;
    while (parser.Next()) {
        if (parser.IsEndTag(element)) return true;
        if (parser.IsStartTag() || parser.IsEmptyElementTag()) {
            const QString& name = parser.Name();
            if (name == QLatin1String("ItemHeader")) {
                // An empty header tag has no content and no end tag to read up to, so the header
                // reader is not started for it.
                if (parser.IsStartTag()) ReadItemHeader(parser);
            } else if (name == QLatin1String("WindowSubType")) {
                // The size is added before it is read, so an element without data still leaves an
                // entry in the list; its result is not used here.
                Windows.emplace_back().ReadXML(parser);
            } else if (name == QLatin1String("AirInflowSubType")) {
                AirInflows.emplace_back().ReadXML(parser);
            } else if (name == QLatin1String("FanSubType")) {
                Fans.emplace_back().ReadXML(parser);
            } else if (name == QLatin1String("SectionSubType")) {
                SectionSubType piece;
                if (parser.IsStartTag()) piece.ReadDeviceXML(parser);
                Sections.push_back(piece);
            }
            continue;
        }
        if (parser.IsContent() && parser.Name() == QLatin1String("NameBase") && LanguageMatches(parser)) {
            NameBase = ExpandMacros(parser.Text());
            // Takes off one enclosing pair of quotes, which protects blanks at the ends: a stored
            // text of "Duct " with its quotes becomes Duct followed by a blank. The length test
            // keeps a single quote character from counting as both ends.
            if (NameBase.size() >= 2 && NameBase.front() == QLatin1Char('"') && NameBase.back() == QLatin1Char('"'))
                NameBase = NameBase.mid(1, NameBase.size() - 2);
        }
    }
    return false;
}

void BrivolaDBItem::WriteXML(TXMLWriter& w) {
    w.NewLineIndent(0);
    w.WriteElement(QStringLiteral("BrivolaDBItem"), QStringLiteral("Type=\"%1\"").arg(BrivolaKindName(TypeIndex)), QString(),
                   false, false);
    WriteItemHeader(w);
    w.NewLineIndent(2);
    // Enclosing quotes keep blanks at either end of the name base (the reader removes one pair).
    const bool quote = !NameBase.isEmpty() && (NameBase.front().isSpace() || NameBase.back().isSpace() ||
                                               (NameBase.front() == QLatin1Char('"') && NameBase.back() == QLatin1Char('"')));
    // A base that is itself enclosed in quotes gets a second pair, so that removing one pair on
    // reading gives back the original.
    w.WriteElement(QStringLiteral("NameBase"), QString(), quote ? QLatin1Char('"') + NameBase + QLatin1Char('"') : NameBase,
                   true, false);
    for (const WindowDBItem& e : Windows) e.WriteXML(w);
    for (const AirInflowSubType& e : AirInflows) e.WriteXML(w, QStringLiteral("AirInflowSubType"));
    for (const FanSubType& e : Fans) e.WriteXML(w, QStringLiteral("FanSubType"));
    for (const SectionSubType& e : Sections) e.WriteDeviceXML(w);
    w.NewLineIndent(0);
    w.WriteEndTag(QStringLiteral("BrivolaDBItem"));
}

TDBCacheMap<BrivolaDBItem>& BrivolaCache() {
    // Created at the first call and shared by later callers, who get a reference to the same
    // cache.
    static TDBCacheMap<BrivolaDBItem> cache(kAirPathType);
    return cache;
}

// Goes the opposite way to SubItemFullName: it builds the full name of the sizes, item by item,
// until one equals the given text exactly. The first match in the catalogue's order wins, and
// itemName and sizeName are left alone when the result is false.
bool FindAirPathSize(const QString& fullName, QString& itemName, QString& sizeName) {
    if (fullName.isEmpty() || !DeviceStore) return false;
    DeviceDBHierarchy catalogue;
    catalogue.SetType(kAirPathType);
    try {
        catalogue.LoadHierarchy();
    } catch (const Exception&) {
        return false;
    }
    for (const QString& name : catalogue.Names()) {
        const BrivolaDBItem* item = nullptr;
        try {
            item = BrivolaCache().GetItem(name);
        } catch (const Exception&) {
            // An item that cannot be loaded is passed over, so one bad record does not end the
            // search; a failure to load the catalogue itself does.
            continue;
        }
        if (!item) continue;
        // SizeNames covers the list of the item's own kind, so a size kept in another list cannot
        // match.
        for (const QString& size : item->SizeNames())
            if (item->SubItemFullName(size) == fullName) {
                itemName = name;
                sizeName = size;
                return true;
            }
    }
    return false;
}

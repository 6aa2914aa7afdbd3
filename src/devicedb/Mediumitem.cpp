// Medium items, their curves and the media cache (formats in the header).
#include "devicedb/Mediumitem.h"

#include "devicedb/Devicedbtext.h"
#include "devicedb/Devicedbxml.h"
#include "foundation/Arithmetic.h"
#include "foundation/Xmlwriter.h"
#include "platform/Codepage.h"
#include "platform/Exception.h"
#include "platform/Numberformat.h"

#include <unordered_set>
#include <vector>

namespace {
// The index is the MediumType value (Air 0 to Liquid 3). Both MediumTypeName and ReadXML rely on
// it, so the order must follow the enum.
const char* const kTypeNames[4] = {"air", "water", "gas", "liquid"};
// What the writer emits for a medium type outside the four, so that it reads back as the same index.
const char* const kOtherTypeName = "other";

float ContentValue(const TDeviceXmlParser& parser) { return StoredTextToValue(parser.Text(), ValueMode::Any); }

[[noreturn]] void RaiseVersionError(int version) {
    throw Exception(DeviceDBMessage(QStringLiteral("IDS_VERSIONERR"), QStringLiteral("Unknown data version (%d)."),
                                    {QString::number(version)}));
}
}  // namespace

QString MediumTypeName(int type) { return type >= 0 && type < 4 ? QString::fromLatin1(kTypeNames[type]) : QString(); }

double MediumFunction::EvaluateMediumFunction(double x) const {
    if (Mode == Polynomial) {
        double s = 0;
        // Horner's scheme, highest power first. With coefficients 2, 3, 4 and x = 10, s goes 2,
        // then 3 + 10·2 = 23, then 4 + 10·23 = 234, which is 2·100 + 3·10 + 4.
        for (float c : Coefficients) s = c + x * s;
        return s;
    }
    if (Mode != PointTable) return 0;
    // Neville's scheme through every point; a second point at a temperature already taken is passed over
    // (it would divide by zero), and a table without points gives 0.
    const qsizetype n = qMin(Temperatures.size(), Values.size());
    // t holds the accepted temperatures. q[j] holds the value at x of the polynomial through the
    // points j up to the last one accepted, so q[0] covers them all.
    std::vector<double> t, q;
    t.reserve(n);
    q.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double ti = Temperatures[i];
        bool seen = false;
        for (double tj : t) seen = seen || tj == ti;
        if (seen) continue;
        t.push_back(ti);
        q.push_back(Values[i]);
        const size_t k = t.size() - 1;
        // Runs downwards because q[j + 1] must already include the new point while q[j] does not
        // yet. With points (0, 10) and (20, 30) and x = 5: q[0] = 30 + (5 - 20) / (20 - 0) · (30 -
        // 10) = 15. The first point makes no pass, as k is 0.
        for (size_t j = k; j-- > 0;) q[j] = q[j + 1] + (x - t[k]) / (t[k] - t[j]) * (q[j + 1] - q[j]);
    }
    return q.empty() ? 0.0 : q[0];
}

bool MediumFunction::ReadXML(TDeviceXmlParser& parser) {
    // The comparison is exact, and a missing or different Mode reads as a point table. The lists
    // are only appended to below, so the method expects a newly made curve, as
    // MediumDBItem::ReadXML gives it.
    Mode = parser.Attribute(QStringLiteral("Mode")) == QLatin1String("polinom") ? Polynomial : PointTable;
    bool ended = false;
    while (parser.Next()) {
        if (parser.IsEndTag(QStringLiteral("Characteristic"))) {
            ended = true;
            break;
        }
        if (!parser.IsContent()) continue;
        const QString& element = parser.Name();
        // The name is kept as code page 1250 bytes, the form the record stores and FindFunction
        // compares.
        if (element == QLatin1String("Name"))
            Name = ToCp1250(parser.Text());
        else if (element == QLatin1String("PolinomValue"))
            Coefficients.append(ContentValue(parser));
        else if (element == QLatin1String("Temperature"))
            Temperatures.append(ContentValue(parser));
        else if (element == QLatin1String("PointValue"))
            Values.append(ContentValue(parser));
    }
    if (Mode == PointTable) {
        const QString name = FromCp1250(Name);
        // Temperatures and values are collected in two separate lists without regard to their
        // PointItem. One missing PointValue would pair every later temperature with the wrong
        // value, so unequal counts, such as 3 and 2, are refused.
        if (Temperatures.size() != Values.size())
            throw Exception(DeviceDBMessage(QStringLiteral("IDS_MEDIUMPOINTCOUNT"),
                                            QStringLiteral("The curve \"%s\" has %s temperatures but %s values."),
                                            {name, QString::number(Temperatures.size()), QString::number(Values.size())}));
        // One pass with a set: a table of the import's size limit holds millions of points.
        std::unordered_set<float> seen;
        // Only curves from XML are checked for repeated temperatures. LoadFromStream takes the
        // points as stored, which is why EvaluateMediumFunction also has to cope with a
        // repetition.
        seen.reserve(size_t(Temperatures.size()));
        for (const float t : Temperatures)
            if (!seen.insert(t).second)
                throw Exception(DeviceDBMessage(QStringLiteral("IDS_MEDIUMPOINTTWICE"),
                                                QStringLiteral("The curve \"%s\" has two points at %s °C."),
                                                {name, FormatGeneral(t, 7)}));
    }
    return ended;
}

void MediumFunction::WriteXML(TXMLWriter& w) const {
    w.NewLineIndent(2);
    w.WriteElement(QStringLiteral("Characteristic"),
                   Mode == Polynomial ? QStringLiteral("Mode=\"polinom\"") : QStringLiteral("Mode=\"pointarray\""), QString(),
                   false, false);
    w.WriteElement(QStringLiteral("Name"), QString(), FromCp1250(Name), true, false);
    w.Indent(1);
    if (Mode == Polynomial) {
        for (float c : Coefficients) {
            w.WriteElement(QStringLiteral("PolinomValue"), QString(), ExactFloatText(c), true, false);
            w.Indent(1);
        }
    } else {
        // Only complete pairs are written, so a surplus temperature or value is left out and the
        // result passes the count check of ReadXML.
        const qsizetype n = qMin(Temperatures.size(), Values.size());
        for (qsizetype i = 0; i < n; ++i) {
            w.NewLineIndent(4);
            w.WriteElement(QStringLiteral("PointItem"), QString(), QString(), false, false);
            w.WriteElement(QStringLiteral("Temperature"), QString(), ExactFloatText(Temperatures[i]), true, false);
            w.Indent(1);
            w.WriteElement(QStringLiteral("PointValue"), QString(), ExactFloatText(Values[i]), true, false);
            w.WriteEndTag(QStringLiteral("PointItem"));
        }
    }
    w.WriteEndTag(QStringLiteral("Characteristic"));
}

void MediumFunction::SaveToStream(MemoryStream& s) const {
    WriteAnsiItemString(s, Name);
    WriteShort(s, Mode);
    if (Mode == Polynomial) {
        WriteShort(s, static_cast<int16_t>(Coefficients.size()));
        for (float c : Coefficients) WriteLong(s, c);
    } else if (Mode == PointTable) {
        const qsizetype n = qMin(Temperatures.size(), Values.size());
        WriteShort(s, static_cast<int16_t>(n));
        for (qsizetype i = 0; i < n; ++i) {
            WriteLong(s, Temperatures[i]);
            WriteLong(s, Values[i]);
        }
    } else {
        // A mode other than the two still gets a count, of 0, so the curve behind it starts where
        // LoadFromStream expects it.
        WriteShort(s, 0);
    }
}

void MediumFunction::LoadFromStream(MemoryStream& s) {
    // The lists are emptied first because the values are appended below; loading into a used curve
    // would otherwise mix old and new points.
    Coefficients.clear();
    Temperatures.clear();
    Values.clear();
    ReadAnsiItemString(s, Name);
    int16_t n = 0;
    ReadShort(s, Mode);
    ReadShort(s, n);
    if (n < 0) RaiseDataReadError();
    // For an unknown mode no values are taken from the stream, which matches the count of 0 that
    // SaveToStream writes for it.
    for (int i = 0; i < n && (Mode == Polynomial || Mode == PointTable); ++i) {
        float a = 0, b = 0;
        ReadLong(s, a);
        if (Mode == Polynomial) {
            Coefficients.append(a);
        } else {
            ReadLong(s, b);
            Temperatures.append(a);
            Values.append(b);
        }
    }
}

MediumDBItem::MediumDBItem(const QString& name, const QString& groupPath) : DeviceDBItem(name, groupPath) {
    TypeCode = kMediumType;
}

int MediumDBItem::FindFunction(const QByteArray& name) const {
    // Names are compared byte for byte, so "C" and "c" are different curves, and the first of two
    // equal names hides the second.
    for (size_t i = 0; i < Characteristics.size(); ++i)
        if (Characteristics[i]->Name == name) return static_cast<int>(i);
    return -1;
}

double MediumDBItem::Evaluate(const QByteArray& name, double x) const {
    const int i = FindFunction(name);
    // A missing curve and a curve whose value is 0 give the same result; a caller that must tell
    // them apart asks FindFunction.
    return i >= 0 ? Characteristics[i]->EvaluateMediumFunction(x) : 0.0;
}

bool MediumDBItem::ReadXML(TDeviceXmlParser& parser) {
    const QString element = parser.Name();
    const QString type = parser.Attribute(QStringLiteral("Type"));
    // Without a Type attribute the present type stays, which is Liquid in a new item. A text
    // outside the four names, such as "other", gives Unknown, and case does not matter: "Water"
    // gives 1.
    if (!type.isEmpty()) {
        Type = Unknown;
        for (int i = 0; i < 4; ++i)
            if (type.compare(QLatin1String(kTypeNames[i]), Qt::CaseInsensitive) == 0) {
                Type = static_cast<int16_t>(i);
                break;
            }
    }
    Characteristics.clear();
    while (parser.Next()) {
        if (parser.IsStartTag(QStringLiteral("ItemHeader"))) {
            ReadItemHeader(parser);
        } else if (parser.IsStartTag(QStringLiteral("Characteristic"))) {
            auto f = std::make_unique<MediumFunction>();
            // This consumes everything up to the Characteristic end tag, so the loop does not see
            // the curve's own content. An exception from a bad curve passes on before the curve is
            // added.
            f->ReadXML(parser);
            Characteristics.push_back(std::move(f));
        } else if (parser.IsContent() && parser.Name() == QLatin1String("TempMin")) {
            TempMin = ContentValue(parser);
        } else if (parser.IsContent() && parser.Name() == QLatin1String("TempMax")) {
            TempMax = ContentValue(parser);
        } else if (parser.IsEndTag(element)) {
            return true;
        }
    }
    return false;
}

void MediumDBItem::WriteXML(TXMLWriter& w) {
    // An empty Type would read back as the default Liquid, so an index outside the four gets a
    // name that ReadXML does not know and turns into Unknown.
    const QString type = Type >= 0 && Type < 4 ? MediumTypeName(Type) : QString::fromLatin1(kOtherTypeName);
    w.NewLineIndent(0);
    w.WriteElement(QStringLiteral("TermaxoDBMedium"), QStringLiteral("Type=\"%1\"").arg(type), QString(), false, false);
    WriteItemHeader(w);
    w.NewLineIndent(2);
    w.WriteElement(QStringLiteral("TempMin"), QString(), ExactFloatText(TempMin), true, false);
    w.WriteElement(QStringLiteral("TempMax"), QString(), ExactFloatText(TempMax), true, false);
    for (const auto& f : Characteristics) f->WriteXML(w);
    w.NewLineIndent(0);
    w.WriteEndTag(QStringLiteral("TermaxoDBMedium"));
}

int MediumDBItem::SaveToStream(MyMemoryStream& s) {
    // The medium type is always written below, and only records from version 1 have that field, so
    // an item loaded as version 0 is raised to 1.
    Version = 1;
    WriteShort(s, Version);
    WriteLong(s, TempMin);
    WriteLong(s, TempMax);
    WriteShort(s, Type);
    WriteShort(s, static_cast<int16_t>(Characteristics.size()));
    for (const auto& f : Characteristics) f->SaveToStream(s);
    return 1;
}

int MediumDBItem::LoadFromStream(MyMemoryStream& s) {
    Characteristics.clear();
    int16_t version = 0;
    ReadShort(s, version);
    if (version < 1) s.SetAnsiStrings(true);
    if (version != 0 && version != 1) RaiseVersionError(version);
    Version = version;
    ReadLong(s, TempMin);
    ReadLong(s, TempMax);
    // Version 0 records go straight from TempMax to the count. Reading a type there would take the
    // count for it and shift everything behind; Type keeps its present value instead.
    if (version >= 1) ReadShort(s, Type);
    int16_t count = 0;
    ReadShort(s, count);
    if (count < 0) RaiseDataReadError();
    for (int i = 0; i < count; ++i) {
        // A curve joins the list only after it has loaded completely. The list was emptied at the
        // start, so after an exception it holds just the curves before the failing one.
        auto f = std::make_unique<MediumFunction>();
        f->LoadFromStream(s);
        Characteristics.push_back(std::move(f));
    }
    return 1;
}

void MediumDBItem::ShowView(QObject* owner) {
    if (DeviceItemView) DeviceItemView(*this, owner);
}

DeviceTreeSink::Node MediumDBItem::AddToTree(DeviceTreeSink& tree, DeviceTreeSink::Node parent) {
    return tree.AddNode(parent, Name);
}

TDBCacheMap<MediumDBItem>& MediumCache() {
    // Built on the first call and shared by all later ones, so it does not depend on the order in
    // which global objects are initialised.
    static TDBCacheMap<MediumDBItem> cache(kMediumType);
    return cache;
}

bool EvaluateMediumProperties(const QString& name, float temperature, float& density, float& viscosity,
                              float& heatCapacity) {
    // The directory is asked first, so a name that is absent or marked deleted never reaches the
    // cache. FindTable also moves the store's current entry, so callers must not count on it being
    // kept.
    if (!DeviceStore || !DeviceStore->FindTable(kMediumType, name)) return false;
    const MediumDBItem* medium = MediumCache().GetItem(name);
    if (!medium) return false;
    // The outputs are assigned only after both tests have passed, which is what keeps them
    // unchanged on false. The temperature is not compared with TempMin and TempMax.
    density = static_cast<float>(medium->Evaluate(QByteArrayLiteral("ro"), temperature));
    viscosity = static_cast<float>(medium->Evaluate(QByteArrayLiteral("nu"), temperature));
    heatCapacity = static_cast<float>(medium->Evaluate(QByteArrayLiteral("C"), temperature));
    return true;
}

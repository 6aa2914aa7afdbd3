// Duct and shaft pieces: records, XML forms and the pressure loss (see the header).
#include "devicedb/Sectionsubtype.h"
#include "foundation/Vqlanguages.h"
#include "foundation/Base.h"

#include "devicedb/Devicedbtext.h"
#include "devicedb/Devicedbxml.h"
#include "devicedb/Mediumitem.h"
#include "foundation/Arithmetic.h"
#include "foundation/Listheaderformat.h"
#include "foundation/Xmlwriter.h"
#include "platform/Numberformat.h"

#include <QDomElement>
#include <QXmlStreamWriter>
#include <cmath>

namespace {
constexpr long double kPi = 3.141592653589793L;
// Beyond any real flow; keeps the friction factor finite when the viscosity is missing (0).
constexpr long double kMaxReynolds = 1e12L;

// The match is exact and case-sensitive, so a missing attribute, which arrives as an empty string,
// becomes UnknownShape. CrossTypeText writes that shape as Square, so a piece of unknown shape
// comes back from XML as a square one, while the binary stream keeps the raw value.
int16_t CrossTypeOf(const QString& text) {
    if (text == QLatin1String("Circle")) return SectionSubType::Circle;
    if (text == QLatin1String("Square")) return SectionSubType::Square;
    return SectionSubType::UnknownShape;
}

// A piece of unknown shape is computed as rectangular, so it is written as one.
QString CrossTypeText(int16_t type) { return type == SectionSubType::Circle ? QStringLiteral("Circle") : QStringLiteral("Square"); }

// Seven significant digits don't always restore the same float (that can take nine), so values
// passing through the project XML may shift in the last place.
QString Number(float v) { return FormatGeneral(v, 7); }
}  // namespace

// Solves the Colebrook equation for x = 1/sqrt(lambda) by ten rounds of fixed-point iteration.
// Roughness is in mm, D in m and must be greater than 0, which PressureLoss ensures through
// HasCrossSection. Example: Re = 100000, roughness 0.15 and D = 0.2 start at x = 4.265, go on to
// 7.02, 6.84 and 6.85, and give lambda of about 0.0213.
long double ColebrookFriction(long double Re, double roughness, double D) {
    // The negated test is true for NaN as well. Slower flow gets the friction factor of Re = 2300
    // rather than a laminar formula, and the later division by Re can't hit zero.
    if (!(Re >= 2300)) Re = 2300;  // also for NaN
    if (Re > kMaxReynolds) Re = kMaxReynolds;
    const long double k = roughness / 1000.0L;  // m
    // Only the starting value differs between smooth and rough walls. With k = 0 the rough form
    // would take log10(0), and the iteration could not recover from the infinite start.
    float x = k <= 0 ? static_cast<float>(2 * std::log10(Re * 0.2L / 2.51L)) : static_cast<float>(1.14L - std::log10(k / D));
    for (int i = 0; i < 10; ++i) x = static_cast<float>(-2 * std::log10(2.51L * x / Re + k / 3.71L / D));
    return 1 / (static_cast<long double>(x) * x);
}

// Every shape other than Circle takes the A x B branch, UnknownShape included.
double SectionSubType::Area() const { return CrossType == Circle ? double(d) * d * double(kPi) / 4 : double(A) * B; }

double SectionSubType::HydraulicDiameter() const {
    if (CrossType == Circle) return d;
    return A + B != 0 ? 2.0 * A * B / (double(A) + B) : 0.0;
}

// Guards the divisions by area and diameter in PressureLoss. Both tests count: two negative sides
// have a positive product but a negative hydraulic diameter, and are rejected by the second.
bool SectionSubType::HasCrossSection() const { return Area() > 0 && HydraulicDiameter() > 0; }

// Takes V in m³/h and returns Pa, combining wall friction over Length with the local loss
// coefficient. Example: 1440 m³/h through 0.4 x 0.2 m is 0.4 m³/s over 0.08 m², so 5 m/s; with rho
// = 1.2 the dynamic pressure is 15 Pa, and a ResistValue of 0.5 adds 7.5 Pa to the friction part.
long double SectionSubType::PressureLoss(double V, double rho, double nu) {
    // The calculation runs on the magnitude; the sign of V is put back at the end, so reversed
    // flow yields a negative loss.
    const long double q = std::fabs(V / 3600.0L);  // m³/s
    long double dp = 0;
    if (q > 0 && HasCrossSection()) {
        const long double area = CrossType == Circle ? static_cast<long double>(d) * d * kPi / 4 : static_cast<long double>(A) * B;
        const long double w = q / area;  // m/s
        const long double D = HydraulicDiameter();
        // nu is the kinematic viscosity, so the density does not enter the Reynolds number.
        const long double Re = nu > 0 ? w * D / nu : kMaxReynolds;
        // A viscosity of 0 or less has set Re to its upper limit, where the friction factor
        // depends almost solely on roughness.
        const long double lambda = ColebrookFriction(Re, Roughness, static_cast<double>(D));
        const long double pd = rho / 2.0L * w * w;
        dp = (lambda * Length / D + ResistValue) * pd;
        if (V < 0) dp = -dp;
    }
    // Stored on every call, so zero flow or a piece without a cross section resets it to 0.
    // CellText shows this value and SaveToStream keeps it, but none of the XML forms contain it.
    LastLoss = static_cast<float>(dp);
    return dp;
}

// T selects the air properties used for the loss. The heat capacity is fetched only because the
// call needs a variable for it; the loss doesn't use it.
long double SectionSubType::SectionPressureLoss(double V, double T) {
    float rho = kDefaultMediumDensity, nu = kDefaultMediumViscosity, c = kDefaultMediumHeatCapacity;
    EvaluateMediumProperties(kAirMediumName, static_cast<float>(T), rho, nu, c);
    return PressureLoss(V, rho, nu);
}

// The stream carries no field names, so order and types must match LoadFromStream exactly; a
// change to one needs the same change in the other.
int SectionSubType::SaveToStream(MyMemoryStream& s) const {
    WriteItemString(s, SizeName);
    WriteItemString(s, FullName);
    WriteShort(s, CrossType);
    for (float v : {Length, Roughness, ResistValue, d, A, B, LastLoss}) WriteLong(s, v);
    return 1;
}

// The unnamed int16_t argument is ignored: one layout is read whatever its value.
int SectionSubType::LoadFromStream(MyMemoryStream& s, int16_t) {
    ReadItemString(s, SizeName);
    ReadItemString(s, FullName);
    ReadShort(s, CrossType);
    for (float* v : {&Length, &Roughness, &ResistValue, &d, &A, &B, &LastLoss}) ReadLong(s, *v);
    return 1;
}

// Must keep the same element names and number format as the QDomElement overload, since ReadXML
// finds the fields by these names.
void SectionSubType::WriteXML(QXmlStreamWriter& w) const {
    w.writeStartElement(QStringLiteral("SectionSubType"));
    w.writeAttribute(QStringLiteral("CrossType"), CrossTypeText(CrossType));
    w.writeTextElement(QStringLiteral("FullName"), FullName);
    w.writeTextElement(QStringLiteral("SizeName"), SizeName);
    w.writeTextElement(QStringLiteral("Length"), Number(Length));
    w.writeTextElement(QStringLiteral("Roughness"), Number(Roughness));
    w.writeTextElement(QStringLiteral("ResistValue"), Number(ResistValue));
    w.writeTextElement(QStringLiteral("d"), Number(d));
    w.writeTextElement(QStringLiteral("A"), Number(A));
    w.writeTextElement(QStringLiteral("B"), Number(B));
    w.writeEndElement();
}

void SectionSubType::WriteXML(QDomElement& parent) const {
    QDomDocument doc = parent.ownerDocument();
    QDomElement e = doc.createElement(QStringLiteral("SectionSubType"));
    e.setAttribute(QStringLiteral("CrossType"), CrossTypeText(CrossType));
    auto child = [&](const QString& name, const QString& text) {
        QDomElement c = doc.createElement(name);
        c.appendChild(doc.createTextNode(text));
        e.appendChild(c);
    };
    child(QStringLiteral("FullName"), FullName);
    child(QStringLiteral("SizeName"), SizeName);
    child(QStringLiteral("Length"), Number(Length));
    child(QStringLiteral("Roughness"), Number(Roughness));
    child(QStringLiteral("ResistValue"), Number(ResistValue));
    child(QStringLiteral("d"), Number(d));
    child(QStringLiteral("A"), Number(A));
    child(QStringLiteral("B"), Number(B));
    parent.appendChild(e);
}

// Children are matched by name, so their order is free and unknown ones are ignored. A missing
// child leaves its field as it was, whereas CrossType is always overwritten.
void SectionSubType::ReadXML(const QDomElement& element) {
    CrossType = CrossTypeOf(element.attribute(QStringLiteral("CrossType")));
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString name = c.tagName();
        const QString text = c.text();
        if (name == QLatin1String("FullName"))
            FullName = text;
        else if (name == QLatin1String("SizeName"))
            SizeName = text;
        else if (name == QLatin1String("Length"))
            Length = StoredTextToValue(text, ValueMode::PlainNumber);
        else if (name == QLatin1String("Roughness"))
            Roughness = StoredTextToValue(text, ValueMode::PlainNumber);
        else if (name == QLatin1String("ResistValue"))
            ResistValue = StoredTextToValue(text, ValueMode::PlainNumber);
        else if (name == QLatin1String("d"))
            d = StoredTextToValue(text, ValueMode::PlainNumber);
        else if (name == QLatin1String("A"))
            A = StoredTextToValue(text, ValueMode::PlainNumber);
        else if (name == QLatin1String("B"))
            B = StoredTextToValue(text, ValueMode::PlainNumber);
    }
}

// The parser must stand on the SectionSubType start tag, because the attribute is taken before the
// first Next(). Returns true at the matching end tag and false when the input ends first; fields
// read up to then keep their new values.
bool SectionSubType::ReadDeviceXML(TDeviceXmlParser& parser) {
    CrossType = CrossTypeOf(parser.Attribute(QStringLiteral("CrossType")));
    while (parser.Next()) {
        if (parser.IsEndTag(QStringLiteral("SectionSubType"))) return true;
        if (!parser.IsContent()) continue;
        const QString& name = parser.Name();
        if (name == QLatin1String("SizeName") || name == QLatin1String("FullName")) {
            // A text in a non-matching language is skipped, leaving the name already held.
            if (!LanguageMatches(parser)) continue;
            (name == QLatin1String("SizeName") ? SizeName : FullName) = ExpandMacros(parser.Text());
            continue;
        }
        // Stays null for an unknown element, which is then passed over without an error.
        float* target = name == QLatin1String("Length")        ? &Length
                        : name == QLatin1String("Roughness")   ? &Roughness
                        : name == QLatin1String("ResistValue") ? &ResistValue
                        : name == QLatin1String("d")           ? &d
                        : name == QLatin1String("A")           ? &A
                        : name == QLatin1String("B")           ? &B
                                                               : nullptr;
        if (target) *target = StoredTextToValue(parser.Text(), ValueMode::Any);
    }
    return false;
}

void SectionSubType::WriteDeviceXML(TXMLWriter& w) const {
    w.NewLineIndent(2);
    w.WriteElement(QStringLiteral("SectionSubType"), QStringLiteral("CrossType=\"%1\"").arg(CrossTypeText(CrossType)), QString(),
                   false, false);
    w.WriteElement(QStringLiteral("SizeName"), QString(), SizeName, true, false);
    w.WriteElement(QStringLiteral("FullName"), QString(), FullName, true, false);
    const std::pair<const char*, float> numbers[] = {{"Length", Length}, {"Roughness", Roughness}, {"ResistValue", ResistValue},
                                                     {"d", d}, {"A", A}, {"B", B}};
    // The device XML reads back to the same floats (the project XML keeps its 7 digits).
    for (const auto& [name, value] : numbers)
        w.WriteElement(QString::fromLatin1(name), QString(), ExactFloatText(value), true, false);
    // ReadDeviceXML stops successfully only at this end tag.
    w.WriteEndTag(QStringLiteral("SectionSubType"));
}

void SectionSubType::CellText(const TListHeaderFormatCol& column, QString& text) const {
    switch (column.ID) {
        case 0: text = FullName; break;
        // Rectangular and unknown shapes show both sides, such as 0.4x0.2, and round ones just the
        // diameter.
        case 1: text = CrossType != Circle ? column.FormatValue(A) + QLatin1Char('x') + column.FormatValue(B) : column.FormatValue(d); break;
        case 2: text = column.FormatValue(Length); break;
        case 3: text = column.FormatValue(ResistValue); break;
        case 4: text = column.FormatValue(Roughness); break;
        case 5: text = column.FormatValue(LastLoss); break;
        default: text.clear(); break;
    }
}

// The caption belongs to position 0 alone. If that column is hidden the caption stays empty and no
// later column moves up; other hidden columns are left out of subItems, so an index there isn't a
// column position.
void SectionSubType::RowTexts(const TListHeaderFormat* format, QString& caption, QStringList& subItems) const {
    caption.clear();
    subItems.clear();
    if (!format) return;
    for (short pos = 0; pos < format->ColumnCount; ++pos) {
        const TListHeaderFormatCol* col = format->GetColumn(pos);
        if (!col || !col->Visible) continue;
        QString text;
        CellText(*col, text);
        if (pos == 0)
            caption = text;
        else
            subItems.append(text);
    }
}

// The units shown are those the calculation expects: metres for lengths and sides, millimetres for
// roughness, none for the loss coefficient.
QString SectionDescription(const SectionSubType& p) {
    // text keys: IDS_ITEMDESCRIPTION+4..9
    QStringList terms{
        DescriptionTerm(QStringLiteral("IDS_ITEMDESCRIPTION+4"), QStringLiteral("Length"), p.Length, QStringLiteral("m")),
        DescriptionTerm(QStringLiteral("IDS_ITEMDESCRIPTION+5"), QStringLiteral("Roughness"), p.Roughness, QStringLiteral("mm")),
        DescriptionTerm(QStringLiteral("IDS_ITEMDESCRIPTION+6"), QStringLiteral("Loss coefficient ζ"), p.ResistValue)};
    // A round piece is described by its diameter, a rectangular one by its sides; an unknown shape by all three.
    if (p.CrossType != SectionSubType::Square)
        terms << DescriptionTerm(QStringLiteral("IDS_ITEMDESCRIPTION+7"), QStringLiteral("Diameter d"), p.d, QStringLiteral("m"));
    // A separate test rather than an else, so that an unknown shape passes both.
    if (p.CrossType != SectionSubType::Circle)
        terms << DescriptionTerm(QStringLiteral("IDS_ITEMDESCRIPTION+8"), QStringLiteral("Side A"), p.A, QStringLiteral("m"))
              << DescriptionTerm(QStringLiteral("IDS_ITEMDESCRIPTION+9"), QStringLiteral("Side B"), p.B, QStringLiteral("m"));
    return JoinDescription(terms);
}

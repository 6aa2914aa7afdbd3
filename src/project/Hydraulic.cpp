// The hydraulic element: data, record, XML form, pressure-loss laws, starting flow and the calculation step
// (see Hydraulic.h for the layouts and units).
#include "project/Hydraulic.h"

#include "foundation/Base.h"
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Numberformat.h"
#include "project/Airdensity.h"
#include "project/Calcservices.h"
#include "foundation/Chunkreader.h"
#include "project/Myprojektdb.h"
#include "project/Projectmessages.h"
#include "project/Projektoptions.h"

#include <QDomElement>
#include <QXmlStreamWriter>

#include <cmath>
#include <cstring>

namespace {
// Holds one flow element and carries it between its fields, a chunked binary record and an XML
// element. For the calculation, CalcSectionLoss takes the mass flow in Volume, divides it by the
// air density and has PressureLossAt evaluate the law chosen by Type; the result lands in
// TotalPressureLoss and, on request, in Resistance. Faults inside a law are collected as bits in
// CalcErrors, which AddCalcErrors later turns into messages, while a missing air density or
// missing options reach the caller as an exception. The overloads without an air source or options
// argument use the open project's options.
constexpr int16_t ResultsChunk = 101;
constexpr int16_t DeviceChunk = 103;
constexpr int16_t PieceChunk = 104;
constexpr int16_t EndTag = 100;

// Volume is a double but goes through the same seven-digit form as the floats, so XML keeps less
// of it than the record, which stores all 64 bits.
QString XmlNumber(double v) { return FormatGeneral(v, 7); }

void WriteDouble(MemoryStream& s, double v) {
    unsigned char b[8];
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // Shifting puts the low byte first whatever the host's byte order: 1.0 (0x3FF0000000000000) is
    // written as six zero bytes, then F0 and 3F.
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(bits >> (8 * i));
    s.Write(b, 8);
}

void ReadDouble(MemoryStream& s, double& v) {
    // Checked before anything is read, so a double cut short raises with v still unchanged.
    if (s.Remaining() < 8) RaiseDataReadError();
    unsigned char b[8];
    s.Read(b, 8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(b[i]) << (8 * i);
    std::memcpy(&v, &bits, 8);
}

// A run of fixed-size values of a chunk (int16, float32, float64). Where the payload holds the whole run the
// values are decoded with one bounds check; where it does not they are read one by one, and the end of the
// payload is met as each read meets it (a partial float keeps the target's missing bytes, a double raises).
struct CheckedValues {
    // A reference, so each read advances the caller's stream itself.
    MemoryStream& s;
    void operator()(int16_t& v) { ReadShort(s, v); }
    void operator()(float& v) { ReadLong(s, v); }
    void operator()(double& v) { ReadDouble(s, v); }
};

// Does no bounds check of its own; ReadValueRun uses it only after comparing the whole run with
// the bytes that remain.
struct UncheckedValues {
    const unsigned char* p;
    void operator()(int16_t& v) {
        // The bytes combine as an int and the cast restores the sign: FE FF gives 65534, which
        // becomes -2.
        v = static_cast<int16_t>(p[0] | (p[1] << 8));
        p += 2;
    }
    void operator()(float& v) {
        const uint32_t u = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        std::memcpy(&v, &u, 4);
        p += 4;
    }
    void operator()(double& v) {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= uint64_t(p[i]) << (8 * i);
        std::memcpy(&v, &bits, 8);
        p += 8;
    }
};

// values(reader) reads the run of size bytes, value by value, through the reader it is given.
template <class Values> void ReadValueRun(MemoryStream& s, qint64 size, Values&& values) {
    // size must be the exact sum of the widths that values reads, because it decides both the
    // bounds check and how far the stream moves on.
    if (s.Remaining() >= size) {
        const auto* begin = reinterpret_cast<const unsigned char*>(s.Data().constData() + s.Position());
        UncheckedValues reader{begin};
        values(reader);
        Q_ASSERT(reader.p == begin + size);
        // The unchecked reader moved only its own pointer, so the stream has to be advanced here
        // for the reads that follow.
        s.Seek(s.Position() + size);
    } else {
        CheckedValues reader{s};
        values(reader);
    }
}

const TProjektOptions& OpenOptions() {
    // Calculation calls without explicit options end here when no project options are set, before
    // any field of the element is touched.
    if (!CurrentProjektOptions) throw Exception(LangText(QStringLiteral("IDS_NOPROJEKTOPTIONS")));
    return *CurrentProjektOptions;
}
}  // namespace

THydraulic::THydraulic() { Defaults(); }

// Serves copy and move alike: for an lvalue source the forwarded members are copied, for an rvalue
// they are moved. Forwarding other repeatedly is sound because each line takes a different member.
// A new field must be added here, or all four copy and move operations drop it, and so does
// LoadFromStream, which works through a copy.
template <class Source> void THydraulic::assignFields(Source&& other) {
    Kind = other.Kind;
    Points[0] = std::forward<Source>(other).Points[0];
    Points[1] = std::forward<Source>(other).Points[1];
    Type = other.Type;
    Name = std::forward<Source>(other).Name;
    a12 = other.a12;
    Openeda12 = other.Openeda12;
    IsOpened = other.IsOpened;
    l = other.l;
    SubElements = std::forward<Source>(other).SubElements;
    h = other.h;
    TemperatureSymbol = std::forward<Source>(other).TemperatureSymbol;
    Temperature = other.Temperature;
    V0 = other.V0;
    // An array cannot be assigned, so its bytes are copied as a whole.
    std::memcpy(c, other.c, sizeof c);
    Limit = other.Limit;
    InitialVolumeFlow = other.InitialVolumeFlow;
    Power = other.Power;
    Volume = other.Volume;
    ForwardTemperature = other.ForwardTemperature;
    BackwardTemperature = other.BackwardTemperature;
    Resistance = other.Resistance;
    TotalPressureLoss = other.TotalPressureLoss;
    UnroundedPressureLoss = other.UnroundedPressureLoss;
    PowerLoss = other.PowerLoss;
    CalcErrors = other.CalcErrors;
    Closed = other.Closed;
    TreeNumber = other.TreeNumber;
    MacroPath = std::forward<Source>(other).MacroPath;
    MacroPartPath = std::forward<Source>(other).MacroPartPath;
    MacroItemName = std::forward<Source>(other).MacroItemName;
}

THydraulic::THydraulic(const THydraulic& other) { assignFields(other); }

// Being noexcept lets a std::vector of elements move them when it grows instead of copying them.
THydraulic::THydraulic(THydraulic&& other) noexcept { assignFields(std::move(other)); }

THydraulic& THydraulic::operator=(const THydraulic& other) {
    if (this != &other) assignFields(other);
    return *this;
}

THydraulic& THydraulic::operator=(THydraulic&& other) noexcept {
    if (this != &other) assignFields(std::move(other));
    return *this;
}

// Kind and Resistance are not touched here; Kind is set by SetDefaults.
void THydraulic::Defaults() {
    Points[0].Clear();
    Points[1].Clear();
    Type = Opening;
    Name.clear();
    a12 = Openeda12 = l = h = Temperature = V0 = Limit = InitialVolumeFlow = 0;
    for (float& k : c) k = 0;
    IsOpened = CalcErrors = Closed = TreeNumber = 0;
    Power = ForwardTemperature = BackwardTemperature = TotalPressureLoss = PowerLoss = 0;
    Volume = 0;
    UnroundedPressureLoss = 0;
    SubElements.clear();
    TemperatureSymbol = LangText(QStringLiteral("IDS_STANDARDTEMPERATURESYMBOL+0"));
    MacroPath.clear();
    MacroPartPath.clear();
    MacroItemName.clear();
}

// Kind is stored even when there are no options or the kind is outside 0 to 2; only the connection
// names then stay as they were.
void THydraulic::SetDefaults(int kind, const TProjektOptions* options) {
    Kind = kind;
    if (!options || kind < 0 || kind > 2) return;
    const HydraulicOptions& d =
        kind == 0 ? options->ProducerStruct : kind == 1 ? options->ConsumerStruct : options->NormalSectionStruct;
    // One configured name is enough to replace both: with the first set and the second empty, the
    // second point's name becomes empty. With both empty the present names stay.
    if (!d.ConnectionName0.isEmpty() || !d.ConnectionName1.isEmpty()) {
        Points[0].SetName(d.ConnectionName0);
        Points[1].SetName(d.ConnectionName1);
    }
}

void THydraulic::SetDefaults(int kind) { SetDefaults(kind, CurrentProjektOptions); }

// ---- record ----

void THydraulic::SaveToStream(MyMemoryStream& s) const {
    // The order of the writes is the format: LoadFromStreamInPlace reads the same values in the
    // same order, so a change here needs its counterpart there. Resistance, UnroundedPressureLoss
    // and the macro texts are not part of the record.
    int p = BeginChunk(s, ResultsChunk);
    Points[0].SaveToStream(s);
    Points[1].SaveToStream(s);
    WriteDouble(s, Volume);
    WriteLong(s, Power);
    WriteLong(s, ForwardTemperature);
    WriteLong(s, BackwardTemperature);
    WriteLong(s, TotalPressureLoss);
    WriteShort(s, CalcErrors);
    WriteShort(s, Closed);
    WriteShort(s, TreeNumber);
    WriteLong(s, PowerLoss);
    EndChunk(s, p);

    p = BeginChunk(s, DeviceChunk);
    WriteShort(s, Type);
    WriteItemString(s, Name);
    WriteLong(s, a12);
    WriteLong(s, Openeda12);
    WriteShort(s, IsOpened);
    WriteLong(s, l);
    WriteLong(s, h);
    WriteItemString(s, TemperatureSymbol);
    WriteLong(s, Temperature);
    WriteLong(s, V0);
    WriteLong(s, Limit);
    WriteLong(s, InitialVolumeFlow);
    for (float k : c) WriteLong(s, k);
    EndChunk(s, p);

    // Each piece gets its own chunk and no count is stored; the loader appends a piece per chunk,
    // so the order of the chunks is the order of the pieces.
    for (const SectionSubType& piece : SubElements) {
        p = BeginChunk(s, PieceChunk);
        piece.SaveToStream(s);
        EndChunk(s, p);
    }
    // The end is a chunk of its own with no data: tag 100 and the length 0.
    EndChunk(s, BeginChunk(s, EndTag));
}

bool THydraulic::LoadFromStream(MyMemoryStream& s, int16_t version) {
    // Read into a copy: a damaged record leaves this element as it was.
    THydraulic read(*this);
    // A refused version returns false and a read error leaves by exception; either way the
    // assignment below is not reached. The stream is not wound back.
    if (!read.LoadFromStreamInPlace(s, version)) return false;
    *this = std::move(read);
    return true;
}

bool THydraulic::LoadFromStreamInPlace(MyMemoryStream& s, int16_t version) {
    // Version 0 stands for the current version; the replaced value is also what the pieces are
    // loaded with.
    if (version == 0) version = RecordVersion;
    if (version != RecordVersion && version != OldRecordVersion) {
        ShowVersionError(version);
        return false;
    }
    THydraulic& read = *this;
    // Pieces are appended one by one below, so the old list must go first. The other fields are
    // overwritten only by their chunks: if a chunk is absent, its fields keep the values they had.
    read.SubElements.clear();
    for (;;) {
        const int16_t tag = ReadChunkTag(s);
        const uint16_t length = ReadChunkLength(s);
        if (tag == EndTag) {
            // The end chunk carries no data; a length other than 0 is skipped like any payload.
            TakeChunkPayload(s, length);
            break;
        }
        // The payload is a stream of its own, so bytes a case leaves unread are dropped with it
        // and the next tag is still found at the right place.
        MyMemoryStream payload = TakeChunkPayload(s, length);
        switch (tag) {
        case ResultsChunk:
            // The points are read with the point's own record version, not with the version of
            // this element.
            read.Points[0].LoadFromStream(payload, TConnectionPoint::RecordVersion);
            read.Points[1].LoadFromStream(payload, TConnectionPoint::RecordVersion);
            // 8 + 16 + 6 + 4 = 34 bytes: one double, four floats, three int16 and the trailing
            // float. A field added to the list must be added to this sum.
            ReadValueRun(payload, 8 + 4 * 4 + 3 * 2 + 4, [&](auto& value) {
                value(read.Volume);
                value(read.Power);
                value(read.ForwardTemperature);
                value(read.BackwardTemperature);
                value(read.TotalPressureLoss);
                value(read.CalcErrors);
                value(read.Closed);
                value(read.TreeNumber);
                value(read.PowerLoss);
            });
            break;
        case DeviceChunk:
            ReadShort(payload, read.Type);
            ReadItemString(payload, read.Name);
            // The strings before and after have variable length, so the device chunk has two runs
            // of fixed size: 18 bytes here and 44 after the temperature symbol.
            ReadValueRun(payload, 4 + 4 + 2 + 4 + 4, [&](auto& value) {
                value(read.a12);
                value(read.Openeda12);
                value(read.IsOpened);
                value(read.l);
                value(read.h);
            });
            ReadItemString(payload, read.TemperatureSymbol);
            // Four single floats and the seven coefficients: 16 + 28 = 44 bytes.
            ReadValueRun(payload, 4 * 4 + 7 * 4, [&](auto& value) {
                value(read.Temperature);
                value(read.V0);
                value(read.Limit);
                value(read.InitialVolumeFlow);
                for (float& k : read.c) value(k);
            });
            break;
        case PieceChunk: {
            SectionSubType piece;
            // Unlike the points, a piece depends on the version of the record around it.
            piece.LoadFromStream(payload, version);
            read.SubElements.push_back(piece);
            break;
        }
        default:
            break;  // a chunk this version does not know: skipped by its length
        }
    }
    return true;
}

// ---- XML ----

void THydraulic::WriteXML(QXmlStreamWriter& w) const {
    // ReadXML looks the values up by these names and by this nesting: the pieces lie inside
    // Brivola, the two points beside it. CalcErrors, TreeNumber and Resistance are not written.
    w.writeStartElement(QStringLiteral("Hydraulic"));
    w.writeAttribute(QStringLiteral("Closed"), QString::number(Closed));
    w.writeAttribute(QStringLiteral("Volume"), XmlNumber(Volume));
    w.writeAttribute(QStringLiteral("Power"), XmlNumber(Power));
    w.writeAttribute(QStringLiteral("ForwardTemperature"), XmlNumber(ForwardTemperature));
    w.writeAttribute(QStringLiteral("BackwardTemperature"), XmlNumber(BackwardTemperature));
    w.writeAttribute(QStringLiteral("TotalPressureLoss"), XmlNumber(TotalPressureLoss));
    w.writeAttribute(QStringLiteral("PowerLoss"), XmlNumber(PowerLoss));

    w.writeStartElement(QStringLiteral("Brivola"));
    w.writeAttribute(QStringLiteral("Name"), Name);
    w.writeAttribute(QStringLiteral("Type"), QString::number(Type));
    w.writeAttribute(QStringLiteral("a12"), XmlNumber(a12));
    w.writeAttribute(QStringLiteral("Openeda12"), XmlNumber(Openeda12));
    w.writeAttribute(QStringLiteral("IsOpened"), QString::number(IsOpened));
    w.writeAttribute(QStringLiteral("l"), XmlNumber(l));
    w.writeAttribute(QStringLiteral("Limit"), XmlNumber(Limit));
    // The attribute is called InitialVolume but carries InitialVolumeFlow; the current flow is the
    // Volume attribute of the outer element.
    w.writeAttribute(QStringLiteral("InitialVolume"), XmlNumber(InitialVolumeFlow));
    w.writeAttribute(QStringLiteral("h"), XmlNumber(h));
    w.writeAttribute(QStringLiteral("TemperatureSymbol"), TemperatureSymbol);
    w.writeAttribute(QStringLiteral("Temperature"), XmlNumber(Temperature));
    w.writeAttribute(QStringLiteral("V0"), XmlNumber(V0));
    for (int i = 0; i < 7; ++i) w.writeAttribute(QStringLiteral("c") + QString::number(i), XmlNumber(c[i]));
    for (const SectionSubType& piece : SubElements) piece.WriteXML(w);
    w.writeEndElement();

    Points[0].WriteXML(w, 0);
    Points[1].WriteXML(w, 1);
    w.writeEndElement();
}

// Writes straight into the fields, without the copy that LoadFromStream uses, and adds pieces to
// the list as it stands, so the element should be fresh or reset by Defaults.
void THydraulic::ReadXML(const QDomElement& e) {
    ReadXmlShort(e, QStringLiteral("Closed"), Closed);
    ReadXmlDouble(e, QStringLiteral("Volume"), Volume);
    ReadXmlFloat(e, QStringLiteral("Power"), Power);
    ReadXmlFloat(e, QStringLiteral("ForwardTemperature"), ForwardTemperature);
    ReadXmlFloat(e, QStringLiteral("BackwardTemperature"), BackwardTemperature);
    ReadXmlFloat(e, QStringLiteral("TotalPressureLoss"), TotalPressureLoss);
    ReadXmlFloat(e, QStringLiteral("PowerLoss"), PowerLoss);
    // The children may come in any order, and unknown tags are passed over.
    for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("ConnectionPoint")) {
            // A ConnectionPoint without a valid Index names neither end and is passed over.
            bool ok = false;
            const int index = child.attribute(QStringLiteral("Index")).trimmed().toInt(&ok);
            if (ok && (index == 0 || index == 1)) Points[index].ReadXML(child);
        } else if (tag == QLatin1String("Brivola")) {
            ReadXmlString(child, QStringLiteral("Name"), Name);
            ReadXmlShort(child, QStringLiteral("Type"), Type);
            ReadXmlFloat(child, QStringLiteral("a12"), a12);
            ReadXmlFloat(child, QStringLiteral("Openeda12"), Openeda12);
            ReadXmlShort(child, QStringLiteral("IsOpened"), IsOpened);
            ReadXmlFloat(child, QStringLiteral("l"), l);
            ReadXmlFloat(child, QStringLiteral("Limit"), Limit);
            ReadXmlFloat(child, QStringLiteral("InitialVolume"), InitialVolumeFlow);
            ReadXmlFloat(child, QStringLiteral("h"), h);
            ReadXmlString(child, QStringLiteral("TemperatureSymbol"), TemperatureSymbol);
            ReadXmlFloat(child, QStringLiteral("Temperature"), Temperature);
            ReadXmlFloat(child, QStringLiteral("V0"), V0);
            for (int i = 0; i < 7; ++i) ReadXmlFloat(child, QStringLiteral("c") + QString::number(i), c[i]);
            for (QDomElement piece = child.firstChildElement(QStringLiteral("SectionSubType")); !piece.isNull();
                 piece = piece.nextSiblingElement(QStringLiteral("SectionSubType"))) {
                SectionSubType sub;
                sub.ReadXML(piece);
                SubElements.push_back(sub);
            }
        }
    }
}

// A tiny remainder such as -3e-12 reads as exactly 0; the field itself keeps its value for the
// calculation.
double THydraulic::GetVolume() const { return std::fabs(Volume) < 1e-10 ? 0.0 : Volume; }

// Only an opening can be sealed. The test is the same exact zero on which PressureLossAt returns
// no loss, and it depends on IsOpened, since that selects the coefficient.
bool THydraulic::IsSealed() const { return Type == Opening && OpeningCoefficient() == 0; }

// Inline: the opening's law asks for it at every evaluation. Only this file calls it.
inline float THydraulic::OpeningCoefficient() const {
    const float cValue = IsOpened ? Openeda12 : a12;
    // The product is formed in double and rounded to float once: a coefficient of 0.5 over a
    // length of 4 gives 2.
    return static_cast<float>(static_cast<double>(cValue) * l);
}

// ---- pressure-loss laws ----

double THydraulic::polynomial(double x) const {
    // Horner's scheme, from the highest coefficient down. With c0 = 1, c1 = 2, c2 = 3 and the rest
    // 0, x = 2 runs through 3, then 3 * 2 + 2 = 8, then 8 * 2 + 1 = 17.
    double p = c[6];
    for (int i = 5; i >= 0; --i) p = p * x + c[i];
    return p;
}

namespace {
// The chimney's law: its pieces at the flow plus V0, then the stack. Kept apart from the other laws, whose
// evaluation then needs no frame for the pieces' exceptions.
[[gnu::noinline]] double ChimneyLoss(THydraulic& e, double v, double stackTerm, const AirDensitySource& air) {
    double sum = 0;
    // V0 is added to the flow for the pieces only; the stack term does not depend on the flow.
    const double w = v + e.V0;
    for (SectionSubType& piece : e.SubElements) {
        double dp = 0;
        try {
            float rho = 0, nu = 0;
            // Inside the try, so a failure to get the air properties counts as a piece fault just
            // like a failure in the piece's law.
            air.PieceAirProperties(e.Temperature, rho, nu);
            dp = piece.PressureLoss(w, rho, nu);
        } catch (const std::exception&) {
            e.CalcErrors |= THydraulic::ErrorPiece;
            // After a fault the loss of the pieces before it is returned, without the stack term;
            // the error bit tells that the value is incomplete.
            return sum;
        }
        if (!std::isfinite(dp)) {
            e.CalcErrors |= THydraulic::ErrorPiece;
            return sum;
        }
        sum += dp;
    }
    if (!std::isfinite(stackTerm)) {
        e.CalcErrors |= THydraulic::ErrorArithmetic;
        return sum;
    }
    return sum + stackTerm;
}
}  // namespace

// v is a volume flow, not the mass flow kept in Volume. In the opening, fan and inlet laws a
// result that is not finite becomes 0 with ErrorArithmetic set, so that the caller can go on; an
// unknown Type gives 0 without an error.
double THydraulic::PressureLossAt(double v, const AirDensitySource& air) {
    // The stack density is taken first and outside the fault handling: a missing or invalid air density
    // is a clear error for the caller, not a fault of this element's law.
    const double stackTerm = Type == Chimney ? static_cast<float>(air.AirDensity(Temperature)) * Gravity * h : 0.0;
    // The bit is added to those already set, so faults from earlier evaluations survive until
    // CalcErrors is cleared.
    auto fault = [this](int16_t bit) { CalcErrors |= bit; };
    switch (Type) {
    case Opening: {
        const float k = OpeningCoefficient();
        if (k == 0) return 0;  // sealed: no flow passes, so no flow meets a loss (the calculation leaves it out)
        // x^1.5 as x * sqrt(x): the same value, without a general power function in the innermost loop.
        const double ratio = std::fabs(v) / k;
        // The loss is (|v| / k)^1.5: v = 8 with k = 2 gives the ratio 4 and the loss 4 * 2 = 8.
        const double loss = ratio * std::sqrt(ratio);
        if (!std::isfinite(loss)) {
            fault(ErrorArithmetic);
            return 0;
        }
        // The root was taken of the magnitude, so the sign is put back here and reversed flow
        // gives the negative loss.
        return v < 0 ? -loss : loss;
    }
    case Chimney: return ChimneyLoss(*this, v, stackTerm, air);
    case Fan:
    case Other: {
        double loss;
        // Beyond Limit the curve goes on as a parabola from its edge value: with Limit 10 and a
        // loss of 5 there, v = 20 gives 5 * 2 * 2 = 20. At the edge the factor is 1, so the two
        // parts meet. A Limit of 0 or less means the polynomial holds for every flow.
        if (Limit > 0 && std::fabs(v) > Limit) {
            const double d = static_cast<float>(v);
            // The edge lies on the side of the flow, because a polynomial with odd terms differs
            // at +Limit and -Limit; squaring removes the sign of d.
            const double edge = v < 0 ? -static_cast<double>(Limit) : static_cast<double>(Limit);
            loss = polynomial(edge) * (d / Limit) * (d / Limit);
        } else {
            loss = polynomial(v);
        }
        if (!std::isfinite(loss)) {
            fault(ErrorArithmetic);
            return 0;
        }
        return loss;
    }
    case AirInlet: {
        // An air inlet is evaluated at the magnitude and mirrored, so both directions meet the
        // same resistance; the fan law above uses the signed flow.
        const double magnitude = std::fabs(v);
        double loss;
        if (Limit > 0 && magnitude > Limit) {
            const double d = static_cast<float>(magnitude);
            loss = polynomial(Limit) * (d / Limit) * (d / Limit);
        } else {
            loss = polynomial(magnitude);
        }
        if (!std::isfinite(loss)) {
            fault(ErrorArithmetic);
            return 0;
        }
        return v < 0 ? -loss : loss;
    }
    default:
        return 0;
    }
}

double THydraulic::PressureLossAt(double v) { return PressureLossAt(v, OpenOptions()); }

// Stores a starting mass flow in Volume and returns it. A given InitialVolumeFlow is a volume
// flow, takes precedence over the defaults by type and is turned into mass flow by the density.
double THydraulic::InitialVolume(const AirDensitySource& air) {
    if (InitialVolumeFlow != 0) {
        Volume = air.AirDensity(Temperature) * InitialVolumeFlow;
        return Volume;
    }
    switch (Type) {
    case Opening: {
        // Inverts the opening's law: from dp = (v / k)^1.5 follows v = k * dp^(2/3). With k = 2
        // and 3 Pa that is about 2 * 2.08 = 4.16, then multiplied by the density.
        const float cValue = IsOpened ? Openeda12 : a12;
        // The flow of the opening at a pressure difference of 3 Pa.
        Volume = std::pow(3.0, 2.0 / 3.0) * cValue * l * air.AirDensity(Temperature);
        break;
    }
    case Fan:
    // These fixed starts are already mass flows, so no density is applied.
    case Chimney: Volume = 100.0; break;
    case AirInlet:
    case Other: Volume = 30.0; break;
    default: break;
    }
    return Volume;
}

double THydraulic::InitialVolume() { return InitialVolume(OpenOptions()); }

namespace {
// The loss (Pa) at the element's mass flow, rounded to single precision; the unrounded loss goes to the
// element. A loss beyond the single-precision range becomes infinite here: that is an arithmetic fault of
// the law as well, and the message list must show it.
[[gnu::always_inline]] inline float LossAtFlow(THydraulic& e, const AirDensitySource& air) {
    const double rho = air.AirDensity(e.Temperature);
    // The laws take volume flow, hence the division: a mass flow of 120 at a density of 1.2 is
    // evaluated at 100.
    const double loss = e.PressureLossAt(e.Volume / rho, air);
    const float dp = static_cast<float>(loss);
    if (!std::isfinite(dp)) e.CalcErrors |= THydraulic::ErrorArithmetic;
    // A loss of 1e39 is finite as a double but not as a float; the unrounded field then takes the
    // infinity too, so both results show the fault.
    e.UnroundedPressureLoss = std::isfinite(dp) ? loss : static_cast<double>(dp);
    return dp;
}

// Every step the flags ask for, with the log lines.
bool SectionLossSteps(THydraulic& e, int16_t flags, bool log, const QString& text, const AirDensitySource& air) {
    // Cleared before the steps, so the bits set afterwards belong to this call; without the flag
    // they add up over calls.
    if (flags & THydraulic::ClearErrors) e.CalcErrors = 0;
    const TCalcLogState& calcLog = CalcLog();
    // The caller's wish is not enough: the log switch for sections must be on as well.
    const bool logging = log && (calcLog.Flags & CalcLogSwitch::Sections);
    if (logging) calcLog.Write(e.Points[0].GetName() + QStringLiteral(" - ") + e.Points[1].GetName() + text);

    double lossSum = 0;
    // The resistance step still divides by the starting flow, so Volume may be reset only when the
    // function is left.
    struct PutZeroBack {
        THydraulic& element;
        bool active = false;
        ~PutZeroBack() {
            if (active) element.Volume = 0;
        }
    } putBack{e};

    if (flags & THydraulic::ComputeLoss) {
        e.TotalPressureLoss = 0;
        e.UnroundedPressureLoss = 0;
        // With NetworkFlow set, a zero flow is taken as the actual flow; otherwise it means no
        // flow is known yet and a starting flow is put in.
        if (e.Volume == 0 && !(flags & THydraulic::NetworkFlow)) {
            e.InitialVolume(air);
            // With the resistance step the starting flow is taken out again, also when a step fails.
            putBack.active = (flags & THydraulic::ComputeResistance) != 0;
        }
        const float dp = LossAtFlow(e, air);
        lossSum += dp;
        e.TotalPressureLoss += dp;
        if (logging)
            calcLog.Write(QStringLiteral("\tV=") + FormatGeneral(e.Volume, 6) + QStringLiteral("\tdp=") +
                          FormatGeneral(e.TotalPressureLoss, 6));
    }
    // Relies on the loss from the step above in the same call; lossSum is 0 when ComputeLoss was
    // not asked for.
    if (flags & THydraulic::ComputeResistance) {
        if (std::fabs(e.Volume) > 0) {
            if (e.Type == THydraulic::Chimney) {
                // The stack term does not grow with the flow, so it is taken out before dividing
                // by the square. The expression must stay the same as in PressureLossAt for the
                // two to cancel.
                const double stack = static_cast<float>(air.AirDensity(e.Temperature)) * THydraulic::Gravity * e.h;
                e.Resistance = static_cast<float>((lossSum - stack) / e.Volume / e.Volume);
            } else {
                // Resistance is loss over flow squared: 8 at a flow of 4 gives 0.5.
                e.Resistance = static_cast<float>(lossSum / e.Volume / e.Volume);
            }
        } else {
            // Without flow the quotient is undefined, so the resistance is set to 0.
            e.Resistance = 0;
        }
    }
    if (logging) calcLog.Write(QStringLiteral("\r\n"));
    return true;
}
}  // namespace

// Picks a short route for two frequent flag sets and otherwise runs SectionLossSteps. Each route
// returns true, so faults have to be read from CalcErrors.
bool THydraulic::CalcSectionLoss(int16_t flags, bool log, const QString& text, const AirDensitySource& air) {
    // The residual evaluation without its log line, many times per calculation, is the loss at the flow
    // alone; it stays out of the frame the log lines need.
    if (flags == FlagsResidual && !log) {
        // This route uses Volume as it stands: a zero flow gets no starting flow.
        CalcErrors = 0;
        TotalPressureLoss = 0;
        UnroundedPressureLoss = 0;
        TotalPressureLoss += LossAtFlow(*this, air);
        return true;
    }
    // Clearing the error bits alone, once per tree edge after the solve.
    if (!(flags & (ComputeLoss | ComputeResistance)) && !log) {
        if (flags & ClearErrors) CalcErrors = 0;
        return true;
    }
    return SectionLossSteps(*this, flags, log, text, air);
}

// The options are fetched before the flags are looked at, so even a call that only clears errors
// needs them set.
bool THydraulic::CalcSectionLoss(int16_t flags, bool log, const QString& text) {
    return CalcSectionLoss(flags, log, text, OpenOptions());
}

void THydraulic::ResolveTemperature(const TProjektOptions& options) {
    // Resolved into a local value, so a symbol the options do not know leaves the present
    // temperature in place.
    float value = Temperature;
    if (options.ResolveTemperatureSymbol(TemperatureSymbol, &value)) Temperature = value;
}

void THydraulic::ResolveTemperature() { ResolveTemperature(OpenOptions()); }

void THydraulic::AddCalcErrors(int16_t kind, int32_t groupKey, const QString& name, int16_t flag,
                               const QString& description, void* extra, const TDataModuleForm* store,
                               CalcMessageSink* sink) const {
    if (CalcErrors == 0 || !sink) return;
    // Bits 0 to 3 become messages 8 to 11, one each: CalcErrors = 5 reports 8 and 10.
    for (int b = 0; b < 4; ++b) {
        if (!(CalcErrors & (1 << b))) continue;
        // The group path is asked for with the item's kind less one; without a store the message
        // goes out with an empty path.
        const QString path = store ? store->GetGroupPath(static_cast<int16_t>(kind - 1), groupKey, QStringLiteral("\\"))
                                   : QString();
        sink->AddError(8 + b, kind, groupKey, name, path, description, flag, extra);
    }
}

void THydraulic::AddCalcErrors(int16_t kind, int32_t groupKey, const QString& name, int16_t flag,
                               const QString& description, void* extra) const {
    AddCalcErrors(kind, groupKey, name, flag, description, extra, OpenProjectStore(), CalcMessages());
}

QString THydraulic::ExpandedPointName(int i) const {
    // Masking keeps the index within the two points: 2 reads point 0 and 3 reads point 1.
    return TConnectionPoint::ExpandMacros(Points[i & 1].GetName(), MacroPath, MacroPartPath, MacroItemName, true);
}

// Expands both names with the macro texts the caller passes in, where ExpandedPointName uses the
// overload without them.
void THydraulic::GetEndPointNames(QString& name0, QString& name1, const TPathMacroTexts& macros) const {
    name0 = TConnectionPoint::ExpandMacros(Points[0].GetName(), macros, MacroPath, MacroPartPath, MacroItemName, true);
    name1 = TConnectionPoint::ExpandMacros(Points[1].GetName(), macros, MacroPath, MacroPartPath, MacroItemName, true);
}

// The hydraulic element: its pressure-loss laws, the starting flow, the calculation step with every flag
// combination the callers use, error bits and their messages, the record and the XML form.
#include "foundation/Mymemorystream.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "project/Airdensity.h"
#include "project/Calcservices.h"
#include "project/Hydraulic.h"
#include "project/Projektoptions.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDomDocument>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
// Feeds one element through its whole life: the loss law at a volume flow, the starting flow, the
// calculation step, its messages, and the record and XML forms. Helpers build elements of a given
// type, and a fixed air density of 1.2 makes the expected numbers computable by hand. The laws
// work in m³/h while the element's Volume is in kg/h, so the step divides by the density first.
// Faults gather as bits in CalcErrors, which the step clears with flag 1 and AddCalcErrors turns
// into messages. Elements are compared by their record bytes.
const FixedAirDensity kAir(1.2);
constexpr double kStack10 = double(1.2f) * 9.81 * 10;  // 117.72 Pa: ρ rounded to float, h 10 m

THydraulic Element(int16_t type) {
    THydraulic e;
    e.Type = type;
    return e;
}

// The law is flow = a12 * l * dp^(2/3), turned round to dp = (flow / (a12 * l))^1.5 with the sign
// of the flow. For 2 * 3 and 48 m³/h that is 8^1.5 = 22.63 Pa. With opened set, openedA12 takes
// the place of a12.
THydraulic Opening(float a12, float l, int16_t opened = 0, float openedA12 = 0) {
    THydraulic e = Element(THydraulic::Opening);
    e.a12 = a12;
    e.l = l;
    e.IsOpened = opened;
    e.Openeda12 = openedA12;
    return e;
}

// The coefficients go in from the constant term upwards, at most seven of them, c0 to c6; those
// not given keep their default 0. A limit of 0 means that the polynomial applies at any flow.
THydraulic Polynomial(int16_t type, std::initializer_list<float> coefficients, float limit = 0) {
    THydraulic e = Element(type);
    int i = 0;
    for (float k : coefficients) e.c[i++] = k;
    e.Limit = limit;
    return e;
}

THydraulic Chimney(float h) {
    THydraulic e = Element(THydraulic::Chimney);
    e.h = h;
    return e;
}

// The bytes stand for the element in comparisons, so a field that is not part of the record, such
// as DialogReady, does not count.
QByteArray Record(const THydraulic& e) {
    MyMemoryStream s;
    e.SaveToStream(s);
    return s.Data();
}

QByteArray Xml(const THydraulic& e) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    e.WriteXML(w);
    return out;
}

// Keeps what the element reports in the order of arrival. The strings are held by value, so they
// can be checked after the reporting call has returned.
class RecordingSink : public CalcMessageSink {
public:
    struct Message {
        int code;
        int16_t type;
        int32_t key;
        QString name, path, comment;
        int16_t flag;
        void* extra;
    };
    std::vector<Message> messages;
    void AddError(int code, int16_t type, int32_t key, const QString& name, const QString& path, const QString& comment,
                  int16_t flag, void* extra) override {
        messages.push_back({code, type, key, name, path, comment, flag, extra});
    }
};
}  // namespace

TEST(HydraulicLaws, LossAtAVolumeFlowByType) {
    struct Case {
        const char* what;
        THydraulic element;
        double v;         // m³/h
        double loss;      // Pa
    };
    // Beyond the limit the polynomial is taken at the limit and scaled by the square of the ratio:
    // P(20) = 80 and (40 / 20)² = 4 give 320 Pa. A fan keeps the sign of the flow inside the
    // polynomial, so -40 gives P(-20) * 4 = 480. An air inlet uses the amount of the flow and
    // turns the result's sign: -(P(5) * 4) = -40.
    const Case cases[] = {
        {"opening 2*3, 6 m3/h", Opening(2, 3), 6, 1},
        {"opening 2*3, -6 m3/h", Opening(2, 3), -6, -1},
        {"opening 2*3, 48 m3/h: 8^1.5", Opening(2, 3), 48, 22.627416997969522},
        {"opening at zero flow", Opening(2, 3), 0, 0},
        {"opened opening uses Openeda12", Opening(2, 3, 1, 4), 12, 1},
        {"opened opening without gap", Opening(2, 3, 1, 0), 50, 0},
        {"opening without length", Opening(2, 0), 50, 0},
        {"fan 100-V, 10", Polynomial(THydraulic::Fan, {100, -1}), 10, 90},
        {"fan 100-V, -10", Polynomial(THydraulic::Fan, {100, -1}), -10, 110},
        {"fan at zero flow gives c0", Polynomial(THydraulic::Fan, {100, -1}), 0, 100},
        {"fan 100-V+0.01V², 10", Polynomial(THydraulic::Fan, {100, -1, 0.01f}), 10, 100 - 10 + double(0.01f) * 100},
        {"fan limit 20, 40: P(20)*4", Polynomial(THydraulic::Fan, {100, -1}, 20), 40, 320},
        {"fan limit 20, -40: P(-20)*4", Polynomial(THydraulic::Fan, {100, -1}, 20), -40, 480},
        {"fan limit 20, 40.1: the flow rounded to float", Polynomial(THydraulic::Fan, {100, -1}, 20), 40.1,
         80 * (double(40.1f) / 20) * (double(40.1f) / 20)},
        {"fan limit 20, 15 within", Polynomial(THydraulic::Fan, {100, -1}, 20), 15, 85},
        {"other like fan", Polynomial(THydraulic::Other, {100, -1}, 20), -40, 480},
        {"inlet 5+V, 10", Polynomial(THydraulic::AirInlet, {5, 1}), 10, 15},
        {"inlet 5+V, -10", Polynomial(THydraulic::AirInlet, {5, 1}), -10, -15},
        {"inlet limit 5, -10: -(P(5)*4)", Polynomial(THydraulic::AirInlet, {5, 1}, 5), -10, -40},
        {"inlet at zero flow gives c0", Polynomial(THydraulic::AirInlet, {5, 1}), 0, 5},
        {"chimney without pieces, h 10", Chimney(10), 250, kStack10},
        {"chimney stack does not depend on the sign", Chimney(10), -250, kStack10},
        {"chimney at zero flow", Chimney(10), 0, kStack10},
        {"type 7", Polynomial(7, {100, 1}), 10, 0},
        {"type -1", Polynomial(-1, {100, 1}), 10, 0},
    };
    for (const Case& c : cases) {
        THydraulic e = c.element;
        // The tolerance is absolute up to 1 Pa and relative above it, because a fixed 1e-9 would
        // be too strict for large losses.
        EXPECT_NEAR(e.PressureLossAt(c.v, kAir), c.loss, 1e-9 * std::max(1.0, std::fabs(c.loss))) << c.what;
        EXPECT_EQ(e.CalcErrors, 0) << c.what;
    }
}

TEST(HydraulicLaws, AnArithmeticFaultSetsTheErrorBit) {
    struct Case {
        const char* what;
        THydraulic element;
        double v;
    };
    // The sixth power of 1e60 is 1e360, past the range of a double. The opening divides 1e300 by
    // 1e-40 and gets 1e340, which overflows before the power is taken.
    const Case cases[] = {
        {"polynomial overflow", Polynomial(THydraulic::Fan, {0, 0, 0, 0, 0, 0, 1e38f}), 1e60},
        {"inlet overflow", Polynomial(THydraulic::AirInlet, {0, 0, 0, 0, 0, 0, 1e38f}), -1e60},
        {"opening power overflow", Opening(1e-30f, 1e-10f), 1e300},
        {"flow not a number", Polynomial(THydraulic::Fan, {1, 1}), std::nan("")},
    };
    for (const Case& c : cases) {
        THydraulic e = c.element;
        // A faulty law returns 0 instead of infinity or not-a-number, so the bit is the one sign
        // that the value is no real loss.
        EXPECT_EQ(e.PressureLossAt(c.v, kAir), 0) << c.what;
        EXPECT_EQ(e.CalcErrors, THydraulic::ErrorArithmetic) << c.what;
        // The bit reaches the calculation step's result and is cleared by the next flag 1.
        e.CalcErrors = 0;
        e.Volume = c.v;
        // The residual flags include flag 1, which clears the bits at the start of the step. The
        // bit found afterwards was therefore set by this step's own law.
        e.CalcSectionLoss(THydraulic::FlagsResidual, false, QString(), kAir);
        EXPECT_EQ(e.CalcErrors, THydraulic::ErrorArithmetic) << c.what;
        e.CalcSectionLoss(THydraulic::FlagsReset, false, QString(), kAir);
        EXPECT_EQ(e.CalcErrors, 0) << c.what;
    }
}

TEST(HydraulicLaws, ALossBeyondSinglePrecisionSetsTheErrorBit) {
    // Finite as a double (about 1e48 Pa), infinite once stored as the element's 32-bit loss.
    THydraulic e = Polynomial(THydraulic::Fan, {0, 0, 0, 0, 0, 0, 1});
    EXPECT_TRUE(std::isfinite(e.PressureLossAt(1e8, kAir)));
    // The law itself is content with the double; the bit below comes from storing the loss in the
    // element.
    EXPECT_EQ(e.CalcErrors, 0);
    e.Volume = 1e8;
    e.CalcSectionLoss(THydraulic::FlagsResidual, false, QString(), kAir);
    EXPECT_EQ(e.CalcErrors, THydraulic::ErrorArithmetic);
}

TEST(HydraulicLaws, StartingFlowByType) {
    struct Case {
        const char* what;
        THydraulic element;
        double volume;  // kg/h
    };
    // Takes the element by value, so the shared case elements keep their own starting flow of 0.
    auto given = [](THydraulic e, float v) {
        e.InitialVolumeFlow = v;
        return e;
    };
    // A given flow is in m³/h and wins over the type's own start: 50 * 1.2 = 60 kg/h, even for an
    // unknown type. An opening starts at its flow for 3 Pa: 3^(2/3) = 2.08, times 6 and 1.2, is
    // about 14.98 kg/h.
    const Case cases[] = {
        {"given 50 m3/h, fan", given(Element(THydraulic::Fan), 50), 60},
        {"given 50 m3/h, opening", given(Opening(2, 3), 50), 60},
        {"given 50 m3/h, type 7", given(Element(7), 50), 60},
        {"opening: flow at 3 Pa", Opening(2, 3), std::pow(3.0, 2.0 / 3.0) * 2 * 3 * 1.2},
        {"opened opening", Opening(2, 3, 1, 4), std::pow(3.0, 2.0 / 3.0) * 4 * 3 * 1.2},
        {"opening without gap", Opening(0, 3), 0},
        {"fan", Element(THydraulic::Fan), 100},
        {"chimney", Element(THydraulic::Chimney), 100},
        {"air inlet", Element(THydraulic::AirInlet), 30},
        {"other", Element(THydraulic::Other), 30},
    };
    for (const Case& c : cases) {
        THydraulic e = c.element;
        EXPECT_NEAR(e.InitialVolume(kAir), c.volume, 1e-6) << c.what;
        EXPECT_NEAR(e.Volume, c.volume, 1e-6) << c.what;
    }
    THydraulic unknown = Element(7);
    unknown.Volume = 5;
    // A type without a starting flow leaves Volume as it is and returns it.
    EXPECT_EQ(unknown.InitialVolume(kAir), 5);
}

TEST(HydraulicLaws, CalculationStepByFlags) {
    // Fan 100 - V: its starting flow is 100 kg/h = 83.33 m³/h at ρ 1.2, where it gives 16.67 Pa.
    const THydraulic fan = Polynomial(THydraulic::Fan, {100, -1});
    // The loss is stored in 32 bits, so the expected value takes the same rounding.
    const double startLoss = double(float(100 - 100 / 1.2));
    struct Case {
        const char* what;
        THydraulic element;
        double volumeIn;
        int16_t flags;
        double volumeOut, loss, resistance;
    };
    const THydraulic opening = Opening(2, 3);
    // 12 kg/h at density 1.2 is 10 m³/h; divided by 2 * 3 and raised to 1.5 this is about 2.15 Pa.
    const double openingLoss = double(float(std::pow(10.0 / 6.0, 1.5)));
    // The section pass keeps the starting flow it puts in, while the loop set-up uses it for loss
    // and resistance and then returns to 0. Resistance is loss / Volume², here 16.67 / 100² =
    // 0.001667. With flag 8 alone no loss is computed: the chimney gets its stack term with a
    // minus sign, -117.72 / 10² = -1.1772, and the fan gets 0.
    const Case cases[] = {
        {"section, zero flow: the starting flow stays", fan, 0, THydraulic::FlagsSection, 100, startLoss, -1},
        {"loop set-up, zero flow: 0 again", fan, 0, THydraulic::FlagsStart, 0, startLoss, startLoss / 1e4},
        {"residual, zero flow: law at 0, stays 0", fan, 0, THydraulic::FlagsResidual, 0, 100, -1},
        {"pressure pass, zero flow: law at 0", fan, 0, THydraulic::FlagsPressures, 0, 100, -1},
        {"residual, chimney at zero flow: stack term", Chimney(10), 0, THydraulic::FlagsResidual, 0,
         double(float(kStack10)), -1},
        {"residual, opening at zero flow", opening, 0, THydraulic::FlagsResidual, 0, 0, -1},
        {"section, opening 12 kg/h", opening, 12, THydraulic::FlagsSection, 12, openingLoss, -1},
        {"loop set-up, opening 12 kg/h", opening, 12, THydraulic::FlagsStart, 12, openingLoss, openingLoss / 144},
        {"residual, negative flow", fan, -60, THydraulic::FlagsResidual, -60, 150, -1},
        {"flag 8 alone, fan", fan, 10, THydraulic::ComputeResistance, 10, -7, 0},
        {"flag 8 alone, chimney", Chimney(10), 10, THydraulic::ComputeResistance, 10, -7, -kStack10 / 100},
        {"flag 8 alone, zero flow", Chimney(10), 0, THydraulic::ComputeResistance, 0, -7, 0},
        {"reset only clears the bits", fan, 10, THydraulic::FlagsReset, 10, -7, -1},
    };
    for (const Case& c : cases) {
        THydraulic e = c.element;
        e.Volume = c.volumeIn;
        e.TotalPressureLoss = -7;  // stays when the loss is not computed
        e.Resistance = -1;         // stays when the resistance is not computed
        // Two bits are set beforehand so that the check below can tell a step that clears them
        // from one that leaves them.
        e.CalcErrors = 3;
        EXPECT_TRUE(e.CalcSectionLoss(c.flags, false, QString(), kAir));
        EXPECT_DOUBLE_EQ(e.Volume, c.volumeOut) << c.what;
        EXPECT_NEAR(e.TotalPressureLoss, c.loss, 1e-5) << c.what;
        EXPECT_NEAR(e.Resistance, c.resistance, 1e-7) << c.what;
        EXPECT_EQ(e.CalcErrors, (c.flags & 1) ? 0 : 3) << c.what;
    }
}

TEST(HydraulicLaws, TheSectionsLogLine) {
    THydraulic e = Polynomial(THydraulic::Fan, {100, -1});
    e.Points[0].SetName("A");
    e.Points[1].SetName("B$P");
    QBuffer log;
    log.open(QIODevice::WriteOnly);
    // The log is shared by the whole program and holds a bare pointer to this local buffer, so it
    // has to be unhooked before the test ends.
    CalcLog().Stream = &log;
    CalcLog().Flags = 0;
    e.CalcSectionLoss(THydraulic::FlagsSection, true, "\tS1", kAir);
    EXPECT_TRUE(log.data().isEmpty());  // the Sections switch is off
    CalcLog().Flags = CalcLogSwitch::Sections;
    e.CalcSectionLoss(THydraulic::FlagsSection, false, "\tS1", kAir);
    EXPECT_TRUE(log.data().isEmpty());  // the caller asked for no log
    // The steps above left the starting flow in Volume even though they logged nothing; zero makes
    // the next one start afresh.
    e.Volume = 0;
    e.CalcSectionLoss(THydraulic::FlagsSection, true, QString::fromUtf8("\tSzél"), kAir);
    // A step that computes no loss still writes its line, but without V and dp.
    e.CalcSectionLoss(THydraulic::FlagsReset, true, "\tS2", kAir);
    CalcLog().Flags = 0;
    CalcLog().Stream = nullptr;
    // The point names go out with their macros unexpanded, and é is the single byte E9, not the
    // two bytes of UTF-8.
    EXPECT_EQ(log.data(), QByteArray("A - B$P\tSz\xE9l\tV=100\tdp=16.6667\r\nA - B$P\tS2\r\n"));
}

TEST(HydraulicLaws, AirDensityErrorsReachTheCaller) {
    class NoAir : public AirDensitySource {
    public:
        // Throws on use, which shows exactly which calculations ask for a density.
        double AirDensity(double) const override { throw Exception("no air"); }
    } noAir;
    THydraulic chimney = Chimney(10);
    // The chimney needs the density for its stack term, and the exception passes through instead
    // of becoming an error bit.
    EXPECT_THROW(chimney.PressureLossAt(10, noAir), Exception);
    THydraulic fan = Polynomial(THydraulic::Fan, {100});
    EXPECT_EQ(fan.PressureLossAt(10, noAir), 100);  // a fan's law needs no density
    // The step asks for the density even for a fan, since it has to turn kg/h into m³/h before
    // using the law.
    EXPECT_THROW(fan.CalcSectionLoss(THydraulic::FlagsSection, false, QString(), noAir), Exception);
    // A starting flow put in with flag 8 is taken out again even when the step fails.
    THydraulic opening = Opening(2, 3);
    opening.InitialVolumeFlow = 0;
    fan.Volume = 0;
    EXPECT_THROW(fan.CalcSectionLoss(THydraulic::FlagsStart, false, QString(), noAir), Exception);
    // Without this restoration a failed loop set-up would leave 100 kg/h behind as if it were a
    // calculated flow.
    EXPECT_EQ(fan.Volume, 0);
}

TEST(Hydraulic, ErrorBitsBecomeMessages) {
    RecordingSink sink;
    THydraulic e;
    e.AddCalcErrors(51, 4, "S1", 0, "desc", &sink, nullptr, &sink);
    EXPECT_TRUE(sink.messages.empty());
    // The message code is 8 plus the bit's number: bits 0, 2 and 3 give 8, 10 and 11, lowest
    // first. Bit 1 is clear, so 9 does not appear.
    e.CalcErrors = 0b1101;
    e.AddCalcErrors(51, 4, "S1", 0, "desc", &sink, nullptr, &sink);
    ASSERT_EQ(sink.messages.size(), 3u);
    EXPECT_EQ(sink.messages[0].code, 8);
    EXPECT_EQ(sink.messages[1].code, 10);
    EXPECT_EQ(sink.messages[2].code, 11);
    EXPECT_EQ(sink.messages[0].type, 51);
    EXPECT_EQ(sink.messages[0].key, 4);
    EXPECT_EQ(sink.messages[0].name, "S1");
    EXPECT_EQ(sink.messages[0].comment, "desc");
    // The address of the sink serves merely as a recognisable pointer; it must arrive unchanged.
    EXPECT_EQ(sink.messages[0].extra, &sink);
}

TEST(Hydraulic, VolumeBelowTheThresholdIsZero) {
    THydraulic e;
    // Rounding leftovers near zero read as exactly 0 whatever their sign, while 1e-9 already
    // counts as a flow.
    for (auto [in, out] : {std::pair{5e-11, 0.0}, {-5e-11, 0.0}, {1e-9, 1e-9}, {-3.0, -3.0}}) {
        e.Volume = in;
        EXPECT_EQ(e.GetVolume(), out) << in;
    }
}

TEST(Hydraulic, DefaultsCopiesAndDefaultsFromTheOptions) {
    TVQLanguages lang;
    lang.SetTextForTest("IDS_STANDARDTEMPERATURESYMBOL+0", "Outdoor");
    // Constructed after the text is set, because the constructor looks up the default temperature
    // symbol.
    THydraulic e;
    EXPECT_EQ(e.TemperatureSymbol, "Outdoor");
    EXPECT_EQ(e.Type, THydraulic::Opening);

    TProjektOptions options(false);
    options.NormalSectionStruct.ConnectionName0 = "A";
    e.Points[1].SetName("old");
    // Kind 3 just sets Kind and leaves the names alone. Kind 2 takes both names from the section
    // options, so "old" gives way to the second name there, which is empty.
    e.SetDefaults(3, &options);
    EXPECT_EQ(e.Kind, 3);
    EXPECT_EQ(e.Points[1].GetName(), "old");
    e.SetDefaults(2, &options);
    EXPECT_EQ(e.Kind, 2);
    EXPECT_EQ(e.Points[0].GetName(), "A");
    EXPECT_EQ(e.Points[1].GetName(), "");

    e.DialogReady = true;
    THydraulic copy(e);
    // The flag belongs to one object's dialog and starts out false in a copy, while the recorded
    // data is carried over in full.
    EXPECT_FALSE(copy.DialogReady);
    EXPECT_EQ(Record(copy), Record(e));
}

namespace {
// Writes the low byte first, so 100 becomes 64 00.
QByteArray I16(int v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF)); }
QByteArray F32(float v) {
    QByteArray b(4, 0);
    std::memcpy(b.data(), &v, 4);
    return b;
}
QByteArray F64(double v) {
    QByteArray b(8, 0);
    std::memcpy(b.data(), &v, 8);
    return b;
}
// The length counts the closing zero: "A" becomes 02 00 41 00.
QByteArray Str(const char* utf8) { return I16(int(strlen(utf8)) + 1) + QByteArray(utf8) + QByteArray(1, 0); }
// The length covers the payload without the four bytes of tag and length, which is what lets a
// reader skip a tag it does not know.
QByteArray Chunk(int tag, const QByteArray& payload) { return I16(tag) + I16(int(payload.size())) + payload; }

SectionSubType Piece(const char* size, float length, float d, float zeta) {
    SectionSubType p;
    p.SizeName = size;
    p.FullName = QStringLiteral("Duct ") + size;
    p.Length = length;
    p.Roughness = 0.1f;
    p.ResistValue = zeta;
    p.d = d;
    return p;
}

// Fills the recorded fields with values other than their defaults, so that a lost or misplaced
// field shows up in the bytes. It is a chimney with polynomial coefficients and a limit on
// purpose: the record keeps fields that the type's law does not use.
THydraulic Full() {
    THydraulic e = Polynomial(THydraulic::Chimney, {1, 2, 3, 4, 5, 6, 7}, 8);
    e.Points[0].SetName("A");
    e.Points[1].SetName("B");
    e.Name = "V1";
    e.a12 = 0.5f;
    e.Openeda12 = 1.5f;
    e.IsOpened = 1;
    e.l = 2.25f;
    e.h = 12;
    e.TemperatureSymbol = "T";
    e.Temperature = 21.5f;
    e.V0 = 30;
    e.InitialVolumeFlow = 40;
    e.Power = 1;
    e.Volume = 12.5;
    e.ForwardTemperature = 2;
    e.BackwardTemperature = 3;
    e.TotalPressureLoss = 4;
    e.CalcErrors = 1;
    e.Closed = 1;
    e.TreeNumber = 2;
    e.PowerLoss = 5;
    e.SubElements = {Piece("D200", 3, 0.2f, 0.5f), Piece("D160", 1.5f, 0.16f, 0)};
    return e;
}

void ExpectSameElement(const THydraulic& a, const THydraulic& b) { EXPECT_EQ(Record(a).toHex(), Record(b).toHex()); }
}  // namespace

TEST(HydraulicRecord, IsByteExactAndReadsBack) {
    const THydraulic e = Full();
    QByteArray pieces;
    for (const SectionSubType& p : e.SubElements) {
        MyMemoryStream s;
        // The piece's own bytes come from its own writer; what is checked here is that each sits
        // in a chunk 104, in list order.
        p.SaveToStream(s);
        pieces += Chunk(104, s.Data());
    }
    // The order of the values is the file format. Note that Limit, 8 here, stands between V0 and
    // InitialVolumeFlow, ahead of the seven coefficients.
    const QByteArray expected =
        Chunk(101, Str("A") + Str("B") + F64(12.5) + F32(1) + F32(2) + F32(3) + F32(4) + I16(1) + I16(1) + I16(2) +
                       F32(5)) +
        Chunk(103, I16(2) + Str("V1") + F32(0.5f) + F32(1.5f) + I16(1) + F32(2.25f) + F32(12) + Str("T") + F32(21.5f) +
                       F32(30) + F32(8) + F32(40) + F32(1) + F32(2) + F32(3) + F32(4) + F32(5) + F32(6) + F32(7)) +
        pieces + Chunk(100, {});  // the end is a chunk of its own: 64 00 00 00
    EXPECT_EQ(Record(e).toHex(), expected.toHex());

    for (int16_t version : {int16_t(0), int16_t(102), int16_t(103)}) {
        THydraulic back = Polynomial(THydraulic::Fan, {9});
        // The target starts with a foreign piece and other values, so that anything the reader
        // fails to replace is noticed.
        back.SubElements = {Piece("old", 1, 1, 1)};
        // Two further bytes follow the end chunk, as an owner's data would; the reader must leave
        // them unread.
        MyMemoryStream s(expected + I16(77));
        ASSERT_TRUE(back.LoadFromStream(s, version)) << version;
        ExpectSameElement(back, e);
        EXPECT_EQ(s.Remaining(), 2) << "the reader stops after the end chunk";
    }
    // A record without piece chunks empties the list.
    THydraulic noPieces = e;
    noPieces.SubElements.clear();
    THydraulic back = e;
    MyMemoryStream s(Record(noPieces));
    ASSERT_TRUE(back.LoadFromStream(s, 103));
    EXPECT_TRUE(back.SubElements.empty());
}

TEST(HydraulicRecord, UnknownChunksAndLongChunksAreSkippedByTheirLength) {
    const THydraulic e = Full();
    QByteArray record = Record(e);
    // A chunk of a later program in front, and two surplus bytes in the results chunk.
    const int resultsLength = int(uint8_t(record[2])) | (int(uint8_t(record[3])) << 8);
    // The payload starts behind the four header bytes, so this offset is its end. The results
    // chunk must still be at the front here, which is why the unknown chunk is prepended last.
    record.insert(4 + resultsLength, Hex("EEEE"));
    // The length grows from 42 to 44, so changing the low byte is enough.
    record[2] = char((resultsLength + 2) & 0xFF);
    record.prepend(Chunk(105, Hex("0100 0200 0300")));
    THydraulic back;
    MyMemoryStream s(record);
    ASSERT_TRUE(back.LoadFromStream(s, 103));
    ExpectSameElement(back, e);
}

TEST(HydraulicRecord, RefusedAndDamagedRecordsChangeNothing) {
    TVQLanguages lang;
    lang.SetTextForTest("IDS_VERSIONERR", "version %d");
    lang.SetTextForTest("IDS_DATAREADERROR", "read error");
    ScriptedMessageBoxes boxes;
    const THydraulic before = Full();
    THydraulic e = before;
    MyMemoryStream s(Record(Element(THydraulic::Fan)));
    EXPECT_FALSE(e.LoadFromStream(s, 101));
    ExpectSameElement(e, before);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "version 101");

    const QByteArray good = Record(Element(THydraulic::Fan));
    // The cuts fall inside the tag, inside the length, inside the first chunk's values, and one
    // byte before the end of the closing chunk. Even the last one is refused, although the
    // element's values are complete by then.
    for (int cut : {1, 3, 10, int(good.size()) - 1}) {
        MyMemoryStream damaged(good.left(cut));
        EXPECT_THROW(e.LoadFromStream(damaged, 103), Exception) << cut;
        // Values read before the fault must not show in the element, so they may be taken over
        // only once the whole record has been read.
        ExpectSameElement(e, before);
    }
    // A chunk length beyond the record.
    MyMemoryStream beyond(Hex("6700 FF7F 0100"));
    // The chunk claims 0x7FFF = 32767 bytes, and two are left.
    EXPECT_THROW(e.LoadFromStream(beyond, 103), Exception);
    ExpectSameElement(e, before);
}

TEST(HydraulicRecord, AChunkThatEndsInsideItsValuesReadsAsFarAsItGoes) {
    TVQLanguages lang;
    lang.SetTextForTest("IDS_DATAREADERROR", "read error");
    const QByteArray results = Str("A") + Str("B") + F64(12.5) + F32(1) + F32(2) + F32(3) + F32(4) + I16(1) + I16(1) +
                               I16(2) + F32(5);
    const QByteArray device = I16(2) + Str("V1") + F32(0.5f) + F32(1.5f) + I16(1) + F32(2.25f) + F32(12) + Str("T") +
                              F32(21.5f) + F32(30) + F32(8) + F32(40) + F32(1) + F32(2) + F32(3) + F32(4) + F32(5) +
                              F32(6) + F32(7);
    auto bits = [](float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u;
    };
    // Each chunk's stated length is cut by `cut` bytes: a float cut short keeps the target's missing high
    // bytes, a value with no byte left and a double cut short refuse the record.
    const struct {
        bool inResults;
        // Bytes taken off the end of the values. 4 + 6 + 16 + 3 removes the last float, three
        // 16-bit values, four floats and three bytes of the eight-byte Volume. 44 + 4 removes
        // eleven floats and the whole of the string "T".
        int cut;
        bool read;
    } cases[] = {{true, 1, true}, {true, 4, false}, {true, 4 + 6 + 16 + 3, false}, {false, 2, true},
                 {false, 44 + 4, false}};
    for (const auto& c : cases) {
        // The length is computed from the shortened payload, so the chunks after it stay readable
        // and the shortage lies within the chunk alone.
        const QByteArray record = Chunk(101, c.inResults ? results.chopped(c.cut) : results) +
                                  Chunk(103, c.inResults ? device : device.chopped(c.cut)) + Chunk(100, {});
        // -9 in the last value of either chunk marks the bytes that reading does not overwrite.
        THydraulic e = Polynomial(THydraulic::Fan, {0, 0, 0, 0, 0, 0, -9});
        e.PowerLoss = -9;
        const THydraulic before = e;
        MyMemoryStream s(record);
        // A refusal by exception and one by return value count the same here.
        bool read = false;
        try {
            read = e.LoadFromStream(s, 103);
        } catch (const Exception&) {
        }
        EXPECT_EQ(read, c.read) << c.inResults << " " << c.cut;
        if (!read) {
            ExpectSameElement(e, before);
            continue;
        }
        // Marks the high bytes that were not in the chunk. With cut 1 the mask is FF000000: 5.0 is
        // 40A00000 and -9.0 is C1100000, so the mixture is C1A00000, or -20. The comparison uses
        // bits, since such a mixture need not be a sensible number.
        const uint32_t kept = 0xFFFFFFFFu << (8 * (4 - c.cut));
        const float got = c.inResults ? e.PowerLoss : e.c[6];
        const float written = c.inResults ? 5.0f : 7.0f;
        EXPECT_EQ(bits(got), (bits(written) & ~kept) | (bits(-9.0f) & kept)) << c.inResults << " " << c.cut;
        EXPECT_EQ(e.Points[1].GetName(), "B");
        EXPECT_EQ(e.TemperatureSymbol, "T");
    }
}

TEST(HydraulicXml, AttributeOrderAndRoundTrip) {
    THydraulic e = Polynomial(THydraulic::Fan, {100, -0.5f});
    e.Points[0].SetName("A\\1");
    e.Name = "F<1>";
    // Written as 1234.568, so the XML form does not keep every digit of a flow, unlike the
    // record's eight bytes.
    e.Volume = 1234.5678;
    e.Closed = 1;
    EXPECT_EQ(Xml(e),
              QByteArray("<Hydraulic Closed=\"1\" Volume=\"1234.568\" Power=\"0\" ForwardTemperature=\"0\" "
                         "BackwardTemperature=\"0\" TotalPressureLoss=\"0\" PowerLoss=\"0\">"
                         "<Brivola Name=\"F&lt;1&gt;\" Type=\"1\" a12=\"0\" Openeda12=\"0\" IsOpened=\"0\" l=\"0\" "
                         "Limit=\"0\" InitialVolume=\"0\" h=\"0\" TemperatureSymbol=\"\" Temperature=\"0\" V0=\"0\" "
                         "c0=\"100\" c1=\"-0.5\" c2=\"0\" c3=\"0\" c4=\"0\" c5=\"0\" c6=\"0\"/>"
                         "<ConnectionPoint Index=\"0\"><Name>A\\\\1</Name></ConnectionPoint>"
                         "<ConnectionPoint Index=\"1\"><Name></Name></ConnectionPoint>"
                         "</Hydraulic>"));

    const THydraulic full = Full();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(Xml(full)));
    THydraulic back;
    back.ReadXML(doc.documentElement());
    // Everything but the results kept only in the record (error bits, tree number) comes back.
    THydraulic expected = full;
    expected.CalcErrors = 0;
    expected.TreeNumber = 0;
    // The pieces' last losses are zeroed on both sides, which leaves them out of the comparison.
    for (SectionSubType& p : expected.SubElements) p.LastLoss = 0;
    for (SectionSubType& p : back.SubElements) p.LastLoss = 0;
    ExpectSameElement(back, expected);
}

TEST(HydraulicXml, MissingPartsLeaveTheirFields) {
    THydraulic e = Full();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QByteArray("<Hydraulic Volume=\"7\"><ConnectionPoint Index=\"1\"><Name>Z</Name>"
                                          "</ConnectionPoint><ConnectionPoint Index=\"5\"><Name>no</Name>"
                                          "</ConnectionPoint><ConnectionPoint><Name>no</Name></ConnectionPoint>"
                                          "</Hydraulic>")));
    // Reading changes just what the XML holds. The point with index 5 and the one without an index
    // are passed over, so neither can land in Points[0] or outside the two points.
    e.ReadXML(doc.documentElement());
    EXPECT_EQ(e.Volume, 7);
    EXPECT_EQ(e.Points[0].GetName(), "A");
    EXPECT_EQ(e.Points[1].GetName(), "Z");
    EXPECT_EQ(e.Name, "V1");
    // Unlike a record without piece chunks, XML without pieces keeps the present list.
    EXPECT_EQ(e.SubElements.size(), 2u);
    EXPECT_EQ(e.c[6], 7);

    ASSERT_TRUE(doc.setContent(QByteArray("<Hydraulic><Brivola c3=\"x+\"/></Hydraulic>")));
    // An attribute that is present but not a number is an error, whereas a missing one is simply
    // left alone.
    EXPECT_THROW(e.ReadXML(doc.documentElement()), Exception);
}

TEST(HydraulicLaws, ChimneyAddsItsPiecesAtTheFlowPlusV0) {
    THydraulic e = Chimney(10);
    e.V0 = 50;
    e.Temperature = 20;
    e.SubElements = {Piece("D200", 3, 0.2f, 0.5f), Piece("D160", 1.5f, 0.16f, 1)};
    // With V0 = 50 the pieces see 150, -250 and 50 m³/h, so they have a loss even at zero flow.
    for (double v : {100.0, -300.0, 0.0}) {
        double pieces = 0;
        // Each piece is copied, so the calculation here works on its own pieces and leaves the
        // element's list untouched.
        for (SectionSubType p : e.SubElements) pieces += double(p.SectionPressureLoss(v + 50, 20));
        EXPECT_NEAR(e.PressureLossAt(v, kAir), pieces + kStack10, 1e-9) << v;
        // Guards the comparison above: if the pieces gave 0, it would hold even for a chimney that
        // ignored them.
        EXPECT_NE(pieces, 0) << v;
        EXPECT_EQ(e.CalcErrors, 0);
    }
}

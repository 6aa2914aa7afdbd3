// THydraulic: the hydraulic element of one air path, what lies between the two network points that a
// section joins: a window or door opening, a fan, a chimney or shaft built from duct pieces, an air inlet or
// an element given by a polynomial; with the results the network calculation leaves on it. Every section
// and every hydraulic macro owns one; the owners store it inside their own records.
//
// Units: Volume is a mass flow in kg/h (signed: its sign gives the direction from point 0 to point 1); the
// pressure-loss laws take a volume flow in m³/h (mass flow divided by the air density at the element's
// temperature) and give Pa; temperatures in °C; heights and gap lengths in m; Resistance in Pa/(kg/h)².
//
// Binary record (no version word of its own; the owner passes 102 or 103, 0 meaning 103; chunks: tag
// int16, payload length uint16, payload; little-endian):
//   101  point 0 and point 1 (item strings); Volume float64; Power, ForwardTemperature, BackwardTemperature,
//        TotalPressureLoss float32; CalcErrors, Closed, TreeNumber int16; PowerLoss float32
//   103  Type int16; Name item string; a12, Openeda12 float32; IsOpened int16; l, h float32;
//        TemperatureSymbol item string; Temperature, V0, Limit, InitialVolume float32; c0..c6 float32
//   104  one chunk per duct piece, in list order: the SectionSubType record
//   100  end, no payload
// Each chunk is read within its stated length (the rest skipped); chunks of other tags are skipped. The
// record is read apart and taken over only when whole.
//
// XML form (attribute order fixed, numbers with 7 significant digits):
//   <Hydraulic Closed= Volume= Power= ForwardTemperature= BackwardTemperature= TotalPressureLoss= PowerLoss=>
//     <Brivola Name= Type= a12= Openeda12= IsOpened= l= Limit= InitialVolume= h= TemperatureSymbol=
//              Temperature= V0= c0= .. c6=> <SectionSubType .../> ... </Brivola>
//     <ConnectionPoint Index="0">..</ConnectionPoint> <ConnectionPoint Index="1">..</ConnectionPoint>
//   </Hydraulic>
#pragma once
#include "devicedb/Sectionsubtype.h"
#include "project/Connectionpoint.h"

#include <QString>
#include <cstdint>
#include <vector>

class AirDensitySource;
class CalcMessageSink;
class MyMemoryStream;
class QDomElement;
class QXmlStreamWriter;
class TDataModuleForm;
class TProjektOptions;

class THydraulic {
public:
    // Element types.
    enum Types : int16_t { Opening = 0, Fan = 1, Chimney = 2, AirInlet = 3, Other = 4 };

    // Flag bits of CalcSectionLoss.
    static constexpr int16_t ClearErrors = 1;
    static constexpr int16_t ComputeLoss = 4;
    static constexpr int16_t ComputeResistance = 8;
    // Network evaluation: a flow of exactly 0 is evaluated by the element's law at 0 and stays 0, instead
    // of being replaced by the starting flow (which would show a phantom flow and pressure step on a
    // section that carries nothing).
    static constexpr int16_t NetworkFlow = 16;
    // The calls of the callers.
    static constexpr int16_t FlagsReset = 3;           // clear the error bits
    static constexpr int16_t FlagsSection = 7;         // section item and dialog: loss at the current flow
    static constexpr int16_t FlagsStart = 15;          // loop set-up: loss and resistance at the starting flow
    static constexpr int16_t FlagsResidual = 1 | 2 | 4 | NetworkFlow;  // each residual evaluation (23)
    static constexpr int16_t FlagsPressures = 4 | NetworkFlow;         // node pressures after the solution (20)

    // Calculation error bits (bit b is reported as message 8 + b, text IDS_HYDRAULICCALCERRORS+b).
    static constexpr int16_t ErrorArithmetic = 1;  // the element's own law gave no finite value
    static constexpr int16_t ErrorPiece = 2;       // a duct piece's loss failed or gave no finite value

    // Record versions the owners pass.
    static constexpr int16_t RecordVersion = 103;
    static constexpr int16_t OldRecordVersion = 102;

    static constexpr double Gravity = 9.81;  // m/s²

    THydraulic();
    THydraulic(const THydraulic& other);
    THydraulic& operator=(const THydraulic& other);
    // Moves take the texts and pieces over instead of copying them; the moved-from element stays valid.
    THydraulic(THydraulic&& other) noexcept;
    THydraulic& operator=(THydraulic&& other) noexcept;

    int32_t Kind = 2;  // 0 producer, 1 consumer, 2 normal section (every element of this system); not stored
    TConnectionPoint Points[2];
    int16_t Type = Opening;
    QString Name;           // device or opening chosen from the device database
    float a12 = 0;          // gap coefficient of the closed opening, m³/h per m at 1 Pa
    float Openeda12 = 0;    // gap coefficient of the opened opening
    int16_t IsOpened = 0;   // nonzero: Openeda12 applies
    float l = 0;            // gap length, m
    std::vector<SectionSubType> SubElements;  // duct pieces of a chimney or shaft
    float h = 0;            // height of a chimney or shaft, m
    QString TemperatureSymbol;
    float Temperature = 0;  // air temperature in the element, °C
    float V0 = 0;           // additional volume flow through a chimney or shaft, m³/h
    float c[7] = {};        // polynomial of pressure (Pa) against volume flow (m³/h), c[0] the constant term
    float Limit = 0;        // volume flow beyond which the polynomial is extrapolated, m³/h; 0 = none
    float InitialVolumeFlow = 0;  // starting volume flow given by the user, m³/h; 0 = by type (XML/record
                                  // name "InitialVolume")
    float Power = 0;        // W (kept, not computed)
    double Volume = 0;      // mass flow, kg/h
    float ForwardTemperature = 0;
    float BackwardTemperature = 0;
    float Resistance = 0;   // pressure loss over the square of the mass flow; not stored
    float TotalPressureLoss = 0;  // Pa at Volume
    // The same loss before it was rounded to TotalPressureLoss's single precision; not stored. The loop
    // residuals are summed from it: a loop's residual is often the small difference of large losses, which
    // single-precision losses would leave with a rounding noise of some 1e-5 Pa.
    double UnroundedPressureLoss = 0;
    float PowerLoss = 0;
    int16_t CalcErrors = 0;
    int16_t Closed = 0;     // nonzero: shut off in the current operating mode
    int16_t TreeNumber = 0;
    QString MacroPath;      // values of the connection names' macros; not stored
    QString MacroPartPath;
    QString MacroItemName;
    bool DialogReady = false;  // bound to an open section dialog; not copied

    // Every field back to its default, except Kind and Resistance.
    void Defaults();
    // Kind := kind; for kinds 0..2 the connection names of the options' defaults of that kind, when one is
    // given. (The default macro named there is not applied.)
    void SetDefaults(int kind, const TProjektOptions* options);
    void SetDefaults(int kind);  // with the open project's options

    void SaveToStream(MyMemoryStream& stream) const;
    // Versions 102 and 103 (0 = 103); any other shows IDS_VERSIONERR and returns false, changing nothing.
    // Damaged data raises the data-read error and changes nothing.
    bool LoadFromStream(MyMemoryStream& stream, int16_t version);
    // The same read straight into this element, for a caller that reads into a scratch element of its own:
    // damaged data may leave part of the record read. A wrong version still changes nothing.
    bool LoadFromStreamInPlace(MyMemoryStream& stream, int16_t version);
    void WriteXML(QXmlStreamWriter& writer) const;
    // Missing attributes leave their fields; a number the numeric input refuses raises its exception.
    void ReadXML(const QDomElement& element);
    // The element adds no lines to the macro text record.
    void WriteText(QString&) const {}

    double GetVolume() const;
    float GetPressureLoss() const { return TotalPressureLoss; }
    // A window or door opening whose gap passes no air (permeability or gap length 0): it is left out of
    // the calculation as a closed element is, and carries no flow.
    bool IsSealed() const;

    // The pressure loss (Pa) at the signed volume flow v (m³/h), by Type. A law that gives no finite value
    // (or a duct piece that fails) sets the error bit and yields the sum accumulated before the faulting
    // step. The air density raises its exception to the caller.
    double PressureLossAt(double v, const AirDensitySource& air);
    double PressureLossAt(double v);
    // Sets Volume to the starting mass flow (kg/h) and returns it.
    double InitialVolume(const AirDensitySource& air);
    double InitialVolume();
    // The calculation step (flags above). Returns true. Air-density errors pass to the caller.
    bool CalcSectionLoss(int16_t flags, bool log, const QString& text, const AirDensitySource& air);
    bool CalcSectionLoss(int16_t flags, bool log, const QString& text);
    // Temperature := the value of TemperatureSymbol in the options; unchanged (after a message) when the
    // symbol cannot be resolved.
    void ResolveTemperature(const TProjektOptions& options);
    void ResolveTemperature();
    // One message (code 8 + b) per set error bit b into sink, with the group path of the owner group (group
    // kind = item kind - 1, separator "\").
    void AddCalcErrors(int16_t kind, int32_t groupKey, const QString& name, int16_t flag, const QString& description,
                       void* extra, const TDataModuleForm* store, CalcMessageSink* sink) const;
    // With the open project's store and the installed message list.
    void AddCalcErrors(int16_t kind, int32_t groupKey, const QString& name, int16_t flag, const QString& description,
                       void* extra) const;

    // The name of point i with the element's macro values expanded (item macros included).
    QString ExpandedPointName(int i) const;
    // Both expanded end names; the macro texts are those of the active language, fetched by the caller.
    void GetEndPointNames(QString& name0, QString& name1, const TPathMacroTexts& macros) const;

private:
    // Copies or moves every field but DialogReady, which stays with this element.
    template <class Source> void assignFields(Source&& other);
    double polynomial(double x) const;
    // k of the opening law: the gap coefficient of the current state times the gap length, as a float.
    float OpeningCoefficient() const;
};

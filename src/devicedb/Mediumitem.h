// MediumDBItem (type code 10): a fluid described by named characteristic curves over the temperature (°C):
// "ro" density in kg/m³ (at 101.325 kPa for air), "nu" kinematic viscosity in m²/s, "C" specific heat
// capacity in J/(kg·K), and any others the data holds. A curve (MediumFunction) is a polynomial, its first
// coefficient belonging to the highest power, or a table of points through which one polynomial of degree
// n-1 passes (Neville's scheme; few points, or it oscillates). Evaluation does not clamp to the range.
//
// Record (little-endian, packed by the item base):
//   version int16 (1) | TempMin float | TempMax float | [medium type int16, version >= 1] | count int16 |
//   count x { name: 8-bit string (int16 length + 1, bytes, NUL) | mode int16 | n int16 |
//             mode 0: n floats (coefficients) ; mode 1: n pairs of floats (temperature, value) }
// Device XML:
//   <TermaxoDBMedium Type="air|water|gas|liquid"> <ItemHeader>...</ItemHeader>
//     <TempMin>-30</TempMin><TempMax>80</TempMax>
//     <Characteristic Mode="polinom"><Name>ro</Name><PolinomValue>..</PolinomValue>...</Characteristic>
//     <Characteristic Mode="pointarray"><Name>C</Name>
//       <PointItem><Temperature>..</Temperature><PointValue>..</PointValue></PointItem>...</Characteristic>
//   </TermaxoDBMedium>
// A point table read from XML must have as many temperatures as values and no temperature twice.
#pragma once
#include "devicedb/Dbcachemap.h"
#include "devicedb/Devicedbitem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class MediumFunction {
public:
    enum Mode : int16_t { Polynomial = 0, PointTable = 1 };

    QByteArray Name;
    int16_t Mode = Polynomial;
    QList<float> Coefficients;
    QList<float> Temperatures;
    QList<float> Values;

    // The curve's value at x (°C); 0 for a curve without coefficients or points and for an unknown mode.
    double EvaluateMediumFunction(double x) const;
    // On a Characteristic start tag. Raises Exception on a bad number or a point table that is not one.
    bool ReadXML(TDeviceXmlParser& parser);
    void WriteXML(TXMLWriter& writer) const;
    void SaveToStream(MemoryStream& stream) const;
    void LoadFromStream(MemoryStream& stream);
};

class MediumDBItem : public DeviceDBItem {
public:
    enum MediumType : int16_t { Air = 0, Water = 1, Gas = 2, Liquid = 3, Unknown = 4 };

    MediumDBItem(const QString& name, const QString& groupPath);

    bool ReadXML(TDeviceXmlParser& parser) override;
    void WriteXML(TXMLWriter& writer) override;
    int SaveToStream(MyMemoryStream& stream) override;
    int LoadFromStream(MyMemoryStream& stream) override;
    void ShowView(QObject* owner) override;
    DeviceTreeSink::Node AddToTree(DeviceTreeSink& tree, DeviceTreeSink::Node parent) override;

    // Index of the first curve with exactly that name, -1 when none.
    int FindFunction(const QByteArray& name) const;
    // The value of the named curve at x; 0 when the medium has no such curve.
    double Evaluate(const QByteArray& name, double x) const;

    int16_t Version = 1;
    float TempMin = 0;
    float TempMax = 0;
    int16_t Type = Liquid;
    std::vector<std::unique_ptr<MediumFunction>> Characteristics;
};

// The names of the medium types ("air", "water", "gas", "liquid"); "" for another index.
QString MediumTypeName(int type);

// The media cache of the run.
TDBCacheMap<MediumDBItem>& MediumCache();

// The properties of a medium at one temperature, taken from the device database's medium of that name
// through the media cache. Returns false (the values unchanged) when the database holds no such medium; a
// curve the medium lacks gives 0. Loading errors pass on.
bool EvaluateMediumProperties(const QString& name, float temperature, float& density, float& viscosity,
                              float& heatCapacity);

// The name of the air medium item in the device database (the key text itself, not its language text).
inline const QString kAirMediumName = QStringLiteral("IDS_AIR");
// The properties a medium object holds before any medium is found: water at 90 °C.
inline constexpr float kDefaultMediumTemperature = 90.0f;    // °C
inline constexpr float kDefaultMediumDensity = 965.4f;       // kg/m³
inline constexpr float kDefaultMediumViscosity = 3.242e-7f;  // m²/s
inline constexpr float kDefaultMediumHeatCapacity = 4205.0f; // J/(kg·K)

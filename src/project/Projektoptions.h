// The project options: outdoor pressure and the six standard temperatures, the user's temperature symbols,
// the operating modes and the hydraulic defaults of new producers, consumers and normal sections. They live
// in the project file's kind-1 entry, travel as the XML element ProjektOptions (project export and import,
// project settings files *.tqn) and give every pressure-loss law its air density.
//
// Kind-1 record (little-endian; floats IEEE single; chunks: tag int16, payload length uint16, payload):
//   version int16 = 15 (13 and 14 are read, their item strings as code page 1250)
//   chunk 7  once per operating mode: Name item string, ID int16, count int16, count x (name, float value)
//   chunk 8  once: pOut, tOut, tHeatedRoom, tNotHeatedRoom, tStaircase, tChimney, tTunnel (7 floats)
//   chunk 9  once per user temperature symbol: Name item string, Value float
//   kept chunks: chunks of unknown tags exactly as read (tag, length, payload)
//   end tag int16 0
// The hydraulic defaults are not in the record.
// Reading checks the version first and builds the new state apart: a refused or damaged record leaves the
// object as it was. Each chunk is read within its stated length and the rest of it skipped, so a chunk of
// an unexpected length never shifts the next one. A record refused for its version is never overwritten
// by SaveToProject (it may come from a newer program).
//
// XML form (attribute order fixed, written with QXmlStreamWriter):
//   <ProjektOptions>
//     <Producer TubeType="" IsolationType="" DefaultMakro="" ConnectionName0="" ConnectionName1=""/>
//     <Consumer .../> <NormalSection .../>
//     <OperatingMode Name="" ID="1"/> ...            (modes in order)
//     <TemperatureSymbol Name="" Value="12.5"/> ...  (user symbols, 7 significant digits)
//   </ProjektOptions>
// The project export writes the whole options: the attributes pOut, tOut, tHeatedRoom, tNotHeatedRoom,
// tStaircase, tChimney and tTunnel on ProjektOptions, and each mode's temperatures as its
// <TemperatureSymbol Name="" Value=""/> children. Reading takes them wherever they are present.
// Project settings file: <VistrelProjektSettings><ProjektOptions>...</ProjektOptions></VistrelProjektSettings>
#pragma once
#include "project/Airdensity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class MyMemoryStream;
class QDomElement;
class QXmlStreamWriter;
class TDataModuleForm;

class TTemperatureSymbol {
public:
    TTemperatureSymbol() = default;
    TTemperatureSymbol(QString name, float value) : Name(std::move(name)), Value(value) {}

    QString Name;
    float Value = 0;  // °C

    bool operator==(const TTemperatureSymbol&) const = default;
    // A version below 15 switches the stream to code page 1250 texts; a version outside 13..15 reads
    // nothing and returns false.
    bool LoadFromStream(MyMemoryStream& stream, int16_t version);
    void SaveToStream(MyMemoryStream& stream) const;
    void ReadXML(const QDomElement& element);
    void WriteXML(QXmlStreamWriter& writer) const;
};

class TOperatingMode {
public:
    QString Name;
    int16_t ID = 0;
    // The mode's value per symbol name: standard temperature k under "StandardTemperatures_k", user
    // symbols under their own names.
    std::vector<TTemperatureSymbol> Temperatures;

    bool operator==(const TOperatingMode&) const = default;
    bool LoadFromStream(MyMemoryStream& stream, int16_t version);
    void SaveToStream(MyMemoryStream& stream) const;
    // The mode's temperatures come from its TemperatureSymbol children, when it has any.
    void ReadXML(const QDomElement& element);
    // withTemperatures: the mode's temperatures as TemperatureSymbol children (the project export).
    void WriteXML(QXmlStreamWriter& writer, bool withTemperatures = false) const;

    // The first entry named like symbol gives its value; without one the value stays.
    void GetTemperature(TTemperatureSymbol& symbol) const;
    void ClearTemperatures() { Temperatures.clear(); }
    void AddTemperature(const TTemperatureSymbol& symbol) { Temperatures.push_back(symbol); }
};

// The defaults that new elements of one kind take over (the dialog binding lives with the dialog).
class HydraulicOptions {
public:
    QString TubeType;
    QString IsolationType;
    QString DefaultMakro;     // name of a hydraulic macro of the project
    QString ConnectionName0;  // name patterns, may hold path macros
    QString ConnectionName1;

    bool operator==(const HydraulicOptions&) const = default;
    // Takes each of the five attributes that the element has; missing ones leave their field.
    void ReadXML(const QDomElement& element);
    // Writes an element of that name with all five attributes in the order above.
    void WriteXML(const QString& elementName, QXmlStreamWriter& writer) const;
};

class TProjektOptions : public AirDensitySource {
public:
    static constexpr int16_t RecordVersion = 15;
    static constexpr int16_t RecordKind = 1;
    static constexpr int StandardTemperatureCount = 6;

    // The defaults, then the program options' default settings file when one is named. A settings file
    // that cannot be read is reported in a warning box and the defaults stay.
    TProjektOptions();
    // The defaults only (readDefaultsFile false), for copies and tests.
    explicit TProjektOptions(bool readDefaultsFile);

    QByteArray KeptChunks;  // chunks of unknown tags as read: tag, length, payload
    HydraulicOptions ProducerStruct;
    HydraulicOptions ConsumerStruct;
    HydraulicOptions NormalSectionStruct;
    std::vector<TOperatingMode> OperatingModes;
    float pOut = 101.3f;  // outdoor air pressure, kPa
    float tOut = -15;     // °C
    float tHeatedRoom = 20;
    float tNotHeatedRoom = 16;
    float tStaircase = 10;
    float tChimney = 100;
    float tTunnel = 20;
    std::vector<TTemperatureSymbol> TemperatureSymbols;

    // The seven floats as one array: 0 pOut, 1..6 the standard temperatures 0..5.
    float& FloatAt(int index);
    float FloatAt(int index) const;
    float& StandardTemperature(int k) { return FloatAt(k + 1); }
    float StandardTemperature(int k) const { return FloatAt(k + 1); }
    // Display name of standard temperature k (language text of IDS_STANDARDTEMPERATURESYMBOL+k).
    static QString StandardTemperatureName(int k);
    // The standard temperature whose display name text is, in the interface language or else in any other
    // loaded language; -1 when text names none.
    static int StandardTemperatureIndex(const QString& text);
    // The name under which an operating mode stores standard temperature k.
    static QString StandardTemperatureModeName(int k);

    // The kind-1 entry of the store. Without an entry loading changes nothing and returns true; saving
    // creates the entry. Loading returns false (with the version message) for a refused record.
    bool LoadFromProject(TDataModuleForm* store);
    bool SaveToProject(TDataModuleForm* store, bool ownStep);
    // The record itself. An empty record changes nothing and gives true. Damaged data raises the
    // data-read error; the object then stays unchanged.
    bool LoadFromRecord(const QByteArray& record);
    QByteArray SaveToRecord() const;
    // True after a record was refused for its version (until a record is read successfully).
    bool RecordRefused() const { return recordRefused_; }
    // Why the project cannot be calculated while the record is refused (the record, its file and version
    // named); empty when the record was read.
    QString CalculationRefusal() const;

    // Reads a ProjektOptions element (the element itself). Modes and symbols are appended; a mode whose
    // name is already present is not added again but takes the file's temperatures when the file gives any;
    // a symbol of a present name takes the new value; an appended mode whose id is in use (or not positive)
    // gets a new id. The pressure and the standard temperatures are taken where the element carries them.
    void ReadXML(const QDomElement& element);
    // whole: also the pressure, the standard temperatures and the modes' temperatures (the project export;
    // settings files leave them out).
    void WriteXML(QXmlStreamWriter& writer, bool whole = false) const;
    // Project settings files. Reading adds the file's modes and symbols to those present; a missing or
    // malformed file raises Exception. Writing is a safe write (temporary file, then rename).
    // Settings files are a few kilobytes; a larger file is refused before it is read.
    static constexpr qint64 MaxSettingsFileSize = 16ll << 20;
    void ReadSettingsFile(const QString& fileName);
    void WriteSettingsFile(const QString& fileName) const;
    QByteArray SettingsFileBytes() const;

    // Density of air in kg/m³ at t (°C): the device database's medium "IDS_AIR" at t, scaled by pOut/101.3.
    // Raises Exception when pOut is not positive, when the device database holds no "IDS_AIR" or when
    // its density is not a positive number.
    double AirDensity(double t) const override;

    // The value of a temperature symbol: a standard temperature's display name (in any loaded language,
    // see StandardTemperatureIndex), a user symbol's name or a number (or expression). False, leaving value,
    // when the text is none of these.
    bool FindTemperatureSymbol(const QString& text, float* value) const;
    // FindTemperatureSymbol; when it fails, also shows IDS_TEMPERATURESYMBOLERROR and the text.
    bool ResolveTemperatureSymbol(const QString& text, float* value) const;
    // Adds the six standard names and then the user symbols' names to items, each only when not present.
    void FillTemperatureSymbolCombo(QStringList& items) const;

    // Operating-mode lookups.
    int16_t NewOperatingModeId() const;
    int16_t FindOperatingModeId(const QString& name) const;
    TOperatingMode* FindOperatingMode(int16_t id);

private:
    void readRecordBody(MyMemoryStream& stream, int16_t version);
    bool recordRefused_ = false;
    int refusedVersion_ = 0;
    QString recordSource_;   // the project file the record is being read from, for the messages
    QString refusedSource_;  // the project file whose record was refused
};

// The options of the open project (owned by the main window; null when no project is open).
extern TProjektOptions* CurrentProjektOptions;

// Values no building has. The lowest temperature there is (°C) and the largest length or height (m) a
// section of a building can have.
constexpr double AbsoluteZero = -273.15;
constexpr double MaxBuildingLength = 10000;
// Raise Exception naming field (IDS_BELOWABSOLUTEZERO, IDS_LENGTHOUTOFRANGE) for a temperature below
// absolute zero, and for a length or height whose size exceeds MaxBuildingLength (or is no number).
void CheckTemperatureValue(double t, const QString& field);
void CheckBuildingLength(double length, const QString& field);

// TNetwork: the calculated network of the open project. It holds the network settings (the connection
// point where the network is fed, the pressure there, the points left out of the calculation) and the
// graph, and offers what the calculate command drives: load the settings, check, calculate, store the
// results.
//
// Store entry: kind 60, name "Network", in the root group. Record (little-endian):
//   version   int16   53 when written; 52 and 53 are read (52 holds code page 1250 strings)
//   block 0   int16 tag 0, uint16 length, the network body
//   end       int16   1
// Network body:
//   chunk 401  name of connection point 0, name of connection point 1 (item strings); PressureOrigin1,
//              PressureOrigin2 (float32, Pa); three reserved 32-bit values; count n (int16); n excluded
//              point names (item strings)
//   chunk 402  Options (int16)
//   end        int16 400
// Every block and chunk is read within its stated length; unknown ones are skipped. A record is read into
// a copy and taken over only when it was read whole, so a damaged record leaves the network as it was.
//
// XML: <Network PressureOrigin1="" PressureOrigin2="" Options=""> (7 significant digits)
//        <ConnectionPoint Index="0">..</ConnectionPoint> <ConnectionPoint Index="1">..</ConnectionPoint>
//        <DisabledConnectionName>escaped name</DisabledConnectionName> ...
//      </Network>
#pragma once
#include "calc/Networkgraf.h"
#include "project/Connectionpoint.h"

#include <QStringList>
#include <cstdint>

class AirDensitySource;
class MyMemoryStream;
class QDomElement;
class QXmlStreamWriter;
class TCalcRun;
class TDataModuleForm;
class TProjektOptions;
class TUsedMaterial;

// The settings of a network, as its record and its XML element hold them.
struct TNetworkSettings {
    // Point 0 is the connection point of the network (the root of the tree); point 1 is stored only.
    TConnectionPoint ConnectionPoints[2];
    QStringList ExcludedNames;  // sections with an end of one of these names are left out
    float PressureOrigin1 = 0;  // Pa, at connection point 0
    float PressureOrigin2 = 0;  // Pa, stored only
    int32_t Reserved[3] = {};   // stored in the record only
    int16_t Options = 0;        // stored; no bit is interpreted
};

class TNetwork : public TNetworkSettings {
public:
    static constexpr int16_t RecordKind = 60;
    static constexpr int16_t RecordVersion = 53;
    static constexpr int16_t OldRecordVersion = 52;

    TNetwork();
    ~TNetwork();
    TNetwork(const TNetwork&) = delete;
    TNetwork& operator=(const TNetwork&) = delete;

    TNetworkGraf Graf;

    // The calculation's project: the store (null: the open project's), the options that resolve the
    // temperature symbols (null: the open project's) and the air density (null: the options).
    void SetProject(TDataModuleForm* store, const TProjektOptions* options, const AirDensitySource* air = nullptr);
    TDataModuleForm* Store() const;
    const TProjektOptions* ProjectOptions() const;

    bool LoadFromProject(TDataModuleForm* store);
    bool LoadFromStream(MyMemoryStream& stream, int16_t version);
    bool SaveToStream(MyMemoryStream& stream) const;
    // False, and nothing written, when the record cannot be built (its body must fit the 16-bit block
    // length).
    bool SaveToProject(TDataModuleForm* store) const;
    void WriteXML(QXmlStreamWriter& writer) const;
    // A number that the numeric input refuses raises its error; the network then keeps what it had.
    bool ReadXML(const QDomElement& network);

    // The graph built from the project's sections and checked into the error list; true when no error
    // (codes 5 to 7) was found. Unreached sections (code 4) do not fail it.
    bool Check();
    // Solves the checked network and computes the point pressures. Raises when the air density cannot be
    // had (before any result changes) or when the relaxation value in the registry is no number. After a
    // failed check (or before any) nothing is calculated and the result is false.
    bool Calculate();
    void Solve(TCalcRun& run);
    // Saves the network record and every loaded section whose store entry still exists. Only a calculated
    // network has results to store: otherwise nothing is written and the result is false.
    bool StoreResults();
    // Saves one loaded section (an edit of a network without results), when its store entry still exists.
    bool StoreSection(const TGrafEdge& edge);
    bool CheckPassed() const { return checkPassed_; }
    bool IsCalculated() const { return calculated_; }
    // True when every looped sub-network of the last calculation converged.
    bool Converged() const;

    float PressureDifference(const QString& name1, const QString& name2) const;
    void CollectUsedMaterials(TUsedMaterial* list) const;

private:
    const AirDensitySource& AirSource() const;
    // Evaluates the air density at every loaded element's temperature, so that a missing air medium is
    // reported before anything is calculated.
    void CheckAirDensity(const AirDensitySource& air) const;

    TDataModuleForm* store_ = nullptr;
    const TProjektOptions* options_ = nullptr;
    const AirDensitySource* air_ = nullptr;
    bool checkPassed_ = false;
    bool calculated_ = false;
};

// Reads a network body (version 52 or 53) into settings; any other version shows the version warning and
// gives false. Damaged data raises the data-read error.
bool ReadNetworkBody(MyMemoryStream& stream, int16_t version, TNetworkSettings& settings);

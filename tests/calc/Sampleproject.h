// The sample project shipped as examples/Minta.kvo: a two-storey house with a stairwell, built through the
// model's own operations (new project, store steps, the items' SaveToProject, the operating-mode operations
// and tables of the mode editor, the network settings record), so that the file is what a user of the
// program would have made.
//
// The house: on the ground floor ("Földszint") a living room, a kitchen and a study, on the first floor
// ("Emelet") a bedroom, a children's room and a bathroom; every room has a window to the outdoor air at its
// level and a door to the stairwell or to the living room; the entrance door leads from the outdoor air into
// the stairwell. A ventilation shaft rises from the stairwell's upper level to the roof ("Tető").
//
// Vertical air paths are chimney-type elements with point 0 at their lower end: the loss of such an element
// from its lower to its upper end is the weight of its own air column plus its friction. The outdoor air
// is therefore modelled as columns too (between the outdoor points at ground, first-floor and roof level),
// so that the driving pressure of the shaft is the difference of the indoor and the outdoor columns: in
// winter the warm shaft draws upward, in summer the shaft is cooler than the outdoor air and draws downward.
// The outdoor columns have no friction; they carry the air that leaves at one level back to the connection
// point, which closes the mass balance of the outdoor points.
//
// Operating modes: "Tél" (winter, -15 °C outside, windows closed: their gaps only) and "Nyár" (summer,
// 28 °C outside, windows opened); "Tél" is applied when the file is written. The network settings name the
// outdoor point "Külső" as the connection point.
//
// The file is written without a date and without planner lines, so the same code gives the same bytes.
// The temperature symbols are the Hungarian names of the standard temperatures (the program's default
// language) and one user symbol; the language manager must hold the Hungarian texts while the project is
// built.
#pragma once
#include "calc/Network.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "project/Myprojektdb.h"
#include "project/Newprojekt.h"
#include "project/Operatingmode.h"
#include "project/Point.h"
#include "project/Programsettings.h"
#include "project/Projektdata.h"
#include "project/Projektoptions.h"
#include "project/Section.h"
#include "project/Stringgrid.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace Sample {

inline const QString FileName = QStringLiteral("Minta.kvo");
inline const QString ConnectionPoint = QStringLiteral("Külső");
inline const QString Winter = QStringLiteral("Tél");
inline const QString Summer = QStringLiteral("Nyár");
inline const QString Shaft = QStringLiteral("Szellőzőkémény");

// The groups of sections and points, one per floor and one for the roof.
inline const QString GroundFloor = QStringLiteral("Földszint");
inline const QString FirstFloor = QStringLiteral("Emelet");
inline const QString Roof = QStringLiteral("Tető");

// The temperature symbols (the Hungarian names of the standard temperatures, and a user symbol).
inline const QString OutdoorAir = QStringLiteral("Külső");
inline const QString HeatedRoom = QStringLiteral("Fűtött helyiség");
inline const QString Staircase = QStringLiteral("Lépcsőház");
inline const QString ShaftAir = QStringLiteral("Akna");
inline const QString BathSymbol = QStringLiteral("Fürdőszoba");

struct PointData {
    QString group, name, x, y;
    float level;  // m above the ground floor
    QString comment;
};

inline const std::vector<PointData>& Points() {
    static const std::vector<PointData> points = {
        {GroundFloor, "Külső", "0", "20", 0, "Szabad levegő a földszint magasságában"},
        {GroundFloor, "Nappali", "12", "16", 0, "Fűtött helyiség, 28 m²"},
        {GroundFloor, "Konyha", "12", "24", 0, "Fűtött helyiség, 12 m²"},
        {GroundFloor, "Dolgozószoba", "24", "24", 0, "Fűtött helyiség, 10 m²"},
        {GroundFloor, "Lépcsőház, földszint", "36", "20", 0, "A lépcsőház alsó szintje, a bejárattal"},
        {FirstFloor, "Külső, emelet", "0", "8", 3, "Szabad levegő az emelet magasságában"},
        {FirstFloor, "Hálószoba", "12", "4", 3, "Fűtött helyiség, 16 m²"},
        {FirstFloor, "Gyerekszoba", "12", "12", 3, "Fűtött helyiség, 12 m²"},
        {FirstFloor, "Fürdőszoba", "24", "12", 3, "Fűtött helyiség, 8 m²"},
        {FirstFloor, "Lépcsőház, emelet", "36", "8", 3, "A lépcsőház felső szintje, a szellőzőkémény alja"},
        {Roof, "Külső, tető", "18", "0", 7.5f, "Szabad levegő a szellőzőkémény torkolatánál"},
    };
    return points;
}

// The air paths.
enum class Path { Window, Door, EntranceDoor, OutdoorColumn, Stair, VentShaft };

struct SectionData {
    QString group, name, from, to;  // from: point 0 (the lower end of a vertical path)
    Path path;
    float size;  // gap length (m) of an opening, height (m) of a vertical path
    QString symbol, device, comment;
};

inline const std::vector<SectionData>& Sections() {
    static const std::vector<SectionData> sections = {
        {GroundFloor, "Nappali ablak", "Külső", "Nappali", Path::Window, 7.8f, HeatedRoom, "Ablak 240x150",
         "Kétszárnyú bukó-nyíló ablak"},
        {GroundFloor, "Konyha ablak", "Külső", "Konyha", Path::Window, 4.8f, HeatedRoom, "Ablak 120x120", ""},
        {GroundFloor, "Dolgozószoba ablak", "Külső", "Dolgozószoba", Path::Window, 5.4f, HeatedRoom,
         "Ablak 120x150", ""},
        {GroundFloor, "Bejárati ajtó", "Külső", "Lépcsőház, földszint", Path::EntranceDoor, 6.2f, Staircase,
         "Ajtó 100x210", "Hőszigetelt bejárati ajtó"},
        {GroundFloor, "Konyhaajtó", "Nappali", "Konyha", Path::Door, 6.0f, HeatedRoom, "Ajtó 90x210", ""},
        {GroundFloor, "Nappali ajtó", "Nappali", "Lépcsőház, földszint", Path::Door, 6.0f, HeatedRoom,
         "Ajtó 90x210", ""},
        {GroundFloor, "Dolgozószoba ajtó", "Dolgozószoba", "Lépcsőház, földszint", Path::Door, 6.0f, HeatedRoom,
         "Ajtó 90x210", ""},
        {FirstFloor, "Hálószoba ablak", "Külső, emelet", "Hálószoba", Path::Window, 5.4f, HeatedRoom,
         "Ablak 120x150", ""},
        {FirstFloor, "Gyerekszoba ablak", "Külső, emelet", "Gyerekszoba", Path::Window, 5.4f, HeatedRoom,
         "Ablak 120x150", ""},
        {FirstFloor, "Fürdőszoba ablak", "Külső, emelet", "Fürdőszoba", Path::Window, 3.0f, BathSymbol,
         "Ablak 60x90", ""},
        {FirstFloor, "Hálószoba ajtó", "Hálószoba", "Lépcsőház, emelet", Path::Door, 6.0f, HeatedRoom,
         "Ajtó 90x210", ""},
        {FirstFloor, "Gyerekszoba ajtó", "Gyerekszoba", "Lépcsőház, emelet", Path::Door, 6.0f, HeatedRoom,
         "Ajtó 90x210", ""},
        {FirstFloor, "Fürdőszoba ajtó", "Fürdőszoba", "Lépcsőház, emelet", Path::Door, 5.6f, BathSymbol,
         "Ajtó 80x200", "Szellőzőráccsal"},
        {FirstFloor, "Lépcső", "Lépcsőház, földszint", "Lépcsőház, emelet", Path::Stair, 3.0f, Staircase,
         "Lépcsőtér", "A lépcsőház légtere a két szint között"},
        {FirstFloor, "Külső légoszlop, emelet", "Külső", "Külső, emelet", Path::OutdoorColumn, 3.0f, OutdoorAir,
         "", "A szabad levegő oszlopa a földszinttől az emeletig"},
        {Roof, "Szellőzőkémény", "Lépcsőház, emelet", "Külső, tető", Path::VentShaft, 4.5f, ShaftAir,
         "Falazott kürtő 25x25", "A lépcsőház szellőzése a tető fölé"},
        {Roof, "Külső légoszlop, tető", "Külső, emelet", "Külső, tető", Path::OutdoorColumn, 4.5f, OutdoorAir,
         "", "A szabad levegő oszlopa az emelettől a kémény torkolatáig"},
    };
    return sections;
}

// The temperatures of the two modes, in the rows of the mode editor: the six standard temperatures (outdoor,
// heated room, unheated room, staircase, chimney, shaft), then the user symbol.
inline const std::vector<float>& ModeTemperatures(const QString& mode) {
    static const std::vector<float> winter = {-15, 20, 16, 15, 100, 15, 24};
    static const std::vector<float> summer = {28, 24, 24, 22, 100, 20, 26};
    return mode == Winter ? winter : summer;
}

inline float LevelOf(const QString& point) {
    for (const PointData& p : Points())
        if (p.name == point) return p.level;
    throw Exception(QStringLiteral("no sample point ") + point);
}

inline THydraulic ElementOf(const SectionData& s, const TProjektOptions& options) {
    THydraulic h;
    h.SetDefaults(2, &options);
    h.Points[0].SetName(s.from);
    h.Points[1].SetName(s.to);
    h.Name = s.device;
    h.TemperatureSymbol = s.symbol;
    // The stored temperature is the resolved one, so the element shows its temperature also where the
    // symbol is not known (another user interface language).
    if (!options.ResolveTemperatureSymbol(s.symbol, &h.Temperature))
        throw Exception(QStringLiteral("unknown temperature symbol ") + s.symbol);
    switch (s.path) {
    case Path::Window:  // gap coefficients in m³/h per m of gap at 1 Pa: tight closed window, tilted window
        h.Type = THydraulic::Opening;
        h.a12 = 0.3f;
        h.Openeda12 = 25;
        h.l = s.size;
        break;
    case Path::Door:  // an interior door with its undercut
        h.Type = THydraulic::Opening;
        h.a12 = 4;
        h.Openeda12 = 150;
        h.l = s.size;
        break;
    case Path::EntranceDoor:
        h.Type = THydraulic::Opening;
        h.a12 = 1;
        h.Openeda12 = 150;
        h.l = s.size;
        break;
    case Path::OutdoorColumn:  // the outdoor air column: its weight, no friction
        h.Type = THydraulic::Chimney;
        h.h = s.size;
        break;
    case Path::Stair: {
        h.Type = THydraulic::Chimney;
        h.h = s.size;
        SectionSubType piece;
        piece.FullName = QStringLiteral("Lépcsőtér");
        piece.SizeName = QStringLiteral("120x240");
        piece.CrossType = SectionSubType::Square;
        piece.A = 1.2f;
        piece.B = 2.4f;
        piece.Length = s.size;
        piece.Roughness = 10;
        piece.ResistValue = 1.5f;
        h.SubElements.push_back(piece);
        break;
    }
    case Path::VentShaft: {
        h.Type = THydraulic::Chimney;
        h.h = s.size;
        SectionSubType piece;
        piece.FullName = QStringLiteral("Falazott kürtő");
        piece.SizeName = QStringLiteral("25x25");
        piece.CrossType = SectionSubType::Square;
        piece.A = 0.25f;
        piece.B = 0.25f;
        piece.Length = s.size;
        piece.Roughness = 3;
        piece.ResistValue = 2.5f;  // inlet, outlet and the cap
        h.SubElements.push_back(piece);
        break;
    }
    }
    return h;
}

// Builds the sample project as folder/fileName and saves it. Raises Exception when a step fails.
inline void BuildProject(const QString& folder, const QString& fileName = FileName) {
    // No date, no planner lines and no settings file: the file depends on nothing but this code.
    TProjectProgramSettings& settings = ProjectProgramSettings();
    const TProjectProgramSettings kept = settings;
    settings = TProjectProgramSettings();
    settings.InitDate = false;
    struct Restore {
        TProjectProgramSettings& settings;
        TProjectProgramSettings kept;
        TProjektOptions* options;
        ~Restore() {
            settings = kept;
            CurrentProjektOptions = options;
        }
    } restore{settings, kept, CurrentProjektOptions};

    TDataModuleForm store(folder, fileName, true, &WriteNewProjectRecords);
    if (!store.CheckProjectType()) throw Exception(QStringLiteral("the new sample project has no project type"));
    TProjektOptions options(false);
    if (!options.LoadFromProject(&store)) throw Exception(QStringLiteral("the sample's options cannot be read"));
    CurrentProjektOptions = &options;

    // Project data and options.
    TProjektData data;
    data.LoadFromProject(&store);
    data.Lists[TProjektData::Building] = QStringList{"Minta családi ház", "Kétszintes lakóház lépcsőházzal"};
    data.Lists[TProjektData::Comment] =
        QStringList{"Mintaprojekt: légáramok télen és nyáron.",
                    "Télen a szellőzőkémény felfelé húz, nyáron a hűvösebb kürtőben lefelé áramlik a levegő."};
    if (!data.SaveToProject(&store, true)) throw Exception(QStringLiteral("the sample's data cannot be written"));

    options.pOut = 101.325f;
    options.tOut = -15;
    options.tHeatedRoom = 20;
    options.tNotHeatedRoom = 16;
    options.tStaircase = 15;
    options.tChimney = 100;
    options.tTunnel = 15;
    options.TemperatureSymbols = {TTemperatureSymbol(BathSymbol, 24)};
    if (!options.SaveToProject(&store, true)) throw Exception(QStringLiteral("the sample's options cannot be written"));

    // Points, grouped by floor.
    for (const PointData& p : Points()) {
        TStoreStep step(store, LangText(QStringLiteral("IDS_SSCREATE")) + p.name);
        const int32_t group = store.CreateGroupPath(TPointName::GroupKind, p.group, QLatin1Char('\n'));
        TPointName point;
        point.x = p.x;
        point.y = p.y;
        point.Comment = p.comment;
        point.SetNameAndId(p.name, store.CreateTableItem(TPointName::ItemKind, group, p.name));
        point.SetGroup(p.group, group);
        if (!point.SaveToProject(store)) throw Exception(QStringLiteral("point not stored: ") + p.name);
    }

    // Sections, grouped by floor, in their winter state (windows closed).
    for (const SectionData& s : Sections()) {
        TStoreStep step(store, LangText(QStringLiteral("IDS_SSCREATE")) + s.name);
        const int32_t group = store.CreateGroupPath(TNormalSection::GroupKind, s.group, QLatin1Char('\n'));
        TNormalSection section;
        section.Hydraulic = ElementOf(s, options);
        section.LevelHeight1 = LevelOf(s.from);
        section.LevelHeight2 = LevelOf(s.to);
        section.Comment = s.comment;
        section.SetNameAndId(s.name, store.CreateTableItem(TNormalSection::ItemKind, group, s.name));
        section.SetGroup(s.group, group);
        if (!section.SaveToProject(store)) throw Exception(QStringLiteral("section not stored: ") + s.name);
    }

    // The operating modes, as the mode editor makes them: winter from the present state, summer as a copy of
    // it with every window opened; each with its temperatures.
    if (!CreateOperatingMode(options, store, QString(), Winter) || !CreateOperatingMode(options, store, Winter, Summer))
        throw Exception(QStringLiteral("the sample's operating modes cannot be made"));
    for (const QString& mode : {Winter, Summer}) {
        const int16_t id = options.FindOperatingModeId(mode);
        TStringGrid temperatures(2);
        ModeTemperatureRows(options, id, temperatures, ModeRows::Show);
        const std::vector<float>& values = ModeTemperatures(mode);
        if (temperatures.RowCount() != int(values.size()) + 1)
            throw Exception(QStringLiteral("unexpected temperature rows"));
        for (size_t k = 0; k < values.size(); ++k) temperatures.SetCell(1, int(k) + 1, QString::number(values[k]));
        ModeTemperatureRows(options, id, temperatures, ModeRows::TakeBack);
        if (!options.SaveToProject(&store, true)) throw Exception(QStringLiteral("mode temperatures not stored"));
    }
    {
        QStringList windows;
        for (const SectionData& s : Sections())
            if (s.path == Path::Window) windows << s.name;
        const int16_t id = options.FindOperatingModeId(Summer);
        TStringGrid states(4);
        SectionModeRows(store, id, states, TNormalSection::GroupKind, TNormalSection::ItemKind, ModeRows::Show);
        for (int row = 1; row < states.RowCount(); ++row)
            if (windows.contains(states.Cell(1, row))) states.SetCell(3, row, QStringLiteral("1"));
        TStoreStep step(store, LangText(QStringLiteral("IDS_SSMODIFY")) + Summer);
        SectionModeRows(store, id, states, TNormalSection::GroupKind, TNormalSection::ItemKind, ModeRows::TakeBack);
    }
    if (!SetOperatingMode(options, store, Winter)) throw Exception(QStringLiteral("winter mode not applied"));

    // The network settings: fed at the outdoor point, at pressure 0.
    {
        TStoreStep step(store, LangText(QStringLiteral("IDS_SSNETWORKCALCULATION")));
        TNetwork network;
        network.ConnectionPoints[0].SetName(ConnectionPoint);
        if (!network.SaveToProject(&store)) throw Exception(QStringLiteral("network settings not stored"));
    }
    if (!store.SaveProject()) throw Exception(QStringLiteral("the sample project cannot be saved"));
}

}  // namespace Sample

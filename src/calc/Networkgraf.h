// The network graph: the project's sections loaded once for a calculation, turned into edges between
// named points and checked.
//
// Loaded sections: one program-wide list (GrafDBItems) holds every section that takes part in the current
// calculation; edges, tree points and loops name a section by its index in it, and the results are written
// into these loaded sections and stored back from them. The list is a deque that only grows until it is
// cleared as a whole, so an entry never moves: each entry carries the edge of its section (MessageEdge),
// and error messages point at that edge, which stays valid for as long as the section is loaded.
//
// Point names: a section's end names are its element's connection point names with the macros expanded.
// From the tree building on, points are matched by their name keys (ConvertPointName: trimmed, and folded
// to a search key when the program option ConvertPointNames is on). Excluded point names are compared
// exactly, as written.
#pragma once
#include "calc/Namekeynumbers.h"
#include "project/Reference.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class AirDensitySource;
class DBItem;
class QObject;
class TDataModuleForm;
struct TGrafDBItem;
class THydraulic;
class TNetwork;
class TNetworkTree;
class TNormalSection;
class TProjektOptions;

// One edge: a section between its two end points.
class TGrafEdge {
public:
    QString EndNames[2];
    // Index of the section in the loaded-section list; -1 for an edge without a section (the tree's root).
    // Held in 32 bits: a network of more than 32,767 sections must not wrap to another section.
    int32_t ItemIndex = -1;
    Reference SectionRef;      // kind, name, owner group key and id of the section's store entry
    bool Orientation = false;  // the edge is used from end 1 to end 0
    bool LoopFlag = false;     // a tree edge whose both ends are loop points

    // The loaded section's entry, null for an edge without a section.
    TGrafDBItem* Entry() const;
    DBItem* Item() const;
    TNormalSection* Section() const;
    THydraulic* GetHydraulic() const;
    QString SectionName() const;
    QString EndName(int index) const { return EndNames[index & 1]; }
    // The section's comment, else its element's end point text; "" for an edge without a section.
    QString Description() const;
    // Section name, " # ", end name 0, an em dash, end name 1.
    QString DisplayName() const;
    // True for section name + " # " + the end names in either order, joined by an em dash or "-".
    bool MatchesName(const QString& text) const;
    // Graph label: index 6 the description, other indexes the element's value text.
    QString LabelText(int index, bool withUnit) const;
    // The element's error bits are cleared and its pressure loss evaluated at its current flow, with its
    // line in the calculation log, so that its error bits are those of this evaluation; the loss (Pa), 0
    // for an edge without a section. Flow 0 stays 0 and is evaluated by the element's own law at 0.
    float CalcFinalLoss(const AirDensitySource& air) const;
    // One message per set error bit of the element (codes 8 to 11), naming this edge's section.
    void AddCalcErrors(const TDataModuleForm* store) const;
    // Takes the section's level height at end `end` into a point's height; a conflict raises code 7.
    void CheckLevelHeight(float& pointHeight, int end, const TDataModuleForm* store) const;
    // The same with the section's level height (m) at that end already at hand; 0 gives nothing.
    void TakeLevelHeight(float sectionHeight, float& pointHeight, const TDataModuleForm* store) const {
        if (sectionHeight == 0) return;
        if (pointHeight == 0)
            pointHeight = sectionHeight;
        else if (pointHeight != sectionHeight)
            ReportLevelConflict(sectionHeight, pointHeight, store);
    }
    // Edits a copy of the section with its dialog; on OK the copy replaces the loaded section. The project
    // store is not touched.
    bool EditSection(QObject* owner) const;

private:
    void ReportLevelConflict(float sectionHeight, float pointHeight, const TDataModuleForm* store) const;
};

// What the tree builder needs of an edge besides the edge, gathered while its section is at hand: the
// name-key numbers of its ends, the section's level heights at them, and the element that the tree marks.
struct TGrafEdgeEnds {
    int32_t Key[2] = {0, 0};
    float LevelHeight[2] = {0, 0};  // m
    THydraulic* Element = nullptr;  // null for an edge without a section
};
// Sets the level heights and the element of ends from the edge's loaded section; the keys stay.
void SetSectionEnds(const TGrafEdge& edge, TGrafEdgeEnds& ends);

// One loaded section.
struct TGrafDBItem {
    std::unique_ptr<DBItem> Item;
    TNormalSection* Section = nullptr;  // Item when it is a section (AddGrafDBItem finds it once), else null
    int16_t Type = 0;       // project item kind (51)
    TGrafEdge MessageEdge;  // the section's edge as messages refer to it
};

// The program-wide list of loaded sections.
std::deque<TGrafDBItem>& GrafDBItems();
// Appends a loaded section (when item is not null) and returns its index.
int32_t AddGrafDBItem(DBItem* item, int16_t kind);
// The live message edge at that address, or null when extra points at no edge of the loaded sections (the
// list was cleared since the message was made). The error window uses it before it follows a message.
TGrafEdge* LiveGrafEdge(const void* extra);
// The message edge of the loaded section with that project item kind, owner group key and name; null when
// none is loaded.
TGrafEdge* LoadedSectionEdge(int16_t type, int32_t key, const QString& name);

// The check's error level: 0 before the check; RaiseErrorLevel sets it to level when level is 0 or greater.
int ErrorLevel();
void RaiseErrorLevel(int level);

// Messages about a section, as the check and the calculation add them: the edge's reference, the group
// path of its owner group (section groups, "\" after each name), the comment, and for flag 0 the section's
// message edge as extra.
void AddSectionMessage(int code, const TGrafEdge& edge, const QString& comment, int16_t flag,
                       const TDataModuleForm* store);

// Message codes of the calculation's own faults.
namespace CalcMessageCode {
constexpr int SingularMatrix = 13;  // the difference matrix of a sub-network could not be inverted
constexpr int NonFinite = 14;       // a flow or a residual was no finite number
constexpr int NotConverged = 15;    // the iteration ended with the mean residual above 0.01 Pa
}  // namespace CalcMessageCode

class TNetworkGraf {
public:
    static constexpr int TreeCount = 1;

    TNetworkGraf();
    ~TNetworkGraf();
    TNetworkGraf(const TNetworkGraf&) = delete;
    TNetworkGraf& operator=(const TNetworkGraf&) = delete;

    std::vector<TGrafEdge> Edges;  // filled by BuildEdges, drained by the tree builder
    // The name keys of the edges' ends, numbered as AddEdge meets them, and for each edge of Edges its key
    // numbers, level heights and element; the tree builder takes both over.
    TNameKeyNumbers EndKeys;
    std::vector<TGrafEdgeEnds> EdgeEnds;
    std::unique_ptr<TNetworkTree> Trees[TreeCount];

    // Closed sections and sections at excluded points, loaded but left out; their results are reset, so
    // that storing the results does not leave stale ones of an earlier calculation in them.
    std::vector<std::unique_ptr<DBItem>> LeftOut;

    // Builds and checks the graph; the outcome is the error level. store and options are those of the
    // calculation (options resolve the elements' temperature symbols; null leaves the temperatures).
    bool Check(const QString& rootName, const QStringList& excluded, TDataModuleForm* store,
               const TProjektOptions* options);
    void BuildEdges(int16_t groupKind, int16_t itemKind, const QStringList& excluded, TDataModuleForm* store,
                    const TProjektOptions* options);
    // Loads section (the list owns it then) with its edge, unless an end is excluded or section is null
    // (false: the caller keeps it). Sections without both ends or with equal ends are named, not edges.
    bool AddEdge(DBItem* section, const QString& end0, const QString& end1, const Reference& ref,
                 const QSet<QString>& excluded, const TDataModuleForm* store);
    static void ClearGrafDBItems();

    // The pressure difference of two points by name key (the last match wins; an unknown name counts as
    // pressure 0); 0 when they lie in different trees.
    float PressureDifference(const QString& name1, const QString& name2) const;
    // The name keys of all points of all trees, in point order (the pressure-difference display).
    QStringList NodeNames() const;
};

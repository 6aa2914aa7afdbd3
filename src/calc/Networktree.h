// The spanning tree of the network, its loops and the point pressures.
//
// BuildTree grows the tree breadth first from the connection point; an edge that reaches a point already
// in the tree becomes a chord. FindLoops finds the points on the chords' cycles, adds the tree edges
// between them, splits these loop edges into looped sub-networks (groups of loops that share points) by a
// breadth-first walk that takes the stiffest edge at each point first, and lets the solver
// (Networksolver.h) solve each.
// ComputePressures then walks the tree from the root: every point's pressure is its parent's pressure
// plus or minus the pressure loss of the section between them, by the section's direction.
//
// Indexes are 32-bit: the in-memory tree has no stored form, and a large network must not wrap.
#pragma once
#include "calc/Namekeynumbers.h"
#include "calc/Networkgraf.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

class AirDensitySource;
class TCalcRun;
class TDataModuleForm;
class TListHeaderFormatCol;
class TUsedMaterial;

// One point of the tree.
class TGrafNode {
public:
    QString Name;        // as the section that reached it writes it (the root: the connection point name)
    int32_t Depth = 0;   // 0 for the root
    int32_t Parent = -1; // index of the parent point, -1 for the root
    TGrafEdge Edge;      // the edge from the parent; Orientation set when the parent is the section's end 1
    float Pressure = 0;       // Pa, working value of the pressure pass
    float ShownPressure = 0;  // Pa, what tables, labels and pressure differences show
    float LevelHeight = 0;    // m, from the point's sections; 0 until one gives a height
    float FurtherValue = 0;   // column 5 of the points table; nothing computes it
    std::vector<int32_t> Children;  // in the order they were created

    QString NameKey() const;
    // Graph label: 0 the name, 1 the shown pressure (fixed, 1 decimal) with " Pa" when asked.
    QString LabelText(int index, bool withUnit) const;
    // Points-table cell by column ID: 0 the name key, 1 the shown pressure in Pa, 2 in kPa, 3 in bar, 4 the
    // level height, 5 the further value, formatted by the column; other IDs leave text unchanged.
    void CellText(const TListHeaderFormatCol& column, QString& text) const;
};

// A sub-network edge that belongs to a loop: its position in the sub-network, and whether the loop runs
// through it from its end 0 to its end 1.
struct TLoopMember {
    int32_t Position = 0;
    bool Forward = false;
};

// One edge of the loop search.
class TLoopEdgeInfo {
public:
    TLoopEdgeInfo() = default;
    explicit TLoopEdgeInfo(const TGrafEdge& edge) : Edge(edge) {}
    explicit TLoopEdgeInfo(TGrafEdge&& edge) : Edge(std::move(edge)) {}

    TGrafEdge Edge;
    int32_t LoopPoint[2] = {-1, -1};   // indexes into the tree's loop points of end 0 and end 1
    int32_t LocalPoint[2] = {-1, -1};  // point numbers of the ends inside the sub-network
    // On a loop's closing edge: the sub-network edges that belong to the loop, by position in ascending
    // order, each with whether the loop passes it from its end 0 to its end 1; and the number of positions
    // (the sub-network's edges) a member may have. Empty on a tree edge.
    std::vector<TLoopMember> Members;
    int32_t MemberRange = 0;
};

struct TLoopNodeInfo {
    int32_t PointIndex = -1;
    float Value = 0;
};

// The closing edges of a sub-network's loops first, then its tree edges.
using TLoopedSubNetwork = std::vector<TLoopEdgeInfo>;

// What the solve of one sub-network came to.
struct TSubNetworkResult {
    enum Outcome { Converged, NotConverged, CountMaxReached, Singular, NonFinite };
    int Loops = 0;
    int Edges = 0;
    int Iterations = 0;   // updates of the loop flows
    int BudgetLeft = 0;
    double MeanResidual = 0;  // Pa, of the flows kept
    Outcome Result = Converged;
};

class TNetworkTree {
public:
    QString RootName;
    std::vector<TGrafNode> Points;          // index 0 is the root; a parent has a smaller index
    std::vector<TLoopEdgeInfo> Chords;      // in the order the tree builder found them
    std::vector<TLoopEdgeInfo> LoopEdges;   // working list of the loop search
    std::vector<TLoopNodeInfo> LoopPoints;
    std::vector<TSubNetworkResult> Solved;  // one entry per solved sub-network, in solve order

    // Builds the points and the chords from edges; the placed edges leave the list, the rest stay in their
    // order. Conflicting level heights raise code 7.
    void BuildTree(std::vector<TGrafEdge>& edges, int16_t treeNumber, const TDataModuleForm* store);
    // The same with each edge's ends gathered: ends holds, edge by edge, its two key numbers in keys
    // (TNameKeyNumbers::AddPointName), its level heights and element; the tree takes keys over. Lists that do
    // not match the edges are gathered anew.
    void BuildTree(std::vector<TGrafEdge>& edges, std::vector<TGrafEdgeEnds> ends, TNameKeyNumbers keys,
                   int16_t treeNumber, const TDataModuleForm* store);
    // True when key is the name key of an end of a chord.
    bool IsLoopEndName(const QString& key) const;
    // True when the point's name key is that of an end of a chord (false for a point the tree did not build).
    bool IsLoopEndPoint(int point) const;
    // The loop search and the solve of every sub-network.
    void FindLoops(TCalcRun& run);
    void ComputePressures(int treeNumber, float rootPressure, const AirDensitySource& air);
    void ResetResults();
    void ClearErrors(const AirDensitySource& air);
    void ReportErrors(const TDataModuleForm* store);
    int NodeCount() const { return static_cast<int>(Points.size()); }
    TGrafNode& GetNode(int index) { return Points[index]; }
    const TGrafNode& GetNode(int index) const { return Points[index]; }
    void CollectUsedMaterials(TUsedMaterial* list) const;
    QStringList NodeNames() const;
    // The index of the point with that name key, -1 when none.
    int FindPoint(const QString& key) const;

    // The steps of the loop search, in order.
    void findLoopPoints();
    void sumLoopPointValues();
    void collectLoopTreeEdges();
    void prepareLoopEdges(const AirDensitySource& air);
    void splitSubNetworks(TCalcRun& run);

private:
    void logLoopPoints(int pass) const;
    void logLoopEdges() const;
    void solveRange(size_t first, size_t count, int loops, TCalcRun& run);
    int LoopPointOf(const QString& key) const;

    // The name keys of the root and of the ends of the edges given to BuildTree, numbered from 1; each
    // point's key number (keys are unique among points), the point of each key number (-1: none) and
    // whether a chord ends at the key.
    TNameKeyNumbers keys_;
    std::vector<int32_t> keyOfPoint_;
    std::vector<int32_t> pointOfKey_{-1};
    std::vector<char> chordEndKey_{0};
    std::vector<int32_t> loopIndexOfPoint_;  // point index -> its loop point index, -1 when on no loop
};

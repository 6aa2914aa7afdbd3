// The spanning tree, the loop search with its split into looped sub-networks, and the pressure pass
// (see Networktree.h).
#include "calc/Networktree.h"

#include "calc/Networklog.h"
#include "calc/Networksolver.h"
#include "foundation/Base.h"
#include "foundation/Listheaderformat.h"
#include "platform/Numberformat.h"
#include "project/Dbitem.h"
#include "project/Hydraulic.h"
#include "project/Hydraulictext.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
const QString EmDash = QString(QChar(0x2014));

float ResistanceOf(const TLoopEdgeInfo& e) {
    const THydraulic* h = e.Edge.GetHydraulic();
    return h ? h->Resistance : 0.0f;
}

double FlowOf(const TGrafEdge& edge) {
    const THydraulic* h = edge.GetHydraulic();
    return h ? h->GetVolume() : 0.0;
}
}  // namespace

// ---- points ----

QString TGrafNode::NameKey() const { return ConvertPointName(Name); }

QString TGrafNode::LabelText(int index, bool withUnit) const {
    switch (index) {
    case 0: return Name;
    case 1: return FormatFixed(ShownPressure, 6, 1) + (withUnit ? QStringLiteral(" Pa") : QString());
    default: return QString();
    }
}

void TGrafNode::CellText(const TListHeaderFormatCol& column, QString& text) const {
    switch (column.ID) {
    case 0: text = NameKey(); break;
    case 1: text = column.FormatValue(ShownPressure); break;
    case 2: text = column.FormatValue(static_cast<float>(ShownPressure * 0.001)); break;
    case 3: text = column.FormatValue(static_cast<float>(ShownPressure * 0.00001)); break;
    case 4: text = column.FormatValue(LevelHeight); break;
    case 5: text = column.FormatValue(FurtherValue); break;
    default: break;
    }
}

// ---- spanning tree ----

void TNetworkTree::BuildTree(std::vector<TGrafEdge>& edges, int16_t treeNumber, const TDataModuleForm* store) {
    BuildTree(edges, {}, TNameKeyNumbers(), treeNumber, store);
}

void TNetworkTree::BuildTree(std::vector<TGrafEdge>& edges, std::vector<TGrafEdgeEnds> ends, TNameKeyNumbers keys,
                             int16_t treeNumber, const TDataModuleForm* store) {
    Points.clear();
    Chords.clear();
    LoopEdges.clear();
    LoopPoints.clear();
    Solved.clear();
    keyOfPoint_.clear();

    // Each distinct name key has a number from 1. An empty key, which the graph never lets into an edge,
    // is numbered as any other.
    const size_t count = edges.size();
    keys_ = std::move(keys);
    const int32_t given = keys_.Count();
    auto known = [given](const TGrafEdgeEnds& e) {
        return e.Key[0] >= 1 && e.Key[0] <= given && e.Key[1] >= 1 && e.Key[1] <= given;
    };
    if (ends.size() != count || !std::all_of(ends.begin(), ends.end(), known)) {
        keys_.Clear();
        ends.clear();
    }
    auto numberOf = [&](const QString& name) {
        const int32_t id = keys_.AddPointName(name);
        return id > 0 ? id : keys_.Add(u"");
    };
    TGrafNode root;
    root.Name = RootName;
    Points.push_back(root);
    keyOfPoint_.push_back(numberOf(RootName));
    if (ends.empty() && count > 0) {
        keys_.Reserve(count + 1);
        ends.resize(count);
        for (size_t e = 0; e < count; ++e) {
            for (int k = 0; k < 2; ++k) ends[e].Key[k] = numberOf(edges[e].EndNames[k]);
            SetSectionEnds(edges[e], ends[e]);
        }
    }
    const size_t keyCount = static_cast<size_t>(keys_.Count());

    // The walk visits, for each point in index order, every remaining edge with an end of the point's key
    // in edge-list order. Removing a placed edge keeps the order of the others (the walk goes on with the
    // edge that moved into its place), so the remaining list is always the original order without the
    // placed edges: the edges of one key can be listed once, in original order, and skipped when placed.
    // The lists of all keys share one array.
    std::vector<int32_t> listStart(keyCount + 2, 0);
    for (size_t e = 0; e < count; ++e) {
        ++listStart[ends[e].Key[0] + 1];
        if (ends[e].Key[1] != ends[e].Key[0]) ++listStart[ends[e].Key[1] + 1];
    }
    for (size_t id = 1; id < listStart.size(); ++id) listStart[id] += listStart[id - 1];
    std::vector<int32_t> lists(static_cast<size_t>(listStart.back()));
    {
        std::vector<int32_t> fill(listStart.begin(), listStart.end() - 1);
        for (size_t e = 0; e < count; ++e) {
            lists[fill[ends[e].Key[0]]++] = static_cast<int32_t>(e);
            if (ends[e].Key[1] != ends[e].Key[0]) lists[fill[ends[e].Key[1]]++] = static_cast<int32_t>(e);
        }
    }
    // The point of each key number, -1 while none has it.
    pointOfKey_.assign(keyCount + 1, -1);
    pointOfKey_[keyOfPoint_[0]] = 0;
    chordEndKey_.assign(keyCount + 1, 0);
    keyOfPoint_.reserve(count + 1);
    Points.reserve(count + 1);
    std::vector<char> placed(count, 0);
    // The chords by edge, each with whether the walk met it at its end 1; they move into Chords at the end,
    // when their number is known. A placed edge leaves the list: it moves, and no name is copied.
    std::vector<std::pair<int32_t, bool>> chords;

    for (size_t i = 0; i < Points.size(); ++i) {
        const int32_t id = keyOfPoint_[i];
        for (int32_t at = listStart[id]; at < listStart[id + 1]; ++at) {
            const int32_t e = lists[at];
            if (placed[e]) continue;
            placed[e] = 1;
            TGrafEdge& edge = edges[e];
            const TGrafEdgeEnds& end = ends[e];
            const int j = end.Key[0] == id ? 0 : 1;
            edge.TakeLevelHeight(end.LevelHeight[j], Points[i].LevelHeight, store);
            if (end.Element) end.Element->TreeNumber = treeNumber;
            const int32_t otherId = end.Key[1 - j];
            const int32_t k = pointOfKey_[otherId];
            if (k >= 0) {
                edge.TakeLevelHeight(end.LevelHeight[1 - j], Points[k].LevelHeight, store);
                chords.emplace_back(e, j == 1);
                chordEndKey_[id] = chordEndKey_[otherId] = 1;
            } else {
                TGrafNode point;
                point.Name = edge.EndNames[1 - j];
                point.Depth = Points[i].Depth + 1;
                point.Parent = static_cast<int32_t>(i);
                point.Edge = std::move(edge);
                point.Edge.Orientation = j == 1;
                point.Edge.TakeLevelHeight(end.LevelHeight[1 - j], point.LevelHeight, store);
                const int32_t index = static_cast<int32_t>(Points.size());
                Points.push_back(std::move(point));
                keyOfPoint_.push_back(otherId);
                pointOfKey_[otherId] = index;
                Points[i].Children.push_back(index);
            }
        }
    }
    Chords.reserve(chords.size());
    for (const auto& [e, orientation] : chords) {
        Chords.emplace_back(std::move(edges[e]));
        Chords.back().Edge.Orientation = orientation;
    }
    LoopEdges = Chords;

    // The edges that no tree reached stay, in their order.
    size_t kept = 0;
    for (size_t e = 0; e < count; ++e)
        if (!placed[e]) {
            if (kept != e) edges[kept] = std::move(edges[e]);
            ++kept;
        }
    edges.resize(kept);
}

bool TNetworkTree::IsLoopEndName(const QString& key) const {
    const int32_t id = keys_.Find(key);
    return id > 0 && chordEndKey_[id];
}

bool TNetworkTree::IsLoopEndPoint(int point) const {
    return point >= 0 && point < static_cast<int>(keyOfPoint_.size()) && chordEndKey_[keyOfPoint_[point]];
}

int TNetworkTree::FindPoint(const QString& key) const {
    const int32_t id = keys_.Find(key);
    return id > 0 ? pointOfKey_[id] : -1;
}

int TNetworkTree::LoopPointOf(const QString& key) const {
    const int point = FindPoint(key);
    return point < 0 ? -1 : loopIndexOfPoint_[point];
}

// ---- loop search ----

void TNetworkTree::FindLoops(TCalcRun& run) {
    // Every search starts afresh, so that recalculating a held network gives the same result.
    LoopEdges = Chords;
    LoopPoints.clear();
    Solved.clear();
    loopIndexOfPoint_.assign(Points.size(), -1);
    if (Chords.empty()) return;
    if (CalcLogging(CalcLogFlag::LoopVolumes)) CalcLogWrite(QStringLiteral("k calc\r\n"));
    findLoopPoints();
    logLoopPoints(1);
    sumLoopPointValues();
    logLoopPoints(2);
    collectLoopTreeEdges();
    prepareLoopEdges(run.Air);
    splitSubNetworks(run);
}

void TNetworkTree::findLoopPoints() {
    for (const TLoopEdgeInfo& chord : Chords) {
        int a = FindPoint(ConvertPointName(chord.Edge.EndNames[0]));
        int b = FindPoint(ConvertPointName(chord.Edge.EndNames[1]));
        // Up both tree paths to the nearest common ancestor, always from the deeper-numbered end.
        while (a >= 0 && b >= 0) {
            const bool takeEnd1 = b >= a;
            const int t = takeEnd1 ? b : a;
            if (loopIndexOfPoint_[t] < 0) {
                loopIndexOfPoint_[t] = static_cast<int32_t>(LoopPoints.size());
                TLoopNodeInfo info;
                info.PointIndex = t;
                LoopPoints.push_back(info);
            }
            if (a == b) break;
            if (takeEnd1)
                b = Points[b].Parent;
            else
                a = Points[a].Parent;
        }
    }
}

void TNetworkTree::sumLoopPointValues() {
    for (TLoopNodeInfo& info : LoopPoints) info.Value = 0;
    for (TLoopNodeInfo& info : LoopPoints) {
        const TGrafNode& point = Points[info.PointIndex];
        if (point.Parent >= 0 && loopIndexOfPoint_[point.Parent] < 0) info.Value += FlowOf(point.Edge);
        for (const int32_t child : point.Children)
            if (loopIndexOfPoint_[child] < 0) info.Value -= FlowOf(Points[child].Edge);
    }
}

void TNetworkTree::collectLoopTreeEdges() {
    for (const TLoopNodeInfo& info : LoopPoints) {
        TGrafNode& point = Points[info.PointIndex];
        if (point.Parent < 0 || loopIndexOfPoint_[point.Parent] < 0) continue;
        point.Edge.LoopFlag = true;
        LoopEdges.emplace_back(point.Edge);
    }
}

void TNetworkTree::prepareLoopEdges(const AirDensitySource& air) {
    const bool log = CalcLogging(CalcLogFlag::Sections);
    for (TLoopEdgeInfo& e : LoopEdges) {
        THydraulic* h = e.Edge.GetHydraulic();
        if (h) {
            h->InitialVolume(air);
            h->CalcSectionLoss(THydraulic::FlagsStart, false, QString(), air);
        }
        for (int k = 0; k < 2; ++k) e.LoopPoint[k] = LoopPointOf(ConvertPointName(e.Edge.EndNames[k]));
        if (log && h)
            CalcLogWrite(GetEndPointsText(*h) + QStringLiteral("\tK=") + LogNumber(h->Resistance) +
                         QStringLiteral("\tV=") + LogNumber(h->Volume) + QStringLiteral("\t") +
                         QString::number(e.LoopPoint[0]) + EmDash + QString::number(e.LoopPoint[1]) +
                         QStringLiteral("\t") + e.Edge.SectionName() + QStringLiteral("\r\n"));
    }
}

// The walk over the loop points, breadth first: at the current point the stiffest unprocessed edge is taken
// first, and the walk stays at that point until it has none left; then it moves to the next point in the
// order the points were reached. The loops then close near where they open, so they stay short and few of
// them share sections. The unprocessed edges are the range [lo, hi) of the loop edges; an edge that closes
// a loop is swapped to the front of the range, a tree edge of the sub-network to its back. A finished
// sub-network's closing edges are then moved right in front of its tree edges by a rotation that keeps the
// order of both blocks and of the unprocessed edges between them; the sub-network is solved there, and the
// unprocessed range ends before it. Which edges close the loops decides the unknowns, so the order of the
// swaps and the rotation is part of the result.
void TNetworkTree::splitSubNetworks(TCalcRun& run) {
    std::vector<TLoopEdgeInfo>& edges = LoopEdges;
    const size_t count = edges.size();
    // The edges at each loop point, by an id that follows the edge through the swaps, stiffest first. The
    // walk takes an edge of the largest K among a point's unprocessed edges, on equal K the one first in list
    // order: it keeps a cursor past the point's processed stiffest edges and looks at the run of equal K there.
    std::vector<int32_t> idAt(count), positionOf(count);
    std::vector<float> stiffness(count);
    std::vector<std::vector<int32_t>> incident(LoopPoints.size());
    for (size_t q = 0; q < count; ++q) {
        idAt[q] = positionOf[q] = static_cast<int32_t>(q);
        const float k = ResistanceOf(edges[q]);
        stiffness[q] = std::isnan(k) ? -std::numeric_limits<float>::infinity() : k;
        for (int end = 0; end < 2; ++end) {
            const int32_t lp = edges[q].LoopPoint[end];
            if (lp >= 0 && (end == 0 || lp != edges[q].LoopPoint[0])) incident[lp].push_back(static_cast<int32_t>(q));
        }
    }
    for (std::vector<int32_t>& ids : incident)
        std::stable_sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) { return stiffness[a] > stiffness[b]; });
    std::vector<size_t> cursor(LoopPoints.size(), 0);
    auto swapPositions = [&](size_t p, size_t q) {
        if (p == q) return;
        std::swap(edges[p], edges[q]);
        std::swap(idAt[p], idAt[q]);
        positionOf[idAt[p]] = static_cast<int32_t>(p);
        positionOf[idAt[q]] = static_cast<int32_t>(q);
    };

    size_t lo = 0, hi = count;
    // The loop points in the order the walk reached them; current is the one whose edges are taken.
    std::vector<int32_t> reached;
    std::vector<char> isReached(LoopPoints.size(), 0);
    size_t current = 0;
    auto reach = [&](int32_t point) {
        reached.push_back(point);
        if (point >= 0) isReached[point] = 1;
    };
    auto startAt = [&](int32_t point) {
        reach(point);
        current = reached.size() - 1;
    };
    startAt(0);
    int closing = 0, treeEdges = 0;

    while (lo < hi) {
        const int32_t point = reached[current];
        // The stiffest unprocessed edge at the point; on equal K the first in list order.
        long best = -1;
        if (point >= 0 && point < static_cast<int32_t>(incident.size())) {
            const std::vector<int32_t>& ids = incident[point];
            auto unprocessed = [&](int32_t id) {
                const long p = positionOf[id];
                return p >= static_cast<long>(lo) && p < static_cast<long>(hi);
            };
            size_t& c = cursor[point];
            while (c < ids.size() && !unprocessed(ids[c])) ++c;
            for (size_t t = c; t < ids.size() && stiffness[ids[t]] == stiffness[ids[c]]; ++t)
                if (unprocessed(ids[t]) && (best < 0 || positionOf[ids[t]] < best)) best = positionOf[ids[t]];
        }
        if (best >= 0) {
            TLoopEdgeInfo& e = edges[best];
            const bool fromEnd0 = e.LoopPoint[0] == point;
            if (fromEnd0) e.Edge.Orientation = !e.Edge.Orientation;
            const int32_t other = fromEnd0 ? e.LoopPoint[1] : e.LoopPoint[0];
            if (other >= 0 && isReached[other]) {
                swapPositions(best, lo);
                ++lo;
                ++closing;
            } else {
                swapPositions(best, hi - 1);
                --hi;
                reach(other);
                ++treeEdges;
            }
            continue;
        }
        if (++current < reached.size()) continue;

        if (closing + treeEdges == 0) {
            // The walk found no edge at its start: an edge whose ends are no loop points, which the loop search
            // never gives. It is set aside unsolved, so that the walk always goes on.
            swapPositions(lo, hi - 1);
            --hi;
            if (lo == hi) break;
            startAt(edges[lo].LoopPoint[0] >= 0 ? edges[lo].LoopPoint[0] : edges[lo].LoopPoint[1]);
            continue;
        }
        // The sub-network is complete: its closing edges [lo - closing, lo), the unprocessed edges [lo, hi),
        // its tree edges [hi, hi + treeEdges).
        const size_t first = lo - closing;
        std::rotate(edges.begin() + first, edges.begin() + lo, edges.begin() + hi);
        std::rotate(idAt.begin() + first, idAt.begin() + lo, idAt.begin() + hi);
        for (size_t q = first; q < hi; ++q) positionOf[idAt[q]] = static_cast<int32_t>(q);
        solveRange(hi - closing, closing + treeEdges, closing, run);
        lo -= closing;
        hi -= closing;
        closing = treeEdges = 0;
        startAt(edges[lo].LoopPoint[0] >= 0 ? edges[lo].LoopPoint[0] : edges[lo].LoopPoint[1]);
    }
    logLoopEdges();
    solveRange(lo - closing, closing + treeEdges, closing, run);
}

void TNetworkTree::solveRange(size_t first, size_t count, int loops, TCalcRun& run) {
    if (count == 0) return;
    TLoopedSubNetwork sub(std::make_move_iterator(LoopEdges.begin() + first),
                          std::make_move_iterator(LoopEdges.begin() + first + count));
    Solved.push_back(run.Solver ? run.Solver(sub, loops, run) : SolveSubNetwork(sub, loops, run));
    std::move(sub.begin(), sub.end(), LoopEdges.begin() + first);
}

void TNetworkTree::logLoopPoints(int pass) const {
    if (!CalcLogging(CalcLogFlag::LoopVolumes)) return;
    QString text = QStringLiteral("FLoopNodes ") + QString::number(pass) + QStringLiteral("\r\n");
    // "V" and the loop point's point index, then its value.
    for (const TLoopNodeInfo& info : LoopPoints)
        text += QStringLiteral("V") + QString::number(info.PointIndex) + QStringLiteral("\t") + LogNumber(info.Value) +
                QStringLiteral("\r\n");
    text += QStringLiteral("FLoopNodes end\r\n");
    CalcLogWrite(text);
}

void TNetworkTree::logLoopEdges() const {
    if (!CalcLogging(CalcLogFlag::LoopVolumes)) return;
    QString text = QStringLiteral("FLoopEdges\r\n");
    // "V" and the edge's position, then the flow its element holds (kg/h).
    for (size_t q = 0; q < LoopEdges.size(); ++q) {
        const TGrafEdge& edge = LoopEdges[q].Edge;
        const THydraulic* h = edge.GetHydraulic();
        text += QStringLiteral("V") + QString::number(q) + QStringLiteral("\t") + LogNumber(h ? h->Volume : 0.0) +
                QStringLiteral("\t") + (h ? GetEndPointsText(*h) : QString()) + QStringLiteral("\t") +
                edge.SectionName() + QStringLiteral("\r\n");
    }
    text += QStringLiteral("FLoopEdges end\r\n");
    CalcLogWrite(text);
}

// ---- pressures and per-point passes ----

void TNetworkTree::ComputePressures(int treeNumber, float rootPressure, const AirDensitySource& air) {
    if (Points.empty()) return;
    Points[0].Pressure = rootPressure;
    for (size_t i = 1; i < Points.size(); ++i) {
        TGrafNode& point = Points[i];
        point.Edge.CalcLoss(air);
        const THydraulic* h = point.Edge.GetHydraulic();
        const float dp = h ? h->GetPressureLoss() : 0.0f;
        // The loss is counted from the section's end 0 to its end 1: a point at end 0 lies dp above its
        // parent, a point at end 1 dp below it. This holds for every tree edge, also for one that lies on no
        // loop and carries no flow, where a fan or a chimney still gives its pressure step.
        const float parent = Points[point.Parent].Pressure;
        point.Pressure = point.Edge.Orientation ? parent + dp : parent - dp;
    }
    for (TGrafNode& point : Points) point.ShownPressure = point.Pressure;
}

void TNetworkTree::ResetResults() {
    for (const TGrafNode& point : Points) point.Edge.ResetResults();
}

void TNetworkTree::ClearErrors(const AirDensitySource& air) {
    for (size_t i = 1; i < Points.size(); ++i) Points[i].Edge.ClearErrors(air);
}

void TNetworkTree::ReportErrors(const TDataModuleForm* store) {
    for (size_t i = 1; i < Points.size(); ++i) Points[i].Edge.AddCalcErrors(store);
}

void TNetworkTree::CollectUsedMaterials(TUsedMaterial* list) const {
    for (const TGrafNode& point : Points) {
        if (point.Depth == 0) continue;
        if (DBItem* item = point.Edge.Item()) item->AddUsedMaterials(list);
    }
}

QStringList TNetworkTree::NodeNames() const {
    QStringList names;
    for (const TGrafNode& point : Points) names << point.NameKey();
    return names;
}

// The loop-flow solver of one looped sub-network (see Networksolver.h).
#include "calc/Networksolver.h"

#include "calc/Matrix.h"
#include "calc/Networklog.h"
#include "foundation/Base.h"
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Hydraulic.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

// ---- loop members ----

namespace {
bool ByPosition(const TLoopMember& m, int position) { return m.Position < position; }

const TLoopMember* FindMember(const TLoopEdgeInfo& closing, int position) {
    const auto it = std::lower_bound(closing.Members.begin(), closing.Members.end(), position, ByPosition);
    return it != closing.Members.end() && it->Position == position ? &*it : nullptr;
}
}  // namespace

void SetLoopFlag(TLoopEdgeInfo& closing, int position, int direction) {
    if (position < 0 || position >= closing.MemberRange) {
        ShowMessageBox(QStringLiteral("SetFlag hiba!"), MessageBoxFlags::IconWarning);
        return;
    }
    const auto it = std::lower_bound(closing.Members.begin(), closing.Members.end(), position, ByPosition);
    if (it != closing.Members.end() && it->Position == position) {
        if (direction == 1) it->Forward = true;
        return;
    }
    closing.Members.insert(it, {position, direction == 1});
}

bool IsLoopMember(const TLoopEdgeInfo& closing, int position) { return FindMember(closing, position) != nullptr; }

bool IsLoopForward(const TLoopEdgeInfo& closing, int position) {
    const TLoopMember* m = FindMember(closing, position);
    return m && m->Forward;
}

// ---- local point numbering ----

// The tree edges of the sub-network (positions n and up) are put in an order in which every edge joins
// one point already numbered to one new point, starting from a free end (a point of one tree edge only):
// every local point but 0 is then created by exactly one tree edge, which joins it to a smaller number.
void NumberLocalPoints(TLoopedSubNetwork& edges, int n) {
    const int count = static_cast<int>(edges.size());
    if (n < 0 || count <= n) return;
    // The ends as small integers: the loop points that the loop search gave them (one loop point per name
    // key), or else the converted end names.
    std::vector<std::array<int, 2>> ends(count);
    int points = 0;
    bool byLoopPoint = true;
    for (int p = 0; p < count && byLoopPoint; ++p)
        for (int k = 0; k < 2; ++k) {
            ends[p][k] = edges[p].LoopPoint[k];
            byLoopPoint = byLoopPoint && ends[p][k] >= 0;
            points = std::max(points, ends[p][k] + 1);
        }
    if (!byLoopPoint) {
        QHash<QString, int> idOf;
        for (int p = 0; p < count; ++p)
            for (int k = 0; k < 2; ++k) {
                const QString key = ConvertPointName(edges[p].Edge.EndNames[k]);
                auto it = idOf.constFind(key);
                if (it == idOf.constEnd()) it = idOf.insert(key, static_cast<int>(idOf.size()));
                ends[p][k] = *it;
            }
        points = static_cast<int>(idOf.size());
    }
    auto swapPositions = [&](int p, int q) {
        if (p == q) return;
        std::swap(edges[p], edges[q]);
        std::swap(ends[p], ends[q]);
    };
    std::vector<int> uses(points, 0);
    for (int p = n; p < count; ++p) {
        ++uses[ends[p][0]];
        if (ends[p][1] != ends[p][0]) ++uses[ends[p][1]];
    }

    // The start edge: the first tree edge with an end that no other tree edge has (end 0 tested first).
    int start = n, freeEnd = 0;
    for (int p = n, found = 0; p < count && !found; ++p)
        for (int k = 0; k < 2; ++k)
            if (uses[ends[p][k]] == 1) {
                start = p;
                freeEnd = k;
                found = 1;
                break;
            }
    std::vector<int> local(points, -1);
    int next = 0;
    // The tree edges at each point, by an id that follows the edge through the swaps; the positions of the
    // edges with a numbered end wait in a heap, smallest first (an entry that an edge has left is skipped).
    std::vector<int> idAt(count), positionOf(count);
    std::vector<std::vector<int>> treeEdgesAt(points);
    for (int p = n; p < count; ++p) {
        idAt[p] = positionOf[p] = p;
        treeEdgesAt[ends[p][0]].push_back(p);
        if (ends[p][1] != ends[p][0]) treeEdgesAt[ends[p][1]].push_back(p);
    }
    std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<>> waiting;
    auto number = [&](int point) {
        if (local[point] >= 0) return;
        local[point] = next++;
        for (const int id : treeEdgesAt[point]) waiting.emplace(positionOf[id], id);
    };
    auto place = [&](int p, int q) {
        if (p == q) return;
        swapPositions(p, q);
        std::swap(idAt[p], idAt[q]);
        positionOf[idAt[p]] = p;
        positionOf[idAt[q]] = q;
    };
    place(n, start);
    number(ends[n][freeEnd]);
    number(ends[n][1 - freeEnd]);
    edges[n].LocalPoint[freeEnd] = local[ends[n][freeEnd]];
    edges[n].LocalPoint[1 - freeEnd] = local[ends[n][1 - freeEnd]];

    // At each position the first edge from there on with an end already numbered (end 0 tested first). The
    // edge a swap moves away from the position has no numbered end (else it would be that first edge), so
    // the positions in the heap stay valid.
    for (int p = n + 1; p < count; ++p) {
        int q = -1;
        while (!waiting.empty()) {
            const auto [position, id] = waiting.top();
            waiting.pop();
            if (positionOf[id] == position && position >= p) {
                q = position;
                break;
            }
        }
        if (q < 0) break;  // not joined to the numbered part (the loop search never gives this)
        place(p, q);
        const int matched = local[ends[p][0]] >= 0 ? 0 : 1;
        const int other = ends[p][1 - matched];
        number(other);
        edges[p].LocalPoint[matched] = local[ends[p][matched]];
        edges[p].LocalPoint[1 - matched] = local[other];
    }
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < 2; ++k) edges[j].LocalPoint[k] = local[ends[j][k]];
}

// ---- loop membership ----

// A loop runs along its closing edge from end 0 to end 1 and back through the sub-network's tree: from
// both ends of the closing edge up the creating edges towards their common point, always from the larger
// number. Only the closing edges carry members; those of the tree edges are emptied. A loop's members are
// gathered in walk order and then put in position order (an edge met twice is one member, forward when
// either pass was), so the work grows with the loop's length, not with the sub-network's size.
void MarkLoopMembership(TLoopedSubNetwork& edges, int n) {
    const int count = static_cast<int>(edges.size());
    for (int p = 0; p < count; ++p) {
        edges[p].Members.clear();
        edges[p].MemberRange = p < n ? count : 0;
    }
    // The first tree edge with an end numbered t is the edge that created t.
    std::vector<int> creator(static_cast<size_t>(count) + 2, -1);
    for (int p = n; p < count; ++p)
        for (int k = 0; k < 2; ++k) {
            const int t = edges[p].LocalPoint[k];
            if (t >= 0 && t < static_cast<int>(creator.size()) && creator[t] < 0) creator[t] = p;
        }
    auto creatorOf = [&](int t) { return t >= 0 && t < static_cast<int>(creator.size()) ? creator[t] : -1; };

    for (int j = 0; j < n && j < count; ++j) {
        TLoopEdgeInfo& closing = edges[j];
        std::vector<TLoopMember>& members = closing.Members;
        members.push_back({j, true});
        int t = closing.LocalPoint[1], u = closing.LocalPoint[0];
        for (int steps = 0; t != u && t >= 0 && u >= 0 && steps <= count; ++steps) {
            if (u < t) {
                const int q = creatorOf(t);
                if (q < 0) break;
                if (edges[q].LocalPoint[0] == t) {
                    members.push_back({q, true});
                    t = edges[q].LocalPoint[1];
                } else {
                    members.push_back({q, false});
                    t = edges[q].LocalPoint[0];
                }
            } else {
                const int q = creatorOf(u);
                if (q < 0) break;
                if (edges[q].LocalPoint[0] == u) {
                    members.push_back({q, false});
                    u = edges[q].LocalPoint[1];
                } else {
                    members.push_back({q, true});
                    u = edges[q].LocalPoint[0];
                }
            }
        }
        std::sort(members.begin(), members.end(),
                  [](const TLoopMember& a, const TLoopMember& b) { return a.Position < b.Position; });
        size_t kept = 0;
        for (size_t i = 0; i < members.size(); ++i) {
            if (kept > 0 && members[kept - 1].Position == members[i].Position)
                members[kept - 1].Forward = members[kept - 1].Forward || members[i].Forward;
            else
                members[kept++] = members[i];
        }
        members.resize(kept);
        members.shrink_to_fit();
    }
}

// ---- Newton iteration ----

double SectionFlowStep(double flow) {
    const double step = DerivativeStepFraction * std::fabs(flow);
    return step > MinimumDerivativeStep ? step : MinimumDerivativeStep;
}

bool FlowSettled(double before, double after) {
    return std::fabs(after - before) <= SettledFlowFraction * std::fabs(after) + SettledFlowMargin;
}

// An opening's law, (|V| / k)^1.5 at the volume flow V, has the slope 1.5 dp / flow, the density
// cancelling out, and the secant dp / flow through no flow; either is taken so while the flow is well
// above the smallest derivative step. A shaft without duct pieces has no slope. Every other law, and an
// opening near no flow, where that slope falls to 0, gets the forward difference over its step: exact for
// linear laws, within about a quarter per cent for the others. The element is left exactly as it was.
bool TakesOpeningSlope(const THydraulic& h) {
    return h.Type == THydraulic::Opening && std::fabs(h.Volume) >= ExactSlopeFlow;
}

double SectionSlope(THydraulic& h, double loss, const AirDensitySource& air, bool secant) {
    const double flow = h.Volume;
    if (TakesOpeningSlope(h)) return (secant ? 1.0 : 1.5) * loss / flow;
    // A shaft without duct pieces loses its stack pressure whatever its flow.
    if (h.Type == THydraulic::Chimney && h.SubElements.empty()) return 0;
    const double step = SectionFlowStep(flow);
    // The element gets its flow, loss and error bits back also when the evaluation throws.
    struct Restore {
        THydraulic& h;
        double volume;
        float total;
        double unrounded;
        int16_t errors;
        ~Restore() {
            h.Volume = volume;
            h.TotalPressureLoss = total;
            h.UnroundedPressureLoss = unrounded;
            h.CalcErrors = errors;
        }
    } restore{h, flow, h.TotalPressureLoss, h.UnroundedPressureLoss, h.CalcErrors};
    h.Volume = flow + step;
    h.CalcSectionLoss(THydraulic::FlagsResidual, false, QString(), air);
    return (h.UnroundedPressureLoss - loss) / step;
}

namespace {
class SubNetworkSolve {
public:
    SubNetworkSolve(TLoopedSubNetwork& edges, int n, TCalcRun& run) : edges_(edges), n_(n), count_(int(edges.size())), run_(run) {}
    TSubNetworkResult Run();

private:
    void prepare();
    void logEdgeList() const;
    void setEdgeFlows();
    void computeResiduals(std::vector<double>& r, bool log);
    void logResiduals(const std::vector<double>& r) const;
    // Forms the Newton matrix at the current flows, with the openings' secants when asked; true when an
    // opening's secant was taken, so that the step is no Newton step.
    bool formMatrix(TSymmetricMatrix& m, bool secant);
    void placePairs(const TSymmetricMatrix& m);
    void assembleMatrix(TSymmetricMatrix& m);
    bool linearStart(TSymmetricMatrix& m);
    void restore(const std::vector<double>& flows);
    void moveFlows(const std::vector<double>& from, const std::vector<double>& update, double factor);
    void logMatrix(const TMatrixClass& m, const QString& title) const;
    double mean(const std::vector<double>& r) const;
    void report(int code, double residual) const;

    TLoopedSubNetwork& edges_;
    const int n_;
    const int count_;
    TCalcRun& run_;
    std::vector<THydraulic*> h_;
    std::vector<QString> text_;
    // Per edge position, from loopsAt_[e] to loopsAt_[e + 1]: its loops in ascending order, each as
    // loop * 2 + 1 when the loop passes the edge forward, loop * 2 when backward.
    std::vector<size_t> loopsAt_;
    std::vector<int32_t> loops_;
    // Per edge position, from pairsAt_[e] to pairsAt_[e + 1]: the matrix places of the pairs of its loops,
    // each as place * 2 + 1 when the two loops pass the edge in opposite directions.
    std::vector<size_t> pairsAt_;
    std::vector<int32_t> pairs_;
    std::vector<std::vector<int32_t>> pattern_;  // per loop, the loops that share a section with it
    std::vector<double> loss_;   // each edge's loss at the current flows (Pa), unrounded
    std::vector<double> slope_;  // each edge's slope of loss over flow there (Pa per kg/h)
    std::vector<double> x_, r_, trial_;
};

bool AllFinite(const std::vector<double>& v) {
    for (double d : v)
        if (!std::isfinite(d)) return false;
    return true;
}

void SubNetworkSolve::prepare() {
    NumberLocalPoints(edges_, n_);
    MarkLoopMembership(edges_, n_);
    h_.resize(count_);
    text_.resize(count_);
    for (int e = 0; e < count_; ++e) {
        h_[e] = edges_[e].Edge.GetHydraulic();
        // The log text of a section's line, needed only while the log writes section lines.
        if (CalcLogging(CalcLogFlag::Sections)) text_[e] = QStringLiteral("\t") + edges_[e].Edge.SectionName();
    }
    // The loops of each edge, in loop order, from the loops' members.
    loopsAt_.assign(static_cast<size_t>(count_) + 1, 0);
    for (int j = 0; j < n_; ++j)
        for (const TLoopMember& m : edges_[j].Members) ++loopsAt_[static_cast<size_t>(m.Position) + 1];
    for (int e = 0; e < count_; ++e) loopsAt_[e + 1] += loopsAt_[e];
    loops_.resize(loopsAt_[count_]);
    {
        std::vector<size_t> next(loopsAt_.begin(), loopsAt_.end() - 1);
        for (int j = 0; j < n_; ++j)
            for (const TLoopMember& m : edges_[j].Members) loops_[next[m.Position]++] = j * 2 + (m.Forward ? 1 : 0);
    }
    // The matrix pattern: the pairs of loops that share an edge.
    pattern_.assign(n_, {});
    for (int e = 0; e < count_; ++e)
        for (size_t a = loopsAt_[e]; a < loopsAt_[e + 1]; ++a)
            for (size_t b = loopsAt_[e]; b < a; ++b) pattern_[loops_[b] / 2].push_back(loops_[a] / 2);
    for (std::vector<int32_t>& rows : pattern_) {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    }
    loss_.assign(count_, 0.0);
    slope_.assign(count_, 0.0);
}

void SubNetworkSolve::logEdgeList() const {
    if (!CalcLogging(CalcLogFlag::Iteration)) return;
    QString text = QStringLiteral("LoopNoodInfo\r\n");
    for (const TLoopEdgeInfo& e : edges_)
        text += e.Edge.EndNames[0] + QStringLiteral("-") + e.Edge.EndNames[1] + QStringLiteral(" ") +
                (e.Edge.Orientation ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("\r\n");
    CalcLogWrite(text);
}

void SubNetworkSolve::setEdgeFlows() {
    for (int e = n_; e < count_; ++e) {
        if (!h_[e]) continue;
        double flow = 0;
        for (size_t t = loopsAt_[e]; t < loopsAt_[e + 1]; ++t) {
            const THydraulic* closing = h_[loops_[t] / 2];
            flow += (loops_[t] & 1 ? 1.0 : -1.0) * (closing ? closing->GetVolume() : 0.0);
        }
        h_[e]->Volume = flow;
    }
}

void SubNetworkSolve::computeResiduals(std::vector<double>& r, bool log) {
    std::fill(r.begin(), r.end(), 0.0);
    for (int e = 0; e < count_; ++e) {
        double dp = 0;
        if (h_[e]) {
            h_[e]->CalcSectionLoss(THydraulic::FlagsResidual, log, log ? text_[e] : QString(), run_.Air);
            dp = h_[e]->UnroundedPressureLoss;
        }
        loss_[e] = dp;
        for (size_t t = loopsAt_[e]; t < loopsAt_[e + 1]; ++t) {
            if (loops_[t] & 1)
                r[loops_[t] / 2] += dp;
            else
                r[loops_[t] / 2] -= dp;
        }
    }
    if (log) logResiduals(r);
}

void SubNetworkSolve::logResiduals(const std::vector<double>& r) const {
    if (!CalcLogging(CalcLogFlag::Iteration)) return;
    QString text = QStringLiteral("Round dpSum\r\n");
    for (int j = 0; j < n_; ++j) text += QString::number(j) + QStringLiteral(": ") + CFormatF83(r[j]) + QStringLiteral("\n");
    text += QStringLiteral("\r\n");
    CalcLogWrite(text);
}

// The Newton matrix L diag(s) L^T: L holds +1 or -1 where a loop (row) passes an edge (column) forward
// or backward, s each section's slope of its loss over its flow (SectionSlope). The
// element of loops i and k is the signed sum of the slopes of the sections they share, summed edge by
// edge in position order; it is symmetric by construction, and positive definite when the laws rise with
// the flow.
bool SubNetworkSolve::formMatrix(TSymmetricMatrix& m, bool secant) {
    placePairs(m);
    bool secantTaken = false;
    for (int e = 0; e < count_; ++e)
        if (h_[e] && pairsAt_[e] != pairsAt_[e + 1]) {
            slope_[e] = SectionSlope(*h_[e], loss_[e], run_.Air, secant);
            secantTaken = secantTaken || (secant && TakesOpeningSlope(*h_[e]));
        }
    assembleMatrix(m);
    return secantTaken;
}

void SubNetworkSolve::placePairs(const TSymmetricMatrix& m) {
    if (pairsAt_.empty()) {
        // The places of each edge's loop pairs, once for the sub-network.
        pairsAt_.assign(static_cast<size_t>(count_) + 1, 0);
        for (int e = 0; e < count_; ++e) {
                for (size_t a = loopsAt_[e]; a < loopsAt_[e + 1]; ++a)
                for (size_t b = loopsAt_[e]; b <= a; ++b) {
                    // Every pair is in the pattern, which was made from these very pairs.
                    const std::ptrdiff_t place = m.Place(loops_[a] / 2, loops_[b] / 2);
                    if (place < 0) continue;
                    const bool opposite = ((loops_[a] ^ loops_[b]) & 1) != 0;
                    pairs_.push_back(static_cast<int32_t>(place * 2 + (opposite ? 1 : 0)));
                }
            pairsAt_[e + 1] = pairs_.size();
        }
    }
}

void SubNetworkSolve::assembleMatrix(TSymmetricMatrix& m) {
    m.SetZero();
    double* values = m.Values();
    for (int e = 0; e < count_; ++e) {
        const double s = slope_[e];
        if (s == 0) continue;
        for (size_t p = pairsAt_[e]; p < pairsAt_[e + 1]; ++p) {
            if (pairs_[p] & 1)
                values[pairs_[p] / 2] -= s;
            else
                values[pairs_[p] / 2] += s;
        }
    }
}

// The starting flows of the loops from one linear solve: each section's loss taken as the straight line
// through its loss at no flow and its loss at its own starting flow (for an opening, the flow at 3 Pa), a
// law that does not rise along that line taken as flat. The Newton updates then start near the answer
// instead of from every section's own starting flow, whose sums in the tree edges can be far off. A
// sub-network in which the user gave a section its starting flow starts from the sections' own starting
// flows, as does one whose linear system cannot be solved. The evaluations write no log lines.
bool SubNetworkSolve::linearStart(TSymmetricMatrix& m) {
    for (const THydraulic* h : h_)
        if (h && h->InitialVolumeFlow != 0) return false;
    for (int j = 0; j < n_; ++j)
        if (h_[j]) h_[j]->Volume = 0;
    setEdgeFlows();
    computeResiduals(r_, false);
    if (!AllFinite(r_)) return false;
    for (int e = 0; e < count_; ++e) {
        slope_[e] = 0;
        if (!h_[e] || pairsAt_[e] == pairsAt_[e + 1]) continue;
        const double reference = h_[e]->InitialVolume(run_.Air);
        if (reference == 0) continue;
        h_[e]->CalcSectionLoss(THydraulic::FlagsResidual, false, QString(), run_.Air);
        const double s = (h_[e]->UnroundedPressureLoss - loss_[e]) / reference;
        slope_[e] = std::isfinite(s) && s > 0 ? s : 0;
    }
    assembleMatrix(m);
    std::vector<double> start;
    if (!m.Factorize() || !m.Solve(r_, start)) return false;
    for (int j = 0; j < n_; ++j) x_[j] = -start[j];
    return AllFinite(x_);
}

void SubNetworkSolve::logMatrix(const TMatrixClass& m, const QString& title) const {
    QString text = title;
    for (int row = 0; row < n_; ++row) {
        for (int col = 0; col < n_; ++col) text += CFormatE6(m.Get(row, col)) + QStringLiteral("\t");
        text += QStringLiteral("\r\n");
    }
    CalcLogWrite(text);
}

void SubNetworkSolve::restore(const std::vector<double>& flows) {
    x_ = flows;
    for (int j = 0; j < n_; ++j)
        if (h_[j]) h_[j]->Volume = x_[j];
    setEdgeFlows();
    computeResiduals(r_, true);
}

// x = from - factor x relaxation x update, given to the closing edges' elements and through them to the tree.
void SubNetworkSolve::moveFlows(const std::vector<double>& from, const std::vector<double>& update, double factor) {
    for (int u = 0; u < n_; ++u) {
        x_[u] = from[u] - update[u] * (factor * run_.Relaxation);
        if (h_[u]) h_[u]->Volume = x_[u];
    }
    setEdgeFlows();
}

double SubNetworkSolve::mean(const std::vector<double>& r) const {
    double sum = 0;
    for (double v : r) sum += std::fabs(v);
    return sum / n_;
}

void SubNetworkSolve::report(int code, double residual) const {
    AddSectionMessage(code, edges_[0].Edge, LangFormat(QStringLiteral("IDS_CALCRESIDUAL"), {LogNumber(residual)}), 0,
                      run_.Store);
}

TSubNetworkResult SubNetworkSolve::Run() {
    TSubNetworkResult result;
    result.Loops = n_;
    result.Edges = count_;
    if (n_ <= 0 || count_ < n_) return result;
    prepare();
    logEdgeList();

    x_.assign(n_, 0.0);
    r_.assign(n_, 0.0);
    trial_.assign(n_, 0.0);
    TSymmetricMatrix m(n_, pattern_);
    placePairs(m);
    // After the linear start the first update takes the openings' secants: their flows may still be far
    // from the answer, and over such a distance the line through no flow models an opening's law better
    // than its tangent, which falls short by a third where a flow approaches its answer from above.
    bool secant = linearStart(m);
    if (!secant)
        for (int j = 0; j < n_; ++j) x_[j] = h_[j] ? h_[j]->InitialVolume(run_.Air) : 0.0;
    for (int j = 0; j < n_; ++j)
        if (h_[j]) h_[j]->Volume = x_[j];
    setEdgeFlows();
    computeResiduals(r_, true);
    result.MeanResidual = mean(r_);
    if (!AllFinite(r_)) {
        result.Result = TSubNetworkResult::NonFinite;
        report(CalcMessageCode::NonFinite, result.MeanResidual);
        return result;
    }

    int budget = static_cast<int>(50 * std::sqrt(static_cast<double>(n_)));
    const bool logMatrices = CalcLogging(CalcLogFlag::Matrix);
    const bool logging = CalcLogging(CalcLogFlag::Iteration) || CalcLogging(CalcLogFlag::Sections);
    std::vector<double> update;
    bool settled = false;  // the last update moved no loop flow beyond its tolerance
    for (;;) {
        if (run_.CountMax != 0 && --run_.CountMax == 0) {
            result.Result = TSubNetworkResult::CountMaxReached;
            break;
        }
        const bool newtonStep = !formMatrix(m, secant);
        secant = false;
        if (logMatrices) {
            TMatrixClass dense(n_);
            for (int k = 0; k < n_; ++k) {
                dense.Set(k, k, m.Get(k, k));
                for (const int32_t i : pattern_[k]) {
                    dense.Set(i, k, m.Get(i, k));
                    dense.Set(k, i, m.Get(i, k));
                }
            }
            logMatrix(dense, QStringLiteral("Matrix\r\n"));
        }
        if (!m.Factorize()) {
            // The sections keep the last flows and their losses.
            restore(x_);
            result.Result = TSubNetworkResult::Singular;
            break;
        }

        if (logMatrices) logMatrix(m.Inverse(), QStringLiteral("Inv. Matrix\r\n"));

        const std::vector<double> previous = x_;
        const bool solved = m.Solve(r_, update);
        // Only a Newton step can tell that the flows have settled.
        settled = newtonStep;
        for (int u = 0; u < n_; ++u) {
            x_[u] -= update[u] * run_.Relaxation;
            // The full Newton step is measured, not the damped move: a small relaxation value must not
            // make an unsettled flow look settled.
            if (!FlowSettled(previous[u], previous[u] - update[u])) settled = false;
            if (h_[u]) h_[u]->Volume = x_[u];
        }
        if (!solved || !AllFinite(x_)) {
            restore(previous);
            result.Result = TSubNetworkResult::NonFinite;
            break;
        }
        // Far from the solution the stretched step is tried too, unless the openings' secants have already
        // stretched their steps; the better one stays. Without the log the residuals of the step kept are
        // those just evaluated, else the kept step is evaluated again, with its log lines.
        bool evaluated = false;
        setEdgeFlows();
        if (newtonStep && result.MeanResidual > StretchedStepResidual && run_.Relaxation == 1) {
            computeResiduals(r_, false);
            const double plain = AllFinite(r_) ? mean(r_) : HUGE_VAL;
            moveFlows(previous, update, StretchedStepFactor);
            computeResiduals(trial_, false);
            if (AllFinite(trial_) && mean(trial_) < plain) {
                r_.swap(trial_);
                evaluated = !logging;
            } else {
                moveFlows(previous, update, 1.0);
            }
        }
        if (!evaluated) computeResiduals(r_, true);
        if (!AllFinite(r_)) {
            restore(previous);
            result.Result = TSubNetworkResult::NonFinite;
            break;
        }
        ++result.Iterations;
        result.MeanResidual = mean(r_);
        --budget;
        if ((result.MeanResidual <= ConvergedResidual && settled) || budget <= 0) break;
    }
    result.BudgetLeft = budget;
    result.MeanResidual = mean(r_);

    switch (result.Result) {
    case TSubNetworkResult::Singular: report(CalcMessageCode::SingularMatrix, result.MeanResidual); break;
    case TSubNetworkResult::NonFinite: report(CalcMessageCode::NonFinite, result.MeanResidual); break;
    default:
        if (result.MeanResidual > ConvergedResidual || !settled) {
            if (result.Result == TSubNetworkResult::Converged) result.Result = TSubNetworkResult::NotConverged;
            report(CalcMessageCode::NotConverged, result.MeanResidual);
        }
        break;
    }
    return result;
}
}  // namespace

TSubNetworkResult SolveSubNetwork(TLoopedSubNetwork& edges, int n, TCalcRun& run) {
    SubNetworkSolve solve(edges, n, run);
    return solve.Run();
}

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

// ---- loop bits ----

void SetLoopFlag(TLoopEdgeInfo& closing, int position, int direction) {
    const size_t word = static_cast<size_t>(position) / 16;
    if (position < 0 || word >= closing.Membership.size() || word >= closing.Direction.size()) {
        ShowMessageBox(QStringLiteral("SetFlag hiba!"), MessageBoxFlags::IconWarning);
        return;
    }
    const uint16_t bit = static_cast<uint16_t>(1u << (position % 16));
    closing.Membership[word] |= bit;
    if (direction == 1) closing.Direction[word] |= bit;
}

bool IsLoopMember(const TLoopEdgeInfo& closing, int position) {
    const size_t word = static_cast<size_t>(position) / 16;
    return position >= 0 && word < closing.Membership.size() && (closing.Membership[word] >> (position % 16)) & 1;
}

bool IsLoopForward(const TLoopEdgeInfo& closing, int position) {
    const size_t word = static_cast<size_t>(position) / 16;
    return position >= 0 && word < closing.Direction.size() && (closing.Direction[word] >> (position % 16)) & 1;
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
// number. Only the closing edges carry bit sets; those of the tree edges are emptied.
void MarkLoopMembership(TLoopedSubNetwork& edges, int n, std::vector<std::vector<int32_t>>* members) {
    const int count = static_cast<int>(edges.size());
    const size_t words = static_cast<size_t>(count) / 16 + 1;
    for (int p = 0; p < count; ++p) {
        if (p < n) {
            edges[p].Membership.assign(words, 0);
            edges[p].Direction.assign(words, 0);
        } else {
            edges[p].Membership.clear();
            edges[p].Direction.clear();
        }
    }
    // The first tree edge with an end numbered t is the edge that created t.
    std::vector<int> creator(static_cast<size_t>(count) + 2, -1);
    for (int p = n; p < count; ++p)
        for (int k = 0; k < 2; ++k) {
            const int t = edges[p].LocalPoint[k];
            if (t >= 0 && t < static_cast<int>(creator.size()) && creator[t] < 0) creator[t] = p;
        }
    auto creatorOf = [&](int t) { return t >= 0 && t < static_cast<int>(creator.size()) ? creator[t] : -1; };
    if (members) members->assign(static_cast<size_t>(std::max(n, 0)), {});

    for (int j = 0; j < n && j < count; ++j) {
        TLoopEdgeInfo& closing = edges[j];
        auto mark = [&](int position, int direction) {
            SetLoopFlag(closing, position, direction);
            if (members && IsLoopMember(closing, position)) (*members)[j].push_back(position);
        };
        mark(j, 1);
        int t = closing.LocalPoint[1], u = closing.LocalPoint[0];
        for (int steps = 0; t != u && t >= 0 && u >= 0 && steps <= count; ++steps) {
            if (u < t) {
                const int q = creatorOf(t);
                if (q < 0) break;
                if (edges[q].LocalPoint[0] == t) {
                    mark(q, 1);
                    t = edges[q].LocalPoint[1];
                } else {
                    mark(q, -1);
                    t = edges[q].LocalPoint[0];
                }
            } else {
                const int q = creatorOf(u);
                if (q < 0) break;
                if (edges[q].LocalPoint[0] == u) {
                    mark(q, -1);
                    u = edges[q].LocalPoint[1];
                } else {
                    mark(q, 1);
                    u = edges[q].LocalPoint[0];
                }
            }
        }
    }
}

// ---- Newton iteration ----

double LoopFlowStep(double smallestFlow) {
    const double step = DerivativeStepFraction * std::fabs(smallestFlow);
    return step > MinimumDerivativeStep ? step : MinimumDerivativeStep;
}

bool FlowSettled(double before, double after) {
    return std::fabs(after - before) <= SettledFlowFraction * std::fabs(after) + SettledFlowMargin;
}

namespace {
struct Member {
    int32_t index;  // the loop (in the list of an edge) or the edge position (in the list of a loop)
    int32_t other;  // where the same membership stands in the other list
    bool forward;
};

class SubNetworkSolve {
public:
    SubNetworkSolve(TLoopedSubNetwork& edges, int n, TCalcRun& run) : edges_(edges), n_(n), count_(int(edges.size())), run_(run) {}
    TSubNetworkResult Run();

private:
    void prepare();
    void logEdgeList() const;
    void setEdgeFlows();
    double flowOfTreeEdge(int e) const;
    void computeResiduals(std::vector<double>& r, bool log);
    void logResiduals(const std::vector<double>& r) const;
    struct Affected {
        int32_t loop;   // a loop that shares a section with the perturbed one
        int32_t first;  // the position in it of the first such section
    };
    void collectAffected(int k, int stamp, std::vector<Affected>& out);
    void startColumns();
    void perturbedSums(int k, double flow, std::vector<double>& sums);
    void formMatrix(TSparseMatrix& m);
    void restore(const std::vector<double>& flows);
    void logMatrix(const TMatrixClass& m, const QString& title) const;
    double mean(const std::vector<double>& r) const;
    void report(int code, double residual) const;

    TLoopedSubNetwork& edges_;
    const int n_;
    const int count_;
    TCalcRun& run_;
    std::vector<THydraulic*> h_;
    std::vector<QString> text_;
    std::vector<std::vector<Member>> loopsOf_;  // per edge position: its loops in ascending order
    std::vector<std::vector<Member>> edgesOf_;  // per loop: its edge positions in ascending order
    std::vector<size_t> edgeOffset_, loopOffset_;  // where an edge's or a loop's partial sums begin
    // At the unperturbed flows: each edge's loss (Pa); each tree edge's flow summed over its first t
    // loops; each loop's residual summed over its first t edges. A perturbed column starts from these
    // partial sums where the perturbation first enters a sum, and adds the rest as a full evaluation does.
    std::vector<float> loss_;
    std::vector<double> flowPrefix_, residualPrefix_;
    std::vector<double> closingFlow_;  // the closing elements' flows as the flow sums read them
    std::vector<double> x_, r_;
    std::vector<int> stamp_, first_;
    // Per loop k, the loops that share a section with it (the rows of matrix column k), in the order the
    // sums are formed; and the same rows ascending, the matrix pattern.
    std::vector<Affected> affectedLoops_, scratch_;
    std::vector<size_t> affectedOffset_;
    std::vector<std::vector<int32_t>> pattern_;
    std::vector<double> step_, perturbed_;  // per loop its derivative step; the sums of one column
    std::vector<float> lossNow_;           // the losses of the column being formed (Pa)
    std::vector<int32_t> loopEdge_;        // per loop, from loopOffset_: its edge positions
    std::vector<float> loopSign_;          // and +1 or -1 for each (adding -dp is subtracting dp)
    int columnStamp_ = 0;  // counts the pattern columns formed, to tell this column's marks from older ones
};

bool AllFinite(const std::vector<double>& v) {
    for (double d : v)
        if (!std::isfinite(d)) return false;
    return true;
}

void SubNetworkSolve::prepare() {
    NumberLocalPoints(edges_, n_);
    std::vector<std::vector<int32_t>> members;
    MarkLoopMembership(edges_, n_, &members);
    h_.resize(count_);
    text_.resize(count_);
    for (int e = 0; e < count_; ++e) {
        h_[e] = edges_[e].Edge.GetHydraulic();
        // The log text of a section's line, needed only while the log writes section lines.
        if (CalcLogging(CalcLogFlag::Sections)) text_[e] = QStringLiteral("\t") + edges_[e].Edge.SectionName();
    }
    loopsOf_.assign(count_, {});
    edgesOf_.assign(n_, {});
    // Each loop's members in position order, as the bits hold them.
    for (int j = 0; j < n_; ++j) {
        std::vector<int32_t>& positions = members[j];
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        for (const int32_t e : positions) {
            const bool forward = IsLoopForward(edges_[j], e);
            loopsOf_[e].push_back({j, static_cast<int32_t>(edgesOf_[j].size()), forward});
            edgesOf_[j].push_back({e, static_cast<int32_t>(loopsOf_[e].size()) - 1, forward});
        }
    }
    edgeOffset_.assign(count_ + 1, 0);
    for (int e = 0; e < count_; ++e) edgeOffset_[e + 1] = edgeOffset_[e] + loopsOf_[e].size();
    loopOffset_.assign(n_ + 1, 0);
    for (int j = 0; j < n_; ++j) loopOffset_[j + 1] = loopOffset_[j] + edgesOf_[j].size();
    flowPrefix_.assign(edgeOffset_[count_], 0.0);
    residualPrefix_.assign(loopOffset_[n_], 0.0);
    closingFlow_.assign(n_, 0.0);
    loopEdge_.resize(loopOffset_[n_]);
    loopSign_.resize(loopOffset_[n_]);
    for (int j = 0; j < n_; ++j)
        for (size_t t = 0; t < edgesOf_[j].size(); ++t) {
            loopEdge_[loopOffset_[j] + t] = edgesOf_[j][t].index;
            loopSign_[loopOffset_[j] + t] = edgesOf_[j][t].forward ? 1.0f : -1.0f;
        }
    loss_.assign(count_, 0.0f);
    lossNow_.assign(count_, 0.0f);
    stamp_.assign(n_, -1);
    first_.assign(n_, 0);
    // The pairs of loops that share a section, once for the sub-network: the rows of each column.
    affectedOffset_.assign(n_ + 1, 0);
    pattern_.assign(n_, {});
    for (int k = 0; k < n_; ++k) {
        collectAffected(k, ++columnStamp_, scratch_);
        affectedLoops_.insert(affectedLoops_.end(), scratch_.begin(), scratch_.end());
        affectedOffset_[k + 1] = affectedLoops_.size();
        std::vector<int32_t>& rows = pattern_[k];
        for (const Affected& a : scratch_) rows.push_back(a.loop);
        std::sort(rows.begin(), rows.end());
    }
    step_.assign(n_, 0.0);
}

void SubNetworkSolve::logEdgeList() const {
    if (!CalcLogging(CalcLogFlag::Iteration)) return;
    QString text = QStringLiteral("LoopNoodInfo\r\n");
    for (const TLoopEdgeInfo& e : edges_)
        text += e.Edge.EndNames[0] + QStringLiteral("-") + e.Edge.EndNames[1] + QStringLiteral(" ") +
                (e.Edge.Orientation ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("\r\n");
    CalcLogWrite(text);
}

double SubNetworkSolve::flowOfTreeEdge(int e) const {
    double flow = 0;
    for (const Member& m : loopsOf_[e]) {
        const THydraulic* closing = h_[m.index];
        flow += (m.forward ? 1.0 : -1.0) * (closing ? closing->GetVolume() : 0.0);
    }
    return flow;
}

void SubNetworkSolve::setEdgeFlows() {
    for (int e = n_; e < count_; ++e)
        if (h_[e]) h_[e]->Volume = flowOfTreeEdge(e);
}

void SubNetworkSolve::computeResiduals(std::vector<double>& r, bool log) {
    std::fill(r.begin(), r.end(), 0.0);
    for (int e = 0; e < count_; ++e) {
        float dp = 0;
        if (h_[e]) {
            h_[e]->CalcSectionLoss(THydraulic::FlagsResidual, log, log ? text_[e] : QString(), run_.Air);
            dp = h_[e]->GetPressureLoss();
        }
        loss_[e] = dp;
        lossNow_[e] = dp;
        for (const Member& m : loopsOf_[e]) {
            if (m.forward)
                r[m.index] += dp;
            else
                r[m.index] -= dp;
            residualPrefix_[loopOffset_[m.index] + m.other] = r[m.index];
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

void SubNetworkSolve::collectAffected(int k, int stamp, std::vector<Affected>& out) {
    out.clear();
    for (const Member& em : edgesOf_[k])
        for (const Member& lm : loopsOf_[em.index]) {
            const int i = lm.index;
            if (stamp_[i] != stamp) {
                stamp_[i] = stamp;
                first_[i] = static_cast<int32_t>(out.size());
                out.push_back({i, lm.other});
            } else if (lm.other < out[first_[i]].first) {
                out[first_[i]].first = lm.other;
            }
        }
}

// Before the columns: every closing element holds its loop's flow, and each tree edge's flow is summed
// loop by loop as the flow sums read them. Each loop's derivative step follows the smallest non-zero flow
// among its own sections, so that no section of the loop is perturbed far beyond its flow and each
// difference quotient stays close to the slope of that section's law at its flow.
void SubNetworkSolve::startColumns() {
    for (int j = 0; j < n_; ++j) {
        if (h_[j]) h_[j]->Volume = x_[j];
        closingFlow_[j] = h_[j] ? h_[j]->GetVolume() : 0.0;
    }
    for (int e = n_; e < count_; ++e) {
        double flow = 0;
        for (size_t t = 0; t < loopsOf_[e].size(); ++t) {
            const Member& m = loopsOf_[e][t];
            flow += (m.forward ? 1.0 : -1.0) * closingFlow_[m.index];
            flowPrefix_[edgeOffset_[e] + t] = flow;
        }
    }
    for (int k = 0; k < n_; ++k) {
        double smallest = 0;
        for (const Member& em : edgesOf_[k]) {
            const int e = em.index;
            if (!h_[e]) continue;
            const double flow = std::fabs(e < n_ ? closingFlow_[e] : flowPrefix_[edgeOffset_[e] + loopsOf_[e].size() - 1]);
            if (flow > 0 && (smallest == 0 || flow < smallest)) smallest = flow;
        }
        step_[k] = LoopFlowStep(smallest);
    }
}

// The residuals of the loops that share a section with loop k (in the order of its affected list) when
// loop k's flow is flow. Only the sections of loop k change their flow, and only the loops that share one
// of them change their residual. Each changed sum, of a flow or of a residual, is taken up at the partial
// sum just before the first changed term and finished term by term in the original order, the unchanged
// sections with their unperturbed losses, which gives the very sums of a full evaluation.
void SubNetworkSolve::perturbedSums(int k, double flow, std::vector<double>& sums) {
    if (h_[k]) h_[k]->Volume = flow;
    const double perturbed = h_[k] ? h_[k]->GetVolume() : 0.0;
    for (const Member& em : edgesOf_[k]) {
        const int e = em.index;
        if (e < n_ || !h_[e]) continue;
        const std::vector<Member>& loops = loopsOf_[e];
        const size_t t = static_cast<size_t>(em.other);
        double sum = t > 0 ? flowPrefix_[edgeOffset_[e] + t - 1] : 0.0;
        sum += (loops[t].forward ? 1.0 : -1.0) * perturbed;
        for (size_t u = t + 1; u < loops.size(); ++u)
            sum += (loops[u].forward ? 1.0 : -1.0) * closingFlow_[loops[u].index];
        h_[e]->Volume = sum;
    }
    for (const Member& em : edgesOf_[k]) {
        const int e = em.index;
        if (!h_[e]) continue;
        h_[e]->CalcSectionLoss(THydraulic::FlagsResidual, false, QString(), run_.Air);
        lossNow_[e] = h_[e]->GetPressureLoss();
    }
    const Affected* affected = &affectedLoops_[affectedOffset_[k]];
    const size_t count = affectedOffset_[k + 1] - affectedOffset_[k];
    sums.resize(count);
    for (size_t a = 0; a < count; ++a) {
        const int i = affected[a].loop;
        const size_t begin = loopOffset_[i] + static_cast<size_t>(affected[a].first), end = loopOffset_[i + 1];
        double sum = begin > loopOffset_[i] ? residualPrefix_[begin - 1] : 0.0;
        for (size_t t = begin; t < end; ++t) sum += loopSign_[t] * lossNow_[loopEdge_[t]];
        sums[a] = sum;
    }
    for (const Member& em : edgesOf_[k]) lossNow_[em.index] = loss_[em.index];
    if (h_[k]) h_[k]->Volume = x_[k];
}

// The Newton matrix by forward differences: row i holds the residual of loop i, column k the loop whose
// flow grows by its own step. The step is a hundredth of the smallest flow among the loop's sections, so
// every difference quotient stays within about a quarter per cent of the slope of each section's law at
// its flow (exact for linear laws), and the iteration converges as Newton's does.
void SubNetworkSolve::formMatrix(TSparseMatrix& m) {
    startColumns();
    for (int k = 0; k < n_; ++k) {
        const double delta = step_[k];
        perturbedSums(k, x_[k] + delta, perturbed_);
        const Affected* affected = &affectedLoops_[affectedOffset_[k]];
        for (size_t a = 0; a < perturbed_.size(); ++a) {
            const int i = affected[a].loop;
            m.Set(i, k, (perturbed_[a] - r_[i]) / delta);
        }
    }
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
    for (int j = 0; j < n_; ++j) x_[j] = h_[j] ? h_[j]->InitialVolume(run_.Air) : 0.0;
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
    TSparseMatrix m(n_, pattern_);
    std::vector<double> update;
    bool settled = false;  // the last update moved no loop flow beyond its tolerance
    for (;;) {
        if (run_.CountMax != 0 && --run_.CountMax == 0) {
            result.Result = TSubNetworkResult::CountMaxReached;
            break;
        }
        formMatrix(m);
        if (logMatrices) {
            TMatrixClass dense(n_);
            for (int k = 0; k < n_; ++k)
                for (const int32_t i : pattern_[k]) dense.Set(i, k, m.Get(i, k));
            logMatrix(dense, QStringLiteral("Matrix\r\n"));
        }
        if (!m.Factorize()) {
            // The perturbed flows are taken back: the sections keep the last flows and their losses.
            restore(x_);
            result.Result = TSubNetworkResult::Singular;
            break;
        }
        if (logMatrices) logMatrix(m.Inverse(), QStringLiteral("Inv. Matrix\r\n"));

        const std::vector<double> previous = x_;
        const bool solved = m.Solve(r_, update);
        settled = true;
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
        setEdgeFlows();
        computeResiduals(r_, true);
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

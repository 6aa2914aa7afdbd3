// Random networks against an independent check of the stored results (every point balances its flows, every
// loop's losses add up to zero within 0.01 Pa), and the solver against a plain re-evaluation of every section
// for every matrix column with the same linear solve, which must give the very same bits.
#include "Generatedbuilding.h"
#include "Networktestsupport.h"

#include "calc/Matrix.h"
#include "calc/Networksolver.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace {
// The solver without its shortcuts: loop members read one by one, the Newton matrix summed element by
// element; the Newton system solved by the same sparse factorisation.
TSubNetworkResult PlainSolve(TLoopedSubNetwork& edges, int n, TCalcRun& run) {
    TSubNetworkResult result;
    NumberLocalPoints(edges, n);
    MarkLoopMembership(edges, n);
    const int count = static_cast<int>(edges.size());
    auto h = [&](int p) { return edges[p].Edge.GetHydraulic(); };
    auto setFlows = [&] {
        for (int i = n; i < count; ++i) {
            double flow = 0;
            for (int j = 0; j < n; ++j)
                if (IsLoopMember(edges[j], i)) flow += (IsLoopForward(edges[j], i) ? 1.0 : -1.0) * h(j)->GetVolume();
            h(i)->Volume = flow;
        }
    };
    auto residuals = [&](std::vector<double>& r) {
        std::fill(r.begin(), r.end(), 0.0);
        for (int e = 0; e < count; ++e) {
            h(e)->CalcSectionLoss(THydraulic::FlagsResidual, false, QString(), run.Air);
            const double dp = h(e)->UnroundedPressureLoss;
            for (int j = 0; j < n; ++j)
                if (IsLoopMember(edges[j], e)) {
                    if (IsLoopForward(edges[j], e))
                        r[j] += dp;
                    else
                        r[j] -= dp;
                }
        }
    };
    // The matrix pattern: the pairs of loops that share a section.
    std::vector<std::vector<int32_t>> pattern(n);
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            for (int e = 0; e < count; ++e)
                if (IsLoopMember(edges[k], e) && IsLoopMember(edges[i], e)) {
                    pattern[k].push_back(i);
                    break;
                }
    // The element of loops i and k sums the slopes of their shared sections, + where both pass a section the
    // same way, edge by edge.
    auto matrix = [&](TSymmetricMatrix& m, const std::function<double(int)>& slopeOf) {
        for (int e = 0; e < count; ++e) {
            const double slope = slopeOf(e);
            for (int i = 0; i < n; ++i)
                for (int k = 0; k <= i; ++k)
                    if (IsLoopMember(edges[i], e) && IsLoopMember(edges[k], e)) {
                        const bool same = IsLoopForward(edges[i], e) == IsLoopForward(edges[k], e);
                        m.Set(i, k, m.Get(i, k) + (same ? slope : -slope));
                    }
        }
    };
    std::vector<double> x(n), r(n), update;
    // The start: one linear solve with each section's straight line through its losses at no flow and at
    // its own starting flow, unless a section has a starting flow of the user's.
    bool linear = true;
    for (int e = 0; e < count; ++e) linear = linear && h(e)->InitialVolumeFlow == 0;
    if (linear) {
        for (int j = 0; j < n; ++j) h(j)->Volume = 0;
        setFlows();
        residuals(r);
        std::vector<double> atZero(count);
        for (int e = 0; e < count; ++e) atZero[e] = h(e)->UnroundedPressureLoss;
        TSymmetricMatrix m(n, pattern);
        matrix(m, [&](int e) {
            const double reference = h(e)->InitialVolume(run.Air);
            if (reference == 0) return 0.0;
            h(e)->CalcSectionLoss(THydraulic::FlagsResidual, false, QString(), run.Air);
            const double slope = (h(e)->UnroundedPressureLoss - atZero[e]) / reference;
            return std::isfinite(slope) && slope > 0 ? slope : 0.0;
        });
        linear = m.Factorize() && m.Solve(r, update);
        for (int j = 0; j < n && linear; ++j) {
            x[j] = -update[j];
            linear = std::isfinite(x[j]);
        }
    }
    for (int j = 0; j < n; ++j) {
        if (!linear) x[j] = h(j)->InitialVolume(run.Air);
        h(j)->Volume = x[j];
    }
    setFlows();
    residuals(r);
    int budget = static_cast<int>(50 * std::sqrt(static_cast<double>(n)));
    auto meanOf = [n](const std::vector<double>& v) {
        double sum = 0;
        for (double d : v) sum += std::fabs(d);
        return sum / n;
    };
    double mean = meanOf(r);
    bool settled = false;
    do {
        if (run.CountMax != 0 && --run.CountMax == 0) break;
        // After the linear start the first update takes the openings' secants, and is then no Newton step.
        const bool secant = linear && result.Iterations == 0;
        bool newton = true;
        TSymmetricMatrix m(n, pattern);
        matrix(m, [&](int e) {
            newton = newton && !(secant && TakesOpeningSlope(*h(e)));
            return SectionSlope(*h(e), h(e)->UnroundedPressureLoss, run.Air, secant);
        });
        if (!m.Factorize() || !m.Solve(r, update)) break;
        const std::vector<double> start = x;
        settled = newton;
        for (int u = 0; u < n; ++u) {
            const double before = x[u];
            x[u] -= update[u] * run.Relaxation;
            settled = settled && FlowSettled(before, before - update[u]);
            h(u)->Volume = x[u];
        }
        setFlows();
        residuals(r);
        // Far from the solution the Newton step stretched by its factor stays when it leaves less residual.
        if (newton && mean > StretchedStepResidual && run.Relaxation == 1) {
            const std::vector<double> plain = x, plainResiduals = r;
            for (int u = 0; u < n; ++u) {
                x[u] = start[u] - update[u] * (StretchedStepFactor * run.Relaxation);
                h(u)->Volume = x[u];
            }
            setFlows();
            residuals(r);
            if (!(meanOf(r) < meanOf(plainResiduals))) {
                x = plain;
                for (int u = 0; u < n; ++u) h(u)->Volume = x[u];
                setFlows();
                residuals(r);
            }
        }
        ++result.Iterations;
        mean = meanOf(r);
        --budget;
    } while (!(mean <= ConvergedResidual && settled) && budget > 0);
    result.Loops = n;
    result.MeanResidual = mean;
    return result;
}

struct Generated {
    QString name, end0, end1;
    THydraulic element;
};

// A connected network in which every point has at least two sections, so that the check finds no dead
// end; a mix of openings, fans and linear elements, ends in random order.
std::vector<Generated> RandomNetwork(unsigned seed, int points) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto pointName = [](int i) { return i == 0 ? QStringLiteral("R") : QStringLiteral("P%1").arg(i); };
    std::vector<std::pair<int, int>> links;
    std::vector<int> degree(points, 0);
    auto link = [&](int a, int b) {
        links.emplace_back(a, b);
        ++degree[a];
        ++degree[b];
    };
    for (int i = 1; i < points; ++i) link(i, pick(i));
    for (int i = 0; i < points; ++i)
        while (degree[i] < 2) {
            const int j = pick(points);
            if (j != i) link(i, j);
        }
    for (int k = 0; k < points / 3; ++k) {
        const int a = pick(points), b = pick(points);
        if (a != b) link(a, b);
    }
    std::vector<Generated> out;
    for (size_t k = 0; k < links.size(); ++k) {
        auto [a, b] = links[k];
        if (pick(2)) std::swap(a, b);
        Generated g;
        g.name = QStringLiteral("S%1").arg(k, 4, 10, QLatin1Char('0'));
        g.end0 = pointName(a);
        g.end1 = pointName(b);
        const double kind = uniform(0, 1);
        if (kind < 0.45)
            g.element = Opening(static_cast<float>(uniform(0.5, 5)), static_cast<float>(uniform(0.5, 4)));
        else if (kind < 0.85)
            g.element = Linear(static_cast<float>(uniform(-60, 20)), static_cast<float>(uniform(0.05, 1)));
        else
            g.element = Linear(static_cast<float>(uniform(-5, 5)), static_cast<float>(uniform(0.1, 2)), THydraulic::Other);
        out.push_back(g);
    }
    return out;
}

class RandomNetworkTest : public NetworkTest {
protected:
    void Store(const std::vector<Generated>& sections) {
        TStoreStep step(*store, QStringLiteral("sections"));
        for (const Generated& g : sections) Add(g.name, g.end0, g.end1, g.element);
    }
    // The stored flows and losses checked without the solver's numbers: flows balance at every point; the
    // losses recomputed from the stored flows leave each sub-network's loops with a mean residual of at
    // most 0.01 Pa (where the iteration stops); and the pressures found along a spanning tree of this test's
    // own satisfy every other section within what those loops allow together.
    // cycleTolerance (Pa) bounds the residual of every cycle of the test's own tree; by default what the
    // solved loops allow together.
    void IndependentCheck(const std::vector<Generated>& sections, const char* what, double cycleTolerance = -1) {
        QHash<QString, double> balance;
        QHash<QString, std::vector<std::pair<int, int>>> adjacent;  // point -> (section, which end it is)
        QHash<QString, double> lossOf;
        std::vector<double> flow(sections.size()), loss(sections.size());
        for (size_t k = 0; k < sections.size(); ++k) {
            const TNormalSection s = Stored(sections[k].name);
            THydraulic copy = s.Hydraulic;
            flow[k] = s.Hydraulic.Volume;
            loss[k] = copy.PressureLossAt(flow[k] / options.rho, options);
            lossOf[sections[k].name] = loss[k];
            ASSERT_TRUE(std::isfinite(flow[k])) << what;
            EXPECT_NEAR(s.Hydraulic.TotalPressureLoss, loss[k], 1e-4 * std::max(1.0, std::fabs(loss[k]))) << what;
            balance[sections[k].end0] -= flow[k];
            balance[sections[k].end1] += flow[k];
            adjacent[sections[k].end0].emplace_back(int(k), 0);
            adjacent[sections[k].end1].emplace_back(int(k), 1);
        }
        for (auto it = balance.cbegin(); it != balance.cend(); ++it)
            EXPECT_NEAR(*it, 0, 1e-8) << what << " point " << it.key().toStdString();

        // The solved sub-networks lie in the loop edges last solved first; each loop is marked on its closing
        // edge by the positions of its edges in its sub-network.
        const std::vector<TLoopEdgeInfo>& loopEdges = Tree().LoopEdges;
        size_t end = loopEdges.size();
        int largest = 0;
        for (const TSubNetworkResult& r : Tree().Solved) {
            const size_t first = end - r.Edges;
            double sum = 0;
            for (int j = 0; j < r.Loops; ++j) {
                double residual = 0;
                for (int e = 0; e < r.Edges; ++e)
                    if (IsLoopMember(loopEdges[first + j], e)) {
                        const double dp = lossOf[loopEdges[first + e].Edge.SectionName()];
                        residual += IsLoopForward(loopEdges[first + j], e) ? dp : -dp;
                    }
                sum += std::fabs(residual);
            }
            EXPECT_LE(sum / r.Loops, ConvergedResidual + 1e-4) << what;
            largest = std::max(largest, r.Loops);
            end = first;
        }
        EXPECT_EQ(end, 0u) << what;

        const QString root = network->ConnectionPoints[0].GetName();
        QHash<QString, double> pressure{{root, 0.0}};
        std::vector<QString> queue{root};
        std::vector<char> onTree(sections.size(), 0);
        for (size_t q = 0; q < queue.size(); ++q) {
            const QString at = queue[q];
            for (const auto& [k, end0] : adjacent[at]) {
                const QString other = end0 == 0 ? sections[k].end1 : sections[k].end0;
                if (pressure.contains(other)) continue;
                // The loss counts from end 0 to end 1.
                pressure[other] = end0 == 0 ? pressure[at] - loss[k] : pressure[at] + loss[k];
                onTree[k] = 1;
                queue.push_back(other);
            }
        }
        // Every cycle is a sum of a sub-network's loops, whose residuals add up to at most 0.01 Pa per loop.
        if (cycleTolerance < 0) cycleTolerance = ConvergedResidual * largest + 1e-4;
        for (size_t k = 0; k < sections.size(); ++k) {
            if (onTree[k]) continue;
            ASSERT_TRUE(pressure.contains(sections[k].end0) && pressure.contains(sections[k].end1)) << what;
            const double residual = pressure[sections[k].end0] - pressure[sections[k].end1] - loss[k];
            EXPECT_LE(std::fabs(residual), cycleTolerance) << what << " loop of " << sections[k].name.toStdString();
        }
    }
};

struct Snapshot {
    std::vector<uint64_t> bits;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
    Snapshot s;
    for (const TGrafDBItem& e : GrafDBItems()) {
        const THydraulic* h = e.Item->GetHydraulic();
        uint64_t v;
        std::memcpy(&v, &h->Volume, sizeof v);
        uint32_t f;
        std::memcpy(&f, &h->TotalPressureLoss, sizeof f);
        s.bits.push_back(v);
        s.bits.push_back(f);
    }
    return s;
}
}  // namespace

TEST_F(RandomNetworkTest, StoredResultsPassTheIndependentCheck) {
    const int sizes[] = {3, 5, 8, 12, 20, 30, 45, 60};
    int networks = 0;
    for (unsigned seed = 1; seed <= 3; ++seed)
        for (const int points : sizes) {
            const std::string what = "seed " + std::to_string(seed) + ", " + std::to_string(points) + " points";
            TNetworkGraf::ClearGrafDBItems();
            store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("r%1-%2.kvo").arg(seed).arg(points), true,
                                                      &WriteItemTestRecords);
            SetOpenProjectStore(store.get());
            const std::vector<Generated> sections = RandomNetwork(seed * 1000 + points, points);
            Store(sections);
            TNetwork& net = Net();
            ASSERT_TRUE(Run(net)) << what;
            for (const TSubNetworkResult& r : Tree().Solved)
                EXPECT_EQ(r.Result, TSubNetworkResult::Converged) << what << " residual " << r.MeanResidual;
            EXPECT_TRUE(TGlobalMessages::Instance().Items.empty()) << what;
            IndependentCheck(sections, what.c_str());
            ++networks;
        }
    EXPECT_EQ(networks, 24);
}

// A generated building of 2,985 sections in one sub-network of 1,485 loops. Its doors and shafts lose
// little pressure, so a mean loop residual of 0.01 Pa alone still leaves flows off the solution: stopped
// there, cycles of the test's own tree miss by more than 1 mPa. With the loop flows settled every such
// cycle closes within 0.1 mPa (the single-precision losses leave some 0.03 mPa).
TEST_F(RandomNetworkTest, AGeneratedBuildingOfThreeThousandSectionsClosesEveryCycle) {
    std::vector<Generated> sections;
    for (const generated::BuildingSection& b : generated::Building(15, 50, 7))
        sections.push_back({b.name, b.end0, b.end1, b.element});
    ASSERT_EQ(sections.size(), 2985u);
    Store(sections);
    TNetwork& net = Net(QStringLiteral("Out"));
    ASSERT_TRUE(Run(net));
    ASSERT_EQ(Tree().Solved.size(), 1u);
    EXPECT_EQ(Tree().Solved[0].Loops, 1485);
    EXPECT_EQ(Tree().Solved[0].Result, TSubNetworkResult::Converged) << Tree().Solved[0].MeanResidual;
    EXPECT_TRUE(TGlobalMessages::Instance().Items.empty());
    IndependentCheck(sections, "building", 1e-4);
}

TEST_F(RandomNetworkTest, TheSolverGivesTheBitsOfAPlainReEvaluation) {
    for (unsigned seed = 11; seed <= 16; ++seed) {
        TNetworkGraf::ClearGrafDBItems();
        store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("b%1.kvo").arg(seed), true,
                                                  &WriteItemTestRecords);
        SetOpenProjectStore(store.get());
        Store(RandomNetwork(seed, 10 + 6 * static_cast<int>(seed - 11)));
        TNetwork& net = Net();
        ASSERT_TRUE(net.Check());

        TCalcRun plain(options);
        plain.Solver = PlainSolve;
        net.Solve(plain);
        const Snapshot expected = Take();
        std::vector<int> iterations;
        for (const TSubNetworkResult& r : Tree().Solved) iterations.push_back(r.Iterations);

        TCalcRun fast(options);
        net.Solve(fast);
        EXPECT_TRUE(Take() == expected) << "seed " << seed;
        std::vector<int> fastIterations;
        for (const TSubNetworkResult& r : Tree().Solved) fastIterations.push_back(r.Iterations);
        EXPECT_EQ(fastIterations, iterations) << "seed " << seed;
        EXPECT_GT(Tree().Solved.size(), 0u);
    }
}

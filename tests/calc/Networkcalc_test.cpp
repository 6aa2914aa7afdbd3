// The calculation on small networks whose answers are worked out by hand, on the topologies that decide
// the loop search, and the faults the calculation reports instead of keeping silent.
#include "Networktestsupport.h"

#include "calc/Networksolver.h"
#include "platform/Exception.h"
#include "platform/Registry.h"

#include <QFile>
#include <cmath>
#include <map>

namespace {
// The flow (kg/h) of an opening of gap coefficient a12 x length l at a pressure difference dp (Pa), with the
// density 1.2 kg/m³ of the fixture: V = k dp^(2/3).
double OpeningFlow(double k, double dp) { return 1.2 * k * std::pow(dp, 2.0 / 3.0); }
// The solver stops at a mean loop residual of 0.01 Pa: with two loops one of them may be 0.02 Pa off, which
// moves an opening's flow by 2/3 of that over its pressure difference. A thousandth covers every case here.
constexpr double FlowTolerance = 1e-3;

class CalcTest : public NetworkTest {
protected:
    void TearDown() override {
        Registry reg;
        if (OpenProgramSubKey(reg, QStringLiteral("DEBUG"))) {
            reg.DeleteValue(QStringLiteral("RelaxationValue"));
            reg.DeleteValue(QStringLiteral("CountMax"));
        }
        NetworkTest::TearDown();
    }
    double Flow(const QString& name) { return Stored(name).Hydraulic.Volume; }
    void Debug(const QString& name, const QString& value) {
        Registry reg;
        ASSERT_TRUE(OpenProgramSubKey(reg, QStringLiteral("DEBUG")));
        reg.WriteString(name, value);
    }
    // The loop R-A: a fan that raises the pressure by 50 Pa from R to A and a window back.
    void AddFanLoop(const QString& a = QStringLiteral("R"), const QString& b = QStringLiteral("A"),
                    const QString& prefix = QStringLiteral("L"), float rise = 50) {
        Add(prefix + "F", a, b, Linear(-rise, 0));
        Add(prefix + "W", b, a, Opening(2, 3));
    }
};

// Elements whose loop residual never reaches zero, so Newton walks without end.
void AddHopelessLoop(NetworkTest& t, const QString& a, const QString& b, const QString& prefix) {
    // An air inlet of 10 + V, odd in the flow, jumps from -10 to +10 Pa at no flow; with a plain 1 Pa per
    // m³/h the loop's residual never crosses zero, and each Newton step, with slopes that stay positive,
    // only jumps across the gap to the other side.
    const THydraulic up = Linear(10, 1, THydraulic::AirInlet);
    const THydraulic down = Linear(0, 1, THydraulic::Other);
    SectionData s1{prefix + "1", a, b, up};
    SectionData s2{prefix + "2", a, b, down};
    struct Access : NetworkTest {
        using NetworkTest::Add;
    };
    static_cast<Access&>(t).Add(s1);
    static_cast<Access&>(t).Add(s2);
}
}  // namespace

TEST_F(CalcTest, FanLoop) {
    AddFanLoop();
    TNetwork& net = Net(QStringLiteral("R"), 100);
    ASSERT_TRUE(Run(net));
    const double q = OpeningFlow(6, 50);  // 97.7 kg/h
    EXPECT_NEAR(Flow("LF"), q, q * FlowTolerance);
    EXPECT_NEAR(Flow("LW"), q, q * FlowTolerance);
    EXPECT_NEAR(PressureOf("A"), 150, 0.01);
    EXPECT_NEAR(Stored("LW").Hydraulic.TotalPressureLoss, 50, 0.01);
    EXPECT_FLOAT_EQ(Stored("LF").Hydraulic.TotalPressureLoss, -50);
    ASSERT_EQ(Tree().Solved.size(), 1u);
    EXPECT_EQ(Tree().Solved[0].Result, TSubNetworkResult::Converged);
    EXPECT_TRUE(TGlobalMessages::Instance().Items.empty());
}

TEST_F(CalcTest, ChimneyAgainstAWindow) {
    // The chimney's stack term is its loss from the room to the outside whatever the flow, so the loop
    // runs backwards through both: out of the room through the window, in through the chimney.
    Add("Window", "Out", "Room", Opening(2, 3));
    Add("Chimney", "Room", "Out", Chimney(10));
    TNetwork& net = Net(QStringLiteral("Out"));
    ASSERT_TRUE(Run(net));
    const double stack = static_cast<double>(1.2f) * 9.81 * 10;  // 117.72 Pa
    const double q = OpeningFlow(6, stack);
    EXPECT_NEAR(Flow("Window"), -q, q * FlowTolerance);
    EXPECT_NEAR(Flow("Chimney"), -q, q * FlowTolerance);
    EXPECT_NEAR(PressureOf("Room"), stack, 0.01);
}

TEST_F(CalcTest, TwoLoopsSharingAPointAreOneSubNetwork) {
    AddFanLoop(QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("L"), 50);
    AddFanLoop(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("M"), 30);
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    ASSERT_EQ(Tree().Solved.size(), 1u);
    EXPECT_EQ(Tree().Solved[0].Loops, 2);
    EXPECT_EQ(Tree().Solved[0].Edges, 4);
    EXPECT_NEAR(Flow("LF"), OpeningFlow(6, 50), OpeningFlow(6, 50) * FlowTolerance);
    EXPECT_NEAR(Flow("MF"), OpeningFlow(6, 30), OpeningFlow(6, 30) * FlowTolerance);
    // Each point's pressure follows its tree path's fan, whatever the residuals.
    EXPECT_FLOAT_EQ(PressureOf("A"), 50);
    EXPECT_FLOAT_EQ(PressureOf("B"), 80);
}

TEST_F(CalcTest, TwoLoopsJoinedThroughAPointOnNoLoopAreTwoSubNetworks) {
    AddFanLoop(QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("L"), 50);
    // The path A-M-C carries no flow; its fans still give their pressure steps, each by its own direction.
    Add("Bridge1", "A", "M", Linear(-10, 1));  // M lies 10 Pa above A
    Add("Bridge2", "C", "M", Linear(-4, 1));   // C lies 4 Pa below M
    AddFanLoop(QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("N"), 30);
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    ASSERT_EQ(Tree().Solved.size(), 2u);
    EXPECT_EQ(Tree().Solved[0].Loops, 1);
    EXPECT_EQ(Tree().Solved[1].Loops, 1);
    EXPECT_EQ(Flow("Bridge1"), 0);
    EXPECT_EQ(Flow("Bridge2"), 0);
    EXPECT_FLOAT_EQ(Stored("Bridge1").Hydraulic.TotalPressureLoss, -10);
    EXPECT_NEAR(PressureOf("A"), 50, 0.01);
    EXPECT_NEAR(PressureOf("M"), 60, 0.01);
    EXPECT_NEAR(PressureOf("C"), 56, 0.01);
    EXPECT_NEAR(PressureOf("D"), 86, 0.01);
    EXPECT_NEAR(Flow("NF"), OpeningFlow(6, 30), OpeningFlow(6, 30) * FlowTolerance);
}

TEST_F(CalcTest, OneTreeEdgeBetweenTwoLoopsJoinsThemIntoOneSubNetwork) {
    AddFanLoop(QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("L"), 50);
    Add("Link", "A", "C", Opening(2, 3));
    AddFanLoop(QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("N"), 30);
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    ASSERT_EQ(Tree().Solved.size(), 1u);
    EXPECT_EQ(Tree().Solved[0].Loops, 2);
    EXPECT_EQ(Tree().Solved[0].Edges, 5);
    EXPECT_NEAR(Flow("Link"), 0, 1e-9);
    EXPECT_NEAR(PressureOf("C"), PressureOf("A"), 0.01);
}

TEST_F(CalcTest, ParallelSectionsMakeTheStifferOneTheTreeEdge) {
    Add("Soft", "R", "A", Linear(0, 1));
    Add("Stiff", "R", "A", Linear(0, 5));
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());
    net.Calculate();
    // The closing edge, the loop's unknown, comes first in the solved loop edges.
    ASSERT_EQ(Tree().LoopEdges.size(), 2u);
    EXPECT_EQ(Tree().LoopEdges[0].Edge.SectionName(), QStringLiteral("Soft"));
    EXPECT_EQ(Tree().LoopEdges[1].Edge.SectionName(), QStringLiteral("Stiff"));
}

TEST_F(CalcTest, RecalculatingAHeldNetworkGivesTheSameNumbers) {
    AddFanLoop(QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("L"), 50);
    AddFanLoop(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("M"), 30);
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());
    net.Calculate();
    std::vector<double> first;
    for (const TGrafDBItem& e : GrafDBItems()) first.push_back(e.Item->GetHydraulic()->Volume);
    const size_t loopPoints = Tree().LoopPoints.size(), loopEdges = Tree().LoopEdges.size();
    net.Calculate();
    std::vector<double> second;
    for (const TGrafDBItem& e : GrafDBItems()) second.push_back(e.Item->GetHydraulic()->Volume);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Tree().LoopPoints.size(), loopPoints);
    EXPECT_EQ(Tree().LoopEdges.size(), loopEdges);
}

TEST_F(CalcTest, SectionsTheTreeDoesNotReachLoseTheirOldResults) {
    AddFanLoop();
    SectionData far{"Far", "P", "Q", Opening(2, 3)};
    far.element.Volume = 99;
    far.element.TotalPressureLoss = 7;
    far.element.CalcErrors = 1;
    Add(far);
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    const THydraulic h = Stored("Far").Hydraulic;
    EXPECT_EQ(h.Volume, 0);
    EXPECT_EQ(h.TotalPressureLoss, 0);
    EXPECT_EQ(h.CalcErrors, 0);
    EXPECT_EQ(Codes(), std::vector<int>({GlobalErrorCode::Unreached}));
}

TEST_F(CalcTest, ATreeWithoutLoopsKeepsZeroFlowsAndTakesEachStepByItsDirection) {
    // The check refuses it (dead end); the pass itself still gives zero flows and signed steps.
    Add("Up", "R", "A", Linear(-10, 1));
    Add("Down", "B", "A", Linear(-3, 1));
    TNetwork& net = Net(QStringLiteral("R"), 1000);
    EXPECT_FALSE(net.Check());
    TCalcRun run(options);
    net.Solve(run);
    EXPECT_TRUE(Tree().Solved.empty());
    EXPECT_EQ(GrafDBItems()[0].Item->GetHydraulic()->Volume, 0);
    EXPECT_EQ(GrafDBItems()[1].Item->GetHydraulic()->Volume, 0);
    EXPECT_FLOAT_EQ(PressureOf("A"), 1010);
    EXPECT_FLOAT_EQ(PressureOf("B"), 1007);
    EXPECT_FLOAT_EQ(net.PressureDifference("B", "R"), 7);
    EXPECT_FLOAT_EQ(net.PressureDifference("B", "B"), 0);
    EXPECT_FLOAT_EQ(net.PressureDifference("A", "nowhere"), 1010);
}

TEST_F(CalcTest, RelaxationAndIterationCapComeFromTheRegistry) {
    options.rho = 1.0;
    // Two linear loops (see the log test): the exact answers are 5 and -5 kg/h, reached in one update. The
    // closing sections S1 and S6 start from the user's 100 kg/h, not from the linear start, which would
    // already be the answer.
    THydraulic s1 = Linear(0, 1), s6 = Linear(20, 1);
    s1.InitialVolumeFlow = s6.InitialVolumeFlow = 100;
    Add("S1", "R", "A", s1);
    Add("S2", "R", "A", Linear(10, 1));
    Add("S3", "A", "M", Linear(7, 1));
    Add("S4", "M", "C", Linear(-3, 1, THydraulic::Other));
    Add("S5", "C", "D", Linear(0, 3));
    Add("S6", "C", "D", s6);
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());

    struct Case {
        const char* relaxation;
        const char* countMax;
        double s1, s6;
        int iterations0, iterations1;
    };
    const Case cases[] = {
        // Linear laws: the first update reaches the answers, the second moves no flow and ends the loop.
        {nullptr, nullptr, 5, -5, 2, 2},
        // Half steps: the first loop stops after one update (100 -> 52.5), the second runs without cap and
        // halves its distance to the answer in every update until its full Newton step is inside the band.
        {"0,5", "2", 52.5, -5, 1, 18},
        // The cap ends the first loop before its first update; the second runs without cap.
        {nullptr, "1", 100, -5, 0, 2},
    };
    for (const Case& c : cases) {
        Debug(QStringLiteral("RelaxationValue"), c.relaxation ? c.relaxation : "1");
        Debug(QStringLiteral("CountMax"), c.countMax ? c.countMax : "0");
        TGlobalMessages::Instance().Clear();
        net.Calculate();
        EXPECT_EQ(GrafDBItems()[0].Item->GetHydraulic()->Volume, c.s1) << c.relaxation;
        // An uncapped loop ends inside the stop band of its flows.
        EXPECT_NEAR(GrafDBItems()[5].Item->GetHydraulic()->Volume, c.s6, SettledFlowFraction * 5 + SettledFlowMargin)
            << c.relaxation;
        ASSERT_EQ(Tree().Solved.size(), 2u);
        EXPECT_EQ(Tree().Solved[0].Iterations, c.iterations0);
        EXPECT_EQ(Tree().Solved[1].Iterations, c.iterations1);
    }
    // The capped loop is reported, naming its closing section.
    EXPECT_EQ(NamesOfCode(CalcMessageCode::NotConverged), QStringList({"S1"}));
}

TEST_F(CalcTest, ASmallRelaxationValueIsNotReportedAsConvergedOutsideTheStopBand) {
    options.rho = 1.0;
    // Flat laws (0.01 Pa per kg/h): the loop residual is below 0.01 Pa while the flow is still 0.5 kg/h off,
    // so only the flows can tell whether the iteration has arrived. The answer is 5 kg/h in S1.
    THydraulic s1 = Linear(0, 0.01f), s2 = Linear(0.1f, 0.01f);
    s1.InitialVolumeFlow = 5.1f;  // S1 is the closing edge; it starts 0.1 kg/h off
    s2.InitialVolumeFlow = -4.9f;
    Add("S1", "R", "A", s1);
    Add("S2", "R", "A", s2);
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());
    Debug(QStringLiteral("RelaxationValue"), QStringLiteral("0,05"));
    net.Calculate();
    ASSERT_EQ(Tree().Solved.size(), 1u);
    ASSERT_EQ(Tree().Solved[0].Edges, 2);
    const double s1Flow = GrafDBItems()[0].Item->GetHydraulic()->Volume;
    ASSERT_NE(s1Flow, 5.1);  // S1 moved: it is the closing edge
    // Twentieth steps need some 90 updates to bring the flow into its band; the budget gives 50.
    EXPECT_GT(std::fabs(s1Flow - 5), SettledFlowFraction * 5 + SettledFlowMargin);
    EXPECT_EQ(Tree().Solved[0].Result, TSubNetworkResult::NotConverged);
    EXPECT_EQ(NamesOfCode(CalcMessageCode::NotConverged).size(), 1);
}

TEST_F(CalcTest, ARelaxationValueThatIsNoNumberRaisesBeforeAnyResultChanges) {
    AddFanLoop();
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    const double before = GrafDBItems()[0].Item->GetHydraulic()->Volume;
    Debug(QStringLiteral("RelaxationValue"), QStringLiteral("half"));
    EXPECT_THROW(net.Calculate(), Exception);
    EXPECT_EQ(GrafDBItems()[0].Item->GetHydraulic()->Volume, before);
    EXPECT_EQ(CalcLogFlags(), 0);
}

TEST_F(CalcTest, TheAirIsAskedOncePerTemperatureForTheWholeCalculation) {
    // Counts what the calculation asks of the air: the density, and the air of the duct pieces.
    class CountingAir : public AirDensitySource {
    public:
        double AirDensity(double t) const override {
            ++density[t];
            return 1.2;
        }
        void PieceAirProperties(double t, float& rho, float& nu) const override {
            ++pieces[t];
            rho = 1.2f;
            nu = 1.5e-5f;
        }
        mutable std::map<double, int> density, pieces;
    };
    AddFanLoop();
    // A warm shaft with a duct piece in a second loop.
    THydraulic shaft = Chimney(6);
    shaft.TemperatureSymbol = QStringLiteral("40");
    SectionSubType piece;
    piece.d = 0.2f;
    piece.Length = 6;
    piece.Roughness = 0.1f;
    shaft.SubElements.push_back(piece);
    Add("Shaft", "A", "B", shaft);
    Add("Top", "B", "R", Opening(2, 3));
    TNetwork& net = Net();
    const CountingAir air;
    net.SetProject(store.get(), &options, &air);
    ASSERT_TRUE(Run(net));
    ASSERT_EQ(Tree().Solved.size(), 1u);
    EXPECT_GT(Tree().Solved[0].Iterations, 1);
    EXPECT_EQ(air.density, (std::map<double, int>{{20.0, 1}, {40.0, 1}}));
    EXPECT_EQ(air.pieces, (std::map<double, int>{{40.0, 1}}));
}

TEST_F(CalcTest, AMissingAirMediumIsReportedBeforeAnythingIsCalculated) {
    class NoAir : public AirDensitySource {
    public:
        double AirDensity(double) const override { throw Exception(QStringLiteral("no air medium")); }
    };
    AddFanLoop();
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    const double before = GrafDBItems()[1].Item->GetHydraulic()->Volume;
    const NoAir noAir;
    net.SetProject(store.get(), &options, &noAir);
    SetDebugFlagLookup([](const QString&) { return true; });
    try {
        net.Calculate();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("no air medium"));
    }
    EXPECT_EQ(GrafDBItems()[1].Item->GetHydraulic()->Volume, before);
    EXPECT_FALSE(QFile::exists(store->GetFileName() + QStringLiteral(".log")));
}

TEST_F(CalcTest, ASingularMatrixIsReportedAndTheLastFlowsAreKept) {
    // Two fans of constant pressure: the residual does not depend on the flow.
    Add("F1", "R", "A", Linear(-50, 0));
    Add("F2", "R", "A", Linear(-20, 0));
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    ASSERT_EQ(Tree().Solved.size(), 1u);
    EXPECT_EQ(Tree().Solved[0].Result, TSubNetworkResult::Singular);
    EXPECT_EQ(Codes(), std::vector<int>({CalcMessageCode::SingularMatrix}));
    const TGlobalErrorItem& m = TGlobalMessages::Instance().Items[0];
    EXPECT_EQ(m.Comment, QStringLiteral("residual 30 Pa"));
    EXPECT_EQ(m.Flag, 0);
    EXPECT_NE(LiveGrafEdge(m.Extra), nullptr);
    EXPECT_EQ(std::fabs(Flow("F1")), 100);
    EXPECT_EQ(Flow("F1"), -Flow("F2"));
}

TEST_F(CalcTest, ALawThatFallsWithTheFlowMakesTheMatrixSingular) {
    // 10 + V² against -V²: where the loop's flow runs against the first both slopes are negative, the
    // Newton matrix is not positive definite, and the solve stops on the singular-matrix path with its
    // flows kept.
    // Both start from the user's 25 m³/h (30 kg/h).
    THydraulic up = Linear(10, 0, THydraulic::Other);
    up.c[2] = 1;
    up.InitialVolumeFlow = 25;
    THydraulic down = Linear(0, 0, THydraulic::Other);
    down.c[2] = -1;
    down.InitialVolumeFlow = 25;
    Add("Up", "R", "A", up);
    Add("Down", "R", "A", down);
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    ASSERT_EQ(Tree().Solved.size(), 1u);
    EXPECT_EQ(Tree().Solved[0].Result, TSubNetworkResult::Singular);
    EXPECT_EQ(Codes(), std::vector<int>({CalcMessageCode::SingularMatrix}));
    EXPECT_EQ(std::fabs(Flow("Up")), 30);
    EXPECT_EQ(Flow("Up"), -Flow("Down"));
}

TEST_F(CalcTest, TheBudgetGrowsWithTheRootOfTheLoopCountAndASpentBudgetIsReported) {
    struct Case {
        int loops;
        int iterations;
    };
    for (const Case c : {Case{1, 50}, Case{2, 70}, Case{3, 86}}) {
        TNetworkGraf::ClearGrafDBItems();
        store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("p%1.kvo").arg(c.loops), true,
                                                  &WriteItemTestRecords);
        SetOpenProjectStore(store.get());
        // Loops that share the point R.
        for (int i = 0; i < c.loops; ++i)
            AddHopelessLoop(*this, QStringLiteral("R"), QStringLiteral("P%1").arg(i), QStringLiteral("H%1-").arg(i));
        TNetwork& net = Net();
        ASSERT_TRUE(Run(net));
        ASSERT_EQ(Tree().Solved.size(), 1u);
        EXPECT_EQ(Tree().Solved[0].Loops, c.loops);
        EXPECT_EQ(Tree().Solved[0].Iterations, c.iterations);
        EXPECT_EQ(Tree().Solved[0].Result, TSubNetworkResult::NotConverged);
        ASSERT_EQ(Codes(), std::vector<int>({CalcMessageCode::NotConverged}));
        EXPECT_TRUE(TGlobalMessages::Instance().Items[0].Comment.startsWith(QStringLiteral("residual ")));
        for (const TGrafDBItem& e : GrafDBItems()) EXPECT_TRUE(std::isfinite(e.Item->GetHydraulic()->Volume));
    }
}

TEST_F(CalcTest, AResidualThatIsNoFiniteNumberIsReportedAndTheFlowsStayFinite) {
    // A law whose loss overflows the single-precision loss: 3e38 V^6.
    // It starts from the user's 25 m³/h, where it overflows.
    THydraulic huge = Linear(0, 0, THydraulic::Other);
    huge.c[6] = 3e38f;
    huge.InitialVolumeFlow = 25;
    Add("Huge", "R", "A", huge);
    Add("Plain", "R", "A", Linear(0, 1));
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    EXPECT_EQ(Tree().Solved[0].Result, TSubNetworkResult::NonFinite);
    EXPECT_EQ(NamesOfCode(CalcMessageCode::NonFinite).size(), 1);
    EXPECT_TRUE(std::isfinite(Flow("Huge")));
    EXPECT_TRUE(std::isfinite(Flow("Plain")));
}

TEST_F(CalcTest, TheCalculationReplacesOnlyItsOwnMessages) {
    Add("F1", "R", "A", Linear(-50, 0));
    Add("F2", "R", "A", Linear(-20, 0));
    Add("Far", "P", "Q", Opening(2, 3));
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());
    net.Calculate();
    net.Calculate();
    EXPECT_EQ(Codes(), std::vector<int>({GlobalErrorCode::Unreached, CalcMessageCode::SingularMatrix}));
}

TEST_F(CalcTest, ElementErrorsOfTreeEdgesAreReportedWithTheirEdge) {
    // An opening with a negative gap gives no loss at any flow and raises its arithmetic error bit.
    Add("A1", "R", "A", Opening(-2, 3));
    Add("B1", "R", "A", Linear(-50, 1));
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    EXPECT_EQ(NamesOfCode(GlobalErrorCode::HydraulicFirst), QStringList({"A1"}));
    const auto& items = TGlobalMessages::Instance().Items;
    const auto it = std::find_if(items.begin(), items.end(), [](const TGlobalErrorItem& m) { return m.Code == 8; });
    ASSERT_NE(it, items.end());
    EXPECT_EQ(it->Flag, 0);
    const TGrafEdge* edge = LiveGrafEdge(it->Extra);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->SectionName(), QStringLiteral("A1"));
    EXPECT_EQ(it->Comment, QString::fromUtf8("R—A"));
}

TEST_F(CalcTest, EditingThroughTheGraphChangesOnlyTheLoadedSection) {
    AddFanLoop();
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());
    const TGrafEdge& edge = GrafDBItems()[0].MessageEdge;
    SetSectionDialogHook([](TNormalSection& s, QObject*) {
        s.Comment = QStringLiteral("edited");
        return true;
    });
    EXPECT_TRUE(edge.EditSection(nullptr));
    EXPECT_EQ(edge.Description(), QStringLiteral("edited"));
    SetSectionDialogHook([](TNormalSection& s, QObject*) {
        s.Comment = QStringLiteral("cancelled");
        return false;
    });
    EXPECT_FALSE(edge.EditSection(nullptr));
    SetSectionDialogHook(nullptr);
    EXPECT_EQ(edge.Description(), QStringLiteral("edited"));
    EXPECT_EQ(Stored(edge.SectionName()).Comment, QString());
}

TEST_F(CalcTest, PointLabels) {
    AddFanLoop();
    TNetwork& net = Net(QStringLiteral("R"), 12.25f);
    ASSERT_TRUE(Run(net));
    const TGrafNode& root = Tree().Points[0];
    EXPECT_EQ(root.LabelText(0, true), QStringLiteral("R"));
    EXPECT_EQ(root.LabelText(1, true), QStringLiteral("12.3 Pa"));
    EXPECT_EQ(root.LabelText(1, false), QStringLiteral("12.3"));
    EXPECT_EQ(root.LabelText(2, true), QString());
    EXPECT_EQ(net.Graf.NodeNames(), QStringList({"R", "A"}));
}

TEST_F(CalcTest, ParallelFansOfHighPressureAndFlatCurvesSettle) {
    // The loop of the two fans is the small difference of two losses of 2,000 Pa over slopes of 1e-4 Pa
    // per m³/h: single-precision losses (1e-4 Pa apart at 2,000 Pa) would move its flow by about a kg/h
    // in every update, far beyond the stop band, and spend the budget.
    Add("F1", "R", "A", Linear(-2000, 0.0001f));
    Add("F2", "R", "A", Linear(-2000.5f, 0.0002f));
    Add("W", "A", "R", Opening(20, 3));
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    ASSERT_EQ(Tree().Solved.size(), 1u);
    EXPECT_EQ(Tree().Solved[0].Result, TSubNetworkResult::Converged);
    EXPECT_LT(Tree().Solved[0].Iterations, 10);
    EXPECT_TRUE(TGlobalMessages::Instance().Items.empty());
    // Both fans give the window's pressure: 2000 - 1e-4 V1 = 2000.5 - 2e-4 V2 (m³/h), V1 + V2 = V.
    const double v1 = Flow("F1") / 1.2, v2 = Flow("F2") / 1.2;
    EXPECT_NEAR(-2000 + 0.0001 * v1, -2000.5 + 0.0002 * v2, 1e-6);
    EXPECT_NEAR(Flow("F1") + Flow("F2"), Flow("W"), 1e-6);
    EXPECT_NEAR(Flow("W"), OpeningFlow(60, 2000 - 0.0001 * v1), 0.01);
}

TEST_F(CalcTest, TheLinearStartSolvesStraightLawsSoThatOneUpdateEndsTheIteration) {
    options.rho = 1.0;
    // The two linear loops of the relaxation test, without starting flows of the user's.
    Add("S1", "R", "A", Linear(0, 1));
    Add("S2", "R", "A", Linear(10, 1));
    Add("S3", "A", "M", Linear(7, 1));
    Add("S4", "M", "C", Linear(-3, 1, THydraulic::Other));
    Add("S5", "C", "D", Linear(0, 3));
    Add("S6", "C", "D", Linear(20, 1));
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    ASSERT_EQ(Tree().Solved.size(), 2u);
    for (const TSubNetworkResult& r : Tree().Solved) {
        EXPECT_EQ(r.Result, TSubNetworkResult::Converged);
        EXPECT_EQ(r.Iterations, 1);
    }
    EXPECT_NEAR(Flow("S1"), 5, 1e-9);
    EXPECT_NEAR(Flow("S6"), -5, 1e-9);
}

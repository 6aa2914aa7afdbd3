// The orders that decide the numbers: the breadth-first tree with its chords, the loop points and loop
// edges, the split into sub-networks with its swaps and rotation, the local point numbering and the loop
// membership bits.
#include "Networktestsupport.h"

#include "calc/Networksolver.h"

namespace {
TGrafEdge Edge(const char* a, const char* b) {
    TGrafEdge e;
    e.EndNames[0] = QString::fromLatin1(a);
    e.EndNames[1] = QString::fromLatin1(b);
    e.SectionRef.name = QStringLiteral("%1-%2").arg(a, b);
    return e;
}

QStringList Names(const std::vector<TGrafEdge>& edges) {
    QStringList names;
    for (const TGrafEdge& e : edges) names << e.SectionRef.name;
    return names;
}

QStringList Names(const std::vector<TLoopEdgeInfo>& edges) {
    QStringList names;
    for (const TLoopEdgeInfo& e : edges) names << (e.Edge.ItemIndex >= 0 ? e.Edge.SectionName() : e.Edge.SectionRef.name);
    return names;
}
}  // namespace

TEST(NetworkTree, BreadthFirstWithChordsInTheOrderFound) {
    std::vector<TGrafEdge> edges = {Edge("B", "C"), Edge("R", "A"), Edge("A", "B"), Edge("R", "B"), Edge("C", "A"),
                                    Edge("X", "Y")};
    TNetworkTree tree;
    tree.RootName = QStringLiteral("R");
    tree.BuildTree(edges, 0, nullptr);
    ASSERT_EQ(tree.NodeCount(), 4);
    const char* names[] = {"R", "A", "B", "C"};
    const int parents[] = {-1, 0, 0, 1};
    const int depths[] = {0, 1, 1, 2};
    const bool orientations[] = {false, false, false, true};  // C is end 0 of C-A, whose end 1 is its parent
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tree.Points[i].Name, QString::fromLatin1(names[i]));
        EXPECT_EQ(tree.Points[i].Parent, parents[i]);
        EXPECT_EQ(tree.Points[i].Depth, depths[i]);
        EXPECT_EQ(tree.Points[i].Edge.Orientation, orientations[i]) << i;
    }
    EXPECT_EQ(tree.Points[0].Children, std::vector<int32_t>({1, 2}));
    EXPECT_EQ(tree.Points[1].Children, std::vector<int32_t>({3}));
    EXPECT_EQ(Names(tree.Chords), QStringList({"A-B", "B-C"}));
    EXPECT_EQ(Names(tree.LoopEdges), QStringList({"A-B", "B-C"}));
    EXPECT_EQ(Names(edges), QStringList({"X-Y"}));
    EXPECT_TRUE(tree.IsLoopEndName(QStringLiteral("C")));
    EXPECT_FALSE(tree.IsLoopEndName(QStringLiteral("R")));
}

TEST(NetworkTree, APlacedEdgeLeavesTheOthersInTheirOrder) {
    // After R-Q is placed the walk goes on with the edge that moved into its place, the first R-A: it
    // becomes the tree edge and the two later ones chords, in their order. (Swapping the last edge into the
    // gap would have made the third R-A the tree edge.)
    std::vector<TGrafEdge> edges = {Edge("R", "Q"), Edge("R", "A"), Edge("A", "R"), Edge("R", "A")};
    edges[1].SectionRef.name = QStringLiteral("first");
    edges[2].SectionRef.name = QStringLiteral("second");
    edges[3].SectionRef.name = QStringLiteral("third");
    TNetworkTree tree;
    tree.RootName = QStringLiteral("R");
    tree.BuildTree(edges, 0, nullptr);
    EXPECT_EQ(tree.Points[2].Edge.SectionRef.name, QStringLiteral("first"));
    EXPECT_EQ(Names(tree.Chords), QStringList({"second", "third"}));
    EXPECT_TRUE(tree.Chords[0].Edge.Orientation);  // "second" meets R with its end 1
    EXPECT_FALSE(tree.Chords[1].Edge.Orientation);
}

TEST(NetworkTree, NamesThatDifferOnlyInWhatTheKeyDropsMeetAtOnePoint) {
    // Without folding the key is the trimmed name; with folding also case, accents and inner blanks go.
    // Edges R-A, A-B, B-R with each name written differently at each use, and the root written apart: R
    // reaches A and B, and A-B closes the loop.
    struct Case {
        bool fold;
        const char *root, *r1, *a1, *a2, *b1, *b2, *r2;
    };
    const Case cases[] = {
        {false, " R", "R", "A ", "\tA", "B", "B\r\n", "R  "},
        {true, "r", "R", "Őr utca", "ORUTCA", "bé", "BE ", " R"},
    };
    auto edge = [](const char* a, const char* b) {
        TGrafEdge e;
        e.EndNames[0] = QString::fromUtf8(a);
        e.EndNames[1] = QString::fromUtf8(b);
        return e;
    };
    for (const Case& c : cases) {
        SetConvertPointNames(c.fold);
        std::vector<TGrafEdge> edges = {edge(c.r1, c.a1), edge(c.a2, c.b1), edge(c.b2, c.r2)};
        TNetworkTree tree;
        tree.RootName = QString::fromUtf8(c.root);
        tree.BuildTree(edges, 0, nullptr);
        EXPECT_TRUE(edges.empty()) << c.fold;
        ASSERT_EQ(tree.NodeCount(), 3) << c.fold;
        EXPECT_EQ(tree.Points[1].Name, QString::fromUtf8(c.a1)) << c.fold;  // as the section that reached it writes it
        EXPECT_EQ(tree.Points[2].Name, QString::fromUtf8(c.b2)) << c.fold;  // R's edges come first
        ASSERT_EQ(tree.Chords.size(), 1u) << c.fold;
        EXPECT_EQ(tree.FindPoint(ConvertPointName(QString::fromUtf8(c.r2))), 0) << c.fold;
        EXPECT_EQ(tree.FindPoint(ConvertPointName(QString::fromUtf8(c.a2))), 1) << c.fold;
        EXPECT_EQ(tree.FindPoint(ConvertPointName(QString::fromUtf8(c.b2))), 2) << c.fold;
        EXPECT_EQ(tree.FindPoint(QStringLiteral("AB")), -1) << c.fold;
        // The chord A-B makes A and B loop ends; R is none.
        EXPECT_TRUE(tree.IsLoopEndPoint(1) && tree.IsLoopEndPoint(2)) << c.fold;
        EXPECT_FALSE(tree.IsLoopEndPoint(0)) << c.fold;
        EXPECT_TRUE(tree.IsLoopEndName(ConvertPointName(QString::fromUtf8(c.b1)))) << c.fold;
        EXPECT_FALSE(tree.IsLoopEndName(ConvertPointName(QString::fromUtf8(c.r1)))) << c.fold;
    }
    SetConvertPointNames(false);
}

namespace {
class SplitTest : public NetworkTest {};
}  // namespace

TEST_F(SplitTest, ThreeSubNetworksAreSplitSolvedAndPlacedInTheirOrder) {
    // Three loops joined by paths through points on no loop.
    Add("L1a", "R", "A", Linear(0, 1));
    Add("L1b", "R", "A", Linear(10, 1));
    Add("L2a", "C", "D", Linear(0, 3));
    Add("L2b", "C", "D", Linear(20, 1));
    Add("L3a", "E", "F", Linear(0, 2));
    Add("L3b", "E", "F", Linear(5, 1));
    Add("P1", "A", "M", Opening(2, 3));
    Add("P2", "M", "C", Opening(2, 3));
    Add("P3", "D", "N", Opening(2, 3));
    Add("P4", "N", "E", Opening(2, 3));
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());
    EXPECT_EQ(Names(Tree().Chords), QStringList({"L1b", "L2b", "L3b"}));
    net.Calculate();

    QStringList loopPoints;
    for (const TLoopNodeInfo& info : Tree().LoopPoints) loopPoints << Tree().Points[info.PointIndex].Name;
    EXPECT_EQ(loopPoints, QStringList({"A", "R", "D", "C", "F", "E"}));
    QStringList flagged;
    for (const TGrafNode& p : Tree().Points)
        if (p.Edge.LoopFlag) flagged << p.Name;
    EXPECT_EQ(flagged, QStringList({"A", "D", "F"}));

    // Finished sub-networks gather at the back; the last one is solved at the front.
    EXPECT_EQ(Names(Tree().LoopEdges), QStringList({"L3b", "L3a", "L2b", "L2a", "L1a", "L1b"}));
    ASSERT_EQ(Tree().Solved.size(), 3u);
    for (const TSubNetworkResult& r : Tree().Solved) {
        EXPECT_EQ(r.Loops, 1);
        EXPECT_EQ(r.Edges, 2);
        EXPECT_EQ(r.Result, TSubNetworkResult::Converged);
    }
    // An edge's orientation is turned where the walk takes it from its end 0. The walk stays at a point
    // until it has taken all its edges: from A it takes the stiffer L1b to R and then closes the loop with
    // L1a from A (its end 1), so L1a keeps the orientation of the tree; from E it takes both L3 edges, the
    // closing L3b from its end 0.
    EXPECT_TRUE(Tree().LoopEdges[0].Edge.Orientation);   // L3b
    EXPECT_TRUE(Tree().LoopEdges[1].Edge.Orientation);   // L3a
    EXPECT_FALSE(Tree().LoopEdges[4].Edge.Orientation);  // L1a
}

TEST(LoopSolver, LocalPointsAndLoopMembership) {
    // Closing edges A-C and D-B over the tree B-C, A-B, C-D.
    TLoopedSubNetwork edges;
    for (const auto& [a, b] : {std::pair{"A", "C"}, {"D", "B"}, {"B", "C"}, {"A", "B"}, {"C", "D"}})
        edges.emplace_back(Edge(a, b));
    NumberLocalPoints(edges, 2);
    // A-B has the free end A and moves to the front of the tree edges.
    EXPECT_EQ(Names(edges), QStringList({"A-C", "D-B", "A-B", "B-C", "C-D"}));
    const int local[][2] = {{0, 2}, {3, 1}, {0, 1}, {1, 2}, {2, 3}};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(edges[p].LocalPoint[0], local[p][0]) << p;
        EXPECT_EQ(edges[p].LocalPoint[1], local[p][1]) << p;
    }

    MarkLoopMembership(edges, 2);
    // Loop 0 runs A to C along its closing edge and back through B against both tree edges; loop 1 runs D to
    // B and on through C with both.
    const int member0[] = {1, 0, 1, 1, 0}, forward0[] = {1, 0, 0, 0, 0};
    const int member1[] = {0, 1, 0, 1, 1}, forward1[] = {0, 1, 0, 1, 1};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(IsLoopMember(edges[0], p), member0[p] != 0) << p;
        EXPECT_EQ(IsLoopForward(edges[0], p), forward0[p] != 0) << p;
        EXPECT_EQ(IsLoopMember(edges[1], p), member1[p] != 0) << p;
        EXPECT_EQ(IsLoopForward(edges[1], p), forward1[p] != 0) << p;
    }
    EXPECT_EQ(edges[0].Members.size(), 3u);
    EXPECT_EQ(edges[0].MemberRange, 5);
    EXPECT_TRUE(edges[2].Members.empty());
}

TEST(LoopSolver, LoopMembersBeyondTheSubNetworkAreRefusedWithAWarning) {
    ScriptedMessageBoxes boxes;
    TLoopEdgeInfo closing;
    closing.MemberRange = 32;
    SetLoopFlag(closing, 17, 1);
    SetLoopFlag(closing, 3, -1);
    // A member marked again stays one member, forward when either mark was.
    SetLoopFlag(closing, 3, 1);
    SetLoopFlag(closing, 17, -1);
    EXPECT_TRUE(IsLoopMember(closing, 17));
    EXPECT_TRUE(IsLoopForward(closing, 17));
    EXPECT_TRUE(IsLoopMember(closing, 3));
    EXPECT_TRUE(IsLoopForward(closing, 3));
    EXPECT_FALSE(IsLoopMember(closing, 4));
    ASSERT_EQ(closing.Members.size(), 2u);
    EXPECT_EQ(closing.Members[0].Position, 3);
    EXPECT_TRUE(boxes.Messages().empty());
    SetLoopFlag(closing, 32, 1);
    SetLoopFlag(closing, -1, 1);
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].text, QStringLiteral("SetFlag hiba!"));
    EXPECT_FALSE(IsLoopMember(closing, 32));
    EXPECT_EQ(closing.Members.size(), 2u);
}

TEST_F(SplitTest, AnEdgeOfNoLoopPointIsSetAsideAndTheWalkEnds) {
    Add("L1a", "R", "A", Linear(0, 1));
    Add("L1b", "R", "A", Linear(10, 1));
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());
    TNetworkTree& tree = *net.Graf.Trees[0];
    // A chord whose ends name no point of the tree.
    TLoopEdgeInfo stray(GrafDBItems()[0].MessageEdge);
    stray.Edge.EndNames[0] = QStringLiteral("X");
    stray.Edge.EndNames[1] = QStringLiteral("Y");
    tree.Chords.insert(tree.Chords.begin(), stray);
    TCalcRun run(options);
    tree.FindLoops(run);
    ASSERT_EQ(tree.Solved.size(), 1u);
    EXPECT_EQ(tree.Solved[0].Loops, 1);
}

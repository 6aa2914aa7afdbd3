// The network graph and its check: which sections take part, and every message of codes 4 to 7.
#include "Networktestsupport.h"

namespace {
class GrafTest : public NetworkTest {
protected:
    const TGlobalErrorItem* Message(int code) const {
        for (const auto& item : TGlobalMessages::Instance().Items)
            if (item.Code == code) return &item;
        return nullptr;
    }
    QStringList LoadedNames() const {
        QStringList names;
        for (const TGrafDBItem& entry : GrafDBItems()) names << entry.Item->GetName();
        return names;
    }
    // A loop R-A of two openings, which every check below can pass.
    void AddLoop() {
        Add("L1", "R", "A", Opening(2, 3));
        Add("L2", "R", "A", Linear(-20, 0));
    }
};
}  // namespace

TEST_F(GrafTest, ClosedAndExcludedSectionsTakeNoPartAndLoseTheirOldResults) {
    AddLoop();
    SectionData closed{"Closed", "R", "A", Opening(2, 3)};
    closed.element.Closed = 1;
    closed.element.Volume = 50;
    closed.element.TotalPressureLoss = 4;
    Add(closed);
    SectionData excluded{"Excluded", "A", "X", Opening(2, 3)};
    excluded.element.Volume = -7;
    excluded.element.Power = 3;
    Add(excluded);
    Add("NotExcluded", "A", "X ", Opening(2, 3));  // excluded names are compared exactly
    Add("Back", "X ", "R", Opening(2, 3));

    TNetwork& net = Net();
    net.ExcludedNames = {QStringLiteral("X")};
    ASSERT_TRUE(Run(net));
    EXPECT_EQ(LoadedNames(), QStringList({"Back", "L1", "L2", "NotExcluded"}));
    EXPECT_TRUE(TGlobalMessages::Instance().Items.empty());
    for (const char* name : {"Closed", "Excluded"}) {
        const THydraulic h = Stored(name).Hydraulic;
        EXPECT_EQ(h.Volume, 0) << name;
        EXPECT_EQ(h.Power, 0) << name;
        EXPECT_EQ(h.TotalPressureLoss, 0) << name;
    }
}

TEST_F(GrafTest, EqualEndNamesAreComparedAsTheTreeComparesThem) {
    AddLoop();
    Add("Same", "B", "B", Opening(2, 3));
    Add("Blank", "C", "C ", Opening(2, 3));  // one point to the tree: never a loop from it to itself
    Add("Case", "D", "d", Opening(2, 3));    // two points while names are not folded
    TNetwork& net = Net();
    EXPECT_FALSE(net.Check());
    EXPECT_EQ(NamesOfCode(GlobalErrorCode::EqualEnds), QStringList({"Blank", "Same"}));
    // Both stay loaded; only the case pair became an edge, which no path reaches.
    EXPECT_TRUE(LoadedNames().contains("Same"));
    EXPECT_EQ(NamesOfCode(GlobalErrorCode::Unreached), QStringList({"Case"}));
    const TGlobalErrorItem* m = Message(GlobalErrorCode::EqualEnds);
    EXPECT_EQ(m->Flag, 3);
    EXPECT_EQ(m->Extra, nullptr);
    EXPECT_EQ(m->Comment, QString::fromUtf8("C—C "));
}

TEST_F(GrafTest, UnreachedSectionsAreReportedAndTheCalculationStillRuns) {
    const int32_t g = store->CreateTableItem(TNormalSection::GroupKind, 0, QStringLiteral("Wing"));
    AddLoop();
    SectionData far{"Far", "P", "Q", Opening(2, 3)};
    far.group = g;
    far.comment = QStringLiteral("east wing");
    Add(far);
    Add("Far2", "Q", "P", Opening(2, 3));
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());
    EXPECT_EQ(NamesOfCode(GlobalErrorCode::Unreached), QStringList({"Far2", "Far"}));
    const TGlobalErrorItem* m = Message(GlobalErrorCode::Unreached);
    EXPECT_EQ(m->Name, QStringLiteral("Far2"));
    EXPECT_EQ(m->GroupPath, QString());
    EXPECT_EQ(m->Comment, QString::fromUtf8("Q—P"));
    const TGlobalErrorItem& second = TGlobalMessages::Instance().Items[1];
    EXPECT_EQ(second.ObjectType, TNormalSection::ItemKind);
    EXPECT_EQ(second.ObjectKey, g);
    EXPECT_EQ(second.GroupPath, QStringLiteral("Wing"));  // no separator after the last group
    EXPECT_EQ(second.Comment, QStringLiteral("east wing"));
    EXPECT_EQ(second.Flag, 3);

    // The calculation keeps the check's messages: only its own are replaced.
    net.Calculate();
    EXPECT_EQ(NamesOfCode(GlobalErrorCode::Unreached), QStringList({"Far2", "Far"}));
    net.Calculate();
    EXPECT_EQ(Codes(), std::vector<int>({4, 4}));
    net.StoreResults();
    EXPECT_EQ(Stored("Far", g).Hydraulic.Volume, 0);
    EXPECT_NE(Stored("L1").Hydraulic.Volume, 0);
}

TEST_F(GrafTest, DeadEndsFailTheCheck) {
    AddLoop();
    Add("Chain1", "A", "B", Opening(2, 3));
    Add("Chain2", "B", "C", Opening(2, 3));
    TNetwork& net = Net();
    EXPECT_FALSE(net.Check());
    EXPECT_EQ(Codes(), std::vector<int>({GlobalErrorCode::DeadEnd}));
    EXPECT_EQ(NamesOfCode(GlobalErrorCode::DeadEnd), QStringList({"Chain2"}));
}

TEST_F(GrafTest, AConnectionPointOfNoSectionIsOneMessageNamingIt) {
    AddLoop();
    TNetwork& net = Net(QStringLiteral("Nowhere"));
    EXPECT_FALSE(net.Check());
    EXPECT_EQ(Codes(), std::vector<int>({GlobalErrorCode::RootNotInNetwork}));
    EXPECT_EQ(Message(GlobalErrorCode::RootNotInNetwork)->Name, QStringLiteral("Nowhere"));
}

TEST_F(GrafTest, ASealedOpeningIsLeftOutAsAClosedOneIs) {
    struct Case {
        const char* name;
        float a12, opened, l;
        int16_t isOpened;
    };
    const Case cases[] = {
        {"tight", 0, 25, 3, 0},       // closed state sealed, though it could be opened
        {"open tight", 2, 0, 3, 1},   // opened state sealed
        {"no gap", 2, 25, 0, 0},      // gap length 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNetworkGraf::ClearGrafDBItems();
        TGlobalMessages::Instance().Clear();
        store = std::make_unique<TDataModuleForm>(dir.path(), QString::fromLatin1(c.name).remove(' ') + ".kvo", true,
                                                  &WriteItemTestRecords);
        SetOpenProjectStore(store.get());
        AddLoop();
        // A room B reached by one open path and by the sealed one: the sealed one is no path.
        Add("ToRoom", "A", "B", Opening(2, 3));
        SectionData sealed{"Sealed", "B", "R", Opening(c.a12, c.l)};
        sealed.element.Openeda12 = c.opened;
        sealed.element.IsOpened = c.isOpened;
        sealed.element.Volume = 150.6;  // an old result that must not stay
        Add(sealed);
        TNetwork& net = Net();
        EXPECT_FALSE(net.Check());
        EXPECT_FALSE(LoadedNames().contains("Sealed"));
        // The room is left with one opening: a dead end, reported as the check reports it.
        EXPECT_EQ(Codes(), std::vector<int>({GlobalErrorCode::DeadEnd}));
        EXPECT_EQ(NamesOfCode(GlobalErrorCode::DeadEnd), QStringList({"ToRoom"}));
    }
    // With the room also open elsewhere the network calculates; the sealed opening carries nothing.
    Add("Other", "B", "R", Opening(2, 3));
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    EXPECT_EQ(Stored("Sealed").Hydraulic.Volume, 0);
    EXPECT_NE(Stored("Other").Hydraulic.Volume, 0);
}

TEST_F(GrafTest, ASectionWithoutBothEndPointsIsNamedAndFailsTheCheck) {
    AddLoop();
    Add("NoEnd", "A", "", Opening(2, 3));
    Add("NoEnds", "", " ", Opening(2, 3));  // not an equal-end section: it has no ends at all
    TNetwork& net = Net();
    EXPECT_FALSE(net.Check());
    EXPECT_EQ(Codes(), std::vector<int>({GlobalErrorCode::MissingEndPoint, GlobalErrorCode::MissingEndPoint}));
    EXPECT_EQ(NamesOfCode(GlobalErrorCode::MissingEndPoint), QStringList({"NoEnd", "NoEnds"}));
    // Loaded, so that the error window can open it through the held network.
    EXPECT_TRUE(LoadedNames().contains("NoEnd"));
}

TEST_F(GrafTest, ADamagedSectionRecordIsRefusedAndLeftOutAsANewSectionWithoutBeingStored) {
    AddLoop();
    Add("Cut", "R", "A", Opening(2, 3));
    Add("CutInName", "R", "A", Opening(2, 3));
    // One record cut after its whole element (in its comment), one inside its first point name.
    const auto cutBlob = [&](const QString& name, int keep) {
        EXPECT_TRUE(store->FindTable(TNormalSection::ItemKind, 0, name));
        MyMemoryStream whole;
        store->ReadTable(whole);
        MyMemoryStream cut(whole.Data().left(keep < 0 ? whole.Size() + keep : keep));
        store->Edit();
        store->WriteTable(cut);
        store->Post();
        return cut.Data();
    };
    const QByteArray cut = cutBlob("Cut", -2), cutInName = cutBlob("CutInName", 2 + 14 + 4 + 4 + 3);
    // Each is named once by the reader and then holds what a new section holds: a sealed opening, which
    // takes no part.
    TNetwork& net = Net();
    ASSERT_TRUE(Run(net));
    EXPECT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(LoadedNames(), QStringList({"L1", "L2"}));
    ASSERT_EQ(net.Graf.LeftOut.size(), 2u);
    for (const auto& item : net.Graf.LeftOut) {
        EXPECT_TRUE(item->LoadFailed());
        const THydraulic& h = *item->GetHydraulic();
        EXPECT_EQ(h.Points[0].GetName() + h.Points[1].GetName(), QString()) << item->GetName().toStdString();
        EXPECT_EQ(h.a12 + h.l, 0) << item->GetName().toStdString();
    }
    // Storing the results leaves the damaged records as they were.
    for (const auto& [name, blob] : {std::pair{"Cut", cut}, std::pair{"CutInName", cutInName}}) {
        ASSERT_TRUE(store->FindTable(TNormalSection::ItemKind, 0, name));
        EXPECT_EQ(store->TableBytes(), blob) << name;
    }
}

TEST_F(GrafTest, ATemperatureSymbolOfNoTemperatureFailsTheCheckWithoutABox) {
    AddLoop();
    SectionData lost{"Lost", "R", "A", Opening(2, 3)};
    lost.element.TemperatureSymbol = QStringLiteral("Sehol");
    lost.element.Temperature = 55;  // an old value the calculation must not use
    Add(lost);
    SectionData second = lost;
    second.name = QStringLiteral("Lost2");
    Add(second);
    TNetwork& net = Net();
    EXPECT_FALSE(net.Check());
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_EQ(Codes(), std::vector<int>({GlobalErrorCode::UnknownTemperature, GlobalErrorCode::UnknownTemperature}));
    EXPECT_EQ(NamesOfCode(GlobalErrorCode::UnknownTemperature), QStringList({"Lost", "Lost2"}));
    EXPECT_EQ(Message(GlobalErrorCode::UnknownTemperature)->Comment, QStringLiteral("Sehol"));
    EXPECT_FALSE(net.Calculate());
    EXPECT_FALSE(net.StoreResults());
}

TEST_F(GrafTest, ConflictingLevelHeightsFailTheCheckAndPointAtALiveEdge) {
    SectionData a{"L1", "R", "A", Opening(2, 3)};
    a.level2 = 2;
    Add(a);
    SectionData b{"L2", "R", "A", Opening(2, 3)};
    b.level2 = 3;
    b.comment = QStringLiteral("upper");
    Add(b);
    TNetwork& net = Net();
    EXPECT_FALSE(net.Check());
    const TGlobalErrorItem* m = Message(GlobalErrorCode::LevelConflict);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name, QStringLiteral("L2"));
    EXPECT_EQ(m->Comment, QStringLiteral("3<>2"));
    EXPECT_EQ(m->Flag, 0);
    EXPECT_FLOAT_EQ(Tree().Points[Tree().FindPoint("A")].LevelHeight, 2);

    // A refused network calculates nothing and stores no results; an edited section is saved alone.
    for (const TGrafDBItem& e : GrafDBItems()) e.Item->GetHydraulic()->Volume = 99;
    EXPECT_FALSE(net.Calculate());
    EXPECT_FALSE(net.StoreResults());
    EXPECT_EQ(Stored("L1").Hydraulic.Volume, 0);
    EXPECT_EQ(Stored("L2").Hydraulic.Volume, 0);
    ASSERT_TRUE(net.StoreSection(*LiveGrafEdge(m->Extra)));
    EXPECT_EQ(Stored("L1").Hydraulic.Volume, 0);
    EXPECT_EQ(Stored("L2").Hydraulic.Volume, 99);

    // The message's edge names its section for as long as the section is loaded, also when the list grows.
    const TGrafEdge* edge = LiveGrafEdge(m->Extra);
    ASSERT_NE(edge, nullptr);
    for (int i = 0; i < 100; ++i) AddGrafDBItem(new TNormalSection, TNormalSection::ItemKind);
    EXPECT_EQ(LiveGrafEdge(m->Extra), edge);
    EXPECT_EQ(edge->SectionName(), QStringLiteral("L2"));
    EXPECT_EQ(edge->Description(), QStringLiteral("upper"));
    TNetworkGraf::ClearGrafDBItems();
    EXPECT_EQ(LiveGrafEdge(m->Extra), nullptr);
}

TEST_F(GrafTest, EndNamesExpandTheGroupPathMacros) {
    const int32_t b = store->CreateTableItem(TNormalSection::GroupKind, 0, QStringLiteral("B"));
    const int32_t g = store->CreateTableItem(TNormalSection::GroupKind, b, QStringLiteral("G1"));
    SectionData s1{"S1", "R", "$PA", Opening(2, 3)};
    s1.group = g;
    Add(s1);
    SectionData s2{"S2", "$R-x", "R", Opening(2, 3)};
    s2.group = g;
    Add(s2);
    Add("S3", "BG1A", "B-x", Opening(2, 3));
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());
    EXPECT_TRUE(TGlobalMessages::Instance().Items.empty());
    EXPECT_EQ(Tree().NodeNames(), QStringList({"R", "BG1A", "B-x"}));
    // The store lists the root group's S3 first, then S1 and S2 of group G1.
    ASSERT_EQ(LoadedNames(), QStringList({"S3", "S1", "S2"}));
    const TGrafDBItem& s1Entry = GrafDBItems()[1];
    EXPECT_EQ(s1Entry.Item->GetGroupPath(), QStringLiteral("G1"));
    EXPECT_EQ(s1Entry.MessageEdge.EndNames[1], QStringLiteral("BG1A"));
    EXPECT_EQ(GrafDBItems()[2].MessageEdge.EndNames[0], QStringLiteral("B-x"));
}

TEST_F(GrafTest, FoldedPointNamesMeetAtOnePoint) {
    SetConvertPointNames(true);
    Add("S1", "R", QString::fromUtf8("Őr utca"), Opening(2, 3));
    Add("S2", "ORUTCA", "R", Linear(-20, 0));
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());
    EXPECT_EQ(Tree().NodeCount(), 2);
    EXPECT_EQ(Tree().Points[1].Name, QString::fromUtf8("Őr utca"));
    EXPECT_EQ(Tree().Points[1].NameKey(), QStringLiteral("ORUTCA"));
    EXPECT_EQ(Tree().Chords.size(), 1u);
}

TEST_F(GrafTest, EdgeTextsAndNameMatching) {
    SectionData s{"S", "A", "B", Opening(2, 3)};
    Add(s);
    TNetwork& net = Net(QStringLiteral("A"));
    net.Check();
    const TGrafEdge& edge = GrafDBItems()[0].MessageEdge;
    EXPECT_EQ(edge.DisplayName(), QString::fromUtf8("S # A—B"));
    for (const char* text : {"S # A—B", "S # B—A", "S # A-B", "S # B-A"})
        EXPECT_TRUE(edge.MatchesName(QString::fromUtf8(text))) << text;
    for (const char* text : {"S # A—C", "T # A-B", "S#A-B", "S # A - B"})
        EXPECT_FALSE(edge.MatchesName(QString::fromUtf8(text))) << text;
    EXPECT_EQ(edge.LabelText(6, false), QString::fromUtf8("A—B"));
    EXPECT_EQ(TGrafEdge().Description(), QString());
}

TEST_F(GrafTest, EverySectionTakesTheTemperatureOfItsOwnSymbol) {
    // Symbols resolve once per check and are shared by the sections that name them: a user symbol, a
    // number, and the two again in other sections, the last one twice in a row.
    options.TemperatureSymbols.emplace_back(QStringLiteral("Warm"), 30.0f);
    const std::pair<const char*, const char*> symbols[] = {
        {"L1", "Warm"}, {"L2", "12.5"}, {"L3", "Warm"}, {"L4", "12.5"}, {"L5", "12.5"}};
    for (const auto& [name, symbol] : symbols) {
        THydraulic h = Opening(2, 3);
        h.TemperatureSymbol = QString::fromLatin1(symbol);
        h.Temperature = 7;
        Add(name, "R", "A", h);
    }
    TNetwork& net = Net();
    ASSERT_TRUE(net.Check());
    std::map<QString, float> temperatures;
    for (const TGrafDBItem& entry : GrafDBItems()) temperatures[entry.Item->GetName()] = entry.Item->GetHydraulic()->Temperature;
    EXPECT_EQ(temperatures,
              (std::map<QString, float>{{"L1", 30.0f}, {"L2", 12.5f}, {"L3", 30.0f}, {"L4", 12.5f}, {"L5", 12.5f}}));
}

// The shipped sample project examples/Minta.kvo: the generator gives exactly the committed bytes (so a
// change of a stored format shows here), and the committed file calculates as the calculate command does
// it, with the starter device database, to flows that satisfy the physics: the pressure losses around the
// loops add up to zero within the solver's tolerance, every point balances its mass flows, the shaft draws
// upward in winter and downward in summer.
//
// After a deliberate change of a stored format, rewrite the file with
//   VISTREL_WRITE_SAMPLE=1 build/test_calc --gtest_filter='SampleProject.*'
// and commit it together with the change. VISTREL_SAMPLE_REPORT=1 prints the calculated flows.
#include "Networktestsupport.h"
#include "Sampleproject.h"

#include "calc/Globalerror.h"
#include "devicedb/Devicedbfixture.h"
#include "calc/Network.h"
#include "calc/Networktree.h"
#include "devicedb/Brivolaitem.h"
#include "devicedb/Dbcachemap.h"
#include "devicedb/Devicedbhierarchy.h"
#include "devicedb/Devicedbitem.h"
#include "devicedb/Devicedbxml.h"
#include "devicedb/Mydevicedb.h"
#include "foundation/Base.h"
#include "platform/Messagebox.h"
#include "platform/Safefile.h"
#include "testsupport.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <memory>

namespace {

QString CommittedFile() { return SourceDir() + QStringLiteral("/examples/") + Sample::FileName; }

// Every section of a store by name (the sample's names are unique across its groups).
std::map<QString, TNormalSection> LoadSections(TDataModuleForm& store) {
    std::map<QString, TNormalSection> sections;
    std::vector<Reference> refs;
    store.ListTables(TNormalSection::ItemKind, refs);
    for (const Reference& r : refs) {
        EXPECT_TRUE(store.FindTable(TNormalSection::ItemKind, r.key, r.name)) << r.name.toStdString();
        TNormalSection s;
        s.SetNameAndId(store.CurrentName(), store.CurrentId());
        s.SetGroup(store.GetGroupPath(TNormalSection::GroupKind, r.key, QStringLiteral("\\")), r.key);
        EXPECT_TRUE(s.LoadFromProject(store)) << r.name.toStdString();
        sections.emplace(r.name, s);
    }
    return sections;
}

// One loop of the calculation: its sections, each with +1 where the loop runs from the section's point 0
// to its point 1 and -1 where it runs against it.
using Loop = std::vector<std::pair<QString, int>>;

// What the physics check found on a set of stored results.
struct Balance {
    std::vector<double> loopResiduals;  // Pa: of the calculation's loops, from the recomputed losses
    double worstCycle = 0;   // Pa: largest residual of the cycles closed by the sections of a tree of its own
    double worstPoint = 0;   // kg/h: largest mass imbalance of a point
    double worstStored = 0;  // Pa: largest difference of a stored loss from the recomputed one
    int reached = 0;         // points reached from the connection point
};

// Recomputes every section's loss from its stored flow by the element's own law and measures: the residual
// of each loop of the calculation; the residual of every cycle that a section closes in a breadth-first
// tree of its own from the connection point (the pressure difference of the section's ends along the tree
// less its loss); and each point's mass balance.
Balance CheckPhysics(std::map<QString, TNormalSection>& sections, const TProjektOptions& options,
                     const std::vector<Loop>& loops) {
    Balance b;
    struct Path {
        QString ends[2];
        double flow = 0, loss = 0;
    };
    std::vector<Path> paths;
    std::map<QString, double> lossOf;
    for (auto& [name, s] : sections) {
        THydraulic& h = s.Hydraulic;
        if (h.Closed) continue;
        float t = 0;
        EXPECT_TRUE(options.ResolveTemperatureSymbol(h.TemperatureSymbol, &t)) << name.toStdString();
        EXPECT_EQ(h.Temperature, t) << name.toStdString();
        THydraulic copy = h;
        const double loss = static_cast<float>(copy.PressureLossAt(h.Volume / options.AirDensity(t), options));
        b.worstStored = std::max(b.worstStored, std::fabs(loss - h.TotalPressureLoss));
        EXPECT_EQ(copy.CalcErrors, 0) << name.toStdString();
        paths.push_back({{h.Points[0].GetName(), h.Points[1].GetName()}, h.Volume, loss});
        lossOf[name] = loss;
    }
    for (const Loop& loop : loops) {
        double r = 0;
        for (const auto& [name, sign] : loop) {
            EXPECT_TRUE(lossOf.count(name)) << name.toStdString();
            r += sign * lossOf[name];
        }
        b.loopResiduals.push_back(r);
    }
    // Pressures along a breadth-first tree from the connection point.
    std::map<QString, double> pressure{{Sample::ConnectionPoint, 0.0}};
    std::deque<QString> queue{Sample::ConnectionPoint};
    std::vector<bool> used(paths.size());
    while (!queue.empty()) {
        const QString at = queue.front();
        queue.pop_front();
        for (size_t i = 0; i < paths.size(); ++i) {
            const Path& p = paths[i];
            for (int end = 0; end < 2; ++end) {
                if (used[i] || p.ends[end] != at || pressure.count(p.ends[1 - end])) continue;
                // p0 - p1 = loss
                pressure[p.ends[1 - end]] = end == 0 ? pressure[at] - p.loss : pressure[at] + p.loss;
                used[i] = true;
                queue.push_back(p.ends[1 - end]);
            }
        }
    }
    b.reached = int(pressure.size());
    std::map<QString, double> net;
    for (const Path& p : paths) {
        EXPECT_TRUE(pressure.count(p.ends[0]) && pressure.count(p.ends[1])) << p.ends[0].toStdString();
        b.worstCycle = std::max(b.worstCycle, std::fabs(pressure[p.ends[0]] - pressure[p.ends[1]] - p.loss));
        net[p.ends[0]] -= p.flow;
        net[p.ends[1]] += p.flow;
    }
    for (const auto& [point, imbalance] : net) b.worstPoint = std::max(b.worstPoint, std::fabs(imbalance));
    return b;
}

class SampleProject : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDomDocument document;
        lang.PackedOnlyForInterface = false;
        lang.LoadLanguages(document, SourceDir() + QStringLiteral("/languages/Magyar.xml"));
        lang.SetLanguage(QStringLiteral("Magyar"));
        ASSERT_EQ(LangText(QStringLiteral("IDS_STANDARDTEMPERATURESYMBOL+0")), Sample::OutdoorAir);
        previousOptions = CurrentProjektOptions;
        previousStore = OpenProjectStore();
        previousDevices = DeviceStore;
        TGlobalMessages::Instance().Clear();
        SetConvertPointNames(false);
    }
    void TearDown() override {
        TNetworkGraf::ClearGrafDBItems();
        TGlobalMessages::Instance().Clear();
        TDBCacheBase::ClearAll();
        CurrentProjektOptions = previousOptions;
        SetOpenProjectStore(previousStore);
        DeviceStore = previousDevices;
    }

    // The starter device database, read from its XML source into a database of its own, as the device
    // database dialog loads a source file.
    void LoadStarterDatabase() {
        devices = std::make_unique<TDeviceDataModuleForm>(dir.filePath(QStringLiteral("db")), kDeviceDatabaseFileName);
        DeviceStore = devices.get();
        const int stored = ImportDeviceXml(*devices, ReadWholeFile(SourceDir() + QStringLiteral("/examples/devicedb/Starter.xml")));
        ASSERT_GE(stored, 1);
        devices->SaveDatabase();
    }

    // Opens the project file of the test folder with its options, as the program opens a project.
    void Open() {
        store.reset();
        options.reset();
        store = std::make_unique<TDataModuleForm>(dir.path(), Sample::FileName, false);
        ASSERT_TRUE(store->CheckProjectType());
        options = std::make_unique<TProjektOptions>(false);
        ASSERT_TRUE(options->LoadFromProject(store.get()));
        CurrentProjektOptions = options.get();
        SetOpenProjectStore(store.get());
    }

    // The calculate command with OK in the settings dialog: a store step, the settings loaded and saved
    // back, check, calculation and the results stored; then the project is saved.
    void Calculate() {
        TStoreStep step(*store, LangText(QStringLiteral("IDS_SSNETWORKCALCULATION")));
        network = std::make_unique<TNetwork>();
        ASSERT_TRUE(network->LoadFromProject(store.get()));
        ASSERT_EQ(network->ConnectionPoints[0].GetName(), Sample::ConnectionPoint);
        ASSERT_TRUE(network->SaveToProject(store.get()));
        ASSERT_TRUE(network->Check()) << TGlobalMessages::Instance().Items.size() << " messages";
        ASSERT_TRUE(network->Calculate());
        ASSERT_TRUE(network->StoreResults());
        step.End();
        EXPECT_TRUE(TGlobalMessages::Instance().Items.empty());
        for (const TSubNetworkResult& r : network->Graf.Trees[0]->Solved)
            EXPECT_EQ(r.Result, TSubNetworkResult::Converged) << r.Loops << " loops, " << r.MeanResidual << " Pa";
        ASSERT_TRUE(store->SaveProject());
    }

    // The flows of the calculated network's loaded sections by name.
    std::map<QString, double> CalculatedFlows() const {
        std::map<QString, double> flows;
        for (const TGrafDBItem& e : GrafDBItems()) flows[e.Item->GetName()] = e.Item->GetHydraulic()->Volume;
        return flows;
    }

    // The loops the calculation solved: the closing edge of each and the edges its members name.
    std::vector<Loop> CalculatedLoops() const {
        std::vector<Loop> loops;
        const TNetworkTree& tree = *network->Graf.Trees[0];
        // All loops of the house share points: one sub-network, whose edges the loop edges hold in order.
        EXPECT_EQ(tree.Solved.size(), 1u);
        int first = 0;
        for (const TSubNetworkResult& sub : tree.Solved) {
            for (int j = 0; j < sub.Loops; ++j) {
                const TLoopEdgeInfo& closing = tree.LoopEdges[size_t(first + j)];
                Loop loop;
                for (const TLoopMember& m : closing.Members)
                    loop.emplace_back(tree.LoopEdges[size_t(first + m.Position)].Edge.SectionName(), m.Forward ? 1 : -1);
                loops.push_back(loop);
            }
            first += sub.Edges;
        }
        return loops;
    }

    // With VISTREL_SAMPLE_REPORT set: the flow and loss of every section and the pressure of every point.
    void Report(const QString& mode) const {
        if (!std::getenv("VISTREL_SAMPLE_REPORT")) return;
        std::printf("%s:\n", mode.toUtf8().constData());
        for (const TGrafDBItem& e : GrafDBItems())
            std::printf("  %-26s %9.2f kg/h %9.3f Pa\n", e.Item->GetName().toUtf8().constData(),
                        e.Item->GetHydraulic()->Volume, e.Item->GetHydraulic()->TotalPressureLoss);
        for (const TGrafNode& p : network->Graf.Trees[0]->Points)
            std::printf("  %-26s %9.3f Pa\n", p.Name.toUtf8().constData(), p.ShownPressure);
        for (const TSubNetworkResult& r : network->Graf.Trees[0]->Solved)
            std::printf("  %d loops, %d edges, %d iterations, mean residual %g Pa\n", r.Loops, r.Edges, r.Iterations,
                        r.MeanResidual);
    }

    QTemporaryDir dir;
    TVQLanguages lang;
    ScriptedMessageBoxes boxes;
    TProjektOptions* previousOptions = nullptr;
    TDataModuleForm* previousStore = nullptr;
    TDeviceDataModuleForm* previousDevices = nullptr;
    std::unique_ptr<TDeviceDataModuleForm> devices;
    std::unique_ptr<TDataModuleForm> store;
    std::unique_ptr<TProjektOptions> options;
    std::unique_ptr<TNetwork> network;
};

}  // namespace

TEST_F(SampleProject, GeneratorGivesTheCommittedFile) {
    const QString first = dir.filePath(QStringLiteral("first")), second = dir.filePath(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(second));
    Sample::BuildProject(first);
    Sample::BuildProject(second);
    const QByteArray bytes = ReadWholeFile(first + QStringLiteral("/") + Sample::FileName);
    ASSERT_GT(bytes.size(), 0);
    EXPECT_EQ(bytes, ReadWholeFile(second + QStringLiteral("/") + Sample::FileName)) << "the generator is not deterministic";
    EXPECT_TRUE(boxes.Messages().empty());
    if (std::getenv("VISTREL_WRITE_SAMPLE")) SafeWriteFile(CommittedFile(), bytes);
    ASSERT_TRUE(QFile::exists(CommittedFile()));
    EXPECT_TRUE(bytes == ReadWholeFile(CommittedFile()))
        << CommittedFile().toStdString() << " is not what the generator makes; after a deliberate format change "
        << "rewrite it with VISTREL_WRITE_SAMPLE=1";

    // What the file holds, read back through the store and the items.
    QFile::copy(CommittedFile(), dir.filePath(Sample::FileName));
    Open();
    std::vector<Reference> groups, points;
    store->ListTables(TNormalSection::GroupKind, groups);
    store->ListTables(TPointName::ItemKind, points);
    EXPECT_EQ(groups.size(), 3u);
    EXPECT_EQ(points.size(), Sample::Points().size());
    std::map<QString, TNormalSection> sections = LoadSections(*store);
    EXPECT_EQ(sections.size(), Sample::Sections().size());
    EXPECT_EQ(sections["Lépcső"].GetGroupPath(), Sample::FirstFloor + QStringLiteral("\\"));
    EXPECT_EQ(sections[Sample::Shaft].GetGroupPath(), Sample::Roof + QStringLiteral("\\"));
    ASSERT_EQ(options->OperatingModes.size(), 2u);
    EXPECT_EQ(options->OperatingModes[0].Name, Sample::Winter);
    EXPECT_EQ(options->OperatingModes[1].Name, Sample::Summer);
    EXPECT_FLOAT_EQ(options->pOut, 101.325f);
    EXPECT_EQ(options->tOut, -15);  // the winter mode is the applied one
    // Winter: every window shut to its gaps; summer: every window open, nothing else changed.
    const TSectionOperatingMode winter{options->OperatingModes[0].ID, 0, 0};
    for (const auto& [name, s] : sections) {
        const bool window = name.endsWith(QStringLiteral(" ablak"));
        EXPECT_EQ(s.Hydraulic.IsOpened, 0) << name.toStdString();
        EXPECT_EQ(s.Hydraulic.Volume, 0) << name.toStdString();  // shipped without results
        const TSectionOperatingMode summer{options->OperatingModes[1].ID, 0, int16_t(window ? 1 : 0)};
        EXPECT_EQ(s.OperatingModes, (std::vector<TSectionOperatingMode>{winter, summer})) << name.toStdString();
    }
    TProjektData data;
    ASSERT_TRUE(data.LoadFromProject(store.get()));
    EXPECT_TRUE(data.Date.isEmpty());
    EXPECT_TRUE(data.Lists[TProjektData::Planer].isEmpty());
}

TEST_F(SampleProject, CalculatesToFlowsThatSatisfyThePhysics) {
    ASSERT_TRUE(QFile::copy(CommittedFile(), dir.filePath(Sample::FileName)));
    LoadStarterDatabase();
    Open();

    struct Case {
        QString mode;
        double shaftSign;  // +1: the shaft draws upward (from its lower to its upper end)
    };
    const Case cases[] = {{Sample::Winter, +1}, {Sample::Summer, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        if (c.mode != Sample::Winter) {
            ASSERT_TRUE(SetOperatingMode(*options, *store, c.mode));
            EXPECT_EQ(options->tOut, 28);
        }
        Calculate();
        Report(c.mode);
        const std::map<QString, double> calculated = CalculatedFlows();
        EXPECT_EQ(calculated.size(), Sample::Sections().size());
        const std::vector<Loop> loops = CalculatedLoops();
        // A connected network of 17 sections between 11 points has 7 independent loops.
        EXPECT_EQ(loops.size(), Sample::Sections().size() - Sample::Points().size() + 1);

        // Reopened, the project shows the results of the calculation, and they balance.
        network.reset();
        TNetworkGraf::ClearGrafDBItems();
        Open();
        std::map<QString, TNormalSection> sections = LoadSections(*store);
        for (const auto& [name, flow] : calculated) EXPECT_EQ(sections[name].Hydraulic.Volume, flow) << name.toStdString();
        const Balance b = CheckPhysics(sections, *options, loops);
        EXPECT_EQ(b.reached, int(Sample::Points().size()));
        EXPECT_LE(b.worstPoint, 1e-6);
        EXPECT_LE(b.worstStored, 1e-3);
        // The solver ends a sub-network's iteration once the mean of its loops' residuals is at most 0.01 Pa
        // and the last update moved no loop flow by more than 1e-5 of it plus 1 g/h; with the flows settled
        // every loop closes within 0.1 mPa, recomputed here from the stored flows (the residual test alone
        // left loops of this house open by up to 8 mPa). Every other cycle is a signed sum of those loops, so
        // none may miss by more than their residuals together.
        double sum = 0;
        for (double r : b.loopResiduals) {
            sum += std::fabs(r);
            EXPECT_LE(std::fabs(r), 1e-4);
        }
        EXPECT_LE(sum / double(b.loopResiduals.size()), 0.01);
        EXPECT_LE(b.worstCycle, sum + 1e-4);
        if (std::getenv("VISTREL_SAMPLE_REPORT")) {
            std::printf("%s loop residuals (Pa):", c.mode.toUtf8().constData());
            for (double r : b.loopResiduals) std::printf(" %.5f", r);
            std::printf("; worst cycle of another tree %.5f Pa\n", b.worstCycle);
        }

        const THydraulic& shaft = sections[Sample::Shaft].Hydraulic;
        EXPECT_GT(shaft.Volume * c.shaftSign, 10.0) << shaft.Volume;
        // Winter: the outdoor air comes in through every window and the entrance door, since the warm shaft
        // keeps the whole house below the outdoor pressure; summer turns every flow round.
        for (const Sample::SectionData& s : Sample::Sections()) {
            const THydraulic& h = sections[s.name].Hydraulic;
            if (s.path == Sample::Path::Window || s.path == Sample::Path::EntranceDoor) {
                EXPECT_GT(h.Volume * c.shaftSign, 0) << s.name.toStdString();
            }
            EXPECT_EQ(h.IsOpened, s.path == Sample::Path::Window && c.mode == Sample::Summer) << s.name.toStdString();
        }
    }
    EXPECT_TRUE(boxes.Messages().empty());
}

// The starter database offers an element of every kind and a piece list, and the device named by every
// section of the sample is one of its sizes, with the sample's own values.
TEST_F(SampleProject, StarterDatabaseHoldsTheSampleElements) {
    ASSERT_TRUE(QFile::copy(CommittedFile(), dir.filePath(Sample::FileName)));
    LoadStarterDatabase();
    Open();
    DeviceDBHierarchy elements;
    elements.SetType(kAirPathType);
    elements.LoadHierarchy();
    std::set<int16_t> kinds;
    for (const QString& name : elements.Names()) kinds.insert(BrivolaCache().GetItem(name)->TypeIndex);
    EXPECT_EQ(kinds, (std::set<int16_t>{0, 1, 2, 3}));
    EXPECT_TRUE(devices->FindTable(kPieceListType, "@ABLAKBEEP"));

    for (const Sample::SectionData& s : Sample::Sections()) {
        if (s.device.isEmpty()) continue;
        SCOPED_TRACE(s.device.toStdString());
        QString item, size;
        ASSERT_TRUE(FindAirPathSize(s.device, item, size));
        const BrivolaDBItem* element = BrivolaCache().GetItem(item);
        const THydraulic h = Sample::ElementOf(s, *options);
        EXPECT_EQ(element->TypeIndex, h.Type);
        if (const WindowDBItem* w = element->FindWindow(size)) {
            EXPECT_EQ(w->a12, h.a12);
            EXPECT_EQ(w->Openeda12, h.Openeda12);
            EXPECT_EQ(w->Length, h.l);
        }
        if (const SectionSubType* piece = element->FindSection(size)) {
            ASSERT_EQ(h.SubElements.size(), 1u);
            EXPECT_EQ(piece->A, h.SubElements[0].A);
            EXPECT_EQ(piece->B, h.SubElements[0].B);
        }
    }
}

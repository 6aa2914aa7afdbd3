// The network calculation on the generated buildings of the network tests (tests/calc/Generatedbuilding.h)
// of about 60, 600, 3,000, 10,000 and 25,000 sections, each one looped sub-network.
//
// Reported: time of the check and of the calculation, the loops, the updates of the loop flows (summed over
// the sub-networks), the largest sub-network, and the peak resident memory of the process (the sizes run
// in rising order, so the peak belongs to the size just run).
#include "calc/Globalerror.h"
#include "calc/Network.h"
#include "calc/Networktree.h"
#include "foundation/Mymemorystream.h"
#include "platform/Messagebox.h"
#include "project/Hydraulic.h"
#include "project/Myprojektdb.h"
#include "project/Projektoptions.h"
#include "project/Section.h"

#include "Benchsupport.h"
#include "../tests/calc/Generatedbuilding.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {
using bench::FixedDensityOptions;
using bench::WriteRecords;

struct Building {
    QTemporaryDir dir;
    std::unique_ptr<TDataModuleForm> store;
    int sections = 0;
};

// The generated building of the network tests, stored as a project.
std::unique_ptr<Building> MakeBuilding(int floors, int columns) {
    auto b = std::make_unique<Building>();
    b->store = std::make_unique<TDataModuleForm>(b->dir.path(), QStringLiteral("b.kvo"), true, &WriteRecords);
    TStoreStep step(*b->store, QStringLiteral("building"));
    for (const generated::BuildingSection& g : generated::Building(floors, columns, 1)) {
        TNormalSection s;
        s.Hydraulic = g.element;
        s.Hydraulic.Points[0].SetName(g.end0);
        s.Hydraulic.Points[1].SetName(g.end1);
        const int32_t id = b->store->CreateTableItem(TNormalSection::ItemKind, 0, g.name);
        s.SetNameAndId(g.name, id);
        s.SetGroup(QString(), 0);
        s.SaveToProject(*b->store);
        ++b->sections;
    }
    return b;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_NetworkCalculation(benchmark::State& state) {
    const int floors = static_cast<int>(state.range(0)), columns = static_cast<int>(state.range(1));
    const std::unique_ptr<Building> building = MakeBuilding(floors, columns);
    FixedDensityOptions options;
    double checkSeconds = 0, calcSeconds = 0;
    int loops = 0, updates = 0, largest = 0, subNetworks = 0, unconverged = 0;
    for (auto _ : state) {
        TNetwork net;
        net.ConnectionPoints[0].SetName(QStringLiteral("Out"));
        net.SetProject(building->store.get(), &options);
        const auto t0 = std::chrono::steady_clock::now();
        const bool passed = net.Check();
        const auto t1 = std::chrono::steady_clock::now();
        if (passed) net.Calculate();
        const auto t2 = std::chrono::steady_clock::now();
        checkSeconds += std::chrono::duration<double>(t1 - t0).count();
        calcSeconds += std::chrono::duration<double>(t2 - t1).count();
        loops = updates = largest = unconverged = 0;
        const TNetworkTree& tree = *net.Graf.Trees[0];
        subNetworks = static_cast<int>(tree.Solved.size());
        for (const TSubNetworkResult& r : tree.Solved) {
            loops += r.Loops;
            updates += r.Iterations;
            largest = std::max(largest, r.Loops);
            unconverged += r.Result != TSubNetworkResult::Converged;
        }
        TNetworkGraf::ClearGrafDBItems();
        if (!passed) state.SkipWithError("the generated network did not pass the check");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["sections"] = building->sections;
    state.counters["loops"] = loops;
    state.counters["subnets"] = subNetworks;
    state.counters["largest"] = largest;
    state.counters["updates"] = updates;
    state.counters["unconverged"] = unconverged;
    state.counters["check_ms"] = 1000 * checkSeconds / n;
    state.counters["calc_ms"] = 1000 * calcSeconds / n;
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_NetworkCalculation)->Args({3, 5})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkCalculation)->Args({10, 16})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkCalculation)->Args({15, 50})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkCalculation)->Args({25, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkCalculation)->Args({40, 156})->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    // The registry layer lives under the XDG config folder: keep the benchmark out of the real home.
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", qPrintable(home.path() + "/config"), 1);
    setenv("XDG_DATA_HOME", qPrintable(home.path() + "/data"), 1);
    QCoreApplication app(argc, argv);
    ScriptedMessageBoxes boxes;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

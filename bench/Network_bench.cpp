// The network calculation on generated building-like networks of about 100, 1,000 and 10,000 sections:
// floors of rooms joined by doors, each room with a window to the outside and a grille into the shaft of
// its stack of rooms; the shafts rise floor by floor and end outside, every other one through an exhaust
// fan. Everything meets at the outside point, so the whole building is one looped sub-network.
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

THydraulic Element(int16_t type) {
    THydraulic h;
    h.Type = type;
    h.TemperatureSymbol = QStringLiteral("20");
    h.Temperature = 20;
    return h;
}

THydraulic Opening(float a12, float l) {
    THydraulic h = Element(THydraulic::Opening);
    h.a12 = a12;
    h.l = l;
    return h;
}

struct Building {
    QTemporaryDir dir;
    std::unique_ptr<TDataModuleForm> store;
    int sections = 0;
};

void Add(Building& b, const QString& name, const QString& end0, const QString& end1, THydraulic element) {
    TNormalSection s;
    s.Hydraulic = element;
    s.Hydraulic.Points[0].SetName(end0);
    s.Hydraulic.Points[1].SetName(end1);
    const int32_t id = b.store->CreateTableItem(TNormalSection::ItemKind, 0, name);
    s.SetNameAndId(name, id);
    s.SetGroup(QString(), 0);
    s.SaveToProject(*b.store);
    ++b.sections;
}

// Floors x columns rooms: about four sections per room.
std::unique_ptr<Building> MakeBuilding(int floors, int columns) {
    auto b = std::make_unique<Building>();
    b->store = std::make_unique<TDataModuleForm>(b->dir.path(), QStringLiteral("b.kvo"), true, &WriteRecords);
    TStoreStep step(*b->store, QStringLiteral("building"));
    auto room = [](int f, int c) { return QStringLiteral("R%1-%2").arg(f).arg(c); };
    auto shaft = [](int c, int f) { return QStringLiteral("S%1-%2").arg(c).arg(f); };
    const QString out = QStringLiteral("Out");
    for (int f = 0; f < floors; ++f)
        for (int c = 0; c < columns; ++c) {
            const QString id = QStringLiteral("%1-%2").arg(f).arg(c);
            Add(*b, "W" + id, out, room(f, c), Opening(1.5f + 0.5f * (c % 3), 5));
            if (c > 0) Add(*b, "D" + id, room(f, c - 1), room(f, c), Opening(25, 4));
            Add(*b, "G" + id, room(f, c), shaft(c, f), Opening(50, 1));
            if (f > 0) {
                THydraulic segment = Element(THydraulic::Chimney);
                segment.h = 3;
                Add(*b, "H" + id, shaft(c, f - 1), shaft(c, f), segment);
            }
        }
    for (int c = 0; c < columns; ++c) {
        THydraulic top = Element(c % 2 ? THydraulic::Fan : THydraulic::Chimney);
        top.h = 1;
        top.c[0] = -40;
        top.c[1] = 0.2f;
        Add(*b, QStringLiteral("T%1").arg(c), shaft(c, floors - 1), out, top);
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
BENCHMARK(BM_NetworkCalculation)->Args({5, 5})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkCalculation)->Args({10, 25})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NetworkCalculation)->Args({15, 40})->Unit(benchmark::kMillisecond)->Iterations(1);
// About 10,000 sections in one sub-network of ~5,000 loops: the dense inversion makes this run take an hour or
// more; leave it out with --benchmark_filter='BM_NetworkCalculation/(5|10|15)/'.
BENCHMARK(BM_NetworkCalculation)->Args({25, 100})->Unit(benchmark::kMillisecond)->Iterations(1);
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

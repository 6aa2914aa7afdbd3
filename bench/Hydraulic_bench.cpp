// Cost of one residual evaluation of the network calculation: CalcSectionLoss (flags of a residual) on
// 1000 elements of every type, once with a fixed air density and once with the project options' density
// from the device database's air medium through the media cache.
#include "devicedb/Mediumitem.h"
#include "devicedb/Mydevicedb.h"
#include "project/Airdensity.h"
#include "project/Hydraulic.h"
#include "project/Projektoptions.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

namespace {
// Generates a fixed, varied set of elements and times the loss calculation over all of them with
// an air density source passed in by the caller. Both benchmarks run the same loop on equal
// elements, so the difference between their times is the cost of getting the density. The second
// one needs the air medium stored and DeviceStore set before the loop starts.
std::vector<THydraulic> Elements() {
    std::vector<THydraulic> out;
    for (int i = 0; i < 1000; ++i) {
        THydraulic e;
        // Types 0 to 4 take turns, 200 elements of each.
        e.Type = static_cast<int16_t>(i % 5);
        e.a12 = 2;
        e.l = 3;
        e.c[0] = 100;
        e.c[1] = -1;
        e.c[2] = 0.01f;
        // Every third element, starting with the first, gets the limit 50, and the others get 0.
        e.Limit = (i % 3) ? 0 : 50;
        e.h = 10;
        e.Temperature = 20 + (i % 7);
        // Volumes run from 10 to 99, so none is zero.
        e.Volume = 10 + i % 90;
        // Every second chimney gets two equal pieces, so chimneys with and without sub-elements
        // are both measured.
        if (e.Type == THydraulic::Chimney && i % 2) {
            SectionSubType piece;
            piece.Length = 3;
            piece.Roughness = 0.1f;
            piece.ResistValue = 0.5f;
            piece.d = 0.2f;
            e.SubElements = {piece, piece};
        }
        out.push_back(e);
    }
    return out;
}

void Evaluate(benchmark::State& state, const AirDensitySource& air) {
    std::vector<THydraulic> elements = Elements();
    for (auto _ : state) {
        double sum = 0;
        // Taken by reference because the calculation leaves its result in the element, where
        // GetPressureLoss reads it. The elements are reused in the next pass.
        for (THydraulic& e : elements) {
            e.CalcSectionLoss(THydraulic::FlagsResidual, false, QString(), air);
            sum += e.GetPressureLoss();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(elements.size()));
}

// The temporary density source lives until Evaluate returns.
void BM_ResidualFixedDensity(benchmark::State& state) { Evaluate(state, FixedAirDensity(1.2)); }
BENCHMARK(BM_ResidualFixedDensity)->Unit(benchmark::kMicrosecond);

void BM_ResidualDensityFromTheDeviceDatabase(benchmark::State& state) {
    QTemporaryDir dir;
    TDeviceDataModuleForm db(dir.path(), kDeviceDatabaseFileName);
    DeviceStore = &db;
    MediumDBItem air("IDS_AIR", "Media");
    auto ro = std::make_unique<MediumFunction>();
    ro->Name = "ro";
    ro->Coefficients = {-0.004f, 1.3f};
    air.Characteristics.push_back(std::move(ro));
    db.CreateTableItem(kMediumType, air.Name);
    air.SaveToDeviceDatabase();
    {
        // The options end with this block, before the caches are cleared and DeviceStore is reset.
        TProjektOptions options(false);
        Evaluate(state, options);
    }
    db.ClearCaches();
    DeviceStore = nullptr;
}
BENCHMARK(BM_ResidualDensityFromTheDeviceDatabase)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

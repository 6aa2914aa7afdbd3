// The device database: storing and loading 10,000 media (each store also rewrites the media catalogue), one
// compaction of that database, and the density of air at 1,000,000 temperatures through the media cache.
#include "devicedb/Mediumitem.h"
#include "devicedb/Mydevicedb.h"
#include "project/Medium.h"

#include <QTemporaryDir>
#include <optional>
#include <benchmark/benchmark.h>

namespace {
// Fills a temporary device database with generated media and times storing, loading, compaction
// and density lookup on it. StoreAll does the filling for every benchmark here. The items are
// saved through calls that receive no store, so each benchmark points DeviceStore at its own
// database first and resets it before that database is destroyed.
constexpr int kItems = 10000;

// The result depends on i alone, so BM_LoadItems can rebuild the name of each stored item from its
// number.
std::unique_ptr<MediumDBItem> Sample(int i) {
    auto m = std::make_unique<MediumDBItem>(QStringLiteral("Medium %1").arg(i), QStringLiteral("Group %1\\Sub").arg(i % 37));
    // The day runs from 1 to 28, which is valid in every month.
    m->Date = QDate(2024, 1, 1 + i % 28);
    m->TempMin = -30;
    m->TempMax = 80;
    auto ro = std::make_unique<MediumFunction>();
    ro->Name = "ro";
    // The last coefficient grows by a millionth per item, about 0.01 at i = 9999, so the stored
    // curves differ.
    ro->Coefficients = {-4.308602e-8f, 1.695498e-5f, -0.004742727f, 1.292074f + i * 1e-6f};
    m->Characteristics.push_back(std::move(ro));
    auto c = std::make_unique<MediumFunction>();
    c->Name = "C";
    c->Mode = MediumFunction::PointTable;
    // Temperatures and Values belong together by index and need the same length: 20 goes with
    // 1007. The points span TempMin to TempMax.
    c->Temperatures = {-30, 20, 80};
    c->Values = {1004, 1007, 1008};
    m->Characteristics.push_back(std::move(c));
    return m;
}

// As an import does: one write session (the lock file held) around the whole run.
void StoreAll(TDeviceDataModuleForm& db, bool session = true) {
    // The optional makes the session conditional, yet it still lasts until the function returns,
    // after the last item is stored.
    std::optional<TDeviceDBWriteSession> hold;
    if (session) hold.emplace(db);
    for (int i = 0; i < kItems; ++i) {
        auto m = Sample(i);
        db.CreateTableItem(kMediumType, m->Name);
        m->SaveToDeviceDatabase();
    }
}

void BM_StoreItems(benchmark::State& state) {
    for (auto _ : state) {
        // A new folder and database for each pass, so storing always starts from an empty
        // database.
        QTemporaryDir dir;
        TDeviceDataModuleForm db(dir.path(), kDeviceDatabaseFileName);
        DeviceStore = &db;
        StoreAll(db);
        DeviceStore = nullptr;
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StoreItems)->Unit(benchmark::kMillisecond)->Iterations(1);

// Without a session every appended block takes and syncs the lock file.
void BM_StoreItemsLockingEach(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        TDeviceDataModuleForm db(dir.path(), kDeviceDatabaseFileName);
        DeviceStore = &db;
        StoreAll(db, false);
        DeviceStore = nullptr;
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StoreItemsLockingEach)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadItems(benchmark::State& state) {
    QTemporaryDir dir;
    TDeviceDataModuleForm db(dir.path(), kDeviceDatabaseFileName);
    DeviceStore = &db;
    StoreAll(db);
    db.SaveDatabase();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kItems; ++i) {
            MediumDBItem m(QStringLiteral("Medium %1").arg(i), QString());
            // A missing name marks the run as failed, so no time is reported for lookups that
            // found nothing.
            if (!db.FindTable(kMediumType, m.Name)) state.SkipWithError("item missing");
            m.LoadFromDeviceDatabase();
            sum += m.Evaluate("ro", 20);
        }
        benchmark::DoNotOptimize(sum);
    }
    DeviceStore = nullptr;
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_LoadItems)->Unit(benchmark::kMillisecond);

void BM_Compaction(benchmark::State& state) {
    for (auto _ : state) {
        // Building the database is kept out of the time, which leaves SaveDatabase as the main
        // work measured.
        state.PauseTiming();
        QTemporaryDir dir;
        TDeviceDataModuleForm db(dir.path(), kDeviceDatabaseFileName);
        DeviceStore = &db;
        StoreAll(db);
        state.ResumeTiming();
        db.SaveDatabase();
        state.PauseTiming();
        DeviceStore = nullptr;
        // The timer has to be running when the pass ends. The destructors of db and dir follow
        // this line and are therefore timed.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Compaction)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AirDensity(benchmark::State& state) {
    QTemporaryDir dir;
    TDeviceDataModuleForm db(dir.path(), kDeviceDatabaseFileName);
    DeviceStore = &db;
    StoreAll(db);
    auto air = Sample(0);
    // The name is replaced before the item is created, because creating and saving must use the
    // same one.
    air->Name = kAirMediumName;
    db.CreateTableItem(kMediumType, air->Name);
    air->SaveToDeviceDatabase();
    db.SaveDatabase();
    for (auto _ : state) {
        long double sum = 0;
        // The temperatures repeat after 1,100 steps and run from -30 to 79.9, inside the range of
        // the medium: i = 500 gives 20.
        for (int i = 0; i < 1000000; ++i) sum += AirDensity(-30 + (i % 1100) * 0.1, 101.3);
        benchmark::DoNotOptimize(sum);
    }
    // The caches are emptied while the database still exists, so that nothing loaded from it is
    // left for a later benchmark.
    db.ClearCaches();
    DeviceStore = nullptr;
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_AirDensity)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

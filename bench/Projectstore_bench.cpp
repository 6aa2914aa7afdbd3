// Project store benchmark: a project of 10,000 entries with small blobs is created, then 100 steps are
// committed, 50 undone and 50 redone, and the project is saved, closed and reopened. Each phase is its own
// benchmark (the others' work done untimed as setup); the commit of one change is also measured on 1,000 and
// 10,000 entries, with and without the periodic history-keeping compaction, to show that its cost follows the
// change, not the project. The peak memory of the whole run is
// printed at the end.
#include "foundation/Mymemorystream.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {
QByteArray SmallBlob(int i, int version) {
    QByteArray b = QByteArray("section record ") + QByteArray::number(i) + ' ' + QByteArray::number(version);
    b.append(QByteArray(64 - b.size() % 64, 'x'));
    return b;
}

void Write(TDataModuleForm& store, const QByteArray& bytes) {
    MyMemoryStream s(bytes);
    store.Edit();
    store.WriteTable(s);
    store.Post();
}

struct Project {
    QTemporaryDir dir;
    std::unique_ptr<TDataModuleForm> store;
    int entries = 0;
    int version = 0;

    explicit Project(int n, bool build = true) : entries(n) {
        if (build) Create();
    }
    void Create() {
        store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("bench.bpr"), true);
        TStoreStep step(*store, QStringLiteral("import"));
        int32_t groups[10];
        for (int g = 0; g < 10; ++g) groups[g] = store->CreateTableItem(50, 0, QStringLiteral("Group %1").arg(g));
        for (int i = 0; i < entries; ++i) {
            store->CreateTableItem(51, groups[i % 10], QStringLiteral("Section %1").arg(i, 5, 10, QLatin1Char('0')));
            Write(*store, SmallBlob(i, 0));
        }
    }
    // One step: a changed record of one section.
    void Commit() {
        const int i = (version * 7919) % entries;
        ++version;
        if (store->FindTable(51, FindGroup(i), QStringLiteral("Section %1").arg(i, 5, 10, QLatin1Char('0'))))
            Write(*store, SmallBlob(i, version));
    }
    int32_t FindGroup(int i) {
        store->FindTable(50, 0, QStringLiteral("Group %1").arg(i % 10));
        return store->CurrentId();
    }
};

void BM_CreateProject(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Project>(int(state.range(0)), false);
        state.ResumeTiming();
        p->Create();
        state.PauseTiming();
        p->store->DiscardChanges();
        p.reset();
        state.ResumeTiming();
    }
}

void BM_Commit100Steps(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Project p(int(state.range(0)));
        p.store->SaveProject();
        state.ResumeTiming();
        for (int s = 0; s < 100; ++s) p.Commit();
        state.PauseTiming();
        p.store->DiscardChanges();
        state.ResumeTiming();
    }
}

// The steady commit of one changed record (the history-keeping compaction every 30 steps included).
void BM_CommitOneChange(benchmark::State& state) {
    Project p(int(state.range(0)));
    p.store->SaveProject();
    for (auto _ : state) p.Commit();
    state.counters["image_MB"] = double(p.store->Image().size()) / 1e6;
    p.store->DiscardChanges();
}

// The commit alone: a save (untimed) every 30 steps keeps the undo list below its limit, so no compaction runs.
void BM_CommitBetweenSaves(benchmark::State& state) {
    Project p(int(state.range(0)));
    p.store->SaveProject();
    int n = 0;
    for (auto _ : state) {
        p.Commit();
        if (++n % 30 == 0) {
            state.PauseTiming();
            p.store->SaveProject();
            state.ResumeTiming();
        }
    }
    p.store->DiscardChanges();
}

void BM_Undo50(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Project p(int(state.range(0)));
        p.store->SaveProject();
        for (int s = 0; s < 100; ++s) p.Commit();
        state.ResumeTiming();
        for (int s = 0; s < 50; ++s) p.store->UndoStep();
        state.PauseTiming();
        p.store->DiscardChanges();
        state.ResumeTiming();
    }
}

void BM_Redo50(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Project p(int(state.range(0)));
        p.store->SaveProject();
        for (int s = 0; s < 100; ++s) p.Commit();
        for (int s = 0; s < 50; ++s) p.store->UndoStep();
        state.ResumeTiming();
        for (int s = 0; s < 50; ++s) p.store->RedoStep();
        state.PauseTiming();
        p.store->DiscardChanges();
        state.ResumeTiming();
    }
}

void BM_Save(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Project p(int(state.range(0)));
        for (int s = 0; s < 100; ++s) p.Commit();
        state.ResumeTiming();
        p.store->SaveProject();
    }
}

void BM_Close(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Project p(int(state.range(0)));
        p.store->SaveProject();
        state.ResumeTiming();
        p.store.reset();
    }
}

void BM_Reopen(benchmark::State& state) {
    Project p(int(state.range(0)));
    p.store->SaveProject();
    p.store.reset();
    for (auto _ : state) {
        TDataModuleForm store(p.dir.path(), QStringLiteral("bench.bpr"), false);
        benchmark::DoNotOptimize(store.Directory().size());
    }
}
}  // namespace

BENCHMARK(BM_CreateProject)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Commit100Steps)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitOneChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitBetweenSaves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Undo50)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redo50)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Close)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reopen)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    SetMessageBoxHandler([](const QString&, const QString& text, int flags) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return DefaultMessageBoxAnswer(flags);
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (resident): %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}

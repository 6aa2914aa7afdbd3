// Column layout files: loading a file of many layouts into the registry layer, up to the file size cap of
// 4 MB (about 200,000 small layouts), and saving them back. Goal: time grows linearly with the layouts
// (the per-layout cost at the cap no more than at 1,000). The registry lives in a temporary folder.
#include "app/Headerfiles.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// n layouts of one column each (the smallest a layout gets, so the most the cap lets through).
QByteArray LayoutFile(int n) {
    QByteArray text;
    text.reserve(qsizetype(n) * 20);
    for (int i = 0; i < n; ++i) text += "[L" + QByteArray::number(i) + "]\r\n0=8lls\r\n";
    return text;
}

void ClearRegistry() {
    Registry reg;
    reg.DeleteKey(QStringLiteral("\\Software"));
    reg.Flush();
}

QString WriteFile(const QTemporaryDir& dir, int n) {
    const QString name = dir.filePath(QStringLiteral("layouts.hdr"));
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(LayoutFile(n));
    return name;
}

void BM_ParseLayoutFile(benchmark::State& state) {
    const QByteArray bytes = LayoutFile(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ParseHeaderLayoutFile(bytes, QStringLiteral("layouts.hdr")));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseLayoutFile)->Arg(1000)->Arg(4000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_LoadLayoutFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = WriteFile(dir, int(state.range(0)));
    if (QFile(file).size() > 4 * 1024 * 1024) state.SkipWithError("the file is above the cap");
    for (auto _ : state) {
        state.PauseTiming();
        ClearRegistry();
        state.ResumeTiming();
        LoadHeaderLayouts(file);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadLayoutFile)->Arg(1000)->Arg(4000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SaveLayoutFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = WriteFile(dir, int(state.range(0)));
    ClearRegistry();
    LoadHeaderLayouts(file);
    const QString out = dir.filePath(QStringLiteral("saved.hdr"));
    for (auto _ : state) {
        QFile::remove(out);
        SaveHeaderLayouts(out);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveLayoutFile)->Arg(1000)->Arg(4000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", qPrintable(home.path() + "/config"), 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Project items through the store: a project of 10,000 sections (in 100 groups, each section with two
// mode states) whose sections are loaded, modified and saved back in one named step, and an operating mode
// applied across all of them (two modes taken in turn, so that every application changes every section).
#include "foundation/Vqlanguages.h"
#include "platform/Messagebox.h"
#include "project/Airdensity.h"
#include "project/Myprojektdb.h"
#include "project/Operatingmode.h"
#include "project/Projektoptions.h"
#include "project/Section.h"

#include "Benchsupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Builds one project store on first use and runs two kinds of bulk change on it: a load, modify
// and save pass over the listed sections, and a switch of the operating mode. Both work on the
// same store, so changes made by one benchmark remain for the next. The passes vary what they
// write, so that saving does not just repeat the stored values.
constexpr int kSections = 10000;
constexpr int kGroups = 100;

using bench::FixedDensityOptions;
using bench::WriteRecords;

// One project for all benchmarks of the run, built once.
struct Project {
    QTemporaryDir dir;
    TVQLanguages languages;
    FixedDensityOptions options;
    // Declared after dir, so the store is destroyed before its folder is removed.
    std::unique_ptr<TDataModuleForm> store;

    Project() {
        CurrentProjektOptions = &options;
        store = std::make_unique<TDataModuleForm>(dir.path(), QStringLiteral("bench.kvo"), true, &WriteRecords);
        // The step stays open until the constructor returns, so groups, sections and operating
        // modes are all written within it.
        TStoreStep step(*store, QStringLiteral("build"));
        std::vector<int32_t> groups;
        for (int g = 0; g < kGroups; ++g)
            groups.push_back(store->CreateGroupPath(TNormalSection::GroupKind, QStringLiteral("G%1").arg(g),
                                                    QLatin1Char('\n')));
        for (int i = 0; i < kSections; ++i) {
            TNormalSection s;
            s.SetName(QStringLiteral("Section %1").arg(i));
            s.Comment = QStringLiteral("szakasz megjegyzés %1").arg(i);
            s.Hydraulic.Type = int16_t(i % 5);
            s.Hydraulic.Points[0].SetName(QStringLiteral("P%1").arg(i));
            // The second point of a section is the first point of the next, so the sections form
            // one chain: section 4 runs from P4 to P5.
            s.Hydraulic.Points[1].SetName(QStringLiteral("P%1").arg(i + 1));
            s.Hydraulic.a12 = 2;
            s.Hydraulic.l = 1.5f;
            // The middle value is opposite in the two entries: an even section has 0 for mode 1
            // and 1 for mode 2, an odd one the reverse. The two states therefore differ in every
            // section.
            s.OperatingModes = {{1, int16_t(i % 2), 1}, {2, int16_t(1 - i % 2), 0}};
            // Section 205 goes to group 5, and each group gets 100 sections.
            const int32_t owner = groups[size_t(i % kGroups)];
            const int32_t id = store->CreateTableItem(TNormalSection::ItemKind, owner, s.GetName());
            s.SetNameAndId(s.GetName(), id);
            s.SetGroup(QString(), owner);
            s.SaveToProject(*store);
        }
        for (const char* name : {"Winter", "Summer"}) {
            TOperatingMode m;
            m.Name = QString::fromLatin1(name);
            m.ID = options.NewOperatingModeId();
            // The temperature follows from the id, so modes with different ids get different
            // temperatures: id 1 gives 10, id 2 gives 20.
            m.AddTemperature(TTemperatureSymbol(TProjektOptions::StandardTemperatureModeName(0), m.ID * 10.f));
            options.OperatingModes.push_back(m);
        }
        // Saved after the loop, so that the options are written with both modes in them.
        options.SaveToProject(store.get(), false);
    }
};

Project& TheProject() {
    static Project project;
    return project;
}

void BM_LoadModifySaveSections(benchmark::State& state) {
    Project& p = TheProject();
    double flow = 0;
    size_t listed = 0;
    for (auto _ : state) {
        // The volume rises by 1 with each pass, so a pass does not write back the volume that the
        // pass before it stored.
        flow += 1;
        std::vector<Reference> refs;
        // The references are collected before the first save, so the loop runs over a fixed list
        // while the store is being changed.
        p.store->ListTables(TNormalSection::ItemKind, refs);
        listed = refs.size();
        TStoreStep step(*p.store, QStringLiteral("modify"));
        for (const Reference& r : refs) {
            // The lookup uses r.key, the owner, together with the name. The id of the item itself
            // is r.key2, which the section receives below.
            if (!p.store->FindTable(TNormalSection::ItemKind, r.key, r.name)) continue;
            TNormalSection s;
            s.SetNameAndId(r.name, r.key2);
            s.LoadFromProject(*p.store);
            s.Hydraulic.Volume = flow;
            // Calculated after the volume is set and before saving, so the stored loss matches the
            // new volume.
            s.CalcPressureLoss();
            s.SaveToProject(*p.store);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(listed));
    state.counters["sections"] = double(listed);
    // Megabytes of 1,000,000 bytes.
    state.counters["image_MB"] = double(p.store->Image().size()) / 1e6;
}
BENCHMARK(BM_LoadModifySaveSections)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ApplyOperatingMode(benchmark::State& state) {
    Project& p = TheProject();
    int turn = 0;
    for (auto _ : state) {
        // Turn 0 applies Winter, turn 1 Summer, and so on. The six passes apply each mode three
        // times.
        SetOperatingMode(p.options, *p.store, turn++ % 2 ? QStringLiteral("Summer") : QStringLiteral("Winter"));
    }
    state.SetItemsProcessed(state.iterations() * kSections);
    state.counters["sections"] = kSections;
}
BENCHMARK(BM_ApplyOperatingMode)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared before the benchmarks run, so it stays in place until main returns.
    ScriptedMessageBoxes boxes;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

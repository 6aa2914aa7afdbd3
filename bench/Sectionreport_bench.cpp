// The section report of a generated building of 2,000 sections (tests/calc/Generatedbuilding.h) printed to
// PDF, in list form (one table row a section) and in detail form (a block a section). Goal: under 3 s for
// the list.
#include "foundation/Listheaderformat.h"
#include "project/Myprojektdb.h"
#include "project/Section.h"
#include "results/ui/Report.h"
#include "results/ui/Sectionreport.h"

#include "Benchsupport.h"
#include "../tests/calc/Generatedbuilding.h"

#include <QApplication>
#include <QDomDocument>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Stores a generated building as a project in a temporary folder and times printing its sections
// as a report. MakeProject saves each section under the group of its floor and keeps a Reference
// to it; the report gets that list together with the store. The benchmark points global settings
// at its own local objects before the loop and clears those pointers at the end. Each form, list
// or detail, runs on a project of its own.
struct Project {
    QTemporaryDir dir;
    // Declared after dir, so the store is destroyed before the temporary folder is removed.
    std::unique_ptr<TDataModuleForm> store;
    std::vector<Reference> items;
    bench::FixedDensityOptions options;
};

// 2,000 sections of the generated building in groups of one floor each.
std::unique_ptr<Project> MakeProject(size_t count) {
    auto p = std::make_unique<Project>();
    p->store = std::make_unique<TDataModuleForm>(p->dir.path(), QStringLiteral("b.kvo"), true, &bench::WriteRecords);
    // Stays in scope until the function returns, so all groups and items are created within this
    // one step.
    TStoreStep step(*p->store, QStringLiteral("building"));
    for (const generated::BuildingSection& g : generated::Building(12, 45, 1)) {
        // The building may yield more sections than wanted; should it yield fewer, the "sections"
        // counter shows the real number.
        if (p->items.size() == count) break;
        // Takes the part of the name before the first '-' and drops its first character: a name
        // starting with "F3-" would give "Floor 3".
        const QString floor = QStringLiteral("Floor %1").arg(g.name.section(QLatin1Char('-'), 0, 0).mid(1));
        const int32_t group = p->store->CreateGroupPath(TNormalSection::GroupKind, floor, QLatin1Char('\\'));
        TNormalSection s;
        s.Hydraulic = g.element;
        s.Hydraulic.Points[0].SetName(g.end0);
        s.Hydraulic.Points[1].SetName(g.end1);
        const int32_t id = p->store->CreateTableItem(TNormalSection::ItemKind, group, g.name);
        // The id exists only once the item is created, so name and id are set after that and
        // before the section is saved.
        s.SetNameAndId(g.name, id);
        s.SetGroup(floor, group);
        s.SaveToProject(*p->store);
        p->items.emplace_back(TNormalSection::ItemKind, g.name, group, id);
    }
    return p;
}

void BM_SectionReportToPdf(benchmark::State& state) {
    // Built outside the loop, so creating the project is not timed.
    const std::unique_ptr<Project> project = MakeProject(2000);
    QDomDocument templates;  // the column templates are read through it, as the main window does
    ListHeaderXMLDocument = &templates;
    ColumnModuleMask = 2;
    CurrentProjektOptions = &project->options;
    ReportPrintOptions = 0x0E;
    PrintSettings.Title = QStringLiteral("Sections");
    PrintSettings.Category = 10;
    // The benchmark argument chooses the form: 0 for the list, 1 for the detail blocks.
    PrintSettings.DetailMode = int16_t(state.range(0));
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(project->dir.filePath("report.pdf"));
        TSectionReport report(project->items, project->store.get(), ReportOptions().Margins(), &printer);
        report.Print(nullptr);
        // Replaced on each pass, so the counter holds the pages of the last report.
        state.counters["pages"] = report.PrintedPages();
    }
    state.counters["sections"] = double(project->items.size());
    // Both globals point to objects that end with this function; left set, they would dangle.
    CurrentProjektOptions = nullptr;
    ListHeaderXMLDocument = nullptr;
}
// The iteration count is fixed at three, so the library does not repeat the run to find one.
BENCHMARK(BM_SectionReportToPdf)->Arg(0)->Arg(1)->ArgNames({"detail"})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

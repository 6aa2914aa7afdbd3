// Catalogue window: a project of 10,000 sections in 200 groups of 50. Measured: opening the window (group
// tree from the store, root list, first paint), choosing groups one after the other (each loads and shows
// its 50 sections from the store), and a project whose 10,000 sections all lie at the root: opening it
// (10,000 rows loaded from the store and painted) and scrolling to its end. Goal: open under 0.5 s.
#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Listviewwithheader.h"
#include "platform/Messagebox.h"
#include "project/Myprojektdb.h"
#include "project/Section.h"
#include "windows/ChildWin.h"

#include "Benchsupport.h"

#include <QApplication>
#include <QDomDocument>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds two project stores on first use and keeps them for the whole run: one deals the sections
// out to groups, the other leaves them at the root. The benchmarks open TChildWinForm windows on
// these stores and render them into an image, so painting is timed together with loading. Opening
// creates a new window for each pass, while choosing groups and scrolling reuse one window that
// was opened before the timed loop.
constexpr int kSections = 10000, kGroups = 200;

// The constructor hands addresses of members to global pointers, so the object has to outlive the
// windows and store calls that use them. The static in TheProject sees to that.
struct Project {
    TVQLanguages languages;
    bench::FixedDensityOptions options;
    QDomDocument document;
    QTemporaryDir dir;
    // Declared after dir, so the stores are destroyed before the temporary folder is removed.
    std::unique_ptr<TDataModuleForm> grouped, flat;

    Project() {
        CurrentProjektOptions = &options;
        ListHeaderXMLDocument = &document;
        ColumnModuleMask = 2;
        languages.SetTextForTest(QStringLiteral("IDS_PRINTCATEGORY+10"), QStringLiteral("Sections"));
        grouped = Make(QStringLiteral("grouped.kvo"), kGroups);
        flat = Make(QStringLiteral("flat.kvo"), 0);
    }

    // With groups at 0 no group is created and every section gets owner 0, the root.
    std::unique_ptr<TDataModuleForm> Make(const QString& name, int groups) {
        auto store = std::make_unique<TDataModuleForm>(dir.path(), name, true, &bench::WriteRecords);
        // The step refers to the store object and not to the unique_ptr, so it can still end
        // correctly after the return value has taken over the pointer.
        TStoreStep step(*store, QStringLiteral("fill"));
        std::vector<int32_t> ids;
        for (int g = 0; g < groups; ++g)
            ids.push_back(store->CreateTableItem(50, 0, QStringLiteral("Floor %1").arg(g, 3, 10, QLatin1Char('0'))));
        for (int i = 0; i < kSections; ++i) {
            TNormalSection s;
            s.SetName(QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0')));
            // Since 50 divides 200, the sections of one group share their comment: 3, 203 and 403
            // all lie in group 3 and give "room 3".
            s.Comment = QStringLiteral("room %1").arg(i % 50);
            s.Hydraulic.Points[0].SetName(QStringLiteral("P%1").arg(i));
            s.Hydraulic.Points[1].SetName(QStringLiteral("P%1").arg(i + 1));
            // Sections are dealt out in turn: with 200 groups, section 203 goes to ids[3], and
            // each group ends up with 50.
            const int32_t owner = groups > 0 ? ids[size_t(i % groups)] : 0;
            const int32_t id = store->CreateTableItem(51, owner, s.GetName());
            // The id exists only once the item has been created, so the section takes it here,
            // before it is saved.
            s.SetNameAndId(s.GetName(), id);
            store->FindTable(51, owner, s.GetName());
            s.SaveToProject(*store);
        }
        return store;
    }
};

Project& TheProject() {
    static Project p;
    return p;
}

// render() paints at once, so the cost falls into the current pass and not into a later turn of
// the event loop.
void Paint(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    w.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void Open(benchmark::State& state, TDataModuleForm& store) {
    for (auto _ : state) {
        // The window lives for one pass only, so its destruction is timed as well.
        TChildWinForm w(nullptr, &store, 10);
        w.resize(1000, 700);
        w.show();
        QApplication::processEvents();
        Paint(w);
        state.counters["rows"] = w.RowCount();
    }
}

// The store is built while the argument is evaluated, before the timed loop starts.
void BM_OpenCatalogueOf200Groups(benchmark::State& state) { Open(state, *TheProject().grouped); }
BENCHMARK(BM_OpenCatalogueOf200Groups)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Open10000SectionsAtTheRoot(benchmark::State& state) { Open(state, *TheProject().flat); }
BENCHMARK(BM_Open10000SectionsAtTheRoot)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChooseEachGroup(benchmark::State& state) {
    TChildWinForm w(nullptr, TheProject().grouped.get(), 10);
    w.resize(1000, 700);
    w.show();
    QApplication::processEvents();
    QTreeWidgetItem* root = w.TreeView->topLevelItem(0);
    int next = 0;
    for (auto _ : state) {
        // The remainder keeps the index within the root's children, which must not be empty.
        // Neighbouring passes choose different items as long as there are at least two, and this
        // matters because setting the current item again would signal no change.
        w.TreeView->setCurrentItem(root->child(next++ % root->childCount()));
        Paint(w);
    }
    state.counters["rows per group"] = w.RowCount();
}
BENCHMARK(BM_ChooseEachGroup)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Scroll10000Rows(benchmark::State& state) {
    TChildWinForm w(nullptr, TheProject().flat.get(), 10);
    w.resize(1000, 700);
    w.show();
    QApplication::processEvents();
    QScrollBar* bar = w.ItemsView->verticalScrollBar();
    int page = 0;
    for (auto _ : state) {
        // Page 0 goes to the middle, page 1 to the end, page 2 back to the middle. The position
        // has to change in each pass, as setValue does nothing for an unchanged value.
        bar->setValue(page++ % 2 ? bar->maximum() : bar->maximum() / 2);
        Paint(w);
    }
}
BENCHMARK(BM_Scroll10000Rows)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the variable while QApplication is constructed, so it is set first. A platform
    // chosen by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedMessageBoxes boxes;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Tables: 10,000 sections filled into a section table (painted header, row model, list view; template
// "SectionItemsTitle") and painted offscreen, the way a catalogue window shows a large project; then the
// same table scrolled to its end and painted again. Goal: fill and paint under 0.3 s.
#include "foundation/Listheaderformat.h"
#include "foundation/Vqlanguages.h"
#include "foundation/ui/Listheader.h"
#include "foundation/ui/Listrowmodel.h"
#include "foundation/ui/Listviewwithheader.h"
#include "project/Projektoptions.h"
#include "project/Section.h"

#include "Benchsupport.h"

#include <QApplication>
#include <QDomDocument>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// Measures refilling a table of in-memory sections and repainting it at alternating scroll
// positions. Both benchmarks share one Fixture, which creates the sections, sets the global
// options and template document, and gives SectionRows to the row model as its source. Refill
// makes the model take its rows anew, and Paint renders the whole table widget into an image. The
// fixture holds widgets, so it must first be used after main has created the QApplication.
constexpr int kSections = 10000;

class SectionRows : public TListRowSource {
public:
    std::vector<TNormalSection> sections;
    int RowCount() const override { return int(sections.size()); }
    void FillRow(int row, const TListHeaderFormat& format, TListRow& out) const override {
        // The const method sees const elements, so the cast is needed to pass FillListItem a
        // mutable section; row is not checked and must lie within 0 to RowCount() - 1.
        const_cast<TNormalSection&>(sections[size_t(row)]).FillListItem(out, &format);
    }
    // The index can serve as key because the sections are neither reordered nor removed after the
    // fixture is built.
    QVariant RowKey(int row) const override { return row; }
};

struct Fixture {
    TVQLanguages languages;
    bench::FixedDensityOptions options;
    QDomDocument document;
    // Declared before the table, so the table, which is given a pointer to these rows, is
    // destroyed first.
    SectionRows rows;
    TListTable table;

    Fixture() {
        CurrentProjektOptions = &options;
        ListHeaderXMLDocument = &document;
        rows.sections.resize(kSections);
        for (int i = 0; i < kSections; ++i) {
            TNormalSection& s = rows.sections[size_t(i)];
            // Padded to five digits, as in S00042, so that text order equals number order.
            s.SetName(QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0')));
            s.Comment = QStringLiteral("floor %1, room %2").arg(i / 100).arg(i % 100);
            s.Hydraulic.Points[0].SetName(QStringLiteral("P%1").arg(i));
            // The end point carries the name of the next section's start, so the sections form a
            // chain: section 7 runs from P7 to P8.
            s.Hydraulic.Points[1].SetName(QStringLiteral("P%1").arg(i + 1));
            // Runs from -1000 to 12.5 * 399 - 1000 = 3987.5 and passes zero at i % 400 = 80, so
            // negative, zero and positive values are all shown.
            s.Hydraulic.Volume = 12.5 * (i % 400) - 1000;
            s.Hydraulic.TotalPressureLoss = float(i % 97) * 0.37f;
            s.Hydraulic.Temperature = 20;
        }
        table.Header()->SetFormatName(QStringLiteral("SectionItemsTitle"));
        table.View()->RowModel()->SetSource(&rows);
        table.resize(1200, 800);
        table.show();
        // Handles the pending show and resize events here, to keep them out of the first timed
        // pass.
        QApplication::processEvents();
    }
};

Fixture& TheFixture() {
    // Built on the first call, outside the timed loops; a namespace-level object would be
    // constructed before main and its QApplication.
    static Fixture f;
    return f;
}

void Paint(QWidget& w) {
    // The image is allocated anew for each paint, so that cost is part of the measured time.
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    w.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void BM_FillAndPaintSectionTable(benchmark::State& state) {
    Fixture& f = TheFixture();
    for (auto _ : state) {
        f.table.View()->RowModel()->Refill();
        Paint(f.table);
    }
    state.SetItemsProcessed(state.iterations() * kSections);
    state.counters["rows"] = f.table.View()->RowModel()->rowCount();
}
BENCHMARK(BM_FillAndPaintSectionTable)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScrollToEndAndPaint(benchmark::State& state) {
    Fixture& f = TheFixture();
    // Untimed, and needed so that this benchmark also has current rows when a filter runs it
    // alone.
    f.table.View()->RowModel()->Refill();
    int turn = 0;
    for (auto _ : state) {
        // The increment comes before the horizontal step reads turn: the first pass goes to the
        // bottom with value 200, the second to the top with 0. Both positions thus change from
        // pass to pass.
        if (turn++ % 2) f.table.View()->scrollToTop();
        else f.table.View()->scrollToBottom();
        f.table.View()->horizontalScrollBar()->setValue(turn % 2 ? 200 : 0);
        Paint(f.table);
    }
}
BENCHMARK(BM_ScrollToEndAndPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin on construction; a value already
    // set is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

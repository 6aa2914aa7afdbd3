// A paginated report of 2,000 table rows in six columns (the size of a report of 2,000 sections) printed to
// PDF, and the same report laid out as preview pages. Goal: under 3 s for the PDF.
#include "results/ui/Report.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Prints and previews a report whose rows are computed from their index, so no project or stored
// data adds to the time. The constructor describes the columns, NextItem moves to the next row and
// CellText makes up the text of its cells. Each pass builds a new printer and a new report, so the
// row index starts afresh.
class TableReport : public TBReport {
public:
    TableReport(int rows, QPagedPaintDevice* device) : TBReport({}, nullptr, ReportOptions().Margins(), device), rows_(rows) {
        for (short id = 1; id <= 6; ++id) {
            TListHeaderFormatCol column;
            column.ID = id;
            column.Width = id == 1 ? 24 : 10;
            column.DataAlignment = id == 1 ? 0 : 1;
            column.SetTitleText(0, QStringLiteral("Column %1").arg(id));
            ColumnFormat.Columns.append(column);
            // Column IDs count from 1 but Order holds positions from 0, so IDs 1 to 6 give 0 to 5.
            ColumnFormat.Order.append(short(id - 1));
        }
        // Must equal the number of columns appended in the loop.
        ColumnFormat.ColumnCount = 6;
    }
    bool NextItem() override {
        // Steps first and tests afterwards, so CurrentIndex names the current row when its cells
        // are asked for. With 2000 rows, index 1999 is still accepted and 2000 ends the report.
        RowPending = ++CurrentIndex < rows_ ? 1 : 0;
        return RowPending != 0;
    }
    void CellText(int column, QString& text) override {
        // Row 120 gives "Floor 2 - S120" in column 1 and 120 * 0.37 * 2 = "88.80" in column 2.
        text = column == 1 ? QStringLiteral("Floor %1 - S%2").arg(CurrentIndex / 50).arg(CurrentIndex)
                           : QString::number(CurrentIndex * 0.37 * column, 'f', 2);
    }

private:
    int rows_;
};

void BM_ReportToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    // These settings are globals and stay set after this benchmark returns.
    ReportPrintOptions = 0x0E;
    PrintSettings.Title = QStringLiteral("Sections");
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("report.pdf"));
        // Declared after the printer, so the report is destroyed before the device it was given.
        TableReport report(int(state.range(0)), &printer);
        report.Print(nullptr);
        state.counters["pages"] = report.PrintedPages();
    }
}
BENCHMARK(BM_ReportToPdf)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportPreview(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("report.pdf"));
        TableReport report(int(state.range(0)), &printer);
        // Takes the same printer setup as the PDF run, but the page count comes from PageCount()
        // and not from PrintedPages().
        report.Preview(nullptr);
        state.counters["pages"] = report.PageCount();
    }
}
BENCHMARK(BM_ReportPreview)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

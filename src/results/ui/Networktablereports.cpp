// The printed result tables and the registration of every report with the print dialog.
#include "results/ui/Networktablereports.h"

#include "calc/Network.h"
#include "calc/Networktree.h"
#include "calc/ui/Formattable.h"
#include "foundation/Listheaderformat.h"
#include "project/Hydraulic.h"
#include "project/Hydraulictext.h"
#include "results/ui/Networktables.h"
#include "results/ui/Pointreport.h"
#include "results/ui/Printing.h"
#include "results/ui/Sectionreport.h"

namespace {
// Feeds the rows of an open network result window, one at a time, to TBReport for printing or
// export. NextItem moves CurrentIndex to the next usable reference and keeps a pointer to its node
// or edge; CellText then answers for that row until the next step. These pointers lead into the
// network's tree, so the window and the tree must outlive the run. InstallReports gives the print
// dialog the makers it looks up by category and table kind, so it has to run before a report is
// asked for.
void LoadColumns(TListHeaderFormat& format, const char* name, const char* layout) {
    format.LoadFormat(QLatin1String(name));
    format.LoadLayoutFromRegistry(QStringLiteral("Pelmarindax"), QLatin1String(layout));
}
}  // namespace

// ---- points ----

TNetworkPointsTableReport::TNetworkPointsTableReport(std::vector<Reference> items, TNetworkPointsTableViewForm* window,
                                                     const QRect& margins, QPagedPaintDevice* printer)
    : TBReport(std::move(items), nullptr, margins, printer), window_(window) {
    // The stored layout is read once, here, so a column change made in the dialog counts from the
    // next report on.
    LoadColumns(ColumnFormat, "NetworkPointsTitle", "NetworkPointsTableReport");
    NameAppliedOperatingMode();
}

// Steps to the next row that still exists and returns false once the references are used up. The
// key is a node index, because the window lists its points to the dialog in tree order: with 5
// nodes the keys 0 to 4 are taken, while -1 and 5 are skipped.
bool TNetworkPointsTableReport::NextItem() {
    const TNetworkTree* tree = window_ ? window_->Tree() : nullptr;
    while (++CurrentIndex < int(Items.size())) {
        const Reference& ref = Items[size_t(CurrentIndex)];
        // The root (the whole window) and rows that are gone since the dialog listed them are passed over.
        if (!tree || ref.key < 0 || ref.key >= tree->NodeCount()) continue;
        PrintName = ref.name;
        node_ = &tree->GetNode(ref.key);
        // 1 marks a new row that has not been begun yet.
        RowPending = 1;
        return true;
    }
    // Without a node CellText leaves its text alone, so nothing of the last row can appear after
    // the end.
    node_ = nullptr;
    return false;
}

void TNetworkPointsTableReport::CellText(int column, QString& text) {
    if (!node_) return;
    if (column == 0) {
        text = node_->NameKey();
    } else if (const TListHeaderFormatCol* c = ColumnById(column)) {
        node_->CellText(*c, text);
    }
}

int TNetworkPointsTableReport::PrintPart(ReportPart part, QRect& rect) {
    // The network writes no closing text of its own.
    if (part == PartClosing) return 2;
    return TBReport::PrintPart(part, rect);
}

int TNetworkPointsTableReport::ExportPart(ReportPart part, TClipboardStream* stream) {
    if (part == PartClosing) return 2;
    return TBReport::ExportPart(part, stream);
}

// ---- sections ----

TNetworkSectionsTableReport::TNetworkSectionsTableReport(std::vector<Reference> items,
                                                         TNetworkSectionsTableViewForm* window, const QRect& margins,
                                                         QPagedPaintDevice* printer)
    : TBReport(std::move(items), nullptr, margins, printer), window_(window) {
    LoadColumns(ColumnFormat, "NetworkSectionsTitle", "NetworkSectionsTableReport");
    NameAppliedOperatingMode();
}

// The key is a position in the window's shown order, not an edge number. RowData turns it into the
// row's number and EdgeOfRow turns that into the edge, so the window must not be sorted or
// refilled between listing and printing.
bool TNetworkSectionsTableReport::NextItem() {
    while (++CurrentIndex < int(Items.size())) {
        const Reference& ref = Items[size_t(CurrentIndex)];
        if (!window_ || ref.key < 0 || ref.key >= window_->ItemsView->RowCount()) continue;
        const TGrafEdge* edge = window_->EdgeOfRow(window_->ItemsView->RowData(ref.key).toInt());
        if (!edge) continue;
        PrintName = ref.name;
        edge_ = edge;
        RowPending = 1;
        return true;
    }
    edge_ = nullptr;
    return false;
}

void TNetworkSectionsTableReport::CellText(int column, QString& text) {
    if (!edge_) return;
    // An edge without a hydraulic element fills only columns 0 and 30.
    if (column == 0) {
        text = PrintName;
    } else if (column == 30) {
        // The element has no comment of its own: the column shows what the window shows there.
        text = edge_->Description();
    } else if (const THydraulic* h = edge_->GetHydraulic()) {
        GetColumnText(*h, ColumnById(column), text);
    }
}

int TNetworkSectionsTableReport::PrintPart(ReportPart part, QRect& rect) {
    if (part == PartClosing) return 2;
    return TBReport::PrintPart(part, rect);
}

// ---- registration ----

void InstallReports() {
    // The makers run later, each time the dialog needs a report and has collected its references.
    // No printer is passed, so the default of each constructor applies.
    TPrintingForm::RegisterReport(10, 0, [](TPrintingForm& dialog) -> std::unique_ptr<TBReport> {
        return std::make_unique<TSectionReport>(dialog.References(), dialog.Store(), ReportOptions().Margins());
    });
    TPrintingForm::RegisterReport(15, 0, [](TPrintingForm& dialog) -> std::unique_ptr<TBReport> {
        return std::make_unique<TPointReport>(dialog.References(), dialog.Store(), ReportOptions().Margins());
    });
    TPrintingForm::RegisterReport(0, 0, [](TPrintingForm& dialog) -> std::unique_ptr<TBReport> {
        // A dialog opened by another kind of window gets null, which MakeReport hands on, and the
        // command ends there.
        auto* window = qobject_cast<TNetworkPointsTableViewForm*>(dialog.OwnerWindow());
        if (!window) return nullptr;
        return std::make_unique<TNetworkPointsTableReport>(dialog.References(), window, ReportOptions().Margins());
    });
    TPrintingForm::RegisterReport(0, 1, [](TPrintingForm& dialog) -> std::unique_ptr<TBReport> {
        auto* window = qobject_cast<TNetworkSectionsTableViewForm*>(dialog.OwnerWindow());
        if (!window) return nullptr;
        return std::make_unique<TNetworkSectionsTableReport>(dialog.References(), window, ReportOptions().Margins());
    });
}

// The point report (see Pointreport.h).
#include "results/ui/Pointreport.h"

#include "foundation/Clipboardstream.h"
#include "project/Point.h"

// Prints or exports points through TBReport, either as table rows or, in detail mode, as one RTF
// block per point. CurrentItem supplies the TPointName object that the other methods read. In
// detail mode RowPending is 1 for a new item, 2 for a begun one and 0 for a finished one. A block
// longer than the page stays in ItemRtf, whose read position tells the next call where to go on.
TPointReport::TPointReport(std::vector<Reference> items, TDataModuleForm* store, const QRect& margins,
                           QPagedPaintDevice* printer)
    : TBReport(std::move(items), store, margins, printer) {
    ColumnFormat.LoadFormat(QStringLiteral("PointItemsTitle"));
    ColumnFormat.LoadLayoutFromRegistry(QStringLiteral("Pelmarindax"), QStringLiteral("PointTableReport"));
}

// Defined here because the unique_ptr can delete TPointName only where that type is complete.
TPointReport::~TPointReport() = default;

// A new object destroys the previous one, so pointers returned earlier become invalid.
DBItem* TPointReport::CurrentItem(bool create) {
    if (create) point_ = std::make_unique<TPointName>();
    return point_.get();
}

void TPointReport::CellText(int column, QString& text) {
    if (point_) point_->GetColumnText(ColumnById(column), text);
}

int TPointReport::PrintPart(ReportPart part, QRect& rect) {
    if (part != PartRow) return TBReport::PrintPart(part, rect);
    if (PrintSettings.DetailMode == 0) {
        if (RowPending == 1) RowPending = 2;
        return TBReport::PrintPart(part, rect);
    }
    if (PrintSettings.DetailMode != 1 || !point_) return 2;
    if (RowPending == 1) {
        ItemRtf->Clear();
        point_->WriteEscapedRtf(*ItemRtf);
        ItemRtf->Seek(0);
        RowPending = 2;
        finished_ = false;
        // Every point after the first starts a page of its own; the next call prints the block.
        if (++itemsBegun_ > 1 && Options.ForceNewPage && !ForcedFit()) return 1;
    }
    if (RowPending != 2 || finished_) return 2;
    // One last byte counts as nothing left: with size 500, position 499 ends the block.
    if (ItemRtf->Position() < ItemRtf->Size() - 1) {
        const int r = PrintRtf(rect, *ItemRtf, false);
        if (r != 0 && ItemRtf->Remaining() > 1) return r;
    }
    finished_ = true;
    RowPending = 0;
    return 0;
}

int TPointReport::ExportPart(ReportPart part, TClipboardStream* stream) {
    if (part != PartRow) return TBReport::ExportPart(part, stream);
    if (PrintSettings.DetailMode == 0) {
        if (RowPending == 1) RowPending = 2;
        if (RowPending != 2) return 2;
        return TBReport::ExportPart(part, stream);
    }
    if (PrintSettings.DetailMode != 1 || !point_) return 2;
    if (RowPending == 1) {
        RowPending = 2;
        finished_ = false;
    }
    if (RowPending != 2 || finished_) return 2;
    // Export has no pages, so the whole block goes to the stream in one call.
    point_->WriteEscapedRtf(stream->Rtf);
    finished_ = true;
    RowPending = 0;
    return 0;
}

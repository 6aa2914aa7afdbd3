// TPointReport: the printed (and RTF-exported) report of the point items chosen in the points catalogue's
// print dialog. In list mode one table row per point with the columns of the point list ("PointItemsTitle",
// layout "PointTableReport"); in detail mode the point's block (name, derived name, coordinates), which
// continues on the next page when it does not fit.
#pragma once
#include "results/ui/Report.h"

#include <memory>

class TPointName;

class TPointReport : public TBReport {
public:
    TPointReport(std::vector<Reference> items, TDataModuleForm* store, const QRect& margins,
                 QPagedPaintDevice* printer = nullptr);
    ~TPointReport() override;

    int PrintPart(ReportPart part, QRect& rect) override;
    int ExportPart(ReportPart part, TClipboardStream* stream) override;
    DBItem* CurrentItem(bool create) override;
    void CellText(int column, QString& text) override;

private:
    std::unique_ptr<TPointName> point_;
    bool finished_ = false;
    int itemsBegun_ = 0;  // items of this run whose block was begun (the first one does not force a page)
};

// TUsedMaterialReport: the printed table of the selected entries of a used-materials list, one row per entry
// with the columns of "UsedMaterialsTableTitle" (layout "UsedMaterialsTableReport"): name, cost-estimate
// code, and quantity in the column's number format followed by the unit. Title, headers and closing are the
// report engine's.
#pragma once
#include "results/ui/Report.h"

class TUsedMaterial;

class TUsedMaterialReport : public TBReport {
public:
    // The list's cursor is reset: the report walks its selected entries from the first.
    TUsedMaterialReport(TUsedMaterial& list, const QRect& margins, QPagedPaintDevice* printer = nullptr);

    bool NextItem() override;
    void CellText(int column, QString& text) override;

private:
    TUsedMaterial& list_;
};

// The printed used-materials table.
#include "results/ui/Usedmaterialreport.h"

#include "results/Usedmaterial.h"

// Prints the selected entries of a used-materials list as a table. Each NextItem moves the list's
// own cursor to the next selected entry, and CellText reads the entry it stands on. The cursor
// belongs to the list, so it is reset here; moving it elsewhere during a run would shift the rows.
TUsedMaterialReport::TUsedMaterialReport(TUsedMaterial& list, const QRect& margins, QPagedPaintDevice* printer)
    : TBReport({}, nullptr, margins, printer), list_(list) {
    list_.ResetCursor();
    ColumnFormat.LoadFormat(QStringLiteral("UsedMaterialsTableTitle"));
    ColumnFormat.LoadLayoutFromRegistry(QStringLiteral("Pelmarindax"), QStringLiteral("UsedMaterialsTableReport"));
}

bool TUsedMaterialReport::NextItem() {
    RowPending = 1;
    return list_.NextSelected() != nullptr;
}

void TUsedMaterialReport::CellText(int column, QString& text) {
    const TUsedMaterialItem* entry = list_.CurrentEntry();
    if (!entry) return;
    switch (column) {
        case 0: text = entry->Name; break;
        case 1: text = entry->EstimateCode; break;
        case 2: {
            const TListHeaderFormatCol* c = ColumnById(2);
            text = (c ? c->FormatValue(entry->Quantity) : QString::number(entry->Quantity)) + QLatin1Char(' ') + entry->Unit;
            break;
        }
        default: break;
    }
}

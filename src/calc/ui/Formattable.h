// TFormatTable: a read-only table of the program's table component (a painted column header above its list
// view, TListTable) that its owner fills row by row: a caption (display position 0) and one text per further
// shown column, each row with a data value. The header follows the column format and the user's stored
// layout; after the column dialog the owner's ColumnsChanged fills the rows again. A double-click, Enter or
// space on a row emits RowActivated with the row's data.
#pragma once
#include "foundation/Listheaderformat.h"
#include "foundation/Listrow.h"
#include "foundation/ui/Listviewwithheader.h"

#include <QVariant>
#include <functional>

class TFormatTable : public TListTable {
    Q_OBJECT
public:
    explicit TFormatTable(QWidget* parent = nullptr);

    // Loads the template of formatName and the user's layout stored under layoutName; the rows are removed.
    void SetFormat(const QString& formatName, const QString& layoutName);
    const TListHeaderFormat& Format() const;

    void Clear();
    void AddRow(const TListRow& row, const QVariant& data);
    // Sorts the rows by their caption, names with numbers in number order (NaturalCompare).
    void SortByCaption();
    int RowCount() const;
    // The text of a cell (column: shown column position, 0 the caption) and a row's data.
    QString CellText(int row, int column) const;
    QVariant RowData(int row) const;
    // The data of the selected row; invalid without a selection.
    QVariant CurrentData() const;
    int CurrentRow() const;
    // Selects the row whose data equals data (made visible); false when there is none.
    bool SelectData(const QVariant& data);

    // Called after the column dialog changed the columns: the owner fills the rows again.
    std::function<void()> ColumnsChanged;

signals:
    void RowActivated(const QVariant& data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

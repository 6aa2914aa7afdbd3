// TFormatTable: a read-only table whose columns follow a column format (TListHeaderFormat): the visible
// columns in display order, their title lines (markup removed) as the header, their widths in average
// character widths of the list font and their data alignment. Rows are a caption (display position 0) and
// one text per further visible column, each with a data value; cell texts may carry colour marks ("\red",
// "\green", "\blue"). A double-click, Enter or space on a row emits RowActivated with the row's data.
// The rows live in a Qt item model, so large tables stay fluid.
#pragma once
#include <QTreeView>
#include <QVariant>

#include "foundation/Listheaderformat.h"

class QStandardItemModel;
struct TListRow;

class TFormatTable : public QTreeView {
    Q_OBJECT
public:
    explicit TFormatTable(QWidget* parent = nullptr);

    // Takes the format and rebuilds the header (the rows are removed).
    void SetFormat(const TListHeaderFormat& format);
    const TListHeaderFormat& Format() const { return format_; }
    TListHeaderFormat& Format() { return format_; }

    void Clear();
    void AddRow(const TListRow& row, const QVariant& data);
    // Sorts the rows by their caption text.
    void SortByCaption();
    int RowCount() const;
    // The text of a cell (column: visible column position, 0 the caption) and a row's data.
    QString CellText(int row, int column) const;
    QVariant RowData(int row) const;
    // The data of the selected row; invalid without a selection.
    QVariant CurrentData() const;
    int CurrentRow() const;
    // Selects the row whose data equals data (made visible); false when there is none.
    bool SelectData(const QVariant& data);
    QStandardItemModel* Model() const { return model_; }

signals:
    void RowActivated(const QVariant& data);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QStandardItemModel* model_;
    TListHeaderFormat format_;
};

// The plain text of a column's title lines (markup removed), joined by a line break.
QString PlainColumnTitle(const TListHeaderFormatCol& column, short titleRows);

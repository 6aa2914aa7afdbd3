// TListRowModel: the rows of a table as a Qt item model. Its columns are the shown columns of a column format
// in display order; each row is a TListRow (caption and sub-items) as the row's owner filled it, with an
// optional key by which the owner finds the row's object again. No widget is made per row or cell, so a
// table of many thousand rows fills and scrolls at once.
#pragma once
#include "foundation/Listrow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>

class TListHeaderFormat;
class TListHeaderFormatCol;

// What fills a table: how many rows it has and the texts of one row for a column format.
class TListRowSource {
public:
    virtual ~TListRowSource() = default;
    virtual int RowCount() const = 0;
    // Fills out (empty on entry) with the texts of the shown columns of format, in display order.
    virtual void FillRow(int row, const TListHeaderFormat& format, TListRow& out) const = 0;
    // The key kept with the row (such as a store entry id); none by default.
    virtual QVariant RowKey(int row) const { return {}; }
};

class TListRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The row's key, on every cell of the row.
    static constexpr int KeyRole = Qt::UserRole + 0x4B59;

    explicit TListRowModel(QObject* parent = nullptr);

    // The column format whose shown columns the model has (not owned; null: no columns). Call
    // ColumnsChanged after the format's columns changed.
    void SetFormat(const TListHeaderFormat* format);
    const TListHeaderFormat* Format() const { return format_; }
    void ColumnsChanged();
    // The source Refill reads (not owned; null: none).
    void SetSource(const TListRowSource* source) { source_ = source; }
    const TListRowSource* Source() const { return source_; }
    // Replaces every row by what the source gives for the format (no source: the rows are removed).
    void Refill();

    void Clear();
    // Appends a row; returns its index.
    int AppendRow(const TListRow& row, const QVariant& key = {});
    void SetRows(QList<TListRow> rows, QList<QVariant> keys = {});
    // Replaces the texts of one row (its key stays unless a new one is given).
    void SetRow(int row, const TListRow& texts, const QVariant& key = {});
    void RemoveRows(int first, int count);

    const QList<TListRow>& Rows() const { return rows_; }
    QVariant Key(int row) const { return row >= 0 && row < keys_.size() ? keys_.at(row) : QVariant(); }
    // The first row with that key, -1 when none.
    int FindKey(const QVariant& key) const;
    // The text of a cell as the owner gave it (colour mark included); "" beyond the row's texts.
    QString CellText(int row, int column) const;
    // The format's column behind a model column, or null.
    const TListHeaderFormatCol* ColumnAt(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void collectColumns();

    const TListHeaderFormat* format_ = nullptr;
    const TListRowSource* source_ = nullptr;
    QList<short> positions_;  // display positions of the shown columns
    QList<TListRow> rows_;
    QList<QVariant> keys_;    // one per row
};

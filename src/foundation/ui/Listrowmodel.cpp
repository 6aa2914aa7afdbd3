// TListRowModel: table rows as a Qt item model.
#include "foundation/ui/Listrowmodel.h"

#include "foundation/Base.h"
#include "foundation/Listheaderformat.h"
#include "foundation/ui/Baseui.h"

// Keeps table rows and their keys in memory and presents them to Qt views, with columns taken from
// a header format. positions_ maps each model column to the visible format column behind it, so
// ColumnsChanged must be called after columns are shown, hidden or moved. Refill pulls all rows
// from the source and, like Clear, ends in SetRows; single rows can be added, replaced or removed.
// rows_ and keys_ always have the same length.
TListRowModel::TListRowModel(QObject* parent) : QAbstractTableModel(parent) {}

// With format columns 0 to 3 and column 1 hidden, positions_ becomes 0, 2, 3, so model column 1 is
// format column 2. Both callers run it inside a model reset, since the column count may change.
void TListRowModel::collectColumns() {
    positions_.clear();
    if (!format_) return;
    for (short p = 0; p < format_->ColumnCount; ++p) {
        const TListHeaderFormatCol* c = format_->GetColumn(p);
        if (c && c->Visible) positions_.append(p);
    }
}

void TListRowModel::SetFormat(const TListHeaderFormat* format) {
    beginResetModel();
    format_ = format;
    collectColumns();
    endResetModel();
}

void TListRowModel::ColumnsChanged() {
    // Only the columns are renewed. The row texts are stored by display position, so the caller
    // has to refill them if the order or choice of columns changed.
    beginResetModel();
    collectColumns();
    endResetModel();
}

void TListRowModel::Refill() {
    // The rows are built aside and handed over in one go, so views never see a half-filled table.
    // Without a source or a format the table becomes empty.
    QList<TListRow> rows;
    QList<QVariant> keys;
    if (source_ && format_) {
        const int n = source_->RowCount();
        rows.resize(n);
        keys.resize(n);
        for (int r = 0; r < n; ++r) {
            source_->FillRow(r, *format_, rows[r]);
            keys[r] = source_->RowKey(r);
        }
    }
    SetRows(std::move(rows), std::move(keys));
}

void TListRowModel::Clear() { SetRows({}, {}); }

int TListRowModel::AppendRow(const TListRow& row, const QVariant& key) {
    const int r = int(rows_.size());
    beginInsertRows(QModelIndex(), r, r);
    rows_.append(row);
    keys_.append(key);
    endInsertRows();
    return r;
}

void TListRowModel::SetRows(QList<TListRow> rows, QList<QVariant> keys) {
    beginResetModel();
    // Keeps the two lists equally long: three rows with one key get two invalid keys, and surplus
    // keys are dropped.
    keys.resize(rows.size());
    rows_ = std::move(rows);
    keys_ = std::move(keys);
    endResetModel();
}

void TListRowModel::SetRow(int row, const TListRow& texts, const QVariant& key) {
    if (row < 0 || row >= rows_.size()) return;
    rows_[row] = texts;
    // An invalid key means that the row keeps the one it has.
    if (key.isValid()) keys_[row] = key;
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
}

void TListRowModel::RemoveRows(int first, int count) {
    if (first < 0 || count <= 0 || first >= rows_.size()) return;
    // A count past the end is cut: with 10 rows, first 8 and count 5 remove rows 8 and 9.
    count = qMin(count, int(rows_.size()) - first);
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    rows_.remove(first, count);
    keys_.remove(first, count);
    endRemoveRows();
}

// A linear search that returns the first of several equal keys. An invalid key matches the first
// row without a key.
int TListRowModel::FindKey(const QVariant& key) const {
    for (int r = 0; r < keys_.size(); ++r)
        if (keys_.at(r) == key) return r;
    return -1;
}

QString TListRowModel::CellText(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0) return QString();
    const TListRow& r = rows_.at(row);
    if (column == 0) return r.Caption;
    // SubItems starts at the second column, hence the shift by one. A row with fewer texts than
    // columns shows empty cells.
    return column - 1 < r.SubItems.size() ? r.SubItems.at(column - 1) : QString();
}

const TListHeaderFormatCol* TListRowModel::ColumnAt(int column) const {
    if (!format_ || column < 0 || column >= positions_.size()) return nullptr;
    return format_->GetColumn(positions_.at(column));
}

// Cells have no children, so a valid parent must give 0, or tree views would nest the table in
// itself.
int TListRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TListRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(positions_.size());
}

QVariant TListRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
    // The colour mark is part of the stored text: it is removed for display, and ForegroundRole
    // reads it from the same text.
    case Qt::ToolTipRole: return StringWithoutColor(CellText(index.row(), index.column()));
    case Qt::ForegroundRole: {
        const int mark = ColorMarkOf(CellText(index.row(), index.column()));
        // Without a mark the empty value leaves the text colour to the view.
        return mark > 0 ? QVariant(ColorMarkColor(mark)) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const TListHeaderFormatCol* c = ColumnAt(index.column());
        const uint8_t a = c ? c->DataAlignment : 0;
        // 1 is right and 2 centred; any other value, or a missing column, is left-aligned.
        const Qt::Alignment h = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(int(h | Qt::AlignVCenter));
    }
    case KeyRole: return Key(index.row());
    default: return {};
    }
}

QVariant TListRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const TListHeaderFormatCol* c = ColumnAt(section);
    // A column is found only when format_ is set, which the loop below relies on.
    if (!c) return {};
    QString markup;
    QStringList lines;
    for (short j = 0; j < format_->TitleRows; ++j) lines << c->SpreadsheetTitle(j, markup);
    // Title rows "Net" and "price" become "Net price"; trimming removes the blanks left by empty
    // first or last rows.
    return lines.join(QLatin1Char(' ')).trimmed();
}

// A read-only table over a column format (see Formattable.h).
#include "calc/ui/Formattable.h"

#include "foundation/ui/Baseui.h"
#include "project/Dbitem.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>

namespace {
constexpr int kRowDataRole = Qt::UserRole + 1;

Qt::Alignment AlignmentOf(uint8_t alignment) {
    switch (alignment) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
}  // namespace

QString PlainColumnTitle(const TListHeaderFormatCol& column, short titleRows) {
    QStringList lines;
    for (short row = 0; row < titleRows && row < 2; ++row) {
        QString markup;
        lines << column.SpreadsheetTitle(row, markup);
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

TFormatTable::TFormatTable(QWidget* parent) : QTreeView(parent), model_(new QStandardItemModel(this)) {
    setModel(model_);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setItemDelegate(new ColorMarkDelegate(this));
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignCenter);
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit RowActivated(RowData(index.row()));
    });
}

void TFormatTable::SetFormat(const TListHeaderFormat& format) {
    format_ = format;
    model_->clear();
    QStringList titles;
    QList<const TListHeaderFormatCol*> shown;
    for (short pos = 0; pos < format_.ColumnCount; ++pos) {
        const TListHeaderFormatCol* column = format_.GetColumn(pos);
        if (column && column->Visible) shown << column;
    }
    model_->setColumnCount(int(shown.size()));
    const int charWidth = fontMetrics().averageCharWidth();
    for (int i = 0; i < shown.size(); ++i) {
        auto* item = new QStandardItem(PlainColumnTitle(*shown[i], format_.TitleRows));
        item->setTextAlignment(AlignmentOf(shown[i]->TitleAlignment));
        item->setData(int(shown[i]->DataAlignment), kRowDataRole);
        model_->setHorizontalHeaderItem(i, item);
        header()->resizeSection(i, std::max(3, int(shown[i]->Width)) * charWidth + 8);
    }
}

void TFormatTable::Clear() { model_->removeRows(0, model_->rowCount()); }

void TFormatTable::AddRow(const TListRow& row, const QVariant& data) {
    QList<QStandardItem*> items;
    const int columns = model_->columnCount();
    for (int c = 0; c < columns; ++c) {
        const QString text = c == 0 ? row.Caption : (c - 1 < row.SubItems.size() ? row.SubItems[c - 1] : QString());
        auto* item = new QStandardItem(text);
        const QStandardItem* head = model_->horizontalHeaderItem(c);
        item->setTextAlignment(AlignmentOf(uint8_t(head ? head->data(kRowDataRole).toInt() : 0)));
        item->setData(data, kRowDataRole);
        items << item;
    }
    if (columns == 0) {
        auto* item = new QStandardItem(row.Caption);
        item->setData(data, kRowDataRole);
        items << item;
    }
    model_->appendRow(items);
}

void TFormatTable::SortByCaption() { model_->sort(0); }

int TFormatTable::RowCount() const { return model_->rowCount(); }

QString TFormatTable::CellText(int row, int column) const {
    const QStandardItem* item = model_->item(row, column);
    return item ? item->text() : QString();
}

QVariant TFormatTable::RowData(int row) const {
    const QStandardItem* item = model_->item(row, 0);
    return item ? item->data(kRowDataRole) : QVariant();
}

int TFormatTable::CurrentRow() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QVariant TFormatTable::CurrentData() const {
    const int row = CurrentRow();
    return row < 0 ? QVariant() : RowData(row);
}

bool TFormatTable::SelectData(const QVariant& data) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (RowData(row) != data) continue;
        const QModelIndex index = model_->index(row, 0);
        setCurrentIndex(index);
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
        return true;
    }
    return false;
}

void TFormatTable::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && CurrentRow() >= 0) {
        emit RowActivated(CurrentData());
        return;
    }
    QTreeView::keyPressEvent(event);
}

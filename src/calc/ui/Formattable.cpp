// A read-only table filled row by row (see Formattable.h).
#include "calc/ui/Formattable.h"

#include "foundation/Base.h"
#include "foundation/ui/Listheader.h"
#include "foundation/ui/Listrowmodel.h"
#include "platform/Guard.h"

#include <QKeyEvent>
#include <algorithm>
#include <numeric>

// Wires the base table's header and view into a read-only, single-selection list whose rows live
// in the view's row model, each with a data value as its key. The owner calls SetFormat, adds rows
// and may sort them, and a column change calls back to have them filled again. Double-clicks and
// the keys caught by the event filter both end in RowActivated with the row's key.
TFormatTable::TFormatTable(QWidget* parent) : TListTable(parent) {
    Header()->setObjectName(QStringLiteral("ListHeader1"));
    View()->setObjectName(QStringLiteral("ItemsView"));
    View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View()->setSelectionMode(QAbstractItemView::SingleSelection);
    View()->installEventFilter(this);
    connect(View(), &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit RowActivated(RowData(index.row()));
    });
    // Runs after the column dialog (connected first by the table): the rows follow the new columns.
    connect(Header(), &TListHeader::clicked, this, [this] {
        Guarded([this] {
            if (ColumnsChanged) ColumnsChanged();
        });
    });
}

// LoadFromRegistry is handed neither name, so both are set on the header before it.
void TFormatTable::SetFormat(const QString& formatName, const QString& layoutName) {
    Header()->SetRegistryName(layoutName);
    Header()->SetFormatName(formatName);
    Header()->LoadFromRegistry(QStringLiteral("Pelmarindax"));
}

const TListHeaderFormat& TFormatTable::Format() const { return *Header()->Format(); }

void TFormatTable::Clear() { View()->RowModel()->Clear(); }

void TFormatTable::AddRow(const TListRow& row, const QVariant& data) { View()->RowModel()->AppendRow(row, data); }

void TFormatTable::SortByCaption() {
    TListRowModel* model = View()->RowModel();
    const QList<TListRow> rows = model->Rows();
    // Sorts row numbers instead of rows, so that each key can follow its row: the captions "S10",
    // "S2", "S1" give the order 2, 1, 0. Rows with equal captions keep the order in which they
    // were added.
    QList<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&rows](int a, int b) {
        return NaturalCompare(rows[a].Caption, rows[b].Caption) < 0;
    });
    QList<TListRow> sorted;
    QList<QVariant> keys;
    for (int i : order) {
        sorted << rows[i];
        keys << model->Key(i);
    }
    model->SetRows(sorted, keys);
}

int TFormatTable::RowCount() const { return View()->RowModel()->rowCount(); }

QString TFormatTable::CellText(int row, int column) const { return View()->RowModel()->CellText(row, column); }

QVariant TFormatTable::RowData(int row) const { return View()->RowModel()->Key(row); }

// Goes by the selected rows, not the view's current index; -1 means nothing is selected.
int TFormatTable::CurrentRow() const {
    const QList<int> rows = View()->SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

QVariant TFormatTable::CurrentData() const {
    const int row = CurrentRow();
    return row < 0 ? QVariant() : RowData(row);
}

bool TFormatTable::SelectData(const QVariant& data) {
    const int row = View()->RowModel()->FindKey(data);
    if (row < 0) return false;
    const QModelIndex index = View()->RowModel()->index(row, 0);
    View()->setCurrentIndex(index);
    // The whole row is selected explicitly, since CurrentRow reads the selection and not the
    // current index.
    View()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    View()->scrollTo(index);
    return true;
}

bool TFormatTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == View() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && CurrentRow() >= 0) {
            emit RowActivated(CurrentData());
            // The key counts as handled and does not reach the view; without a selected row it
            // goes on to the base class.
            return true;
        }
    }
    return TListTable::eventFilter(watched, event);
}

// TListViewWithHeader and TListTable.
#include "foundation/ui/Listviewwithheader.h"

#include "foundation/Listheaderformat.h"
#include "foundation/ui/Listheader.h"
#include "foundation/ui/Listrowmodel.h"
#include "platform/Guard.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

// Couples a tree view, used as a flat list, with a separate header widget that supplies the column
// format and widths. SetHeader hands the view to the header, and ApplyHeaderColumns takes the
// header's format into the model, sets the pixel widths and reports the scroll position. Sideways
// scrolling and resizing report that position again, which keeps header and cells aligned. The
// view owns its row model as QObject parent but only points to a coupled header.
TListViewWithHeader::TListViewWithHeader(QWidget* parent) : QTreeView(parent), model_(new TListRowModel(this)) {
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { RecalcScrollPos(); });
    // A reset of the rows gives the view default column widths: take the format's again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { applyWidths(); });
}

// A model column with no format column behind it gets the pixels for width 0.
void TListViewWithHeader::applyWidths() {
    if (!header_) return;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const TListHeaderFormatCol* col = model_->ColumnAt(c);
        setColumnWidth(c, header_->ColumnPixels(col ? col->Width : 0));
    }
}

void TListViewWithHeader::SetHeaderName(const QString& name) {
    headerName_.clear();
    QWidget* owner = window();
    if (!owner || name.isEmpty()) return;
    // The search covers the list's current window, so the list must already be placed there; the
    // first match wins.
    for (TListHeader* h : owner->findChildren<TListHeader*>(name)) {
        SetHeader(h);
        headerName_ = name;
        return;
    }
}

void TListViewWithHeader::SetHeader(TListHeader* header) {
    header_ = header;
    if (header_) header_->SetList(this);
}

// With a scroll value of 30 and the viewport 1 pixel from the left edge, the header gets 29.
void TListViewWithHeader::RecalcScrollPos() {
    // The header starts where the list's cells start: the frame and margins left of the viewport count.
    if (header_) header_->SetScrollPos(horizontalScrollBar()->value() - viewport()->geometry().left());
}

void TListViewWithHeader::ApplyHeaderColumns() {
    if (!header_) return;
    const TListHeaderFormat* format = header_->Format();
    model_->SetFormat(format);
    applyWidths();
    RecalcScrollPos();
}

bool TListViewWithHeader::EditColumns() {
    if (!header_ || !header_->ChangeColumnsPropertis()) return false;
    // Rows hold texts for the shown columns only, so a changed column choice needs them filled
    // anew.
    model_->Refill();
    return true;
}

QList<int> TListViewWithHeader::SelectedRows() const {
    QList<int> rows;
    // The selection model promises no row order, hence the sort.
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TListViewWithHeader::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    RecalcScrollPos();
}

void TListViewWithHeader::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    // Vertical scrolling leaves the header where it is.
    if (dx != 0) RecalcScrollPos();
}

TListTable::TListTable(QWidget* parent)
    : QWidget(parent), header_(new TListHeader(this)), view_(new TListViewWithHeader(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(view_, 1);
    view_->SetHeader(header_);
    // An exception from the dialog or the refill must not leave the slot.
    connect(header_, &TListHeader::clicked, view_, [this] { Guarded([this] { view_->EditColumns(); }); });
}

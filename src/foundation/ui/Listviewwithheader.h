// TListViewWithHeader: the list view of a table, coupled to the TListHeader above it. It shows the rows of
// its TListRowModel in report style (whole rows selected, its own column headers off), sizes its columns from
// the header's format and tells the header its horizontal scroll position after every scroll and resize.
// TListTable puts a header and a list view together (usage in Listheader.h).
#pragma once
#include <QList>
#include <QString>
#include <QTreeView>
#include <QWidget>

class TListHeader;
class TListRowModel;

class TListViewWithHeader : public QTreeView {
    Q_OBJECT
public:
    explicit TListViewWithHeader(QWidget* parent = nullptr);

    QString HeaderName() const { return headerName_; }
    // Couples the list with the TListHeader of that object name in the same window; without one the name
    // stays empty and an earlier coupling is kept.
    void SetHeaderName(const QString& name);
    // Couples with a header directly (its SetList builds the columns).
    void SetHeader(TListHeader* header);
    TListHeader* Header() const { return header_; }
    TListRowModel* RowModel() const { return model_; }

    // Tells the coupled header the current horizontal scroll position.
    void RecalcScrollPos();
    // Takes the header's shown columns and widths (called by TListHeader::SetListColumns).
    void ApplyHeaderColumns();
    // The column dialog of the header; on OK the rows are filled again from the model's source.
    bool EditColumns();
    // Indexes of the selected rows, ascending.
    QList<int> SelectedRows() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void applyWidths();

    QString headerName_;
    TListHeader* header_ = nullptr;
    TListRowModel* model_ = nullptr;
};

// A header above its list view, coupled, in one widget; the header's clicked() opens the column dialog.
class TListTable : public QWidget {
    Q_OBJECT
public:
    explicit TListTable(QWidget* parent = nullptr);
    TListHeader* Header() const { return header_; }
    TListViewWithHeader* View() const { return view_; }

private:
    TListHeader* header_;
    TListViewWithHeader* view_;
};

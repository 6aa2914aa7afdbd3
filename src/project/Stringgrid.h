// TStringGrid: the cells of the operating-mode tables (rows of texts) as the items and the project options
// fill and read them. The mode editor dialog shows such a grid in a table widget and copies the edited
// cells back, so the model never touches a widget.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class TStringGrid {
public:
    explicit TStringGrid(int colCount = 0, int rowCount = 0) { SetColCount(colCount), SetRowCount(rowCount); }

    int RowCount() const { return static_cast<int>(rows_.size()); }
    int ColCount() const { return colCount_; }
    // Rows added are empty; rows removed lose their cells.
    void SetRowCount(int count) {
        if (count < 0) count = 0;
        while (rows_.size() > count) rows_.removeLast();
        while (rows_.size() < count) rows_.append(QStringList());
    }
    void SetColCount(int count) { colCount_ = count < 0 ? 0 : count; }
    // "" outside the grid or for a cell never set.
    QString Cell(int col, int row) const {
        if (row < 0 || row >= rows_.size() || col < 0) return QString();
        const QStringList& r = rows_.at(row);
        return col < r.size() ? r.at(col) : QString();
    }
    // Writes inside the grid only (a cell outside the rows is ignored); the column count grows as needed.
    void SetCell(int col, int row, const QString& text) {
        if (row < 0 || row >= rows_.size() || col < 0) return;
        QStringList& r = rows_[row];
        while (r.size() <= col) r.append(QString());
        r[col] = text;
        if (col >= colCount_) colCount_ = col + 1;
    }

private:
    int colCount_ = 0;
    QList<QStringList> rows_;
};

// In-place editing of names in trees and lists: the edited text goes to a handler (which checks it and
// renames through the store) instead of straight into the view, so a refused name never shows.
#pragma once
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;

class TNameEditDelegate : public QStyledItemDelegate {
public:
    using Handler = std::function<void(const QModelIndex& index, const QString& oldText, const QString& newText)>;
    TNameEditDelegate(QObject* parent, Handler handler) : QStyledItemDelegate(parent), handler_(std::move(handler)) {}
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Handler handler_;
};

// Opens a line edit over rect of view's viewport with text; on Enter or leaving it, done(new text) runs
// (Escape cancels). Names are at most 64 characters.
void EditInPlace(QAbstractItemView* view, const QRect& rect, const QString& text,
                 std::function<void(const QString&)> done);

// In-place name editors.
#include "windows/Inplaceedit.h"

#include "platform/Guard.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

// Nothing is written to the model, so the index still gives the old text and the handler must
// apply the new one. Without a line edit or a handler the input is dropped.
void TNameEditDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit || !handler_) return;
    const QString oldText = index.data(Qt::DisplayRole).toString();
    const QString newText = edit->text();
    Guarded([&] { handler_(index, oldText, newText); });
}

namespace {
class InPlaceLineEdit : public QLineEdit {
public:
    InPlaceLineEdit(QWidget* parent, std::function<void(const QString&)> done)
        : QLineEdit(parent), done_(std::move(done)) {
        setMaxLength(64);
        connect(this, &QLineEdit::editingFinished, this, [this] { Finish(true); });
    }

protected:
    // Escape is not passed on to the base class; the editor closes without calling done_.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            Finish(false);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    void Finish(bool commit) {
        if (finished_) return;
        // Set before hide(), because losing the focus emits editingFinished and enters Finish
        // again. Otherwise Enter could commit twice and Escape would commit after all.
        finished_ = true;
        hide();
        // Deletion is deferred because Finish runs inside the editor's own event or signal, and
        // the text is still read below.
        deleteLater();
        if (commit && done_) {
            const QString text = this->text();
            Guarded([&] { done_(text); });
        }
    }
    std::function<void(const QString&)> done_;
    bool finished_ = false;
};
}  // namespace

void EditInPlace(QAbstractItemView* view, const QRect& rect, const QString& text,
                 std::function<void(const QString&)> done) {
    // The viewport is the parent, so rect is in its coordinates. The editor deletes itself when
    // finished.
    auto* edit = new InPlaceLineEdit(view->viewport(), std::move(done));
    edit->setObjectName(QStringLiteral("InPlaceEdit"));
    edit->setText(text);
    edit->setGeometry(rect);
    edit->show();
    edit->selectAll();
    edit->setFocus();
}

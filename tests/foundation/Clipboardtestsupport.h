// The clipboard of the tests: installed for its lifetime, holds what was put on it.
#pragma once
#include "foundation/Clipboardstream.h"

#include <QMimeData>
#include <memory>

class TestClipboard : public ClipboardAccess {
public:
    TestClipboard() { SetClipboardAccess(this); }
    ~TestClipboard() override { SetClipboardAccess(nullptr); }
    void SetMimeData(QMimeData* data) override { data_.reset(data); }
    const QMimeData* MimeData() const override { return data_.get(); }
    // The payload of a format; empty when absent.
    QByteArray Format(uint32_t format) const {
        return data_ && data_->hasFormat(ClipboardMimeType(format)) ? data_->data(ClipboardMimeType(format))
                                                                     : QByteArray();
    }
    // Replaces the content by one format's payload, as another program would put it there.
    void PutFormat(uint32_t format, const QByteArray& bytes) {
        auto* d = new QMimeData();
        d->setData(ClipboardMimeType(format), bytes);
        data_.reset(d);
    }

private:
    std::unique_ptr<QMimeData> data_;
};

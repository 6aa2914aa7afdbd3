// The picture holder.
#include "results/Multipicture.h"

#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"
#include "platform/Messagebox.h"
#include "platform/Safefile.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

int16_t TMultiPicture::KindOfName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Both -1 (no dot) and 0 (a dot in front) end here, so ".jpg" is a general picture while
    // "a.b.JPG" is a JPEG.
    if (dot <= 0) return General;
    const QString ext = fileName.mid(dot + 1).toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return Jpeg;
    if (ext == QLatin1String("wmf") || ext == QLatin1String("emf")) return Metafile;
    return General;
}

bool TMultiPicture::LoadMultiPicture(const QString& fileName, bool reportError) {
    fileName_ = fileName;
    kind_ = KindOfName(fileName);
    failure_.clear();
    bool ok = false;
    // Only the store of the new kind is emptied. A picture of another kind loaded earlier stays in
    // its member, but size and drawing go by kind_ and don't reach it.
    QImage& image = kind_ == Jpeg ? jpeg_ : general_;
    if (kind_ == Metafile) {
        metafile_.clear();
        metafileInfo_ = MetafileInfo{};
    } else {
        image = QImage();
    }
    try {
        // Only a regular file of picture size is read (a pipe would wait, a device never end).
        if (kind_ == Metafile) {
            const QByteArray bytes = ReadWholeFile(fileName, MaxPictureFileSize);
            const MetafileInfo info = InspectMetafile(bytes);
            // The bytes are kept only once InspectMetafile has accepted them. DrawMultiPicture
            // relies on this when it has the check pass left out.
            if (info.Valid) {
                metafile_ = bytes;
                metafileInfo_ = info;
                ok = true;
            }
        } else {
            CheckReadableFile(fileName, MaxPictureFileSize);
            // A ".jpg" must really hold JPEG data, since the format is fixed and detection is off.
            // For other names the content decides, so a PNG named ".bmp" still loads.
            QImageReader reader(fileName, kind_ == Jpeg ? QByteArray("jpeg") : QByteArray());
            reader.setDecideFormatFromContent(kind_ != Jpeg);
            ok = reader.read(&image);
            // A failed read may leave part of an image behind; clearing it keeps the promised 0 x
            // 0 picture.
            if (!ok) image = QImage();
        }
    } catch (const Exception& e) {
        // A refused special or oversized file says why; a file that cannot be opened gets the usual message.
        const QFileInfo info(fileName);
        // Left empty otherwise, so that the general message is filled in below. A refused metafile
        // throws nothing here and gets that message too.
        if (info.exists() && info.isReadable()) failure_ = e.Message();
    }
    if (!ok && failure_.isEmpty()) failure_ = LangText(QStringLiteral("IDS_FILEOPENERROR")) + fileName;
    if (!ok && reportError) ShowMessageBox(failure_, MessageBoxFlags::IconWarning);
    return ok;
}

int TMultiPicture::Width() const {
    switch (kind_) {
        case General: return general_.width();
        case Jpeg: return jpeg_.width();
        case Metafile: return metafileInfo_.Valid ? metafileInfo_.Size.width() : 0;
        default: return 0;
    }
}

int TMultiPicture::Height() const {
    switch (kind_) {
        case General: return general_.height();
        case Jpeg: return jpeg_.height();
        case Metafile: return metafileInfo_.Valid ? metafileInfo_.Size.height() : 0;
        default: return 0;
    }
}

void TMultiPicture::DrawMultiPicture(QPainter& painter, const QRect& rect) const {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    switch (kind_) {
        case General:
        case Jpeg: {
            const QImage& image = kind_ == Jpeg ? jpeg_ : general_;
            if (!image.isNull()) painter.drawImage(rect, image);
            break;
        }
        case Metafile: {
            if (metafile_.isEmpty()) break;
            TMetafileTextOwner* owner = owner_;
            MetafileTextReplacer replace;
            // The pointer is captured by value and used only during the call below, so the owner
            // must live until drawing ends. Without an owner the replacer stays empty.
            if (owner) replace = [owner](QString& text) { return owner->ReplaceMetafileText(text); };
            PlayMetafile(metafile_, painter, QRectF(rect), replace, nullptr, true);
            break;
        }
        default: break;
    }
}

QString PictureFileBesideProject(const QString& storedName, const QString& projectFolder) {
    if (storedName.isEmpty() || QFileInfo::exists(storedName) || projectFolder.isEmpty()) return storedName;
    // Without a separator cut is -1 and the whole name is kept; "C:\plans\logo.wmf" gives cut 8
    // and "logo.wmf". Whether the resulting file exists is not tested.
    const qsizetype cut = std::max(storedName.lastIndexOf(QLatin1Char('/')), storedName.lastIndexOf(QLatin1Char('\\')));
    return QDir(projectFolder).filePath(storedName.mid(cut + 1));
}

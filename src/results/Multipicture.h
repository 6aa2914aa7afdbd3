// TMultiPicture: one picture loaded from a file, as a graph-view background or a report logo. The file's
// extension chooses the kind: ".jpg"/".jpeg" a JPEG image, ".wmf"/".emf" a metafile (played by our own
// player, Metafileplayer.h), anything else a general picture read by Qt's image readers (BMP, PNG, GIF, ...).
// A metafile held for a graph view offers every text of its text records to the view's replacement while it
// is drawn.
#pragma once
#include "results/Metafileplayer.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

class QPainter;

// The graph view's side of the metafile text replacement.
class TMetafileTextOwner {
public:
    virtual ~TMetafileTextOwner() = default;
    // Replaces a placeholder text; true when text was changed.
    virtual bool ReplaceMetafileText(QString& text) = 0;
};

class TMultiPicture {
public:
    enum Kind : int16_t { General = 0, Jpeg = 1, Metafile = 2, Nothing = 3 };

    // Loads the file. A file that cannot be read is reported (IDS_FILEOPENERROR and the name, warning box)
    // and leaves an empty picture of the chosen kind: loaded, 0 x 0, drawing nothing. With reportError false
    // the failure is only returned (a report's logo).
    bool LoadMultiPicture(const QString& fileName, bool reportError = true);
    // Why the last load failed (the message it showed or would have shown); empty after a successful load.
    const QString& Failure() const { return failure_; }
    // A picture file larger than this is refused before it is read.
    static constexpr qint64 MaxPictureFileSize = 64ll << 20;
    bool IsLoaded() const { return kind_ != Nothing; }
    int Width() const;
    int Height() const;
    // Draws the picture stretched into rect; an empty picture or an empty rectangle draws nothing.
    void DrawMultiPicture(QPainter& painter, const QRect& rect) const;
    void SetOwnerView(TMetafileTextOwner* owner) { owner_ = owner; }

    QString FileName() const { return fileName_; }
    int16_t PictureKind() const { return kind_; }
    // The kind a file name gives: the text after the last "." of the whole name, when that point stands after
    // the first character, compared without regard to case.
    static int16_t KindOfName(const QString& fileName);

private:
    QString fileName_;
    QString failure_;
    int16_t kind_ = Nothing;
    QImage general_;
    QImage jpeg_;
    QByteArray metafile_;
    MetafileInfo metafileInfo_;
    TMetafileTextOwner* owner_ = nullptr;
};

// The file a stored picture name stands for: the name itself when that file exists; else, when the project
// folder is known, the name's last component (names written on Windows use "\") in the project folder;
// else the name unchanged.
QString PictureFileBesideProject(const QString& storedName, const QString& projectFolder);

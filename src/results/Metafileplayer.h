// Our own player of enhanced metafiles (EMF) and Windows metafiles (WMF, placeable or plain): the records of
// pictures that graph-view backgrounds and report logos use, drawn onto any QPainter.
//
// EMF: a sequence of records, each <uint32 type><uint32 size><size - 8 bytes>, little-endian, size a multiple
// of 4 and at least 8. The first record is the header (type 1, at least 88 bytes): bounds RECTL (device
// pixels), frame RECTL (0.01 mm), signature 0x464D4520 (" EMF"), version, total bytes, record count, handle
// count (uint16), reserved, description count and offset, palette entries, reference device size SIZEL
// (pixels) and its size in millimetres SIZEL. The last record is EOF (type 14).
// WMF: an optional placeable header (key 0x9AC6CDD7, handle, bounding box of four int16, units per inch,
// reserved, checksum: 22 bytes), the 18-byte header (type, header words = 9, version, size in words, object
// count, largest record, unused), then records <uint32 size in 16-bit words><uint16 function><parameters>,
// the last one function 0.
//
// Played: mapping modes (window and viewport origin and extent, the world transform of EMF), pens, brushes,
// fonts and stock objects, save and restore of the drawing state, lines, polylines, polygons, poly-polygons,
// Bézier curves, rectangles, rounded rectangles, ellipses, paths (begin, end, close, fill, stroke), text
// (8-bit text in code page 1250 and UTF-16), device-independent bitmaps (1, 4, 8, 16, 24 and 32 bits per
// pixel, uncompressed), background mode and colours, text alignment, a clip rectangle. Other records are
// passed over.
//
// Every metafile is checked whole before anything is drawn: a record that reaches past the file or past its
// own size, a header that is not one, a count that does not fit its record, a bitmap whose pixels are not
// there or that is unreasonably large — each refuses the whole picture with a message, and nothing is drawn.
#pragma once
#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>

class QPainter;

// Offered every text of a text record; returns true when it replaced the text (which is then drawn as a
// plain text at the record's reference point), false to let the record play unchanged.
using MetafileTextReplacer = std::function<bool(QString& text)>;

struct MetafileInfo {
    bool Valid = false;
    QString Error;       // why the picture is refused
    bool Enhanced = false;
    QSize Size;          // pixels of the reference device (EMF: the frame; WMF: the bounding box at 96 dpi)
    QSizeF Millimetres;  // the picture's size on paper
};

// Checks the whole metafile without drawing.
MetafileInfo InspectMetafile(const QByteArray& bytes);

// Draws the metafile fitted into target on the painter (whose state is restored afterwards). Returns false,
// with the reason in error, when the metafile is refused; nothing is drawn then. With alreadyChecked (bytes
// that InspectMetafile accepted) the check pass is left out.
bool PlayMetafile(const QByteArray& bytes, QPainter& painter, const QRectF& target,
                  const MetafileTextReplacer& replace = {}, QString* error = nullptr, bool alreadyChecked = false);

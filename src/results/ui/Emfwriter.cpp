// The enhanced-metafile paint device and engine (see Emfwriter.h).
#include "results/ui/Emfwriter.h"

#include "platform/Exception.h"
#include "platform/Safefile.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {
// Turns QPainter calls into a metafile held in memory. The painter calls begin(), which writes the
// header, then updateState() and the draw methods, and finally end(), which closes the file and
// fills in its totals. State changes are only remembered; a draw method maps its points through
// transform_, selects the pen, brush or font it needs, and then appends its shape through
// Record(). That order matters, since a drawing record uses whatever objects were selected before
// it. The device owns the engine and offers its bytes for reading or saving.
enum : uint32_t {
    EmrHeader = 1, EmrPolygon = 3, EmrPolyline = 4, EmrEof = 14, EmrSetBkMode = 18, EmrSetTextAlign = 22,
    EmrSetTextColor = 24, EmrSelectObject = 37, EmrCreatePen = 38, EmrCreateBrush = 39, EmrDeleteObject = 40,
    EmrEllipse = 42, EmrRectangle = 43, EmrStretchDibits = 81, EmrCreateFont = 82, EmrExtTextOutW = 84,
    EmrPolygon16 = 86, EmrPolyline16 = 87,
};
// Handle 0 is reserved for the metafile itself, so the count is one more than the three handles
// used.
constexpr uint32_t PenHandle = 1, BrushHandle = 2, FontHandle = 3, HandleCount = 4;
// Stock objects have the top bit set, so they cannot collide with the handles above, and they need
// no creating or deleting.
constexpr uint32_t StockNullBrush = 0x80000005u, StockBlackPen = 0x80000007u, StockNullPen = 0x80000008u,
                   StockSystemFont = 0x8000000Du;
constexpr int ReferencePixels = 1000, ReferenceMm = 320;
constexpr uint32_t HeaderSize = 108;

// Byte builder for record contents. Each call appends in little-endian order and returns the
// object, so the order of a chain is the field order in the file.
struct Out {
    QByteArray d;
    Out& u32(uint32_t v) {
        char b[4];
        qToLittleEndian<quint32>(v, b);
        d.append(b, 4);
        return *this;
    }
    Out& i32(int32_t v) { return u32(uint32_t(v)); }
    Out& u16(uint16_t v) {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        d.append(b, 2);
        return *this;
    }
    Out& i16(int16_t v) { return u16(uint16_t(v)); }
    Out& f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Out& u8(uint8_t v) {
        d.append(char(v));
        return *this;
    }
    // QRect's right and bottom are inclusive (left + width - 1), so the written corners lie inside
    // the rectangle.
    Out& rect(const QRect& r) { return i32(r.left()).i32(r.top()).i32(r.right()).i32(r.bottom()); }
};

// COLORREF 0x00BBGGRR.
uint32_t ColorRef(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }

// Rounds halves away from zero (2.5 to 3, -2.5 to -3). Non-finite values become 0 because lround
// has no defined result for them, and the clamp keeps the result within int32_t.
int32_t Px(double v) {
    if (!std::isfinite(v)) return 0;
    return int32_t(std::clamp(std::lround(v), -1000000000L, 1000000000L));
}

QPoint Round(const QPointF& p) { return QPoint(Px(p.x()), Px(p.y())); }

QRect BoundsOf(const QPolygon& pts) {
    if (pts.isEmpty()) return QRect(0, 0, 1, 1);
    return pts.boundingRect();
}
}  // namespace

// ---- device ----

TEmfPaintDevice::TEmfPaintDevice(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      engine_(std::make_unique<TEmfPaintEngine>(width_, height_)) {}

TEmfPaintDevice::~TEmfPaintDevice() = default;

QPaintEngine* TEmfPaintDevice::paintEngine() const { return engine_.get(); }

QByteArray TEmfPaintDevice::Data() const { return engine_->Data(); }

int TEmfPaintDevice::RecordCount() const { return engine_->RecordCount(); }

// Only an Exception becomes a false result; other exception types pass on to the caller. The error
// pointer may be null.
bool TEmfPaintDevice::SaveToFile(const QString& fileName, QString* error) const {
    try {
        SafeWriteFile(fileName, Data());
        return true;
    } catch (const Exception& e) {
        if (error) *error = e.Message();
        return false;
    }
}

// QPainter and the font code size things by these answers. The millimetres follow the metafile's
// own scale: 1000 pixels give 1000 * 32 / 100 = 320 mm.
int TEmfPaintDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth: return width_;
    case PdmHeight: return height_;
    case PdmWidthMM: return width_ * HundredthMmPerPixel / 100;
    case PdmHeightMM: return height_ * HundredthMmPerPixel / 100;
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;  // fonts are set in pixels; text is measured as on the screen
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return 0;
    }
}

// ---- engine ----

TEmfPaintEngine::TEmfPaintEngine(int width, int height)
    : QPaintEngine(QPaintEngine::AllFeatures), width_(width), height_(height) {}

// Appends one record and counts it. The contents are padded with zeros to a multiple of 4 and the
// size includes the 8 bytes of type and size: 5 bytes of contents become 8, with a size field of
// 16.
void TEmfPaintEngine::Record(uint32_t type, const QByteArray& payload) {
    Out r;
    QByteArray body = payload;
    while (body.size() % 4) body.append('\0');
    r.u32(type).u32(uint32_t(8 + body.size()));
    data_ += r.d + body;
    ++records_;
}

// The field order and widths must add up to HeaderSize, and end() relies on the byte total at
// offset 48 and the record count at 52. Assigning data_ rather than appending drops an earlier
// picture.
void TEmfPaintEngine::WriteHeader() {
    Out h;
    h.u32(EmrHeader).u32(HeaderSize);
    h.i32(0).i32(0).i32(width_ - 1).i32(height_ - 1);  // bounds, pixels
    h.i32(0).i32(0).i32(width_ * TEmfPaintDevice::HundredthMmPerPixel)
        .i32(height_ * TEmfPaintDevice::HundredthMmPerPixel);  // frame, 0.01 mm
    h.u32(0x464D4520u).u32(0x10000u);
    h.u32(0).u32(0);  // total bytes and record count, patched by end()
    h.u16(HandleCount).u16(0);
    h.u32(0).u32(0).u32(0);  // no description, no palette
    h.i32(ReferencePixels).i32(ReferencePixels).i32(ReferenceMm).i32(ReferenceMm);
    h.u32(0).u32(0).u32(0);  // no pixel format, no OpenGL
    h.i32(ReferenceMm * 1000).i32(ReferenceMm * 1000);
    data_ = h.d;
    records_ = 1;
}

// The keys are cleared because a new metafile starts with no objects of its own; a key left from
// an earlier painting would suppress the creation of a pen or font that the new file lacks.
bool TEmfPaintEngine::begin(QPaintDevice*) {
    WriteHeader();
    penKey_.clear();
    penHeld_ = false;
    brushKey_.clear();
    fontKey_.clear();
    // No real colour matches this value, since ColorRef() leaves the top byte 0, so the first text
    // writes its colour.
    textColor_ = 0xFFFFFFFFu;
    pen_ = QPen();
    brush_ = QBrush();
    transform_ = QTransform();
    Record(EmrSetBkMode, Out().u32(1).d);       // transparent
    Record(EmrSetTextAlign, Out().u32(24).d);   // reference point on the baseline, left
    setActive(true);
    return true;
}

bool TEmfPaintEngine::end() {
    // The closing record is 20 bytes: 8 of type and size plus these three values, the last of
    // which repeats the size. It goes in before the patching so that both totals include it.
    Record(EmrEof, Out().u32(0).u32(16).u32(20).d);
    char b[4];
    qToLittleEndian<quint32>(uint32_t(data_.size()), b);
    data_.replace(48, 4, b, 4);
    qToLittleEndian<quint32>(uint32_t(records_), b);
    data_.replace(52, 4, b, 4);
    setActive(false);
    return true;
}

// Copies only what the painter marks as changed and writes nothing, so a pen that is set but never
// used leaves no record.
void TEmfPaintEngine::updateState(const QPaintEngineState& state) {
    const QPaintEngine::DirtyFlags flags = state.state();
    if (flags & DirtyPen) pen_ = state.pen();
    if (flags & DirtyBrush) brush_ = state.brush();
    if (flags & DirtyTransform) transform_ = state.transform();
}

// True for no transform, shifting and scaling, where a rectangle stays parallel to the axes.
// Rotation or shear sends rectangles and ellipses down the polygon route.
bool TEmfPaintEngine::Simple() const { return transform_.type() <= QTransform::TxScale; }

void TEmfPaintEngine::SelectPen() {
    const bool none = pen_.style() == Qt::NoPen;
    // The root of the determinant is the mean scale: 2 across and 8 down give sqrt(16) = 4, so a
    // pen of width 1 is written 4 wide. Cosmetic pens ignore the scale, and the width is at least
    // 1.
    const double scale = std::sqrt(std::abs(transform_.determinant()));
    const int width = pen_.isCosmetic() ? std::max(1, Px(pen_.widthF())) : std::max(1, Px(pen_.widthF() * scale));
    uint32_t style = 0;
    switch (pen_.style()) {
    case Qt::DashLine: style = 1; break;
    case Qt::DotLine: style = 2; break;
    case Qt::DashDotLine: style = 3; break;
    case Qt::DashDotDotLine: style = 4; break;
    default: break;
    }
    Out key;
    key.u8(none).u32(style).i32(width).u32(ColorRef(pen_.color()));
    if (key.d == penKey_) return;
    penKey_ = key.d;
    // An invisible pen selects the stock one and leaves handle 1 alone; penHeld_ remembers that a
    // pen there still has to be deleted before the next is created.
    if (none) {
        Record(EmrSelectObject, Out().u32(StockNullPen).d);
        return;
    }
    if (penHeld_) {
        // A selected object must not be deleted, so the stock pen takes its place first.
        Record(EmrSelectObject, Out().u32(StockBlackPen).d);
        Record(EmrDeleteObject, Out().u32(PenHandle).d);
    }
    penHeld_ = true;
    Record(EmrCreatePen, Out().u32(PenHandle).u32(style).i32(width).i32(0).u32(ColorRef(pen_.color())).d);
    Record(EmrSelectObject, Out().u32(PenHandle).d);
}

// With fill false, or with no brush set, an empty brush is selected so that the shape keeps its
// background. Unlike the pen, the empty brush is created in the handle too, so after the first
// call the handle is occupied and a non-empty key is enough to tell.
void TEmfPaintEngine::SelectBrush(bool fill) {
    const bool none = !fill || brush_.style() == Qt::NoBrush;
    Out key;
    key.u8(none).u32(ColorRef(brush_.color()));
    if (key.d == brushKey_) return;
    const bool first = brushKey_.isEmpty();
    brushKey_ = key.d;
    if (!first) {
        Record(EmrSelectObject, Out().u32(StockNullBrush).d);
        Record(EmrDeleteObject, Out().u32(BrushHandle).d);
    }
    if (none) {
        Record(EmrCreateBrush, Out().u32(BrushHandle).u32(1).u32(0).u32(0).d);  // BS_NULL
    } else {
        Record(EmrCreateBrush, Out().u32(BrushHandle).u32(0).u32(ColorRef(brush_.color())).u32(0).d);
    }
    Record(EmrSelectObject, Out().u32(BrushHandle).d);
}

void TEmfPaintEngine::SelectFont(const QFont& font, double scale, int escapement) {
    // Point sizes are converted at 96 dpi, matching metric(): 9 pt becomes 12 pixels.
    double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    px *= scale;
    Out key;
    key.i32(-std::max(1, Px(px))).i32(escapement).i32(font.weight() >= QFont::Bold ? 700 : 400);
    key.u8(font.italic()).u8(font.underline()).u8(font.strikeOut());
    // The name field holds 32 code units; cutting at 31 leaves room for the terminating zero.
    const QString face = font.family().left(31);
    key.d += face.toUtf8();
    if (key.d == fontKey_) return;
    const bool first = fontKey_.isEmpty();
    fontKey_ = key.d;
    if (!first) {
        Record(EmrSelectObject, Out().u32(StockSystemFont).d);
        Record(EmrDeleteObject, Out().u32(FontHandle).d);
    }
    Out f;
    f.u32(FontHandle);
    // A negative height asks for the character height rather than the cell height, which is how a
    // pixel size is meant.
    f.i32(-std::max(1, Px(px))).i32(0).i32(escapement).i32(escapement);
    f.i32(font.weight() >= QFont::Bold ? 700 : 400);
    f.u8(font.italic()).u8(font.underline()).u8(font.strikeOut()).u8(1);  // DEFAULT_CHARSET
    f.u8(0).u8(0).u8(0).u8(0);
    for (int i = 0; i < 32; ++i) f.u16(i < face.size() ? face.at(i).unicode() : 0);
    Record(EmrCreateFont, f.d);
    Record(EmrSelectObject, Out().u32(FontHandle).d);
}

// Expects points already mapped to device coordinates and the pen and brush already selected.
// Fewer than 2 points write nothing.
void TEmfPaintEngine::Poly(const QPolygonF& devicePoints, bool closed) {
    if (devicePoints.size() < 2) return;
    QPolygon pts;
    pts.reserve(devicePoints.size());
    for (const QPointF& p : devicePoints) pts << Round(p);
    // One coordinate outside -32768..32767 switches the whole shape to the 32-bit record, because
    // a record holds points of one width only.
    const bool small = std::all_of(pts.cbegin(), pts.cend(), [](const QPoint& p) {
        return p.x() >= -32768 && p.x() <= 32767 && p.y() >= -32768 && p.y() <= 32767;
    });
    Out r;
    r.rect(BoundsOf(pts)).u32(uint32_t(pts.size()));
    for (const QPoint& p : pts) {
        if (small)
            r.i16(int16_t(p.x())).i16(int16_t(p.y()));
        else
            r.i32(p.x()).i32(p.y());
    }
    Record(closed ? (small ? EmrPolygon16 : EmrPolygon) : (small ? EmrPolyline16 : EmrPolyline), r.d);
}

void TEmfPaintEngine::drawPath(const QPainterPath& path) {
    const bool fill = brush_.style() != Qt::NoBrush;
    SelectPen();
    SelectBrush(fill);
    // Curves are flattened after the transform is applied, so the points are device coordinates
    // and must not be mapped again.
    const QList<QPolygonF> polygons = path.toSubpathPolygons(transform_);
    for (const QPolygonF& polygon : polygons) {
        // With a brush set, each subpath is written as a polygon, since a polyline is not filled.
        // Without one, only a subpath that returns to its start is closed.
        const bool closed = fill || (polygon.size() > 2 && polygon.isClosed());
        Poly(polygon, closed);
    }
}

void TEmfPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
    QPolygonF polygon;
    for (int i = 0; i < count; ++i) polygon << transform_.map(points[i]);
    const bool closed = mode != PolylineMode;
    SelectPen();
    SelectBrush(closed);
    Poly(polygon, closed);
}

// Each line is a polyline of two points; no brush is selected because polylines use the pen alone.
void TEmfPaintEngine::drawLines(const QLineF* lines, int count) {
    SelectPen();
    for (int i = 0; i < count; ++i) Poly(QPolygonF{transform_.map(lines[i].p1()), transform_.map(lines[i].p2())}, false);
}

void TEmfPaintEngine::drawRects(const QRectF* rects, int count) {
    for (int i = 0; i < count; ++i) {
        if (Simple()) {
            SelectPen();
            SelectBrush(true);
            const QRect r = transform_.mapRect(rects[i]).toRect();
            // The + 1 undoes QRect's inclusive edges: x 10 with width 30 has right() 39 and is
            // written as 40.
            Record(EmrRectangle, Out().i32(r.left()).i32(r.top()).i32(r.right() + 1).i32(r.bottom() + 1).d);
        } else {
            // Four corners are enough, as the polygon record closes itself.
            drawPolygon(QPolygonF(rects[i]).constData(), 4, OddEvenMode);
        }
    }
}

void TEmfPaintEngine::drawEllipse(const QRectF& rect) {
    if (!Simple()) {
        QPainterPath path;
        path.addEllipse(rect);
        drawPath(path);
        return;
    }
    SelectPen();
    SelectBrush(true);
    const QRectF r = transform_.mapRect(rect);
    Record(EmrEllipse, Out().i32(Px(r.left())).i32(Px(r.top())).i32(Px(r.right())).i32(Px(r.bottom())).d);
}

void TEmfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& textItem) {
    const QString text = textItem.text();
    if (text.isEmpty()) return;
    const double angle = std::atan2(transform_.m12(), transform_.m11()) * 180.0 / M_PI;
    // Tenths of a degree, counted anticlockwise, whereas the painter turns clockwise with y
    // pointing down: a rotation of 90 degrees gives -900.
    const int escapement = Px(-angle * 10);
    const double scale = std::hypot(transform_.m21(), transform_.m22());
    SelectFont(textItem.font(), scale > 0 ? scale : 1, escapement);
    const uint32_t colour = ColorRef(pen_.color());
    if (colour != textColor_) {
        textColor_ = colour;
        Record(EmrSetTextColor, Out().u32(colour).d);
    }
    const QPoint at = Round(transform_.map(p));
    const uint32_t n = uint32_t(text.size());
    const uint32_t stringOffset = 76;
    // Two bytes per code unit, rounded up to a multiple of 4 so that the spacing array starts
    // aligned: 3 units take 6 bytes and are padded to 8.
    const uint32_t stringBytes = (n * 2 + 3) / 4 * 4;
    Out r;
    r.i32(at.x()).i32(at.y() - 1).i32(at.x() + 1).i32(at.y());  // bounds: not computed
    r.u32(1).f32(0).f32(0);                                     // GM_COMPATIBLE, no scale
    r.i32(at.x()).i32(at.y()).u32(n).u32(stringOffset).u32(0);  // reference, count, string, no options
    r.i32(0).i32(0).i32(-1).i32(-1);                            // no clipping rectangle
    r.u32(stringOffset + stringBytes);                          // the spacing array follows the string
    for (const QChar c : text) r.u16(c.unicode());
    while (uint32_t(r.d.size()) + 8 < stringOffset + stringBytes) r.u8(0);
    // One advance per code unit in device units, rounded from the running width so that the rounding
    // errors do not add up along the text: readers refuse a text record without this array.
    const QFontMetricsF metrics(textItem.font());
    const double unit = scale > 0 ? scale : 1;
    int previous = 0;
    for (uint32_t i = 1; i <= n; ++i) {
        // With 5.4 pixels per character the positions 5, 11 and 16 give advances of 5, 6 and 5;
        // rounding each advance alone would end at 15.
        const int position = Px(metrics.horizontalAdvance(text.left(qsizetype(i))) * unit);
        r.i32(position - previous);
        previous = position;
    }
    Record(EmrExtTextOutW, r.d);
}

void TEmfPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) {
    drawImage(r, pm.toImage(), sr);
}

// Cuts out the source part and stores it uncompressed with 4 bytes per pixel, leaving the
// stretching to whoever plays the file. A null part writes no record.
void TEmfPaintEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) {
    const QImage part = image.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_RGB32);
    if (part.isNull()) return;
    const QRect dest = transform_.mapRect(r).toAlignedRect();
    const int w = part.width(), h = part.height();
    const uint32_t bits = uint32_t(w) * uint32_t(h) * 4;
    Out rec;
    rec.rect(dest).i32(dest.left()).i32(dest.top());
    rec.i32(0).i32(0).i32(w).i32(h);
    // Offsets count from the start of the record: 80 bytes of fixed fields, 40 of bitmap header,
    // pixels from 120. A 2 x 2 image has 16 bytes of pixels, so its record is 136 bytes long.
    rec.u32(80).u32(40).u32(120).u32(bits);  // bitmap info right after the fixed part, then the pixels
    rec.u32(0).u32(0x00CC0020u);             // DIB_RGB_COLORS, SRCCOPY
    rec.i32(dest.width()).i32(dest.height());
    rec.u32(40).i32(w).i32(h).u16(1).u16(32).u32(0).u32(bits).i32(0).i32(0).u32(0).u32(0);
    // A positive height in the bitmap header means the bottom row comes first. Pixels go out as
    // blue, green, red and a zero byte, so rows are multiples of 4 bytes without padding.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(part.constScanLine(y));
        for (int x = 0; x < w; ++x) rec.u8(uint8_t(qBlue(line[x]))).u8(uint8_t(qGreen(line[x]))).u8(uint8_t(qRed(line[x]))).u8(0);
    }
    Record(EmrStretchDibits, rec.d);
}

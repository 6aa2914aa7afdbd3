// The metafile player: one pass that checks every record (no painter), then the same pass drawing. The drawing
// pass can only meet what the checking pass accepted, so a refused picture draws nothing.
#include "results/Metafileplayer.h"

#include "platform/Codepage.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Thrown by the bounds checks and by every validity test in the player. Info, InspectMetafile and
// PlayMetafile catch it and hand the text on as the error, so it does not leave those functions.
struct Bad {
    QString why;
};

constexpr uint32_t kEmfSignature = 0x464D4520;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// Tested before an image is allocated. At four bytes per pixel the limit keeps one decoded bitmap
// to about 160 MB, whatever size its header claims.
constexpr int64_t kMaxBitmapPixels = 40'000'000;
// A saved state copies a whole DrawState with its clip path, so a file made of nothing but save
// records would otherwise grow memory without bound.
constexpr int kMaxSavedStates = 1024;

// Bounds-checked little-endian reads inside one record.
class Record {
public:
    // Holds only a pointer, so the bytes must outlive it. Positions count from the start of the
    // view: an EMF record begins with type and size, so its parameters start at 8, while a WMF
    // view begins behind the 6-byte record header, so its parameters start at 0.
    Record(const uchar* data, qsizetype size) : d_(data), n_(size) {}
    qsizetype Size() const { return n_; }
    // Written as a subtraction so that pos + len cannot overflow. With 20 bytes, pos 18 and len 4
    // give 4 > 2 and throw, while pos 20 with len 0 passes.
    void Need(qsizetype pos, qsizetype len) const {
        if (pos < 0 || len < 0 || pos > n_ || len > n_ - pos) throw Bad{QStringLiteral("a record is shorter than its content")};
    }
    uint32_t U32(qsizetype pos) const { Need(pos, 4); return qFromLittleEndian<quint32>(d_ + pos); }
    int32_t I32(qsizetype pos) const { return int32_t(U32(pos)); }
    uint16_t U16(qsizetype pos) const { Need(pos, 2); return qFromLittleEndian<quint16>(d_ + pos); }
    int16_t I16(qsizetype pos) const { return int16_t(U16(pos)); }
    uint8_t U8(qsizetype pos) const { Need(pos, 1); return d_[pos]; }
    // The bits are copied because a pointer cast would break the aliasing rules. Infinities and
    // NaN are refused here, since one of them in the world transform would spread to every
    // coordinate mapped later.
    float F32(qsizetype pos) const {
        const uint32_t bits = U32(pos);
        float f;
        std::memcpy(&f, &bits, 4);
        if (!std::isfinite(f)) throw Bad{QStringLiteral("a transform holds a value that is not a number")};
        return f;
    }
    const uchar* Bytes(qsizetype pos, qsizetype len) const { Need(pos, len); return d_ + pos; }

private:
    const uchar* d_;
    qsizetype n_;
};

// Red sits in the lowest byte, so 0x000000FF is pure red. The top byte is ignored.
QColor ColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A device-independent bitmap: header (and colour table) in bmi, pixels in bits. Damaged data throws;
// a format we do not draw gives a null image.
QImage DecodeDib(const Record& r, qsizetype bmiPos, qsizetype bmiLen, qsizetype bitsPos, qsizetype bitsLen, bool decode) {
    if (bmiLen < 4) throw Bad{QStringLiteral("a bitmap has no header")};
    r.Need(bmiPos, bmiLen);
    r.Need(bitsPos, bitsLen);
    // A second, narrower view: masks and colour table read through h cannot run past the header
    // block, even where the surrounding record is longer.
    const Record h(r.Bytes(bmiPos, bmiLen), bmiLen);
    const uint32_t headerSize = h.U32(0);
    if (headerSize < 40 || headerSize > uint32_t(bmiLen)) {
        if (headerSize == 12) return {};  // the old core header: not drawn
        throw Bad{QStringLiteral("a bitmap header is damaged")};
    }
    const int32_t width = h.I32(4), height = h.I32(8);
    const int bpp = h.U16(14);
    const uint32_t compression = h.U32(16);
    uint32_t colours = h.U32(32);
    // A negative height is legal and means that the rows are stored top down, so only zero and the
    // one value without a positive 32-bit counterpart are refused.
    if (width <= 0 || height == 0 || height == INT32_MIN) throw Bad{QStringLiteral("a bitmap has no size")};
    const int64_t rows = std::abs(int64_t(height));
    if (int64_t(width) * rows > kMaxBitmapPixels) throw Bad{QStringLiteral("a bitmap is too large")};
    // Depths and compressions that are not drawn end in a null image instead of an exception.
    // Image skips a null image, so the rest of the picture still plays.
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return {};
    if (compression != 0 && !(compression == 3 && (bpp == 16 || bpp == 32))) return {};
    if (bpp <= 8) {
        // A zero count stands for the full table: 16 entries at 4 bits per pixel, 256 at 8.
        if (colours == 0) colours = 1u << bpp;
        if (colours > (1u << bpp)) throw Bad{QStringLiteral("a bitmap's colour table is too long")};
    } else {
        colours = 0;
    }
    qsizetype tablePos = headerSize;
    // These masks apply to uncompressed pixels: five bits per channel at 16 bits, eight at 32.
    // Compression 3 replaces them with the file's own.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == 3) {
        // The three masks start at byte 40 in either layout. Behind a 40-byte header they are
        // extra data, which moves the colour table on to byte 52; a longer header already counts
        // them in its own size.
        for (int i = 0; i < 3; ++i) masks[i] = h.U32(40 + 4 * i);
        if (headerSize == 40) tablePos += 12;
    }
    h.Need(tablePos, qsizetype(colours) * 4);
    // Rows are padded to whole 32-bit words. A row of 5 pixels at 24 bits has 120 bits, (120 + 31)
    // / 32 = 4 words, so 16 bytes although the pixels fill only 15.
    const int64_t stride = ((int64_t(width) * bpp + 31) / 32) * 4;
    // This one test covers all pixel reads below, which go through the raw row pointer and have no
    // bounds check of their own.
    if (stride * rows > bitsLen) throw Bad{QStringLiteral("a bitmap's pixels are missing")};
    if (!decode) return {};
    QImage image(width, int(rows), QImage::Format_RGB32);
    if (image.isNull()) return {};
    std::vector<QRgb> table(colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint32_t q = h.U32(tablePos + 4 * i);
        table[i] = qRgb(int((q >> 16) & 0xFF), int((q >> 8) & 0xFF), int(q & 0xFF));
    }
    // Moves a channel down to bit 0 and stretches it to 0..255. With mask 0x7C00 the field value
    // 31 gives 31 * 255 / 31 = 255 and 16 gives 131. An empty mask must return first, because the
    // shifting loop ends only when it meets a set bit.
    auto maskValue = [](uint32_t v, uint32_t mask) {
        if (mask == 0) return 0;
        int shift = 0;
        while (!(mask & 1u)) mask >>= 1, v >>= 1, ++shift;
        return int((v & mask) * 255u / mask);
    };
    const uchar* bits = r.Bytes(bitsPos, bitsLen);
    for (int64_t y = 0; y < rows; ++y) {
        const uchar* row = bits + stride * y;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(int(height > 0 ? rows - 1 - y : y)));
        for (int x = 0; x < width; ++x) {
            switch (bpp) {
                case 1:
                case 4:
                case 8: {
                    const int perByte = 8 / bpp;
                    const int byte = row[x / perByte];
                    // The leftmost pixel lies in the highest bits of its byte. At 4 bits per pixel
                    // x = 0 shifts by 4 and x = 1 by 0; at 1 bit x = 0 shifts by 7.
                    const int shift = (perByte - 1 - x % perByte) * bpp;
                    const uint32_t index = uint32_t(byte >> shift) & ((1u << bpp) - 1);
                    // The table may be shorter than the depth allows, so an index past its end is
                    // painted black and never read from the table.
                    out[x] = index < colours ? table[index] : qRgb(0, 0, 0);
                    break;
                }
                case 16: {
                    const uint32_t v = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
                    out[x] = qRgb(maskValue(v, masks[0]), maskValue(v, masks[1]), maskValue(v, masks[2]));
                    break;
                }
                case 24: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
                default: {
                    const uint32_t v = qFromLittleEndian<quint32>(row + 4 * x);
                    out[x] = qRgb(maskValue(v, masks[0]), maskValue(v, masks[1]), maskValue(v, masks[2]));
                    break;
                }
            }
        }
    }
    return image;
}

// One entry of the handle table. The type decides which fields count: for a font height is the
// text height, for a pen the same field carries the line width, which Select moves into the
// drawing state.
struct GdiObject {
    enum Type { Empty, Pen, Brush, Font, Other } type = Empty;
    QPen pen;
    QBrush brush;
    QString face;
    double height = 0;  // logical units; negative: character height, positive: cell height
    int weight = 400;
    bool italic = false, underline = false, strike = false;
    int escapement = 0;  // tenths of a degree
};

// Everything that a save record stores and a restore record brings back. The path being collected
// and the window flag are members of Player instead, so a restore leaves them as they are.
struct DrawState {
    QPen pen{Qt::black};
    // Kept apart from the pen because it is scaled by the transform in force when a line is drawn,
    // not by the one in force when the pen was selected.
    double penWidth = 0;  // logical units, 0: one device pixel
    QBrush brush{Qt::white};
    GdiObject font;
    QColor textColor{Qt::black}, bkColor{Qt::white};
    bool opaque = true;
    uint32_t textAlign = 0;
    Qt::FillRule fill = Qt::OddEvenFill;
    uint32_t mapMode = 1;
    QPointF winOrg{0, 0}, winExt{1, 1}, vpOrg{0, 0}, vpExt{1, 1};
    QTransform world;
    QPointF current;
    // Already mapped when it is set, so later changes of window or world transform do not move it.
    // Without a value only the target rectangle limits the drawing.
    std::optional<QPainterPath> clip;  // in target coordinates
};

// Plays one metafile once. Header reads the size and sets the record range, then RunEmf or RunWmf
// walks the records, which change state_ and handles_ or draw through Total() into the target.
// With a null painter the same walk only validates. Nothing resets the state between runs, so each
// pass takes a fresh object.
class Player {
public:
    // Keeps raw pointers into bytes and to the painter and the replacement, so all three must
    // outlive the player.
    Player(const QByteArray& bytes, QPainter* painter, const QRectF& target, const MetafileTextReplacer* replace)
        : data_(reinterpret_cast<const uchar*>(bytes.constData())), size_(bytes.size()), painter_(painter),
          target_(target), replace_(replace) {}

    // Reads only the headers, not the records. The size comes from frame_, which is in
    // reference-device pixels for EMF and in 96 dpi pixels for WMF, rounded to whole pixels.
    MetafileInfo Info() {
        MetafileInfo info;
        try {
            Header();
            info.Valid = true;
            info.Enhanced = enhanced_;
            info.Size = QSize(int(std::lround(frame_.width())), int(std::lround(frame_.height())));
            info.Millimetres = millimetres_;
        } catch (const Bad& b) {
            info.Error = b.why;
        }
        return info;
    }

    // Runs every record; throws Bad.
    void Run() {
        Header();
        // The checking pass hands in an empty rectangle. Taking the picture's own size instead
        // gives a scale of 1, so the transforms stay usable without a real target.
        if (!target_.isValid()) target_ = QRectF(QPointF(0, 0), frame_.size());
        // QTransform products apply the left factor first: move the frame corner to the origin,
        // scale, move to the target. A frame at (10, 20) of 100 x 50 and a target at (0, 0) of 200
        // x 100 send (60, 45) to (50, 25) and then to (100, 50). Header has made sure that neither
        // frame side is zero.
        toTarget_ = QTransform::fromTranslate(-frame_.left(), -frame_.top()) *
                    QTransform::fromScale(target_.width() / frame_.width(), target_.height() / frame_.height()) *
                    QTransform::fromTranslate(target_.left(), target_.top());
        if (enhanced_)
            RunEmf();
        else
            RunWmf();
    }

private:
    // ---- headers ----
    void Header() {
        // These reads bypass Record, so the size test must stand first in each condition. 88 bytes
        // cover the EMF fields up to offset 87; 22 + 18 are the placeable header and the standard
        // header behind it.
        if (size_ >= 88 && qFromLittleEndian<quint32>(data_) == 1 && qFromLittleEndian<quint32>(data_ + 40) == kEmfSignature)
            return EmfHeader();
        if (size_ >= 22 + 18 && qFromLittleEndian<quint32>(data_) == kPlaceableKey) return WmfHeader(true);
        if (size_ >= 18 && (qFromLittleEndian<quint16>(data_) == 1 || qFromLittleEndian<quint16>(data_) == 2) &&
            qFromLittleEndian<quint16>(data_ + 2) == 9)
            return WmfHeader(false);
        throw Bad{QStringLiteral("the file is not a metafile")};
    }

    void EmfHeader() {
        enhanced_ = true;
        const Record r(data_, size_);
        const uint32_t recordSize = r.U32(4);
        if (recordSize < 88 || recordSize % 4 != 0 || recordSize > uint32_t(size_))
            throw Bad{QStringLiteral("the metafile header is damaged")};
        // The bounds include their last pixel, hence the + 1: 0 to 99 is 100 pixels wide.
        const QRectF bounds(QPointF(r.I32(8), r.I32(12)), QPointF(double(r.I32(16)) + 1, double(r.I32(20)) + 1));
        const QRectF frame(QPointF(r.I32(24), r.I32(28)), QPointF(r.I32(32), r.I32(36)));  // 0.01 mm
        const uint32_t total = r.U32(48);
        // The stated length is used only if it lies between the smallest header and the data at
        // hand; otherwise the records may run to the end of the data.
        end_ = total >= 88 && total <= uint32_t(size_) ? qsizetype(total) : size_;
        // At least one slot is kept. The table does not grow later, so a record naming a handle
        // beyond the header's count is refused by Slot.
        handles_.assign(std::max<uint16_t>(r.U16(56), 1), GdiObject{});
        const int32_t devX = r.I32(72), devY = r.I32(76), mmX = r.I32(80), mmY = r.I32(84);
        // Resolution of the reference device: 1920 pixels over 480 mm give 4 pixels per
        // millimetre. If either number is missing, 96 dpi is assumed, which also avoids a division
        // by zero.
        pxPerMmX_ = devX > 0 && mmX > 0 ? double(devX) / mmX : 96 / 25.4;
        pxPerMmY_ = devY > 0 && mmY > 0 ? double(devY) / mmY : 96 / 25.4;
        // The frame is in hundredths of a millimetre: 10000 units are 100 mm, or 400 pixels at 4
        // pixels per millimetre. An empty or reversed frame falls back to the bounds, which are in
        // pixels already.
        if (frame.width() > 0 && frame.height() > 0) {
            frame_ = QRectF(frame.left() * pxPerMmX_ / 100, frame.top() * pxPerMmY_ / 100,
                            frame.width() * pxPerMmX_ / 100, frame.height() * pxPerMmY_ / 100);
            millimetres_ = QSizeF(frame.width() / 100, frame.height() / 100);
        } else {
            frame_ = bounds;
            millimetres_ = QSizeF(bounds.width() / pxPerMmX_, bounds.height() / pxPerMmY_);
        }
        // Written as a negated comparison so that NaN fails as well. Run divides by both sides.
        if (!(frame_.width() > 0 && frame_.height() > 0) || !std::isfinite(frame_.width()) || !std::isfinite(frame_.height()))
            throw Bad{QStringLiteral("the metafile has no size")};
        pos_ = recordSize;
    }

    void WmfHeader(bool placeable) {
        const Record r(data_, size_);
        qsizetype p = 0;
        if (placeable) {
            // The placeable box is in the file's own units, with inch units to the inch. A box
            // 2880 wide at 1440 units per inch becomes 50.8 mm or 192 pixels at 96 dpi.
            const QRectF box(QPointF(r.I16(6), r.I16(8)), QPointF(r.I16(10), r.I16(12)));
            int inch = r.U16(14);
            // A missing resolution would divide by zero in the two size calculations below.
            if (inch == 0) inch = 1440;
            frame_ = box.normalized();
            millimetres_ = QSizeF(frame_.width() * 25.4 / inch, frame_.height() * 25.4 / inch);
            pxSize_ = QSizeF(frame_.width() * 96 / inch, frame_.height() * 96 / inch);
            p = 22;
        }
        // For a placeable file Header has tested only the key, so the standard header behind it is
        // checked here.
        if (r.U16(p + 2) != 9 || (r.U16(p) != 1 && r.U16(p) != 2)) throw Bad{QStringLiteral("the metafile header is damaged")};
        handles_.assign(r.U16(p + 10), GdiObject{});
        pos_ = p + 18;
        end_ = size_;
        if (!placeable) {
            // A plain metafile takes its size from its first window extent.
            for (qsizetype q = pos_; q + 6 <= size_;) {
                const uint32_t words = r.U32(q);
                // Record sizes count 16-bit words and include the three words of size and
                // function. A damaged size just stops the search; if no extent was found by then,
                // the frame stays empty and the size test below refuses the file.
                if (words < 3 || qsizetype(words) > (size_ - q) / 2) break;
                const uint16_t fn = r.U16(q + 4);
                if (fn == 0x020C && words >= 5) {
                    // Parameters are stored in reverse, height before width. The sign only tells
                    // the axis direction, so the size takes the absolute values.
                    frame_ = QRectF(0, 0, std::abs(r.I16(q + 8)), std::abs(r.I16(q + 6)));
                    break;
                }
                if (fn == 0) break;
                q += qsizetype(words) * 2;
            }
            // Without a stated resolution one unit counts as one pixel at 96 dpi, so 96 units are
            // 25.4 mm.
            millimetres_ = QSizeF(frame_.width() * 25.4 / 96, frame_.height() * 25.4 / 96);
            pxSize_ = frame_.size();
        }
        if (!(frame_.width() > 0 && frame_.height() > 0)) throw Bad{QStringLiteral("the metafile has no size")};
        // The reported size is the picture at screen resolution; drawing maps the box itself.
        const QRectF box = frame_;
        // From here on frame_ is in pixels, while wmfBox_ keeps the file's units for Total. The
        // box has to be copied out before frame_ is overwritten.
        frame_ = QRectF(QPointF(0, 0), pxSize_);
        wmfBox_ = box;
    }

    // ---- transforms ----
    QTransform PageToDevice() const {
        // The page transform of an EMF: subtract the window origin, scale, add the viewport
        // origin. Modes 2 to 6 have fixed physical units with y upwards, hence the negative sy; an
        // unlisted mode keeps one unit per pixel.
        const DrawState& s = state_;
        double sx = 1, sy = 1;
        // An extent of zero gives scale 1 instead of a division by zero.
        auto ratio = [](double a, double b) { return b == 0 ? 1.0 : a / b; };
        switch (s.mapMode) {
            case 2: sx = 0.1 * pxPerMmX_, sy = -0.1 * pxPerMmY_; break;
            case 3: sx = 0.01 * pxPerMmX_, sy = -0.01 * pxPerMmY_; break;
            case 4: sx = 0.254 * pxPerMmX_, sy = -0.254 * pxPerMmY_; break;
            case 5: sx = 0.0254 * pxPerMmX_, sy = -0.0254 * pxPerMmY_; break;
            case 6: sx = 25.4 / 1440 * pxPerMmX_, sy = -25.4 / 1440 * pxPerMmY_; break;
            case 7:
            case 8:
                sx = ratio(s.vpExt.x(), s.winExt.x());
                sy = ratio(s.vpExt.y(), s.winExt.y());
                if (s.mapMode == 7) {
                    // Mode 7 keeps both axes at the same scale: the smaller one wins and each axis
                    // keeps its direction. Window (100, 100) and viewport (200, -50) give 2 and
                    // -0.5, which become 0.5 and -0.5.
                    const double m = std::min(std::abs(sx), std::abs(sy));
                    sx = std::copysign(m, sx);
                    sy = std::copysign(m, sy);
                }
                break;
            default: break;
        }
        return QTransform::fromTranslate(-s.winOrg.x(), -s.winOrg.y()) * QTransform::fromScale(sx, sy) *
               QTransform::fromTranslate(s.vpOrg.x(), s.vpOrg.y());
    }
    QTransform Total() const {
        if (!enhanced_) {
            // Window space of the metafile onto the picture's box (the placeable box or the first window).
            const DrawState& s = state_;
            // Until the first window record the header's box serves as the window. Negative
            // extents keep their sign, so they turn the axis round in the scale below. Map mode,
            // viewport and world transform play no part for a WMF.
            const QRectF win = haveWindow_ ? QRectF(s.winOrg, QSizeF(s.winExt.x(), s.winExt.y())) : wmfBox_;
            const double w = win.width() == 0 ? 1 : win.width(), h = win.height() == 0 ? 1 : win.height();
            return QTransform::fromTranslate(-win.left(), -win.top()) *
                   QTransform::fromScale(frame_.width() / w, frame_.height() / h) * toTarget_;
        }
        // The order matters: world first, then page, then target. Swapping factors would scale the
        // translations wrongly.
        return state_.world * PageToDevice() * toTarget_;
    }
    // One factor for a transform whose axes may differ: the root of the area factor. Scales of 2
    // and 8 give 4.
    static double Scale(const QTransform& t) { return std::sqrt(std::abs(t.determinant())); }

    // ---- drawing ----
    QPen TargetPen() const {
        QPen pen = state_.pen;
        if (pen.style() == Qt::NoPen) return pen;
        // Paths reach the painter in target coordinates, so the width has to be scaled too. A
        // width of 3 at scale 0.25 is 0.75 and becomes a cosmetic one-pixel line, so that thin
        // lines do not vanish.
        const double w = state_.penWidth * Scale(Total());
        if (w <= 1) {
            pen.setWidth(0);
            pen.setCosmetic(true);
        } else {
            pen.setWidthF(w);
        }
        return pen;
    }
    void Paint(QPainterPath path, bool fill, bool stroke) {
        // Between path begin and path end a shape is only collected, mapped by the transform valid
        // now; fill and stroke are decided later by the record that draws the path. This comes
        // before the painter test so that both passes build the same path.
        if (inPath_) {
            path_.addPath(Total().map(path));
            return;
        }
        if (!painter_) return;
        path.setFillRule(state_.fill);
        DrawPath(Total().map(path), fill, stroke);
    }
    // Shapes and texts far larger than the picture are passed over: their rasterising could take without end.
    double SizeLimit() const { return 64.0 * std::max({target_.width(), target_.height(), 1000.0}); }
    void DrawPath(const QPainterPath& path, bool fill, bool stroke) {
        if (!painter_) return;
        // The path is in target coordinates here. For a target of 800 x 600 the limit is 64 * 1000
        // = 64000 pixels, since 1000 is the least base value. Infinite or NaN boxes are dropped as
        // well.
        const QRectF box = path.boundingRect();
        if (!std::isfinite(box.width()) || !std::isfinite(box.height()) || box.width() > SizeLimit() ||
            box.height() > SizeLimit())
            return;
        ApplyClip();
        painter_->setPen(stroke ? TargetPen() : QPen(Qt::NoPen));
        painter_->setBrush(fill ? state_.brush : QBrush(Qt::NoBrush));
        painter_->drawPath(path);
    }
    // Sets the painter's clip anew for each drawing, because a restore record may have widened it
    // since. Starting from the target rectangle keeps all drawing inside it, even after a clip
    // reset.
    void ApplyClip() {
        QPainterPath clip;
        clip.addRect(target_);
        if (state_.clip) clip = clip.intersected(*state_.clip);
        painter_->setClipPath(clip);
    }
    void Polyline(const std::vector<QPointF>& pts, bool closed, bool fill) {
        if (pts.empty()) return;
        QPainterPath path(pts[0]);
        for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
        if (closed) path.closeSubpath();
        Paint(path, fill, true);
    }
    // Starts at the current position and leaves it at the last point, in logical units. That
    // happens without a painter too, so both passes follow the same positions.
    void LineFromCurrent(const std::vector<QPointF>& pts) {
        if (pts.empty()) return;
        QPainterPath path(state_.current);
        for (const QPointF& p : pts) path.lineTo(p);
        state_.current = pts.back();
        PaintOpen(path);
    }
    void PaintOpen(const QPainterPath& path) {
        if (inPath_) {
            // Inside a path the figure continues from the current position.
            QPainterPath mapped = Total().map(path);
            // If the new piece starts exactly where the path ends, its first move is left out.
            // Adding it whole would begin a new figure, and a later close would then join to the
            // wrong start.
            if (path_.elementCount() > 0 && path_.currentPosition() == mapped.elementAt(0)) {
                for (int i = 1; i < mapped.elementCount(); ++i) {
                    const auto e = mapped.elementAt(i);
                    // QPainterPath stores a cubic curve as three elements, the first marked as a
                    // curve. They are taken together, and the loop steps over the other two.
                    if (e.type == QPainterPath::CurveToElement && i + 2 < mapped.elementCount()) {
                        path_.cubicTo(e, mapped.elementAt(i + 1), mapped.elementAt(i + 2));
                        i += 2;
                    } else {
                        path_.lineTo(e);
                    }
                }
            } else {
                path_.addPath(mapped);
            }
            return;
        }
        Paint(path, false, true);
    }
    void Bezier(const std::vector<QPointF>& pts, bool fromCurrent) {
        if (pts.empty()) return;
        size_t i = 0;
        QPainterPath path(fromCurrent ? state_.current : pts[i++]);
        // Takes the points in threes: two control points and an end. Seven points without a
        // current position make a start and two curves. Left-over points are dropped, and since
        // the current position is read from the path, they do not shift it.
        for (; i + 2 < pts.size(); i += 3) path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        if (fromCurrent) state_.current = path.currentPosition();
        PaintOpen(path);
    }

    void Text(QPointF reference, QString text, bool updateCurrent) {
        if (!painter_ || text.isEmpty()) return;
        // With this alignment bit the text starts at the current position and the coordinates in
        // the record are ignored.
        if (state_.textAlign & 1) reference = state_.current;
        QFont font(state_.font.face.isEmpty() ? QStringLiteral("Arial") : state_.font.face);
        const QTransform t = Total();
        // The length of a unit step in y after the transform. Unlike m22 alone it stays right when
        // the world transform is turned.
        const double scaleY = std::hypot(t.m21(), t.m22());
        // A height of -20 at scale 0.5 gives 10 pixels. A height of +20 includes the line's inner
        // leading and gives 10 * 0.82 = 8.2, so 8 pixels. Height 0 asks for a default, taken as 12
        // units.
        double px = std::abs(state_.font.height) * (scaleY > 0 ? scaleY : 1);
        if (state_.font.height > 0) px *= 0.82;  // cell height to character height
        if (state_.font.height == 0) px = 12 * (scaleY > 0 ? scaleY : 1);
        if (!std::isfinite(px) || px > SizeLimit() / 16) return;
        font.setPixelSize(std::max(1, int(std::lround(px))));
        font.setWeight(QFont::Weight(std::clamp(state_.font.weight, 100, 900)));
        font.setItalic(state_.font.italic);
        font.setUnderline(state_.font.underline);
        font.setStrikeOut(state_.font.strike);
        const QFontMetricsF fm(font, painter_->device());
        const double width = fm.horizontalAdvance(text);
        double dx = 0, dy = 0;
        // drawText places the baseline, so each alignment becomes an offset from the reference
        // point. With ascent 9 and descent 3, top alignment moves the baseline down by 9, bottom
        // alignment up by 3, and baseline alignment leaves it.
        const uint32_t h = state_.textAlign & 6, v = state_.textAlign & 24;
        if (h == 6) dx = -width / 2;
        else if (h == 2) dx = -width;
        if (v == 24) dy = 0;
        else if (v == 8) dy = -fm.descent();
        else dy = fm.ascent();
        const QPointF at = t.map(reference);
        // Save and restore keep the rotation from later drawing. The clip is set before the
        // transform, since it is in unturned target coordinates. The escapement runs
        // counter-clockwise but rotate() turns clockwise with y downwards, so 900 tenths become
        // -90 degrees.
        painter_->save();
        ApplyClip();
        // Turned about the reference point: rotation first, then the move to the point.
        painter_->setTransform(QTransform().rotate(-state_.font.escapement / 10.0) *
                                   QTransform::fromTranslate(at.x(), at.y()) * painter_->transform(),
                               false);
        painter_->setFont(font);
        if (state_.opaque)
            painter_->fillRect(QRectF(dx, dy - fm.ascent(), width, fm.height()), state_.bkColor);
        painter_->setPen(state_.textColor);
        painter_->drawText(QPointF(dx, dy), text);
        painter_->restore();
        // Moves the current position on by the drawn width, so that the next text with this
        // alignment continues there. The width is in target pixels, hence the way back through the
        // inverse transform.
        if (updateCurrent && (state_.textAlign & 1)) {
            const QTransform inv = t.inverted();
            state_.current = inv.map(at + QPointF(width, 0));
        }
    }
    // A text record: offered to the replacement first (8-bit through the code page, as the drawing code keeps
    // it); a replaced text is drawn plainly, a declined one as the record holds it.
    void TextRecord(QPointF reference, const QString& text) {
        if (!painter_) return;
        if (replace_ && *replace_) {
            // Going through the code page gives wide and 8-bit records the same form, so one
            // replacement rule fits both. A declined text is drawn from the unconverted string.
            QString offered = FromCp1250(ToCp1250(text));
            if ((*replace_)(offered)) return Text(reference, offered, true);
        }
        Text(reference, text, true);
    }

    void Image(const QImage& image, QRectF dest, QRectF src) {
        if (!painter_ || image.isNull()) return;
        dest = Total().mapRect(dest.normalized());
        // The source is cut to the image, and an empty result means the whole image. The
        // destination is not cut in step: the part that remains is stretched over all of it.
        src = src.normalized().intersected(QRectF(image.rect()));
        if (src.isEmpty()) src = image.rect();
        ApplyClip();
        painter_->drawImage(dest, image, src);
    }

    // ---- objects ----
    GdiObject& Slot(uint32_t index) {
        // Returns a reference so that create and delete records can assign straight into the
        // table, replacing what the slot held.
        if (index >= handles_.size()) throw Bad{QStringLiteral("a record names an object that does not exist")};
        return handles_[index];
    }
    // The state takes a copy, so deleting or overwriting a slot later does not change what is
    // selected. Empty slots and types that are not drawn leave the selection alone.
    void Select(const GdiObject& o) {
        switch (o.type) {
            case GdiObject::Pen: state_.pen = o.pen, state_.penWidth = o.height; break;
            case GdiObject::Brush: state_.brush = o.brush; break;
            case GdiObject::Font: state_.font = o; break;
            default: break;
        }
    }
    // Built-in objects have no slot. The pens keep height 0 and so draw one pixel wide; numbers
    // not listed leave the selection unchanged.
    void SelectStock(uint32_t n) {
        GdiObject o;
        switch (n) {
            case 0: case 1: case 2: case 3: case 4: {
                static const int grey[] = {255, 192, 128, 64, 0};
                o.type = GdiObject::Brush;
                o.brush = QBrush(QColor(grey[n], grey[n], grey[n]));
                break;
            }
            case 5: o.type = GdiObject::Brush, o.brush = Qt::NoBrush; break;
            case 6: o.type = GdiObject::Pen, o.pen = QPen(Qt::white); break;
            case 7: o.type = GdiObject::Pen, o.pen = QPen(Qt::black); break;
            case 8: o.type = GdiObject::Pen, o.pen = QPen(Qt::NoPen); break;
            case 10: case 11: case 12: case 13: case 14: case 16: case 17:
                o.type = GdiObject::Font, o.face = QStringLiteral("Arial"), o.height = -12;
                break;
            default: return;
        }
        Select(o);
    }
    static GdiObject MakePen(uint32_t style, double width, uint32_t colour) {
        GdiObject o;
        o.type = GdiObject::Pen;
        static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine,       Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine, Qt::NoPen,          Qt::SolidLine, Qt::SolidLine,
                                              Qt::SolidLine};
        o.pen = QPen(ColorRef(colour));
        // Only the low four bits hold the line style; the bits above describe caps, joins and pen
        // type. 0x2001 is therefore a dashed line. Values from 6 up are drawn solid, and the clamp
        // keeps the index inside the nine entries.
        o.pen.setStyle(styles[std::min<uint32_t>(style & 0x0F, 8)]);
        o.height = std::abs(width);
        return o;
    }
    static GdiObject MakeBrush(uint32_t style, uint32_t colour, uint32_t hatch) {
        GdiObject o;
        o.type = GdiObject::Brush;
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        if (style == 1)
            o.brush = Qt::NoBrush;
        else if (style == 2)
            o.brush = QBrush(ColorRef(colour), hatches[std::min<uint32_t>(hatch, 5)]);
        else
            o.brush = QBrush(ColorRef(colour));
        return o;
    }
    void SaveState() {
        if (saved_.size() >= kMaxSavedStates) throw Bad{QStringLiteral("the drawing state is saved too often")};
        saved_.push_back(state_);
    }
    void RestoreState(int32_t n) {
        // Negative: relative to the current level; positive: that saved level.
        int64_t level = n < 0 ? int64_t(saved_.size()) + n : int64_t(n) - 1;
        if (level < 0 || level >= int64_t(saved_.size())) return;
        // Copied before the resize, which drops the restored level and all saved after it.
        state_ = saved_[size_t(level)];
        saved_.resize(size_t(level));
    }
    void EndPathDrawing(bool fill, bool stroke) {
        // The collected path is already in target coordinates, so it goes to DrawPath directly;
        // Paint would map it a second time. Path and flag are cleared first, so the next shape
        // draws normally.
        QPainterPath path = path_;
        path.setFillRule(state_.fill);
        path_ = QPainterPath();
        inPath_ = false;
        DrawPath(path, fill, stroke);
    }

    // ---- EMF ----
    static std::vector<QPointF> Points(const Record& r, qsizetype pos, uint32_t count, bool small) {
        const qsizetype each = small ? 4 : 8;
        // Checked before the reserve, so a damaged count cannot ask for a huge allocation.
        // Dividing avoids an overflow, and the min gives zero room if pos lies past the end. A
        // 44-byte record with points from 28 on holds at most 16 / 4 = 4 small points.
        if (count > uint32_t((r.Size() - std::min(pos, r.Size())) / each)) throw Bad{QStringLiteral("a record holds fewer points than it counts")};
        std::vector<QPointF> pts;
        pts.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const qsizetype p = pos + qsizetype(i) * each;
            pts.emplace_back(small ? r.I16(p) : r.I32(p), small ? r.I16(p + 2) : r.I32(p + 4));
        }
        return pts;
    }

    // Stops at the end record or at end_, whichever comes first, so a file without an end record
    // is accepted.
    void RunEmf() {
        bool ended = false;
        while (!ended && pos_ < end_) {
            if (end_ - pos_ < 8) throw Bad{QStringLiteral("the metafile ends inside a record")};
            const uint32_t type = qFromLittleEndian<quint32>(data_ + pos_);
            const uint32_t size = qFromLittleEndian<quint32>(data_ + pos_ + 4);
            // The least size of 8 also makes sure that the loop moves on; a size of 0 would repeat
            // the same record for good.
            if (size < 8 || size % 4 != 0 || size > uint32_t(end_ - pos_)) throw Bad{QStringLiteral("a record's size is damaged")};
            const Record r(data_ + pos_, size);
            ended = EmfRecord(type, r);
            pos_ += size;
        }
    }

    bool EmfRecord(uint32_t type, const Record& r) {
        // Returns true only for the end record. Fields are read whether or not there is a painter,
        // which makes the checking pass meet the same length errors as the drawing pass. Unknown
        // types are skipped by their size.
        DrawState& s = state_;
        switch (type) {
            case 14: return true;  // EOF
            case 2: case 85: {  // POLYBEZIER
                const bool small = type == 85;
                // Point lists share one layout: a bounding box at 8, the count at 24, the points
                // from 28. Types from 85 up store 16-bit coordinates.
                Bezier(Points(r, 28, r.U32(24), small), false);
                break;
            }
            case 5: case 88: Bezier(Points(r, 28, r.U32(24), type == 88), true); break;  // POLYBEZIERTO
            case 3: case 86: Polyline(Points(r, 28, r.U32(24), type == 86), true, true); break;  // POLYGON
            case 4: case 87: Polyline(Points(r, 28, r.U32(24), type == 87), false, false); break;  // POLYLINE
            case 6: case 89: LineFromCurrent(Points(r, 28, r.U32(24), type == 89)); break;  // POLYLINETO
            case 7: case 8: case 90: case 91: {  // POLYPOLYLINE, POLYPOLYGON
                const bool small = type >= 90, closed = type == 8 || type == 91;
                const uint32_t polys = r.U32(24), total = r.U32(28);
                // Reading the total at 28 has already proved that 32 bytes exist, so this
                // subtraction does not go below zero.
                if (polys > uint32_t((r.Size() - 32) / 4)) throw Bad{QStringLiteral("a record holds fewer figures than it counts")};
                const std::vector<QPointF> pts = Points(r, 32 + qsizetype(polys) * 4, total, small);
                QPainterPath path;
                size_t at = 0;
                for (uint32_t i = 0; i < polys; ++i) {
                    const uint32_t n = r.U32(32 + qsizetype(i) * 4);
                    // Each count is tested before it is added, so at never passes the number of
                    // points and the subtraction cannot wrap.
                    if (n > pts.size() - at) throw Bad{QStringLiteral("a figure has more points than its record")};
                    for (uint32_t k = 0; k < n; ++k) k == 0 ? path.moveTo(pts[at + k]) : path.lineTo(pts[at + k]);
                    if (closed && n > 0) path.closeSubpath();
                    at += n;
                }
                Paint(path, closed, true);
                break;
            }
            case 9: s.winExt = QPointF(r.I32(8), r.I32(12)); break;
            case 10: s.winOrg = QPointF(r.I32(8), r.I32(12)); break;
            case 11: s.vpExt = QPointF(r.I32(8), r.I32(12)); break;
            case 12: s.vpOrg = QPointF(r.I32(8), r.I32(12)); break;
            case 17: s.mapMode = r.U32(8); break;
            case 18: s.opaque = r.U32(8) == 2; break;
            case 19: s.fill = r.U32(8) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
            case 22: s.textAlign = r.U32(8); break;
            case 24: s.textColor = ColorRef(r.U32(8)); break;
            case 25: s.bkColor = ColorRef(r.U32(8)); break;
            case 27: {  // MOVETOEX
                s.current = QPointF(r.I32(8), r.I32(12));
                // Inside a path a move starts a new figure, even before a line is drawn from
                // there.
                if (inPath_) path_.moveTo(Total().map(s.current));
                break;
            }
            case 54: LineFromCurrent({QPointF(r.I32(8), r.I32(12))}); break;  // LINETO
            case 30: {  // INTERSECTCLIPRECT
                QPainterPath clip;
                // Mapped as a polygon, not as a rectangle, so a turned world transform gives a
                // turned clip. Further clip records can only shrink the area; a reset or a
                // restored state widens it again.
                clip.addPolygon(Total().map(QPolygonF(QRectF(QPointF(r.I32(8), r.I32(12)), QPointF(r.I32(16), r.I32(20))))));
                s.clip = s.clip ? s.clip->intersected(clip) : clip;
                break;
            }
            case 75:  // EXTSELECTCLIPRGN: only the reset (no region, copy mode) is kept
                if (r.U32(8) == 0 && r.U32(12) == 5) s.clip.reset();
                break;
            case 33: SaveState(); break;
            case 34: RestoreState(r.I32(8)); break;
            case 35: s.world = QTransform(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)); break;
            case 36: {
                const QTransform x(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28));
                // Mode 2 applies the new transform before the existing one, mode 3 after it. For a
                // scale and a shift the results differ: before, the shift is scaled as well.
                switch (r.U32(32)) {
                    case 1: s.world = QTransform(); break;
                    case 2: s.world = x * s.world; break;
                    case 3: s.world = s.world * x; break;
                    case 4: s.world = x; break;
                    default: break;
                }
                break;
            }
            case 37: {  // SELECTOBJECT
                const uint32_t ih = r.U32(8);
                // The top bit marks a built-in object and the rest is its number: 0x80000005 is
                // built-in 5, the empty brush. Other values index the handle table.
                if (ih & 0x80000000u)
                    SelectStock(ih & 0x7FFFFFFFu);
                else
                    Select(Slot(ih));
                break;
            }
            case 38: Slot(r.U32(8)) = MakePen(r.U32(12), r.I32(16), r.U32(24)); break;
            case 39: Slot(r.U32(8)) = MakeBrush(r.U32(12), r.U32(16), r.U32(20)); break;
            case 40: Slot(r.U32(8)) = GdiObject{}; break;
            // The extended pen record has its fields further on, behind the bitmap offsets: style
            // at 28, width at 32, colour at 40.
            case 95: Slot(r.U32(8)) = MakePen(r.U32(28), r.U32(32), r.U32(40)); break;  // EXTCREATEPEN
            case 82: {  // EXTCREATEFONTINDIRECTW
                GdiObject o;
                o.type = GdiObject::Font;
                o.height = r.I32(12);
                o.escapement = r.I32(20);
                o.weight = r.I32(28);
                o.italic = r.U8(32) != 0;
                o.underline = r.U8(33) != 0;
                o.strike = r.U8(34) != 0;
                const uchar* face = r.Bytes(40, 64);
                QString name;
                // The name field has 32 UTF-16 units and need not end in a zero, so the loop stops
                // at whichever comes first.
                for (int i = 0; i < 32; ++i) {
                    const char16_t c = char16_t(face[2 * i] | face[2 * i + 1] << 8);
                    if (c == 0) break;
                    name += QChar(c);
                }
                o.face = name;
                Slot(r.U32(8)) = o;
                break;
            }
            case 42: case 43: case 44: {  // ELLIPSE, RECTANGLE, ROUNDRECT
                const QRectF box(QPointF(r.I32(8), r.I32(12)), QPointF(r.I32(16), r.I32(20)));
                QPainterPath path;
                if (type == 42)
                    path.addEllipse(box.normalized());
                else if (type == 43)
                    path.addRect(box.normalized());
                else
                    path.addRoundedRect(box.normalized(), r.I32(24) / 2.0, r.I32(28) / 2.0);
                Paint(path, true, true);
                break;
            }
            // A path left over from before is dropped, so each begin record starts empty.
            case 59: inPath_ = true, path_ = QPainterPath(); break;
            case 60: break;  // ENDPATH: the path stays until it is drawn
            case 61: if (inPath_ || path_.elementCount() > 0) path_.closeSubpath(); break;
            case 62: EndPathDrawing(true, false); break;
            case 63: EndPathDrawing(true, true); break;
            case 64: EndPathDrawing(false, true); break;
            case 68: inPath_ = false, path_ = QPainterPath(); break;
            case 83: case 84: {  // EXTTEXTOUTA, EXTTEXTOUTW
                const QPointF ref(r.I32(36), r.I32(40));
                const uint32_t n = r.U32(44), off = r.U32(48);
                // Bounds the count before it is multiplied. Bytes then proves that the record
                // really holds the characters, before the string is resized to that length.
                if (n > 0x100000) throw Bad{QStringLiteral("a text record is damaged")};
                const qsizetype bytes = qsizetype(n) * (type == 84 ? 2 : 1);
                const uchar* p = r.Bytes(off, bytes);
                QString text;
                if (type == 84) {
                    text.resize(qsizetype(n));
                    for (uint32_t i = 0; i < n; ++i) text[i] = QChar(char16_t(p[2 * i] | p[2 * i + 1] << 8));
                } else {
                    text = FromCp1250(reinterpret_cast<const char*>(p), bytes);
                }
                TextRecord(ref, text);
                break;
            }
            case 81: {  // STRETCHDIBITS
                const QImage image = DecodeDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), painter_ != nullptr);
                Image(image, QRectF(r.I32(24), r.I32(28), r.I32(72), r.I32(76)),
                      QRectF(r.I32(32), r.I32(36), r.I32(40), r.I32(44)));
                break;
            }
            case 76: case 77: {  // BITBLT, STRETCHBLT
                const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
                // A record without a bitmap paints the rectangle with the current brush and no
                // outline. It goes through Paint, so inside a path it joins the path.
                if (r.U32(88) == 0) {  // no bitmap: a fill with the brush
                    QPainterPath path;
                    path.addRect(dest.normalized());
                    Paint(path, true, false);
                    break;
                }
                const QImage image = DecodeDib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), painter_ != nullptr);
                // Type 76 copies without scaling and has no source size, so the destination's size
                // is taken. The fields at 100 and 104 are read only for type 77, since the shorter
                // record may end before them.
                const QRectF src(r.I32(44), r.I32(48), type == 77 ? r.I32(100) : dest.width(),
                                 type == 77 ? r.I32(104) : dest.height());
                Image(image, dest, src);
                break;
            }
            default: break;
        }
        return false;
    }

    // ---- WMF ----
    uint32_t FreeSlot() {
        // WMF create records do not name a slot: the object takes the lowest free one, and later
        // select records count on that. If slots 0 to 2 are filled and 1 is deleted, the next
        // object goes into 1.
        for (uint32_t i = 0; i < handles_.size(); ++i)
            if (handles_[i].type == GdiObject::Empty) return i;
        throw Bad{QStringLiteral("the metafile creates more objects than its table holds")};
    }
    static std::vector<QPointF> Points16(const Record& r, qsizetype pos, uint32_t count) { return Points(r, pos, count, true); }

    void RunWmf() {
        const Record all(data_, size_);
        while (pos_ < end_) {
            if (end_ - pos_ < 6) throw Bad{QStringLiteral("the metafile ends inside a record")};
            const uint32_t words = all.U32(pos_);
            // The minimum of three words covers size and function. It keeps the loop moving and
            // the parameter length words * 2 - 6 from going negative.
            if (words < 3 || qsizetype(words) > (end_ - pos_) / 2) throw Bad{QStringLiteral("a record's size is damaged")};
            const uint16_t fn = all.U16(pos_ + 4);
            const Record r(data_ + pos_ + 6, qsizetype(words) * 2 - 6);
            if (fn == 0) return;
            WmfRecord(fn, r);
            pos_ += qsizetype(words) * 2;
        }
    }

    void WmfText(int16_t y, int16_t x, const Record& r, qsizetype pos, int16_t count) {
        if (count < 0) throw Bad{QStringLiteral("a text record is damaged")};
        const uchar* p = r.Bytes(pos, count);
        TextRecord(QPointF(x, y), FromCp1250(reinterpret_cast<const char*>(p), count));
    }

    void WmfRecord(uint16_t fn, const Record& r) {
        DrawState& s = state_;
        switch (fn) {
            // WMF parameters are stored in reverse order, so y comes before x here and in the
            // records below. The flag makes Total use this window instead of the header's box.
            case 0x020B: s.winOrg = QPointF(r.I16(2), r.I16(0)), haveWindow_ = true; break;
            case 0x020C: s.winExt = QPointF(r.I16(2), r.I16(0)), haveWindow_ = true; break;
            case 0x0102: s.opaque = r.U16(0) == 2; break;
            case 0x0106: s.fill = r.U16(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
            case 0x012E: s.textAlign = r.U16(0); break;
            case 0x0209: s.textColor = ColorRef(r.U32(0)); break;
            case 0x0201: s.bkColor = ColorRef(r.U32(0)); break;
            case 0x0214: s.current = QPointF(r.I16(2), r.I16(0)); break;
            case 0x0213: LineFromCurrent({QPointF(r.I16(2), r.I16(0))}); break;
            case 0x0324: case 0x0325: {
                const int16_t n = r.I16(0);
                if (n < 0) throw Bad{QStringLiteral("a record holds fewer points than it counts")};
                Polyline(Points16(r, 2, uint32_t(n)), fn == 0x0324, fn == 0x0324);
                break;
            }
            case 0x0538: {  // POLYPOLYGON
                const uint16_t polys = r.U16(0);
                r.Need(2, qsizetype(polys) * 2);
                uint32_t total = 0;
                // The largest possible sum, 65535 * 65535, still fits in 32 bits. Since the points
                // are read for exactly this sum, the figures below cannot run past them and need
                // no test of their own.
                for (uint16_t i = 0; i < polys; ++i) total += r.U16(2 + 2 * i);
                const std::vector<QPointF> pts = Points16(r, 2 + qsizetype(polys) * 2, total);
                QPainterPath path;
                size_t at = 0;
                for (uint16_t i = 0; i < polys; ++i) {
                    const uint16_t n = r.U16(2 + 2 * i);
                    for (uint16_t k = 0; k < n; ++k) k == 0 ? path.moveTo(pts[at + k]) : path.lineTo(pts[at + k]);
                    if (n > 0) path.closeSubpath();
                    at += n;
                }
                Paint(path, true, true);
                break;
            }
            case 0x041B: case 0x0418: case 0x061C: {
                // A rounded rectangle has its corner height and width in front, which shifts the
                // box by 4 bytes. The box itself is stored as bottom, right, top, left.
                const qsizetype o = fn == 0x061C ? 4 : 0;
                const QRectF box(QPointF(r.I16(o + 6), r.I16(o + 4)), QPointF(r.I16(o + 2), r.I16(o)));
                QPainterPath path;
                if (fn == 0x041B)
                    path.addRect(box.normalized());
                else if (fn == 0x0418)
                    path.addEllipse(box.normalized());
                else
                    path.addRoundedRect(box.normalized(), r.I16(2) / 2.0, r.I16(0) / 2.0);
                Paint(path, true, true);
                break;
            }
            case 0x0416: {  // INTERSECTCLIPRECT
                QPainterPath clip;
                clip.addPolygon(Total().map(QPolygonF(QRectF(QPointF(r.I16(6), r.I16(4)), QPointF(r.I16(2), r.I16(0))))));
                s.clip = s.clip ? s.clip->intersected(clip) : clip;
                break;
            }
            case 0x02FA: handles_[FreeSlot()] = MakePen(r.U16(0), r.I16(2), r.U32(6)); break;
            case 0x02FC: handles_[FreeSlot()] = MakeBrush(r.U16(0), r.U32(2), r.U16(6)); break;
            case 0x02FB: {
                GdiObject o;
                o.type = GdiObject::Font;
                o.height = r.I16(0);
                o.escapement = r.I16(4);
                o.weight = r.I16(8);
                o.italic = r.U8(10) != 0;
                o.underline = r.U8(11) != 0;
                o.strike = r.U8(12) != 0;
                QByteArray face;
                // The font name may be cut short by the end of the record, so the loop stops
                // there, at a zero or after 32 characters.
                for (qsizetype i = 18; i < r.Size() && i < 18 + 32 && r.U8(i) != 0; ++i) face += char(r.U8(i));
                o.face = FromCp1250(face);
                handles_[FreeSlot()] = o;
                break;
            }
            case 0x00F7: case 0x01F9: case 0x0142: case 0x06FF: {
                GdiObject o;
                // These objects are not drawn but must still occupy a slot; otherwise the objects
                // created after them would get the wrong numbers.
                o.type = GdiObject::Other;
                handles_[FreeSlot()] = o;
                break;
            }
            case 0x012D: Select(Slot(r.U16(0))); break;
            case 0x01F0: Slot(r.U16(0)) = GdiObject{}; break;
            case 0x001E: SaveState(); break;
            case 0x0127: RestoreState(r.I16(0)); break;
            case 0x0521: {  // TEXTOUT
                const int16_t n = r.I16(0);
                if (n < 0) throw Bad{QStringLiteral("a text record is damaged")};
                // The text is padded to an even length and the position follows it. Five
                // characters take 6 bytes, so y is at 8 and x at 10.
                const qsizetype after = 2 + ((qsizetype(n) + 1) & ~qsizetype(1));
                WmfText(r.I16(after), r.I16(after + 2), r, 2, n);
                break;
            }
            case 0x0A32: {  // EXTTEXTOUT
                const uint16_t options = r.U16(6);
                // Either option bit means that a rectangle of four 16-bit values stands before the
                // text, which moves its start from 8 to 16.
                WmfText(r.I16(0), r.I16(2), r, (options & 6) ? 16 : 8, r.I16(4));
                break;
            }
            case 0x0F43: {  // STRETCHDIB
                const qsizetype dib = 22;
                WmfDib(r, dib, QRectF(r.I16(20), r.I16(18), r.I16(16), r.I16(14)),
                       QRectF(r.I16(12), r.I16(10), r.I16(8), r.I16(6)));
                break;
            }
            case 0x0B41: {  // DIBSTRETCHBLT
                // A record this short carries no bitmap and is passed over.
                if (r.Size() <= 20) break;
                WmfDib(r, 20, QRectF(r.I16(18), r.I16(16), r.I16(14), r.I16(12)),
                       QRectF(r.I16(10), r.I16(8), r.I16(6), r.I16(4)));
                break;
            }
            case 0x0940: {  // DIBBITBLT
                if (r.Size() <= 16) break;
                const QRectF dest(r.I16(14), r.I16(12), r.I16(10), r.I16(8));
                WmfDib(r, 16, dest, QRectF(r.I16(6), r.I16(4), dest.width(), dest.height()));
                break;
            }
            default: break;
        }
    }

    // A packed DIB from pos to the end of the record.
    void WmfDib(const Record& r, qsizetype pos, const QRectF& dest, const QRectF& src) {
        // In a packed bitmap the pixels follow the header without a stated offset, so their start
        // has to be worked out: a 40-byte header with 16 colours puts them at 40 + 64 = 104. The
        // result goes to DecodeDib, which repeats the checks in full.
        const uint32_t headerSize = r.U32(pos);
        if (headerSize < 40 || headerSize > uint32_t(r.Size() - pos)) {
            if (headerSize == 12) return;
            throw Bad{QStringLiteral("a bitmap header is damaged")};
        }
        const int bpp = r.U16(pos + 14);
        const uint32_t compression = r.U32(pos + 16);
        uint32_t colours = r.U32(pos + 32);
        if (bpp > 8)
            colours = 0;
        else if (colours == 0)
            colours = 1u << std::clamp(bpp, 1, 8);
        if (colours > 256) throw Bad{QStringLiteral("a bitmap's colour table is too long")};
        const qsizetype bmi = qsizetype(headerSize) + (compression == 3 && headerSize == 40 ? 12 : 0) + qsizetype(colours) * 4;
        if (bmi > r.Size() - pos) throw Bad{QStringLiteral("a bitmap header is damaged")};
        const QImage image = DecodeDib(r, pos, bmi, pos + bmi, r.Size() - pos - bmi, painter_ != nullptr);
        Image(image, dest, src);
    }

    const uchar* data_;
    qsizetype size_;
    QPainter* painter_;
    QRectF target_;
    const MetafileTextReplacer* replace_;
    bool enhanced_ = false;
    // Byte offsets from data_. The header sets both; the run loops move pos_ on by whole records
    // only.
    qsizetype pos_ = 0, end_ = 0;
    QRectF frame_;     // EMF: the frame in reference-device pixels; WMF: (0, 0, size at 96 dpi)
    QRectF wmfBox_;    // WMF: the box in the metafile's own units
    QSizeF pxSize_;
    QSizeF millimetres_;
    double pxPerMmX_ = 96 / 25.4, pxPerMmY_ = 96 / 25.4;
    QTransform toTarget_;
    // Sized once by the header. EMF records name their slot, WMF records take the first free one.
    std::vector<GdiObject> handles_;
    DrawState state_;
    std::vector<DrawState> saved_;
    bool inPath_ = false;
    bool haveWindow_ = false;
    // Holds mapped target coordinates, so it is not affected by transform changes between its
    // parts.
    QPainterPath path_;
};

}  // namespace

MetafileInfo InspectMetafile(const QByteArray& bytes) {
    Player header(bytes, nullptr, QRectF(), nullptr);
    MetafileInfo info = header.Info();
    if (!info.Valid) return info;
    try {
        // A second player is used so that the run starts from untouched state. If a record fails,
        // the size from the header stays in the result and only validity and error text change.
        Player check(bytes, nullptr, QRectF(), nullptr);
        check.Run();
    } catch (const Bad& b) {
        info.Valid = false;
        info.Error = b.why;
    }
    return info;
}

bool PlayMetafile(const QByteArray& bytes, QPainter& painter, const QRectF& target, const MetafileTextReplacer& replace,
                  QString* error, bool alreadyChecked) {
    // A caller that passes alreadyChecked must have inspected the same bytes; otherwise a damaged
    // record shows up only after part of the picture has been painted.
    if (!alreadyChecked) {
        const MetafileInfo info = InspectMetafile(bytes);
        if (!info.Valid) {
            if (error) *error = info.Error;
            return false;
        }
    }
    // Must stay ahead of the player, because Run takes an empty target as a request for the
    // picture's own size. It comes after the check, so a damaged file is still reported for an
    // empty target.
    if (!(target.width() > 0 && target.height() > 0)) return true;
    // Pen, brush and clip are changed during the run; both ways out restore the painter for the
    // caller.
    painter.save();
    try {
        Player player(bytes, &painter, target, &replace);
        player.Run();
    } catch (const Bad& b) {  // not reached after the check, which ran the same records
        if (error) *error = b.why;
        painter.restore();
        return false;
    }
    painter.restore();
    return true;
}

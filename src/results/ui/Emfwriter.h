// Our own enhanced-metafile writer: a paint device (TEmfPaintDevice) whose engine (TEmfPaintEngine) turns what
// a QPainter draws into EMF records, so that the graph view's drawing code writes a metafile exactly as it
// draws on the screen.
//
// The picture is w x h device pixels at 0.32 mm per pixel. File layout (little-endian, every record
// <uint32 type><uint32 size><size - 8 bytes>, size a multiple of 4):
//   EMR_HEADER (1, 108 bytes)  bounds (0, 0, w - 1, h - 1) pixels; frame (0, 0, 32 w, 32 h) in 0.01 mm;
//                              " EMF", version 0x10000, total bytes, record count, handle count 4, no
//                              description, no palette; reference device 1000 x 1000 pixels = 320 x 320 mm
//                              (320000 x 320000 µm), which gives the 0.32 mm per pixel.
//   SETBKMODE transparent, SETTEXTALIGN baseline (once, after the header)
//   drawing records: CREATEPEN / CREATEBRUSHINDIRECT / EXTCREATEFONTINDIRECTW into the fixed handles 1 (pen),
//   2 (brush) and 3 (font), each change first selecting a stock object, deleting the old one and selecting
//   the new; SETTEXTCOLOR; POLYLINE16 / POLYGON16 (POLYLINE / POLYGON when a coordinate does not fit 16 bits);
//   ELLIPSE and RECTANGLE when the painter is not rotated; EXTTEXTOUTW (reference point on the baseline,
//   escapement from the painter's rotation); STRETCHDIBITS with a 32-bit bottom-up bitmap.
//   EMR_EOF (14)
// Coordinates are the painter's device coordinates rounded to whole pixels; gradients and patterns are
// written as their colour, clipping is not written.
#pragma once
#include <QByteArray>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <cstdint>
#include <memory>

class TEmfPaintEngine;

class TEmfPaintDevice : public QPaintDevice {
public:
    static constexpr int HundredthMmPerPixel = 32;

    // w and h below 1 are taken as 1.
    TEmfPaintDevice(int width, int height);
    ~TEmfPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    // The complete metafile; valid once the painter on the device has ended.
    QByteArray Data() const;
    // Writes Data() safely to a file; false with the reason in error.
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
    int RecordCount() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int width_, height_;
    std::unique_ptr<TEmfPaintEngine> engine_;
};

class TEmfPaintEngine : public QPaintEngine {
public:
    TEmfPaintEngine(int width, int height);

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawEllipse(const QRectF& rect) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags flags = Qt::AutoColor) override;
    Type type() const override { return QPaintEngine::User; }

    const QByteArray& Data() const { return data_; }
    int RecordCount() const { return records_; }

private:
    void Record(uint32_t type, const QByteArray& payload);
    void WriteHeader();
    void SelectPen();
    void SelectBrush(bool fill);
    void SelectFont(const QFont& font, double scale, int escapement);
    void Poly(const QPolygonF& devicePoints, bool closed);
    bool Simple() const;

    int width_, height_;
    QByteArray data_;
    int records_ = 0;
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    // What the handles hold now, so that an unchanged pen, brush, font or colour is not written again.
    QByteArray penKey_, brushKey_, fontKey_;
    bool penHeld_ = false;  // handle 1 holds a pen
    uint32_t textColor_ = 0xFFFFFFFFu;
};

// The metafile player on arbitrary bytes: a metafile is drawn or refused, never a read outside the data, a
// crash or a hang. (RTF has its own target, rtf.)
#include "Fuzzsupport.h"

#include "results/Metafileplayer.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>

namespace {
void Put32(QByteArray& b, uint32_t v) {
    char c[4];
    qToLittleEndian<quint32>(v, c);
    b.append(c, 4);
}
void Put16(QByteArray& b, uint16_t v) {
    char c[2];
    qToLittleEndian<quint16>(v, c);
    b.append(c, 2);
}

// An EMF: header, a brush, its selection, a rectangle, a text and the end.
QByteArray SmallEmf() {
    QByteArray records;
    for (uint32_t v : {39u, 24u, 1u, 0u, 0x00FF00u, 0u, 37u, 12u, 1u, 43u, 24u, 5u, 5u, 40u, 40u}) Put32(records, v);
    const uint32_t text[] = {83, 80, 0, 0, 0, 0, 1, 0, 0, 8, 8, 3, 76, 0, 0, 0, 0, 0, 0};
    for (uint32_t v : text) Put32(records, v);
    records += QByteArray("#N#", 4);
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) Put32(records, v);
    QByteArray emf;
    for (uint32_t v : {1u, 88u, 0u, 0u, 63u, 63u, 0u, 0u, 6400u, 6400u, 0x464D4520u, 0x10000u})
        Put32(emf, v);
    Put32(emf, uint32_t(88 + records.size()));
    Put32(emf, 6);
    Put16(emf, 4);
    Put16(emf, 0);
    for (uint32_t v : {0u, 0u, 0u, 64u, 64u, 64u, 64u}) Put32(emf, v);
    return emf + records;
}

// A placeable WMF: header, a pen, its selection, a polygon and the end.
QByteArray SmallWmf() {
    QByteArray w;
    Put32(w, 0x9AC6CDD7);
    for (uint16_t v : {0, 0, 0, 100, 100, 96, 0, 0, 0}) Put16(w, v);
    for (uint16_t v : {1, 9, 0x300, 0, 0, 2, 0, 0, 0}) Put16(w, v);
    for (uint16_t v : {8, 0, 0x02FA, 0, 3, 0, 0xFF, 0}) Put16(w, v);
    for (uint16_t v : {4, 0, 0x012D, 0}) Put16(w, v);
    for (uint16_t v : {10, 0, 0x0324, 3, 10, 10, 90, 10, 50, 90}) Put16(w, v);
    for (uint16_t v : {3, 0, 0}) Put16(w, v);
    return w;
}
// A placeable WMF that reaches most record kinds of the player: window, modes and colours, a brush, lines,
// rectangles, an ellipse, a rounded rectangle, a poly-polygon, a clip inside a saved state, a font and both
// text records (one with a placeholder), and the deletion of an object.
QByteArray RichWmf() {
    QByteArray w;
    Put32(w, 0x9AC6CDD7);
    for (uint16_t v : {0, 0, 0, 100, 100, 96, 0, 0, 0}) Put16(w, v);
    for (uint16_t v : {1, 9, 0x300, 0, 0, 4, 0, 0, 0}) Put16(w, v);
    const std::initializer_list<uint16_t> records[] = {
        {5, 0, 0x020B, 0, 0},                    // window origin
        {5, 0, 0x020C, 100, 100},                // window extent
        {4, 0, 0x0102, 2},                       // opaque background
        {4, 0, 0x0106, 2},                       // winding fill
        {4, 0, 0x012E, 0},                       // text alignment
        {5, 0, 0x0209, 0x00FF, 0},               // text colour
        {5, 0, 0x0201, 0xFFFF, 0x00FF},          // background colour
        {8, 0, 0x02FA, 0, 2, 0, 0xFF, 0},        // pen (slot 0)
        {7, 0, 0x02FC, 0, 0xFF00, 0, 0},         // solid brush (slot 1)
        {4, 0, 0x012D, 0},
        {4, 0, 0x012D, 1},
        {5, 0, 0x0214, 20, 10},                  // move to, line to
        {5, 0, 0x0213, 80, 90},
        {7, 0, 0x041B, 60, 60, 20, 20},          // rectangle
        {7, 0, 0x0418, 90, 90, 50, 50},          // ellipse
        {9, 0, 0x061C, 5, 5, 40, 95, 5, 70},     // rounded rectangle
        {18, 0, 0x0538, 2, 3, 3, 10, 10, 20, 10, 15, 20, 60, 60, 70, 60, 65, 70},  // two polygons
        {3, 0, 0x001E},                          // save, clip, restore
        {7, 0, 0x0416, 95, 95, 5, 5},
        {4, 0, 0x0127, 0xFFFF},
        {28, 0, 0x02FB, 12, 0, 0, 0, 400, 0, 0, 0, 0, 0x7241, 0x6169, 0x006C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {4, 0, 0x012D, 2},                       // the font
        {8, 0, 0x0521, 3, 0x4E23, 0x0023, 50, 10},            // text "#N#"
        {9, 0, 0x0A32, 60, 10, 3, 0, 0x314B, 0x0032},       // extended text "K12"
        {4, 0, 0x01F0, 1},                       // delete the brush
        {3, 0, 0},
    };
    for (const auto& record : records)
        for (uint16_t v : record) Put16(w, v);
    return w;
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    seed("emf", SmallEmf());
    seed("wmf", SmallWmf());
    seed("wmf-rich", RichWmf());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::Bytes(data, size);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PlayMetafile(input, painter, QRectF(0, 0, 64, 64), [](QString& text) {
        text = QStringLiteral("K12");
        return true;
    });
    return 0;
}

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

// One WMF record: its size in words, its function and its parameters (padded to whole words).
void WmfRecord(QByteArray& w, uint16_t function, const QByteArray& parameters) {
    const QByteArray padded = parameters.size() % 2 ? parameters + '\0' : parameters;
    Put32(w, uint32_t(3 + padded.size() / 2));
    Put16(w, function);
    w += padded;
}
// The 18-byte header: type, header words, version, size in words, object count, largest record, 0.
void WmfHeader(QByteArray& w, uint16_t type, uint16_t objects, const QByteArray& records) {
    for (uint16_t v : {type, uint16_t(9), uint16_t(0x300)}) Put16(w, v);
    Put32(w, uint32_t(9 + records.size() / 2));
    Put16(w, objects);
    Put32(w, uint32_t(records.size() / 2));
    Put16(w, 0);
}
QByteArray Words(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) Put16(b, uint16_t(v));
    return b;
}

// A packed 2 x 2 device-independent bitmap (bottom-up, or top-down with a negative height) of bpp bits per
// pixel, with its colour table and, for compression 3, its three masks.
QByteArray Dib(int bpp, uint32_t compression = 0, int height = 2) {
    QByteArray d;
    for (uint32_t v : {40u, 2u, uint32_t(height)}) Put32(d, v);
    Put16(d, 1);
    Put16(d, uint16_t(bpp));
    for (uint32_t v : {compression, 0u, 2835u, 2835u, 0u, 0u}) Put32(d, v);
    const uint32_t masks[2][3] = {{0xF800, 0x07E0, 0x001F}, {0xFF0000, 0xFF00, 0xFF}};
    if (compression == 3)
        for (uint32_t m : masks[bpp == 16 ? 0 : 1]) Put32(d, m);
    if (bpp <= 8)
        for (int i = 0; i < (1 << bpp); ++i) Put32(d, uint32_t(i * 0x010101 * (255 / ((1 << bpp) - 1))));
    const int stride = ((2 * bpp + 31) / 32) * 4;
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < stride; ++i) d += char(0x5A + 0x3C * row + i);
    return d;
}

// A placeable WMF with every record the player draws: window, modes and colours, every object kind with
// selection and deletion, saved states, lines, shapes, a clip, both text records and the three bitmap
// records over bitmaps of every depth.
QByteArray FullWmf() {
    QByteArray r;
    WmfRecord(r, 0x020B, Words({-10, -20}));       // window origin (y, x)
    WmfRecord(r, 0x020C, Words({400, 600}));       // window extent (y, x)
    WmfRecord(r, 0x0102, Words({2}));              // opaque background
    WmfRecord(r, 0x0106, Words({2}));              // winding fill
    WmfRecord(r, 0x012E, Words({0x18}));           // text alignment
    WmfRecord(r, 0x0209, Words({0x00FF, 0x0000})); // text colour
    WmfRecord(r, 0x0201, Words({0xFFFF, 0x00FF})); // background colour
    WmfRecord(r, 0x02FA, Words({1, 4, 0, 0x3300, 0x0011}));  // dashed pen
    WmfRecord(r, 0x02FC, Words({0, 0x8800, 0x0044, 0}));     // solid brush
    WmfRecord(r, 0x02FC, Words({2, 0x0000, 0x00FF, 3}));     // hatched brush
    QByteArray font = Words({-24, 0, 900, 900, 700}) + QByteArray("\x01\x01\x01\xEE\x00\x00\x00\x00", 8);
    font += QByteArray("Arial", 5).leftJustified(32, '\0');
    WmfRecord(r, 0x02FB, font);
    WmfRecord(r, 0x00F7, Words({0x300, 1, 0, 0}));  // palette: an object that draws nothing
    for (int slot : {0, 1, 3}) WmfRecord(r, 0x012D, Words({slot}));
    WmfRecord(r, 0x001E, {});                       // save
    WmfRecord(r, 0x0214, Words({20, 10}));          // move to (y, x)
    WmfRecord(r, 0x0213, Words({200, 300}));        // line to
    WmfRecord(r, 0x0325, Words({3, 0, 0, 50, 80, 100, 0}));                 // polyline
    WmfRecord(r, 0x0324, Words({4, 10, 10, 90, 10, 90, 90, 10, 90}));      // polygon
    WmfRecord(r, 0x0538, Words({2, 3, 3, 0, 0, 40, 0, 20, 40, 50, 50, 90, 50, 70, 90}));  // poly-polygon
    WmfRecord(r, 0x041B, Words({120, 220, 100, 200}));      // rectangle (bottom, right, top, left)
    WmfRecord(r, 0x0418, Words({180, 280, 130, 230}));      // ellipse
    WmfRecord(r, 0x061C, Words({8, 12, 240, 340, 200, 300}));  // rounded rectangle
    WmfRecord(r, 0x0127, Words({-1}));              // restore
    WmfRecord(r, 0x0416, Words({390, 590, -5, -15}));  // clip
    WmfRecord(r, 0x0521, Words({3}) + QByteArray("K12", 3) + '\0' + Words({60, 30}));  // text out
    WmfRecord(r, 0x0A32, Words({80, 30, 5, 0}) + QByteArray("\xE1rv\xEDz", 5) + '\0');  // extended, no box
    WmfRecord(r, 0x0A32, Words({100, 30, 2, 4, 0, 0, 50, 120}) + QByteArray("#N", 2) + Words({8, 8}));  // clipped
    WmfRecord(r, 0x0F43, Words({0x0020, 0x00CC, 0, 2, 2, 0, 0, 40, 40, 300, 400}) + Dib(24));  // stretch DIB
    WmfRecord(r, 0x0B41, Words({0x0020, 0x00CC, 2, 2, 0, 0, 30, 30, 300, 450}) + Dib(8));     // DIB stretch blit
    WmfRecord(r, 0x0940, Words({0x0020, 0x00CC, 0, 0, 2, 2, 350, 500}) + Dib(1));             // DIB blit
    int x = 0;
    for (const QByteArray& dib : {Dib(4), Dib(16), Dib(16, 3), Dib(32), Dib(32, 3), Dib(24, 0, -2)})
        WmfRecord(r, 0x0F43, Words({0x0020, 0x00CC, 0, 2, 2, 0, 0, 20, 20, 250, x += 25}) + dib);
    for (int slot : {0, 1, 2, 3, 4}) WmfRecord(r, 0x01F0, Words({slot}));  // delete
    WmfRecord(r, 0x0000, {});
    QByteArray w;
    Put32(w, 0x9AC6CDD7);
    w += Words({0, -20, -10, 580, 390, 1440, 0, 0, 0});  // handle, box (left, top, right, bottom), units per inch
    WmfHeader(w, 1, 8, r);
    return w + r;
}

// A plain WMF (no placeable header): its size comes from its first window extent.
QByteArray PlainWmf() {
    QByteArray r;
    WmfRecord(r, 0x020B, Words({0, 0}));
    WmfRecord(r, 0x020C, Words({-300, 400}));  // a negative extent: the size takes its amount
    WmfRecord(r, 0x02FA, Words({0, 1, 0, 0, 0}));
    WmfRecord(r, 0x012D, Words({0}));
    WmfRecord(r, 0x0325, Words({2, 0, 0, 400, 300}));
    WmfRecord(r, 0x0000, {});
    QByteArray w;
    WmfHeader(w, 2, 1, r);
    return w + r;
}
}  // namespace

void FuzzSeeds(const SeedSink& seed) {
    seed("emf", SmallEmf());
    seed("wmf", SmallWmf());
    seed("wmf-full", FullWmf());
    seed("wmf-plain", PlainWmf());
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

// The enhanced-metafile writer: the header fields that give 0.32 mm per pixel, the record framing and counts,
// unchanged objects not written twice, and a picture read back by our own player looking like the drawing.
#include "results/Metafileplayer.h"
#include "results/ui/Emfwriter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

#include <map>

namespace {

uint32_t U32(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint32>(d.constData() + at); }
int32_t I32(const QByteArray& d, qsizetype at) { return int32_t(U32(d, at)); }

// Record types in file order; fails the test when a record's framing is broken.
std::vector<uint32_t> RecordTypes(const QByteArray& emf) {
    std::vector<uint32_t> types;
    qsizetype pos = 0;
    while (pos + 8 <= emf.size()) {
        const uint32_t type = U32(emf, pos), size = U32(emf, pos + 4);
        EXPECT_EQ(size % 4, 0u) << "record " << types.size();
        EXPECT_GE(size, 8u);
        if (size < 8 || pos + size > emf.size()) break;
        types.push_back(type);
        pos += size;
    }
    EXPECT_EQ(pos, emf.size());
    return types;
}

void DrawSample(QPainter& p) {
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(10, 10, 990, 490);
    p.setBrush(Qt::red);
    p.drawEllipse(QRect(100, 100, 200, 100));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(600, 50, 300, 150));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(40);
    p.setFont(font);
    p.setPen(Qt::blue);
    p.drawText(400, 400, QStringLiteral("Nappali 12,5 Pa"));
    p.save();
    p.translate(800, 450);
    p.rotate(-90);
    p.drawText(0, 0, QStringLiteral("K1"));
    p.restore();
    QImage tile(20, 10, QImage::Format_RGB32);
    tile.fill(Qt::green);
    p.drawImage(QRect(50, 400, 40, 20), tile);
}

QImage Render(const std::function<void(QPainter&)>& draw) {
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    draw(p);
    return image;
}

TEST(EmfWriter, HeaderGivesThePictureSizeAtPoint32MillimetresPerPixel) {
    TEmfPaintDevice device(1000, 500);
    {
        QPainter painter(&device);
        DrawSample(painter);
    }
    const QByteArray emf = device.Data();
    ASSERT_GE(emf.size(), 108);
    EXPECT_EQ(U32(emf, 0), 1u);
    EXPECT_EQ(U32(emf, 4), 108u);
    EXPECT_EQ(I32(emf, 16), 999);          // bounds, inclusive pixels
    EXPECT_EQ(I32(emf, 20), 499);
    EXPECT_EQ(I32(emf, 32), 32000);        // frame, 0.01 mm
    EXPECT_EQ(I32(emf, 36), 16000);
    EXPECT_EQ(U32(emf, 40), 0x464D4520u);  // " EMF"
    EXPECT_EQ(U32(emf, 48), uint32_t(emf.size()));
    EXPECT_EQ(I32(emf, 72) * 32, I32(emf, 80) * 100);  // reference device: 0.32 mm per pixel
    EXPECT_EQ(I32(emf, 76) * 32, I32(emf, 84) * 100);

    const std::vector<uint32_t> types = RecordTypes(emf);
    EXPECT_EQ(U32(emf, 52), types.size());
    EXPECT_EQ(int(types.size()), device.RecordCount());
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), 1u);
    EXPECT_EQ(types.back(), 14u);
    std::map<uint32_t, int> count;
    for (uint32_t t : types) ++count[t];
    EXPECT_EQ(count[42], 1);  // ellipse
    EXPECT_EQ(count[43], 1);  // rectangle
    EXPECT_EQ(count[84], 2);  // two texts
    EXPECT_EQ(count[81], 1);  // the bitmap
    EXPECT_EQ(count[87], 1);  // the line
    EXPECT_EQ(count[82], 2);  // one font, again for the rotated text (escapement)
    EXPECT_EQ(count[38], 1);  // the black pen, once: unchanged objects are not written again
    EXPECT_EQ(count[24], 1);  // the blue text colour, once for both texts
    EXPECT_LE(count[1] + count[14], 2);

    const MetafileInfo info = InspectMetafile(emf);
    ASSERT_TRUE(info.Valid) << info.Error.toStdString();
    EXPECT_TRUE(info.Enhanced);
    EXPECT_EQ(info.Size, QSize(1000, 500));
    EXPECT_NEAR(info.Millimetres.width(), 320, 1e-9);
    EXPECT_NEAR(info.Millimetres.height(), 160, 1e-9);
}

TEST(EmfWriter, PlayedBackByOurPlayerGivesTheSamePicture) {
    TEmfPaintDevice device(1000, 500);
    {
        QPainter painter(&device);
        DrawSample(painter);
    }
    const QByteArray emf = device.Data();
    const QImage direct = Render(DrawSample);
    const QImage played = Render([&emf](QPainter& p) {
        QString error;
        EXPECT_TRUE(PlayMetafile(emf, p, QRectF(0, 0, 1000, 500), {}, &error)) << error.toStdString();
    });
    // Pixels that are not white in either picture: nearly all of them are not white in both, and the
    // colours of the shapes came through.
    int either = 0, both = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x) {
            const bool a = direct.pixel(x, y) != qRgb(255, 255, 255), b = played.pixel(x, y) != qRgb(255, 255, 255);
            either += a || b;
            both += a && b;
        }
    ASSERT_GT(either, 1000);
    EXPECT_GT(double(both) / either, 0.85);
    EXPECT_EQ(played.pixel(200, 150), qRgb(255, 0, 0));  // inside the ellipse
    EXPECT_EQ(played.pixel(70, 410), qRgb(0, 255, 0));   // inside the bitmap
    EXPECT_EQ(played.pixel(750, 120), qRgb(255, 255, 255));  // inside the unfilled rectangle
}

TEST(EmfWriter, EmptyDeviceSizesAreRaisedToOnePixel) {
    TEmfPaintDevice device(0, -5);
    {
        QPainter painter(&device);
    }
    const QByteArray emf = device.Data();
    EXPECT_EQ(I32(emf, 16), 0);
    EXPECT_EQ(I32(emf, 32), 32);
    EXPECT_TRUE(InspectMetafile(emf).Valid);
}

}  // namespace

TEST(EmfWriter, TextRecordsCarryOneAdvancePerCharacter) {
    // Readers refuse a text record without its spacing array; a long label shows the fault.
    const QString label = QStringLiteral("W9-19 # Nappali\u2014Lépcsőház 32,8 kg/h, ablak nyitva");
    ASSERT_GE(label.size(), 40);
    TEmfPaintDevice device(1000, 200);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    {
        QPainter painter(&device);
        painter.setFont(font);
        painter.drawText(10, 100, label);
    }
    const QByteArray emf = device.Data();
    qsizetype pos = 0;
    int texts = 0;
    while (pos + 8 <= emf.size()) {
        const uint32_t type = U32(emf, pos), size = U32(emf, pos + 4);
        if (size < 8) break;
        if (type == 84) {
            ++texts;
            const uint32_t n = U32(emf, pos + 44), offString = U32(emf, pos + 48), offDx = U32(emf, pos + 72);
            EXPECT_EQ(n, uint32_t(label.size()));
            ASSERT_GE(offDx, offString + n * 2);  // after the string, inside the record
            ASSERT_LE(offDx + n * 4, size);
            QString text;
            for (uint32_t i = 0; i < n; ++i) text += QChar(qFromLittleEndian<quint16>(emf.constData() + pos + offString + 2 * i));
            EXPECT_EQ(text, label);
            int64_t sum = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const int32_t dx = I32(emf, pos + offDx + 4 * i);
                EXPECT_GE(dx, 0) << i;
                sum += dx;
            }
            EXPECT_NEAR(double(sum), QFontMetricsF(font).horizontalAdvance(label), 1.0);
        }
        pos += size;
    }
    EXPECT_EQ(texts, 1);
}

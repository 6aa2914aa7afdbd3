// The picture holder and the metafile player: kinds by name, raster pictures, EMF and WMF drawing with the
// text replacement, and damaged metafiles refused before anything is drawn.
#include "results/Metafileplayer.h"
#include "results/Multipicture.h"
#include "platform/Messagebox.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

namespace {
// Little-endian record builders.
struct Bytes {
    QByteArray d;
    // Writes the low byte first whatever the host's byte order, and returns the object so that a
    // record can be written as one chain in field order.
    Bytes& u32(uint32_t v) { char b[4]; qToLittleEndian<quint32>(v, b); d.append(b, 4); return *this; }
    // The cast keeps the bit pattern, so -12 is stored as F4 FF FF FF.
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& u16(uint16_t v) { char b[2]; qToLittleEndian<quint16>(v, b); d.append(b, 2); return *this; }
    Bytes& i16(int16_t v) { return u16(uint16_t(v)); }
    Bytes& raw(const QByteArray& b) { d += b; return *this; }
};

// An EMF of 100 x 100 reference pixels (1 pixel a millimetre) with the given records and EOF.
class Emf {
public:
    // Puts the type and the size in front of the payload. The size counts these 8 bytes too, so a
    // 16-byte rectangle makes a record of 24. Nothing is padded here: the payload must already be
    // a multiple of 4 bytes long.
    Emf& rec(uint32_t type, const Bytes& payload) {
        Bytes r;
        r.u32(type).u32(uint32_t(8 + payload.d.size())).raw(payload.d);
        body_ += r.d;
        ++records_;
        return *this;
    }
    // Works on a copy of the body, because the header needs the final length and record count. The
    // count is records_ + 2, for the header itself and EOF. Handle 0 is reserved in an EMF, so the
    // default of 4 leaves handles 1 to 3 for objects.
    QByteArray bytes(uint16_t handles = 4) const {
        QByteArray body = body_;
        Bytes eof;
        // EOF is 20 bytes long, has no palette entries and repeats its own size in the last field.
        eof.u32(14).u32(20).u32(0).u32(16).u32(20);
        body += eof.d;
        Bytes h;
        // The damage tests patch this header by byte offset, so its layout must stay: size at 4,
        // bounds at 8, frame at 24, first record at 88. The frame is in hundredths of a
        // millimetre, so 10000 is 100 mm, which at 100 pixels for 100 mm gives a picture 100
        // pixels wide.
        h.u32(1).u32(88).i32(0).i32(0).i32(99).i32(99).i32(0).i32(0).i32(10000).i32(10000).u32(0x464D4520)
            .u32(0x10000).u32(uint32_t(88 + body.size())).u32(records_ + 2).u16(handles).u16(0).u32(0).u32(0).u32(0)
            .i32(100).i32(100).i32(100).i32(100);
        return h.d + body;
    }

private:
    QByteArray body_;
    uint32_t records_ = 0;
};

// Serves both as the whole payload of a rectangle record and, with zeros, as the bounds that open
// many other payloads.
Bytes Rect(int l, int t, int r, int b) { Bytes x; x.i32(l).i32(t).i32(r).i32(b); return x; }

// A text record (83 with 8-bit text, 84 with UTF-16) at (x, y).
Bytes TextRecord(bool wide, int x, int y, const QString& text) {
    // The fields before the characters take 68 bytes. The string offset counts from the start of
    // the record, so it is 8 + 68 = 76.
    Bytes p;
    p.raw(Rect(0, 0, 0, 0).d).u32(1).u32(0).u32(0);  // bounds, graphics mode, scales
    QByteArray chars;
    if (wide)
        for (QChar c : text) { char b[2]; qToLittleEndian<quint16>(c.unicode(), b); chars.append(b, 2); }
    else
        chars = text.toLatin1();
    while (chars.size() % 4) chars += '\0';
    // The character count is that of the text, without the zero bytes added to reach a multiple of
    // 4: "#P:K12#" counts 7 but fills 8 bytes. The string offset lands 40 bytes into the payload,
    // where the damage test overwrites it.
    p.i32(x).i32(y).u32(uint32_t(text.size())).u32(8 + 68).u32(0).raw(Rect(0, 0, 0, 0).d).u32(0).raw(chars);
    return p;
}

// Red is in the lowest byte: 0x0000FF is red and 0xFF0000 is blue. It also carries other payloads
// of a single number, such as the background mode of record 18.
Bytes Colour(uint32_t c) { Bytes b; b.u32(c); return b; }

// Also the sound file from which the damage test makes its patched copies. They count on the brush
// record coming first, at offset 88.
QByteArray RedSquareEmf() {
    Bytes brush, sel, pen, selPen;
    brush.u32(1).u32(0).u32(0x0000FF).u32(0);  // handle 1: solid red
    sel.u32(1);
    pen.u32(2).u32(5).i32(0).i32(0).u32(0);  // handle 2: null pen
    selPen.u32(2);
    // Each object is created before it is selected, and both selections come before the rectangle.
    // The null pen leaves the square without an outline.
    return Emf().rec(39, brush).rec(37, sel).rec(38, pen).rec(37, selPen).rec(43, Rect(10, 10, 50, 50)).bytes();
}

// White is the colour that Inked takes for untouched, so the two must change together.
QImage Blank(int w = 100, int h = 100) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The picture is fitted to the whole image, so the image's size sets the scale. The painter ends
// when the function returns, so the caller can read the pixels straight away.
bool Play(const QByteArray& emf, QImage& image, const MetafileTextReplacer& replace = {}, QString* error = nullptr) {
    QPainter p(&image);
    return PlayMetafile(emf, p, QRectF(image.rect()), replace, error);
}

// The bottom and right of a QRect are its last row and column, hence the <= in both loops:
// QRect(0, 0, 100, 40) covers rows 0 to 39. The area must lie inside the image.
bool Inked(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
}
}  // namespace

// The case of the extension does not matter. A dot in a folder name starts no extension, and a
// name that is nothing but ".emf" has none either.
TEST(MultiPicture, KindByName) {
    const std::pair<const char*, int> cases[] = {
        {"plan.JPG", TMultiPicture::Jpeg},   {"plan.jpeg", TMultiPicture::Jpeg}, {"plan.Emf", TMultiPicture::Metafile},
        {"plan.wmf", TMultiPicture::Metafile}, {"plan.bmp", TMultiPicture::General}, {"plan", TMultiPicture::General},
        {"C:\\projects.old\\plan", TMultiPicture::General}, {".emf", TMultiPicture::General},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(TMultiPicture::KindOfName(QString::fromLatin1(name)), kind) << name;
}

TEST(MultiPicture, LoadsRasterAndMetafilesAndReportsFailures) {
    QTemporaryDir dir;
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(dir.filePath("logo.jpg"), "JPEG"));
    // Saved without an extension, so the name says nothing of the format and the picture must
    // still load.
    ASSERT_TRUE(image.save(dir.filePath("plan"), "BMP"));
    QFile emf(dir.filePath("red.emf"));
    ASSERT_TRUE(emf.open(QIODevice::WriteOnly));
    emf.write(RedSquareEmf());
    // Closing writes out the buffered bytes before the file is loaded below.
    emf.close();

    ScriptedMessageBoxes boxes;
    TMultiPicture jpeg, bmp, meta, missing;
    jpeg.LoadMultiPicture(dir.filePath("logo.jpg"));
    EXPECT_EQ(jpeg.PictureKind(), TMultiPicture::Jpeg);
    EXPECT_EQ(QSize(jpeg.Width(), jpeg.Height()), QSize(30, 20));
    bmp.LoadMultiPicture(dir.filePath("plan"));
    EXPECT_EQ(QSize(bmp.Width(), bmp.Height()), QSize(30, 20));
    meta.LoadMultiPicture(dir.filePath("red.emf"));
    EXPECT_EQ(QSize(meta.Width(), meta.Height()), QSize(100, 100));
    EXPECT_TRUE(boxes.Messages().empty());

    QImage out = Blank();
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&out);
        meta.DrawMultiPicture(p, QRect(0, 0, 100, 100));
    }
    // At scale 1 the square covers 10 to 50, so (30, 30) lies inside it and (70, 70) outside.
    EXPECT_EQ(out.pixel(30, 30), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(70, 70), qRgb(255, 255, 255));

    // A failed load gives one warning that ends with the path. The holder still counts as loaded,
    // but with width 0, so IsLoaded alone does not tell that there is a picture to draw.
    missing.LoadMultiPicture(dir.filePath("gone.emf"));
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].flags, MessageBoxFlags::IconWarning);
    EXPECT_TRUE(boxes.Messages()[0].text.endsWith(dir.filePath("gone.emf")));
    EXPECT_TRUE(missing.IsLoaded());
    EXPECT_EQ(missing.Width(), 0);
    QImage none = Blank();
    {
        QPainter p(&none);
        // Drawing a holder whose load failed must leave the image untouched.
        missing.DrawMultiPicture(p, QRect(0, 0, 100, 100));
    }
    EXPECT_FALSE(Inked(none, none.rect()));

    // A pipe and a picture file larger than any picture are refused by name before they are read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.bmp")).constData(), 0600), 0);
    {
        QFile huge(dir.filePath("huge.emf"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that must be refused.
        ASSERT_TRUE(huge.resize(TMultiPicture::MaxPictureFileSize + 1));  // sparse
    }
    for (const char* name : {"pipe.bmp", "huge.emf"}) {
        // Cleared on each turn, so that the count of 1 below belongs to this file alone.
        boxes.Clear();
        TMultiPicture refused;
        // Opening a pipe that has no writer blocks, so a loader that did not refuse it first would
        // hang here.
        EXPECT_FALSE(refused.LoadMultiPicture(dir.filePath(QLatin1String(name))));
        ASSERT_EQ(boxes.Messages().size(), 1u) << name;
        EXPECT_TRUE(boxes.Messages()[0].text.contains(dir.filePath(QLatin1String(name)))) << boxes.Messages()[0].text.toStdString();
        EXPECT_EQ(refused.Failure(), boxes.Messages()[0].text);
        EXPECT_EQ(refused.Width(), 0);
    }
}

// Names stored with Windows, Unix or mixed separators are cut to their last part and looked for in
// the project's folder.
TEST(MultiPicture, StoredNamesFoundBesideTheProject) {
    QTemporaryDir dir;
    QFile f(dir.filePath("plan.emf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (const char* stored : {"C:\\drawings\\plan.emf", "/old/place/plan.emf", "D:\\mixed/dir\\plan.emf"})
        EXPECT_EQ(PictureFileBesideProject(QString::fromLatin1(stored), dir.path()), dir.filePath("plan.emf")) << stored;
    // With no project folder the stored name comes back as it is, whether the file exists, as
    // here, or not, as in the next check.
    EXPECT_EQ(PictureFileBesideProject(dir.filePath("plan.emf"), QString()), dir.filePath("plan.emf"));
    EXPECT_EQ(PictureFileBesideProject("C:\\x\\plan.emf", QString()), QStringLiteral("C:\\x\\plan.emf"));
}

TEST(MetafilePlayer, TextRecordsOfferedToTheReplacement) {
    const QByteArray emf = Emf()
                               .rec(24, Colour(0x000000))
                               .rec(18, Colour(1))  // transparent
                               .rec(83, TextRecord(false, 5, 5, "#P:K12#"))
                               .rec(84, TextRecord(true, 5, 60, QStringLiteral("\u00f1")))
                               .bytes();
    QStringList offered;
    QImage image = Blank();
    // The callback edits the text in place and returns true to have the new text drawn. False
    // keeps the text of the record.
    ASSERT_TRUE(Play(emf, image, [&](QString& text) {
        offered << text;
        if (text != QLatin1String("#P:K12#")) return false;
        text = QStringLiteral("K12");
        return true;
    }));
    // The wide text outside the code page is offered as the code page has it, and then drawn unchanged.
    EXPECT_EQ(offered, QStringList({"#P:K12#", "?"}));
    // The texts start at y 5 and y 60, so each area shows the ink of one text only.
    EXPECT_TRUE(Inked(image, QRect(0, 0, 100, 40)));
    EXPECT_TRUE(Inked(image, QRect(0, 55, 100, 45)));
    // Without an owner the texts play as they are.
    QImage plain = Blank();
    EXPECT_TRUE(Play(emf, plain));
    // The first text is drawn as "#P:K12#" here and as "K12" above, so equal images would mean
    // that the replacement was never drawn.
    EXPECT_NE(plain, image);
}

TEST(MetafilePlayer, MappingModesPathsAndBitmaps) {
    // Isotropic mapping: window 0..1000 onto the 100-pixel viewport, a path filled green, a 2 x 2 DIB.
    Bytes ext, vpExt, mode, brush, sel;
    // 1000 units on 100 pixels make 0.1 pixel a unit, and 0.2 on the image of 200 pixels used
    // below.
    ext.i32(1000).i32(1000);
    vpExt.i32(100).i32(100);
    mode.u32(8);
    brush.u32(1).u32(0).u32(0x00FF00).u32(0);
    sel.u32(1);
    Bytes move, line1, line2;
    // The triangle (0,0), (400,0), (0,400). Only two lines are given; record 61 closes the figure.
    move.i32(0).i32(0);
    line1.i32(400).i32(0);
    line2.i32(0).i32(400);
    Bytes dib;  // STRETCHDIBITS of a 2 x 2, 24-bit bottom-up bitmap into (600, 600)-(1000, 1000)
    // Offsets count from the start of the record: 8 bytes of header and 72 of fields put the
    // bitmap header at 80, and its 40 bytes put the pixels at 120.
    dib.raw(Rect(0, 0, 0, 0).d).i32(600).i32(600).i32(0).i32(0).i32(2).i32(2).u32(80).u32(40).u32(120).u32(16)
        .u32(0).u32(0xCC0020).i32(400).i32(400);
    // The positive height means that the bottom row is stored first. Pixels are in the order blue,
    // green, red, so FF0000 is blue.
    dib.u32(40).i32(2).i32(2).u16(1).u16(24).u32(0).u32(16).u32(0).u32(0).u32(0).u32(0);
    // Bottom row blue, blue; top row red, red (rows padded to 8 bytes).
    dib.raw(QByteArray::fromHex("FF0000FF00000000 0000FF0000FF0000").replace(' ', ""));
    // The mapping mode comes before the extents, since GDI heeds extents only in the modes that
    // let them be set. The path must be ended by record 60 before record 62 can fill it.
    const QByteArray emf = Emf()
                               .rec(17, mode)
                               .rec(9, ext)
                               .rec(11, vpExt)
                               .rec(39, brush)
                               .rec(37, sel)
                               .rec(59, Bytes())
                               .rec(27, move)
                               .rec(54, line1)
                               .rec(54, line2)
                               .rec(61, Bytes())
                               .rec(60, Bytes())
                               .rec(62, Rect(0, 0, 0, 0))
                               .rec(81, dib)
                               .bytes();
    QImage image = Blank(200, 200);  // drawn at twice its size
    QString error;
    ASSERT_TRUE(Play(emf, image, {}, &error)) << error.toStdString();
    // Pixel (10, 10) is unit (50, 50), inside the triangle, whose long side runs where x + y =
    // 400.
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(70, 70), qRgb(255, 255, 255));  // outside the triangle
    // The bitmap covers pixels 120 to 200, each of its four pixels 40 wide, so (140, 140) falls in
    // the top row and (190, 190) in the bottom row.
    EXPECT_EQ(image.pixel(140, 140), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(190, 190), qRgb(0, 0, 255));
}

TEST(MetafilePlayer, PlaceableWmf) {
    Bytes w;
    // The checksum at the end of this 22-byte header is left at 0 and does not match the fields,
    // yet the file must count as valid.
    w.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(200).i16(100).u16(96).u32(0).u16(0);  // 200 x 100 at 96 dpi
    w.u16(1).u16(9).u16(0x300).u32(0).u16(2).u32(0).u16(0);
    // WMF sizes count 16-bit words, with the size and function fields included: 7 words are 14
    // bytes. The record names no slot; the object takes the lowest free one.
    w.u32(7).u16(0x02FC).u16(0).u32(0x0000FF).u16(0);   // red brush in slot 0
    w.u32(4).u16(0x012D).u16(0);                        // select it
    // The parameters of a WMF call are stored last first: bottom, right, top, left.
    w.u32(7).u16(0x041B).i16(90).i16(190).i16(10).i16(10);  // rectangle (10,10)-(190,90)
    w.u32(3).u16(0);
    TMultiPicture holder;
    const MetafileInfo info = InspectMetafile(w.d);
    ASSERT_TRUE(info.Valid) << info.Error.toStdString();
    EXPECT_EQ(info.Size, QSize(200, 100));
    QImage image = Blank(200, 100);
    ASSERT_TRUE(Play(w.d, image));
    EXPECT_EQ(image.pixel(100, 50), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(MetafilePlayer, DamagedMetafilesAreRefused) {
    const QByteArray good = RedSquareEmf();
    // Overwrites four bytes in a copy, so each case has a single fault and the good file stays
    // whole.
    auto patched = [&](qsizetype at, uint32_t value) {
        QByteArray b = good;
        qToLittleEndian<quint32>(value, b.data() + at);
        return b;
    };
    QByteArray noSize = patched(32, 0);  // no frame, and bounds of no width
    // The bounds include their last pixel, so a right edge of -1 with a left of 0 makes a width of
    // 0.
    qToLittleEndian<quint32>(uint32_t(-1), noSize.data() + 16);
    Bytes bigDib;
    bigDib.raw(Rect(0, 0, 0, 0).d).i32(0).i32(0).i32(0).i32(0).i32(2).i32(2).u32(80).u32(40).u32(120).u32(4)
        .u32(0).u32(0).i32(10).i32(10);
    bigDib.u32(40).i32(2).i32(2).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);  // 4 of 16 bytes
    Bytes hugeDib = bigDib;
    // The bitmap header starts at record offset 80, which is 72 in the payload, and the width
    // follows its 4-byte size field. At 100000 x 100000 the pixels would take 30,000,000,000
    // bytes, more than 32 bits can count.
    hugeDib.d.replace(80 - 8 + 4, 8, Bytes().i32(100000).i32(100000).d);
    Bytes manyPoints;
    // At 8 bytes a point this count comes to 2^33 bytes, which is 0 in 32-bit arithmetic. A length
    // check done in 32 bits would let it pass.
    manyPoints.raw(Rect(0, 0, 0, 0).d).u32(0x40000000).i32(1).i32(1);
    Bytes polyCounts;
    // Two figures of 2 and 7 points, where the record declares and holds 2 points in all.
    polyCounts.raw(Rect(0, 0, 0, 0).d).u32(2).u32(2).u32(2).u32(7).i32(0).i32(0).i32(1).i32(1);
    Bytes badHandle;
    badHandle.u32(900);
    Bytes nan;
    // The first of the six matrix values is a quiet NaN.
    nan.u32(0x7FC00000).u32(0).u32(0).u32(0x3F800000).u32(0).u32(0);
    Bytes textPastEnd = TextRecord(false, 0, 0, "abcd");
    qToLittleEndian<quint32>(5000, textPastEnd.d.data() + 40);  // string offset
    Bytes wmfOverflow;
    // The placeable header takes 22 bytes and the standard one 18, so the records start at 40. The
    // object table has room for 1, and the second brush overflows it.
    wmfOverflow.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(10).i16(10).u16(96).u32(0).u16(0);
    wmfOverflow.u16(1).u16(9).u16(0x300).u32(0).u16(1).u32(0).u16(0);
    wmfOverflow.u32(7).u16(0x02FC).u16(0).u32(0).u16(0).u32(7).u16(0x02FC).u16(0).u32(0).u16(0).u32(3).u16(0);
    Bytes wmfZero = wmfOverflow;
    // Keeps just the two headers. The record added next has size 0, on which a reader that steps
    // by record size would never move on.
    wmfZero.d.truncate(40);
    wmfZero.u32(0).u16(0x0213);

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not a metafile", QByteArray("GIF89a not a metafile at all, no, not at all, not at all, not at all, not at all")},
        {"header cut short", good.left(60)},
        {"header size past the file", patched(4, 100000)},
        {"record size not a multiple of 4", patched(88 + 4, 21)},
        {"record size below 8", patched(88 + 4, 4)},
        {"record past the end", patched(88 + 4, 0x7FFFFFF0)},
        {"file cut inside a record", good.left(good.size() - 10)},
        {"no size", noSize},
        {"point count past the record", Emf().rec(3, manyPoints).bytes()},
        {"figure counts past the points", Emf().rec(8, polyCounts).bytes()},
        {"object index past the table", Emf().rec(37, badHandle).bytes()},
        {"transform not a number", Emf().rec(35, nan).bytes()},
        {"text past its record", Emf().rec(83, textPastEnd).bytes()},
        {"bitmap pixels missing", Emf().rec(81, bigDib).bytes()},
        {"bitmap too large", Emf().rec(81, hugeDib).bytes()},
        {"wmf object table overflow", wmfOverflow.d},
        {"wmf record of size 0", wmfZero.d},
        {"wmf cut short", wmfOverflow.d.left(30)},
    };
    // If the unpatched file were not valid, the refusals below would prove nothing about the
    // patches.
    ASSERT_TRUE(InspectMetafile(good).Valid);
    for (const Case& c : cases) {
        QImage image = Blank();
        QString error;
        EXPECT_FALSE(Play(c.bytes, image, {}, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        // Damage must be found before the first stroke, even when it comes late. The file cut by
        // 10 bytes breaks off in EOF, after a whole and drawable red square.
        EXPECT_FALSE(Inked(image, image.rect())) << c.what;
        // The inspection must agree with the player, so that a file it passes is not one the
        // player refuses for the same damage.
        EXPECT_FALSE(InspectMetafile(c.bytes).Valid) << c.what;
    }
}

TEST(MetafilePlayer, MutatedMetafilesAreDrawnOrRefusedWithoutHarm) {
    // Bytes changed at random in a valid EMF with text, shapes and a bitmap: every result is drawn or refused,
    // never a crash or a read outside the data (run under the sanitizers).
    Bytes dib;
    dib.raw(Rect(0, 0, 0, 0).d).i32(60).i32(60).i32(0).i32(0).i32(2).i32(2).u32(80).u32(40).u32(120).u32(16)
        .u32(0).u32(0xCC0020).i32(40).i32(40);
    dib.u32(40).i32(2).i32(2).u16(1).u16(24).u32(0).u32(16).u32(0).u32(0).u32(0).u32(0);
    dib.raw(QByteArray(16, '\x7f'));
    Bytes poly;
    // Two triangles: 2 figures, 6 points in all, 3 in each, then the points themselves.
    poly.raw(Rect(0, 0, 0, 0).d).u32(2).u32(6).u32(3).u32(3).i32(0).i32(0).i32(50).i32(0).i32(0).i32(50).i32(60)
        .i32(60).i32(90).i32(60).i32(60).i32(90);
    Bytes font;
    // Handle 3 is the highest that the default table of 4 allows. The negative height asks for
    // characters 12 units high rather than a line cell of 12.
    font.u32(3).i32(-12).i32(0).i32(0).i32(0).i32(700).u32(0).u32(0).raw(QByteArray(64, '\0')).raw(QByteArray(4, '\0'));
    Bytes sel;
    sel.u32(3);
    const QByteArray base = Emf()
                                .rec(82, font)
                                .rec(37, sel)
                                .rec(83, TextRecord(false, 5, 5, "#N#"))
                                .rec(8, poly)
                                .rec(81, dib)
                                .bytes();
    // The fixed seed gives the same 3000 files on every run, so a failure can be repeated.
    std::mt19937 gen(7);
    int drawn = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = base;
        // One to four bytes are changed. A byte may be hit twice or given its old value, so a file
        // can also stay as it was.
        const int changes = 1 + int(gen() % 4);
        for (int k = 0; k < changes; ++k) bytes[qsizetype(gen() % uint32_t(bytes.size()))] = char(gen());
        // About one file in eight is also cut, to anything from 0 bytes to one less than its full
        // length.
        if (gen() % 8 == 0) bytes.truncate(qsizetype(gen() % uint32_t(bytes.size())));
        QImage image(64, 64, QImage::Format_RGB32);
        QPainter p(&image);
        drawn += PlayMetafile(bytes, p, QRectF(image.rect()), [](QString& t) { t = QStringLiteral("x"); return true; }) ? 1 : 0;
    }
    // If every file were refused, the drawing code would not have been tried at all.
    EXPECT_GT(drawn, 0);
}

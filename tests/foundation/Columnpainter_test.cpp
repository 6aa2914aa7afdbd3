// Painted titles and cells (offscreen, into an image): markup, alignment, the short title, symbol-font runs
// and the title block's metrics.
#include "foundation/Listheaderformat.h"
#include "foundation/ui/Columnpainter.h"
#include "Columnstestsupport.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
QFont TestFont() {
    // The size is set in pixels, so the measured boxes don't depend on the resolution of the paint
    // device.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(24);
    return f;
}

// Paints with body into a white image and returns the bounding box of the dark pixels.
template <typename Body>
QRect Ink(Body body, QImage* out = nullptr) {
    QImage img(400, 120, QImage::Format_RGB32);
    // The white background matters because Ink counts dark pixels only.
    img.fill(Qt::white);
    {
        // The inner block destroys the painter, which ends the painting before the pixels are read
        // or the image is copied.
        QPainter p(&img);
        p.setFont(TestFont());
        p.setPen(Qt::black);
        body(p);
    }
    // A default QRect is null, and uniting it with a pixel gives that pixel; if nothing dark was
    // drawn, the box stays empty. Pale antialiased edges fall above the threshold of 128, one
    // reason why the expectations allow a few pixels of tolerance.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    if (out) *out = img;
    return box;
}

QRect TitleInk(const QString& text, uint8_t alignment, bool title) {
    return Ink([&](QPainter& p) { DrawTitleMarkupText(p, text, alignment, title, QRect(0, 10, 400, 60), 30, 0); });
}
}  // namespace

TEST(ColumnPainter, ShortTitleAndAlignment) {
    // With title set, drawing ends at the "\;" mark, so only "V" appears and its width matches
    // that of a plain "V"; without it, the text in parentheses is drawn too.
    const QRect shortTitle = TitleInk(QString::fromUtf8("V\\; (térfogatáram)"), 2, true);
    const QRect full = TitleInk(QString::fromUtf8("V\\; (térfogatáram)"), 2, false);
    const QRect v = TitleInk("V", 0, true);
    ASSERT_FALSE(shortTitle.isEmpty());
    EXPECT_NEAR(shortTitle.width(), v.width(), 1);
    EXPECT_NEAR(shortTitle.center().x(), 200, 3);  // centred in the cell
    EXPECT_GT(full.width(), 6 * v.width());
    EXPECT_NEAR(full.center().x(), 200, 4);
    const QRect right = TitleInk("V", 1, true);
    // QRect::right() is left + width - 1, so the last column of the 400 pixel wide cell is 399.
    EXPECT_NEAR(right.right(), 399, 3);
    EXPECT_LE(v.left(), 2);
}

TEST(ColumnPainter, SuperscriptSubscriptAndSymbolRuns) {
    const QRect plain = TitleInk("3", 0, true);
    const QRect super = TitleInk("\\u3", 0, true);
    const QRect sub = TitleInk("\\d3", 0, true);
    EXPECT_LT(super.height(), plain.height());
    // y grows downwards, so a smaller top lies higher.
    EXPECT_LE(super.top(), plain.top());
    EXPECT_LT(sub.height(), plain.height());
    EXPECT_GT(sub.bottom(), super.bottom());
    // A Symbol-font run shows the Greek letter the Symbol font would.
    QImage a, b;
    Ink([](QPainter& p) { DrawTitleMarkupText(p, "\\fD\\p", 0, true, QRect(0, 10, 400, 60), 30, 0); }, &a);
    Ink([](QPainter& p) { DrawTitleMarkupText(p, QString::fromUtf8("Δ"), 0, true, QRect(0, 10, 400, 60), 30, 0); }, &b);
    // Whole images are compared, so the glyph, its size and its position must all agree.
    EXPECT_EQ(a, b);
    // "m\u3\p/h": the unit is drawn wider than "m" alone, and the painter's font is restored.
    Ink([](QPainter& p) {
        DrawTitleMarkupText(p, "[m\\u3\\p/h]", 2, true, QRect(0, 10, 400, 60), 30, 0);
        EXPECT_EQ(p.font(), TestFont());
    });
}

TEST(ColumnPainter, TitleBlockAndCells) {
    TListHeaderFormat f;
    f.TitleRows = 2;
    TListHeaderFormatCol a;
    a.Width = 10;
    a.Lines[0].Text = "A";
    a.Lines[1].Text = "[m\\u3\\p/h]";
    TListHeaderFormatCol hidden = a;
    hidden.Visible = false;
    TListHeaderFormatCol b = a;
    b.DataAlignment = 1;
    f.Columns = {a, hidden, b};
    f.Order = {0, 1, 2};
    f.ColumnCount = 3;
    QRect rect(0, 5, 400, 115);
    Ink([&](QPainter& p) {
        const QFontMetrics fm(p.font());
        // DrawTitle stores LineHeight and CharWidth in f and moves the top of rect below the title
        // block. CellRect needs these metrics, so the title must be drawn before the cells are
        // computed.
        DrawTitle(p, f, rect);
        EXPECT_EQ(f.LineHeight, fm.height() + fm.leading());
        EXPECT_EQ(f.CharWidth, fm.averageCharWidth());
        EXPECT_EQ(rect.top(), 5 + 2 * (fm.height() + fm.leading()) + fm.leading() + 4);
        EXPECT_EQ(TitleHeight(p, f, 1), 2 * (fm.height() + fm.leading()) + fm.height() + fm.leading() + 4);
    });
    QRect row(0, 80, 400, 30);
    int x = 0;
    QRect cellA = row, cellB = row;
    // x is the running left edge, which CellRect advances by the column's width. With a CharWidth
    // of 12, the first cell spans 2 to 117, the second starts at 122, and x ends at 240: two
    // pixels stay free on each side.
    f.CellRect(f.GetColumn(0), cellA, x);
    f.CellRect(f.GetColumn(2), cellB, x);
    EXPECT_EQ(cellA.left(), 2);
    EXPECT_EQ(cellA.right(), 10 * f.CharWidth - 3);
    EXPECT_EQ(cellB.left(), 10 * f.CharWidth + 2);
    EXPECT_EQ(cellB.bottom(), 80 + f.LineHeight);
    EXPECT_EQ(x, 20 * f.CharWidth);
    // DataAlignment 1 puts the digit at the right edge of the cell.
    const QRect ink = Ink([&](QPainter& p) { DrawCellText(p, *f.GetColumn(2), "7", cellB, 0); });
    EXPECT_NEAR(ink.right(), cellB.right(), 3);
}

// The RTF renderer: tokens, style words and layout on a 96-dpi image.
#include "foundation/Mymemorystream.h"
#include "foundation/Rtftext.h"
#include "results/Rtfprint.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
// The page points to the painter in the same object, so a Canvas is passed by reference and never
// copied. The image is declared before the painter and so is destroyed after it, as a painter must
// not outlive its device.
struct Canvas {
    QImage image{800, 600, QImage::Format_RGB32};
    QPainter painter;
    TBPage page;
    Canvas() {
        // 3780 dots per metre times 0.0254 are 96 dpi. The value has to agree with page.Dpi, or
        // fonts and indents would be scaled differently.
        image.setDotsPerMeterX(3780);  // 96 dpi
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        painter.begin(&image);
        page.Canvas = &painter;
        page.Dpi = 96;
    }
};

// Builds the font the renderer is expected to choose, so that widths and heights can be compared
// to the pixel. Text without a size word is compared with 10 points.
QFont ReportFont(int points, bool bold = false) {
    QFont f(QStringLiteral("Times New Roman"));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(FontPixelSize(points, 96));
    f.setBold(bold);
    return f;
}

// The metrics are tied to the image, because the resolution of the screen could give other widths.
int Width(const QImage& image, const QFont& f, const QString& text) { return QFontMetrics(f, &image).horizontalAdvance(text); }
int Height(const QImage& image, const QFont& f) { return QFontMetrics(f, &image).height(); }

// Lays rtf out in a 400-pixel-wide rectangle; returns the renderer.
RTFPrint Lay(Canvas& c, const QByteArray& rtf, QRect& rect, bool measuring = false) {
    RTFPrint r;
    r.Measuring = measuring;
    MemoryStream s(rtf);
    // The rectangle is passed by reference and its top moves down by the height used; the tests
    // read the result from there.
    r.PrintRtf(c.page, rect, s, false);
    return r;
}
}  // namespace

TEST(RtfTokens, KindsParametersAndText) {
    struct Case {
        QByteArray rtf;
        std::vector<std::pair<int, int>> kinds;  // kind, parameter
        QString lastText;
    };
    // A word without a number counts as 1, so \b switches on and \b0 off. The blank that ends a
    // word is swallowed, and \fs-20x gives -20 with the text starting at x. A lone minus gives 0.
    // A tab byte acts like \tab, and each line break byte is a token of its own that splits the
    // text.
    const Case cases[] = {
        {"\\b bold \\b0 plain\\par", {{RTFPrint::B, 1}, {0, 1}, {RTFPrint::B, 0}, {0, 1}, {RTFPrint::Par, 1}}, ""},
        {"\\fs-20x", {{RTFPrint::Fs, -20}, {0, 1}}, "x"},
        {"\\li- a", {{RTFPrint::Li, 0}, {0, 1}}, "a"},
        {"\\unknown7 {\\*}", {{RTFPrint::Ignored, 7}, {RTFPrint::GroupStart, 1}, {RTFPrint::Ignored, 1}, {RTFPrint::GroupEnd, 1}}, ""},
        {"a\\\\b\\{c\\}\td", {{0, 1}, {RTFPrint::Tab, 1}, {0, 1}}, "d"},
        {"x\r\ny", {{0, 1}, {RTFPrint::Ignored, 1}, {RTFPrint::Ignored, 1}, {0, 1}}, "y"},
    };
    for (const Case& c : cases) {
        RTFPrint r;
        MemoryStream s(c.rtf);
        std::vector<std::pair<int, int>> got;
        while (r.NextRtfToken(s)) got.emplace_back(r.Kind, r.Parameter);
        EXPECT_EQ(got, c.kinds) << c.rtf.constData();
        // The call that reports the end leaves TokenText alone, so the text of the last token can
        // still be read here.
        EXPECT_EQ(r.TokenText, c.lastText) << c.rtf.constData();
    }
}

TEST(RtfTokens, EscapesAndCodePageDecoding) {
    struct Case {
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        {"a\\u337?b", QStringLiteral("a\u0151b")},
        {"\\u-3902?", QString(QChar(char16_t(65536 - 3902)))},
        {"\\u337\\'f5z", QStringLiteral("\u0151z")},  // the fallback byte is skipped
        {"\\'f5r\\'e9s", QStringLiteral("\u0151r\u00e9s")},  // code page 1250
        {"\xf5r", QStringLiteral("\u0151r")},
        {"\\u55357?\\u56832?", QString::fromUtf8("\xf0\x9f\x98\x80")},  // a surrogate pair
        {"a\\\\b\\{c\\}", QStringLiteral("a\\b{c}")},
        {QByteArray("ab\0cd", 5), QStringLiteral("ab")},
    };
    for (const Case& c : cases) {
        RTFPrint r;
        MemoryStream s(c.rtf);
        ASSERT_TRUE(r.NextRtfToken(s));
        EXPECT_EQ(r.Kind, RTFPrint::Text);
        EXPECT_EQ(r.TokenText, c.text) << c.rtf.toHex().constData();
    }
    RTFPrint r;
    MemoryStream s(QByteArray("ab\0cd", 5));
    r.NextRtfToken(s);
    EXPECT_FALSE(r.NextRtfToken(s));  // the zero byte ended the input
}

TEST(RtfTokens, EscapedTextReadsBack) {
    const QString text = QStringLiteral("a\\b{c} \u0151\u0170 \u20ac \u4e2d");
    EXPECT_EQ(EscapeRtf(QStringLiteral("a\\b{c}")), QStringLiteral("a\\\\b\\{c\\}"));
    RTFPrint r;
    // The text mixes control characters with letters outside code page 1250, yet it must come back
    // whole and as one token.
    MemoryStream s(RtfEscapedText(text));
    ASSERT_TRUE(r.NextRtfToken(s));
    EXPECT_EQ(r.TokenText, text);
}

TEST(RtfStyle, FontSizesAndTwips) {
    RTFStyle s;
    s.FontSize = 9;
    // \fs counts half-points, so 30 is nominally 15 points; the size kept in the style is 13.
    RTFPrint::ApplyRtfControlWord(s, RTFPrint::Fs, 30, 96, QStringLiteral("Times New Roman"), 9);
    EXPECT_EQ(s.FontSize, 13);
    // The calls build on the same style, so the superscript size is derived from the 13 set
    // before.
    RTFPrint::ApplyRtfControlWord(s, RTFPrint::Super, 1, 96, QString(), 9);
    EXPECT_EQ(s.FontSize, 7);
    EXPECT_EQ(s.ScriptMode, 1);
    RTFPrint::ApplyRtfControlWord(s, RTFPrint::Li, 1440, 96, QString(), 9);
    // 1440 twips are one inch, hence 96 pixels at 96 dpi.
    EXPECT_EQ(s.LeftIndent, 96);
    // The product is 2.4 million million, far beyond 32 bits, although the result after dividing
    // by 1440 fits again.
    RTFPrint::ApplyRtfControlWord(s, RTFPrint::Li, 2000000000, 1200, QString(), 9);  // no overflow
    EXPECT_GT(s.LeftIndent, 0);
    for (int i = 0; i < 40; ++i) RTFPrint::ApplyRtfControlWord(s, RTFPrint::Tx, i, 96, QString(), 9);
    // Of the 40 stops only the first 32 fit; further ones must not be written past the table.
    EXPECT_EQ(s.TabCount, 32);
    // False tells the caller that the word is not a matter of style and has to be handled by the
    // layout.
    EXPECT_FALSE(RTFPrint::ApplyRtfControlWord(s, RTFPrint::Par, 1, 96, QString(), 9));
}

TEST(RtfLayout, BoldWordsOneLine) {
    Canvas c;
    QRect rect(10, 20, 400, 500);
    const RTFPrint r = Lay(c, "\\b bold \\b0 plain\\par", rect);
    EXPECT_EQ(rect.top(), 20 + Height(c.image, ReportFont(10)));
    // X counts from the left edge of the rectangle, so a new line starts at 0 and not at 10.
    EXPECT_EQ(r.X, 0);
    // Measured alone, the x after "plain" is the bold width of "bold " plus the plain width of "plain".
    Canvas m;
    QRect rect2(10, 20, 400, 500);
    const RTFPrint r2 = Lay(m, "\\b bold \\b0 plain", rect2, true);
    EXPECT_EQ(r2.X, Width(m.image, ReportFont(10, true), "bold ") + Width(m.image, ReportFont(10), "plain"));
}

TEST(RtfLayout, EmptyParagraphAdvancesBySpacingAndLine) {
    Canvas c;
    QRect rect(0, 0, 400, 500);
    Lay(c, "\\sb144\\sa288\\par", rect);
    // 144 twips are 9.6 pixels and 288 are 19.2; each is cut to whole pixels, giving 9 above and
    // 19 below the empty line.
    EXPECT_EQ(rect.top(), 9 + 19 + Height(c.image, ReportFont(10)));
}

TEST(RtfLayout, TabStops) {
    Canvas c;
    QRect rect(0, 0, 400, 500);
    RTFPrint r = Lay(c, "\\tqr\\tx4000 left\\tab right", rect, true);
    // 266.67 is cut to 266. The width of the text behind the tab is taken off the stop, so the
    // text ends there instead of starting there.
    EXPECT_EQ(r.X, 4000 * 96 / 1440);  // the right-aligned text ends at the stop
    QRect rect2(0, 0, 400, 500);
    r = Lay(c, "\\tx1440\\tab", rect2, true);
    EXPECT_EQ(r.X, 96);
}

TEST(RtfLayout, WideWordWrapsAndOverflows) {
    Canvas c;
    const QByteArray wide(80, 'W');
    QRect rect(0, 0, 100, 500);
    RTFPrint r = Lay(c, "a " + wide, rect, true);
    const int line = Height(c.image, ReportFont(10));
    // Only a finished line moves the top down. The second line is still open, so its height is not
    // counted yet.
    EXPECT_EQ(rect.top(), line);  // the wide word went to the second line
    // A word wider than the rectangle is not broken but runs over the right edge.
    EXPECT_GT(r.X, 100);
    // At the left indent it first produces an empty line.
    QRect rect2(0, 0, 100, 500);
    Lay(c, wide, rect2, true);
    EXPECT_EQ(rect2.top(), line);
}

TEST(RtfLayout, GroupLevelsStopAtTheEnds) {
    Canvas c;
    QRect rect(0, 0, 400, 500);
    RTFPrint r = Lay(c, "{{{{{{{{", rect, true);
    // Eight groups are opened, but the level stops at 7, the last one there is room for.
    EXPECT_EQ(r.Level, 7);
    QRect rect2(0, 0, 400, 500);
    r = Lay(c, "{{{{{{{{}}}}}}}}", rect2, true);
    // Eight openings reach level 7. Seven closings bring it back to 0, and the eighth changes
    // nothing.
    EXPECT_EQ(r.Level, 0);
}

TEST(RtfLayout, MeasuringDrawsNothing) {
    Canvas c;
    QRect rect(0, 0, 400, 500);
    Lay(c, "\\fs40 XXXXXXXX\\par", rect, true);
    // The painter has to be finished before the pixels are read, so that all drawing has reached
    // the image.
    c.painter.end();
    EXPECT_EQ(c.image.pixel(5, 5), QColor(Qt::white).rgb());
    bool inked = false;
    Canvas d;
    QRect rect2(0, 0, 400, 500);
    Lay(d, "\\fs40 XXXXXXXX\\par", rect2, false);
    d.painter.end();
    // Without this search the white pixel above would prove little, since the same text might
    // leave no ink in any case.
    for (int y = 0; y < 40 && !inked; ++y)
        for (int x = 0; x < 200 && !inked; ++x) inked = d.image.pixel(x, y) != QColor(Qt::white).rgb();
    EXPECT_TRUE(inked);
    // Measuring and drawing must use the same height, or space found by measuring first would not
    // suit the text drawn afterwards.
    EXPECT_EQ(rect.top(), rect2.top());
}

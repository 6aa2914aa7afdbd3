// RTFPrint: lays out and draws the program's RTF subset into a rectangle of a page: word wrap, paragraph
// indents and spacing, left and right tab stops, bold and italic, font sizes, superscript and subscript, the
// symbol font. In measuring mode it lays the text out without drawing, so that a report can decide whether a
// block fits.
//
// The subset: groups "{" "}" (a stack of 8 style levels; a push at level 7 and a pop at level 0 are ignored),
// the control words par pard li fi ri tx tab b i fs tqr super sub f sb sa (numeric parameters in twips, fs in
// half points); every other control word is ignored. Text bytes are code page 1250; "\'hh" is one code page
// 1250 byte; "\uN" is one UTF-16 code unit (N may be negative, as RTF writes codes above 32767), and the one
// fallback character after it ("?" or "\'hh") is skipped. A zero byte ends the input.
//
// Sizes: positions are device pixels of the page (TBPage::Dpi pixels per inch); fonts are sized in pixels
// from their point size at that resolution, and text is measured against the page's metrics device, so the
// same stream lays out alike on a printer, a PDF and a preview picture recorded in the printer's geometry.
#pragma once
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>

class QPainter;
class QPaintDevice;
class MemoryStream;

// The drawing target handed to the renderer: the painter of a page, the device whose font metrics the layout
// uses (the printer, also while a preview picture is recorded) and its resolution.
struct TBPage {
    enum Kind { PrinterPage = 1, MetafilePage = 2 };
    QPainter* Canvas = nullptr;
    QPaintDevice* Metrics = nullptr;  // null: the canvas's own device
    int Dpi = 96;
    int32_t Kind = PrinterPage;
};

struct RTFTabStop {
    int32_t Position = 0;  // pixels from the rectangle's left edge
    int32_t Kind = 0;      // 0 left, 1 right
};

struct RTFStyle {
    QString FontName;
    int FontSize = 10;  // points
    bool Bold = false, Italic = false;
    int16_t ScriptMode = 0;  // 0 normal, 1 superscript, 2 subscript
    int32_t FirstIndent = 0, LeftIndent = 0, RightIndent = 0, SpaceBefore = 0, SpaceAfter = 0;
    std::array<RTFTabStop, 32> Tabs{};
    int TabCount = 0;
    int32_t NextTabKind = 0;

    // Clears the font style, tabs, script mode, indents and spacings and the next tab kind (not the font).
    void Reset();
    // Copies everything but the next tab kind.
    void CopyFrom(const RTFStyle& other);
};

class RTFPrint {
public:
    enum TokenKind {
        Text = 0, GroupStart, GroupEnd, Par, Pard, Li, Fi, Ri, Tx, Tab, B, I, Fs, Tqr, Super, Sub, F, Sb, Sa, Ignored
    };

    RTFPrint();

    // Lays the stream out from its position into rect on the page; rect's top moves down by the height laid
    // out (also when measuring); the stream ends after the last token processed. With stopAfterParagraph the
    // call returns after the first paragraph end.
    void PrintRtf(const TBPage& page, QRect& rect, MemoryStream& stream, bool stopAfterParagraph);
    // Reads the next token into Kind/Parameter/TokenText; false at the end of the stream.
    bool NextRtfToken(MemoryStream& stream);
    // Applies a control word that only changes the style; false for any other kind.
    static bool ApplyRtfControlWord(RTFStyle& style, int kind, int parameter, int ppi, const QString& reportFontName,
                                    int reportFontSize);

    // The report font: family and size in points (the report applies the user's choice).
    QString ReportFontName = QStringLiteral("Times New Roman");
    int ReportFontSize = 10;
    bool Measuring = false;

    int Kind = Text;
    int Parameter = 1;
    QString TokenText;
    std::array<RTFStyle, 8> Styles;
    int16_t Level = 0;
    int32_t X = 0;
    int32_t LineHeight = 0;
    int32_t AvailableWidth = 0;
    int32_t PixelsPerInch = 96;
    int32_t PendingRightTab = 0;
    bool ParagraphStarted = false;

private:
    bool RenderRtfToken(const TBPage& page, QRect& rect);
    void BeginParagraph(const TBPage& page, QRect& rect);
    QFont StyleFont(const RTFStyle& s) const;
    static QFontMetrics Metrics(const TBPage& page, const QFont& font);
    QString DisplayText(const QString& text) const;
    void PlaceWord(const TBPage& page, QRect& rect, QString word);
    QFont font_;
};

// Raster size of a point size at a resolution: pixels, at least 1.
int FontPixelSize(int points, int dpi);

// The RTF renderer: tokenizer, style stack and word-by-word layout.
#include "results/Rtfprint.h"

#include "foundation/Listheaderformat.h"
#include "foundation/Mymemorystream.h"
#include "platform/Codepage.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace {
// Control words of the subset; a word's kind is Par + its index.
const char* const kWords[] = {"par", "pard", "li", "fi", "ri", "tx", "tab", "b", "i", "fs",
                              "tqr", "super", "sub", "f", "sb", "sa"};

// ASCII only, without the locale, so bytes above 127 (code page 1250 letters) end a control word
// instead of extending it.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for a non-digit; HexEscapeAt relies on that to reject a malformed escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Twips to pixels, truncated; 64-bit so that a huge parameter cannot overflow.
int32_t TwipsToPixels(int p, int ppi) { return int32_t((int64_t(p) * ppi) / 1440); }

// "\'hh" at pos: the byte, else -1.
int HexEscapeAt(const QByteArray& d, qsizetype pos) {
    // The bounds test covers all four bytes, so callers may pass any pos, even the end of the
    // data.
    if (pos + 3 >= d.size()) return -1;
    if (d[pos] != '\\' || d[pos + 1] != '\'') return -1;
    const int hi = HexValue(d[pos + 2]), lo = HexValue(d[pos + 3]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}
}  // namespace

// Pixels are points * dpi / 72, rounded: 10 points at 96 dpi give 13.33, so 13. The floor of 1
// matters because QFont does not accept a pixel size of 0.
int FontPixelSize(int points, int dpi) {
    const int px = int(std::lround(double(points) * dpi / 72.0));
    return px < 1 ? 1 : px;
}

// Tabs keeps its old entries; setting TabCount to 0 is enough, as readers stop at TabCount.
void RTFStyle::Reset() {
    Bold = Italic = false;
    TabCount = 0;
    ScriptMode = 0;
    FirstIndent = LeftIndent = RightIndent = SpaceBefore = SpaceAfter = 0;
    NextTabKind = 0;
}

void RTFStyle::CopyFrom(const RTFStyle& o) {
    FontName = o.FontName;
    FontSize = o.FontSize;
    Bold = o.Bold;
    Italic = o.Italic;
    ScriptMode = o.ScriptMode;
    FirstIndent = o.FirstIndent;
    LeftIndent = o.LeftIndent;
    RightIndent = o.RightIndent;
    SpaceBefore = o.SpaceBefore;
    SpaceAfter = o.SpaceAfter;
    TabCount = o.TabCount;
    Tabs = o.Tabs;
}

RTFPrint::RTFPrint() = default;

// The page's metrics device comes first so that line breaks follow it even when the canvas paints
// elsewhere; without either device Qt's default metrics are used.
QFontMetrics RTFPrint::Metrics(const TBPage& page, const QFont& font) {
    QPaintDevice* device = page.Metrics ? page.Metrics : (page.Canvas ? page.Canvas->device() : nullptr);
    return device ? QFontMetrics(font, device) : QFontMetrics(font);
}

// Gathers text over several escapes and stops before whatever ends it, leaving that unread, so the
// next call meets it with no text collected and turns it into a token of its own.
bool RTFPrint::NextRtfToken(MemoryStream& stream) {
    const QByteArray& d = stream.Data();
    const qsizetype size = d.size();
    qsizetype pos = stream.Position();
    if (pos >= size) return false;
    TokenText.clear();
    Kind = Text;
    Parameter = 1;
    QByteArray run;  // 8-bit text collected since the last escape
    auto flush = [&] {
        if (!run.isEmpty()) TokenText += FromCp1250(run);
        run.clear();
    };
    auto haveText = [&] { return !run.isEmpty() || !TokenText.isEmpty(); };
    while (pos < size) {
        const char c = d[pos];
        // Moving pos to the end makes the following call return false; text collected before the
        // zero byte is still delivered by this one.
        if (c == '\0') {
            pos = size;
            break;
        }
        // A raw tab character gives the same token as \tab, while line breaks in the source carry
        // no meaning and become Ignored.
        if (c == '\t' || c == '\n' || c == '\r' || c == '{' || c == '}') {
            if (haveText()) break;
            ++pos;
            Kind = c == '\t' ? Tab : c == '{' ? GroupStart : c == '}' ? GroupEnd : Ignored;
            break;
        }
        if (c == '\\') {
            const char n = pos + 1 < size ? d[pos + 1] : '\0';
            if (n == '\\' || n == '{' || n == '}') {
                run += n;
                pos += 2;
                continue;
            }
            // With bad hex digits this falls through to the control word branch, which finds no
            // letters and skips the backslash and the apostrophe.
            if (n == '\'') {
                const int byte = HexEscapeAt(d, pos);
                if (byte >= 0) {
                    run += char(byte);
                    pos += 4;
                    continue;
                }
            }
            // The digit test keeps longer words that begin with u from being taken for a character
            // code.
            if (n == 'u' && pos + 2 < size && (IsDigit(d[pos + 2]) || (d[pos + 2] == '-' && pos + 3 < size && IsDigit(d[pos + 3])))) {
                qsizetype q = pos + 2;
                const bool negative = d[q] == '-';
                if (negative) ++q;
                int64_t value = 0;
                while (q < size && IsDigit(d[q])) {
                    // The value stops growing once it reaches 1000000, which prevents overflow;
                    // the remaining digits are still consumed, and the range test below then drops
                    // the character.
                    if (value < 1000000) value = value * 10 + (d[q] - '0');
                    ++q;
                }
                if (negative) value = -value;
                if (value < 0) value += 65536;
                flush();
                if (value >= 0 && value <= 0xFFFF) TokenText += QChar(char16_t(value));
                // The fallback character for readers without Unicode.
                if (q < size && d[q] == '?')
                    ++q;
                else if (HexEscapeAt(d, q) >= 0)
                    q += 4;
                pos = q;
                continue;
            }
            // Text collected so far goes out first; pos still stands on the backslash, so the
            // control word is read by the next call.
            if (haveText()) break;
            qsizetype q = pos + 1;
            while (q < size && IsLetter(d[q])) ++q;
            const QByteArray word = d.mid(pos + 1, q - pos - 1);
            if (word.isEmpty()) {
                Kind = Ignored;
                pos = q < size ? q + 1 : q;  // the backslash and the character after it
                break;
            }
            Kind = Ignored;
            // Relies on kWords and the TokenKind values from Par to Sa having the same order;
            // insert a new word at the same place in both.
            for (int i = 0; i < int(std::size(kWords)); ++i)
                if (word == kWords[i]) Kind = Par + i;
            // Without a number Parameter stays 1, so \b switches bold on and \b0 switches it off.
            // A lone minus or a number too large for int gives 0.
            if (q < size && (d[q] == '-' || IsDigit(d[q]))) {
                const qsizetype start = q;
                ++q;
                while (q < size && IsDigit(d[q])) ++q;
                bool ok = false;
                const int value = d.mid(start, q - start).toInt(&ok);
                Parameter = ok ? value : 0;
            }
            // One space after a control word is its delimiter and is swallowed; further spaces are
            // text.
            if (q < size && d[q] == ' ') ++q;
            pos = q;
            break;
        }
        // Plain text up to the next special character.
        qsizetype q = pos;
        while (q < size) {
            const char t = d[q];
            if (t == '\\' || t == '{' || t == '}' || t == '\n' || t == '\r' || t == '\t' || t == '\0') break;
            ++q;
        }
        run += d.mid(pos, q - pos);
        pos = q;
    }
    flush();
    stream.Seek(pos);
    return true;
}

// The caller passes 1 for a word without a number. Lengths arrive in twips and are stored in
// pixels: 720 at 96 ppi gives 48.
bool RTFPrint::ApplyRtfControlWord(RTFStyle& s, int kind, int p, int ppi, const QString& reportFontName,
                                   int reportFontSize) {
    const int32_t v = TwipsToPixels(p, ppi);
    switch (kind) {
        case Li: s.LeftIndent = v; return true;
        case Fi: s.FirstIndent = v; return true;
        case Ri: s.RightIndent = v; return true;
        case Sb: s.SpaceBefore = v; return true;
        case Sa: s.SpaceAfter = v; return true;
        case Tx:
            // Stops beyond the array's 32 entries are dropped. The pending kind applies to one
            // stop only, so \tqr\tx1440 at 96 ppi stores position 96 as a right stop and the next
            // \tx is a left one again.
            if (s.TabCount < int(s.Tabs.size())) s.Tabs[size_t(s.TabCount++)] = {v, s.NextTabKind};
            s.NextTabKind = 0;
            return true;
        case Tqr: s.NextTabKind = 1; return true;
        case B: s.Bold = p != 0; return true;
        case I: s.Italic = p != 0; return true;
        // Sizes in the stream are relative to a 10 point base: \fs24 means 12 points with a report
        // size of 10, and 14 (288 / 20, truncated) with 12.
        case Fs: s.FontSize = int((int64_t(p) * reportFontSize) / 20); return true;
        case Super:
        case Sub:
            s.ScriptMode = kind == Super ? 1 : 2;
            // Shrinks the current size, 10 to 6, and would shrink it again if repeated; closing
            // the group brings the former size back.
            s.FontSize = int(s.FontSize * 0.6);
            return true;
        case F: s.FontName = p == 1 ? QStringLiteral("Symbol") : reportFontName; return true;
        default: return false;
    }
}

QFont RTFPrint::StyleFont(const RTFStyle& s) const {
    QFont f(font_);
    // The system has no Symbol font: symbol runs are mapped to Unicode and drawn in the report font.
    f.setFamily(s.FontName == QLatin1String("Symbol") || s.FontName.isEmpty() ? ReportFontName : s.FontName);
    f.setPixelSize(FontPixelSize(s.FontSize > 0 ? s.FontSize : 1, PixelsPerInch));
    f.setBold(s.Bold);
    f.setItalic(s.Italic);
    return f;
}

// Measuring and drawing both use the mapped text, so widths match what is painted.
QString RTFPrint::DisplayText(const QString& text) const {
    return Styles[size_t(Level)].FontName == QLatin1String("Symbol") ? SymbolToUnicode(text) : text;
}

void RTFPrint::PrintRtf(const TBPage& page, QRect& rect, MemoryStream& stream, bool stopAfterParagraph) {
    PixelsPerInch = page.Dpi > 0 ? page.Dpi : 96;
    font_ = page.Canvas ? page.Canvas->font() : QFont();
    font_.setHintingPreference(QFont::PreferNoHinting);
    RTFStyle& base = Styles[0];
    base.FontName = ReportFontName;
    base.FontSize = ReportFontSize;
    AvailableWidth = rect.width();
    // Level 1 is the working style and is refilled on each call, so formatting set at this level
    // in one call does not carry into the next.
    Styles[1].CopyFrom(base);
    Level = 1;
    ParagraphStarted = false;
    while (NextRtfToken(stream)) {
        if (Kind == GroupStart) {
            if (Level < 7) {
                // The group works on a copy; closing it only lowers Level, which uncovers the
                // untouched outer style.
                Styles[size_t(Level) + 1].CopyFrom(Styles[size_t(Level)]);
                ++Level;
            }
        } else if (Kind == GroupEnd) {
            if (Level > 0) --Level;
        } else if (RenderRtfToken(page, rect) && stopAfterParagraph) {
            break;
        }
    }
}

// Called before every text and tab, but indent and space before are applied only at the first call
// of a paragraph; Par clears ParagraphStarted to arm it again.
void RTFPrint::BeginParagraph(const TBPage& page, QRect& rect) {
    const RTFStyle& s = Styles[size_t(Level)];
    if (!ParagraphStarted) {
        X = s.LeftIndent + s.FirstIndent;
        rect.setTop(rect.top() + s.SpaceBefore);
    }
    if (page.Canvas) page.Canvas->setFont(StyleFont(s));
    ParagraphStarted = true;
}

// rect's top serves as the top of the current line and X as the offset within it. Both advance
// alike when measuring and when drawing, which keeps the two passes in step.
void RTFPrint::PlaceWord(const TBPage& page, QRect& rect, QString word) {
    const RTFStyle& s = Styles[size_t(Level)];
    const QFont f = StyleFont(s);
    const QFontMetrics fm = Metrics(page, f);
    int width = fm.horizontalAdvance(word);
    const int height = fm.height();
    LineHeight = std::max(LineHeight, height);
    // With 400 available, a right indent of 20, X at 350 and a width of 40, 380 < 390 wraps.
    // Leading spaces are dropped at the break so that the new line starts at the left indent. A
    // word is never split, so one wider than the line runs past the right edge.
    if (AvailableWidth - s.RightIndent < width + X) {
        qsizetype lead = 0;
        while (lead < word.size() && word[lead] == QLatin1Char(' ')) ++lead;
        if (lead > 0) {
            word.remove(0, lead);
            width = word.isEmpty() ? 0 : fm.horizontalAdvance(word);
        }
        X = s.LeftIndent;
        rect.setTop(rect.top() + LineHeight);
        LineHeight = 0;
    }
    if (word.isEmpty()) return;
    if (!Measuring && page.Canvas) {
        // drawText expects the baseline, hence the ascent. A superscript needs no shift, because
        // its smaller font hangs from the same line top.
        const int y = rect.top() + (s.ScriptMode == 2 ? int(0.66 * height) : 0) + fm.ascent();
        page.Canvas->setFont(f);
        page.Canvas->drawText(QPoint(rect.left() + X, y), word);
    }
    X += width;
}

// Returns true only at a paragraph end, which PrintRtf uses to stop.
bool RTFPrint::RenderRtfToken(const TBPage& page, QRect& rect) {
    RTFStyle& s = Styles[size_t(Level)];
    if (ApplyRtfControlWord(s, Kind, Parameter, PixelsPerInch, ReportFontName, ReportFontSize)) return false;
    switch (Kind) {
        case Par: {
            // LineHeight is 0 for an empty paragraph and also when the last word has just wrapped;
            // either way the line gets the height of the current font.
            if (LineHeight == 0) {
                BeginParagraph(page, rect);
                LineHeight = Metrics(page, StyleFont(s)).height();
            }
            // For example top 100, space after 8 and line height 16 put the next paragraph at 124.
            rect.setTop(rect.top() + s.SpaceAfter + LineHeight);
            X = 0;
            LineHeight = 0;
            ParagraphStarted = false;
            PendingRightTab = 0;
            return true;
        }
        case Pard:
            // The copy restores the base font, then Reset clears the rest; in the reverse order
            // the base style's tabs and indents would come back.
            s.CopyFrom(Styles[0]);
            s.Reset();
            return false;
        case Tab: {
            BeginParagraph(page, rect);
            // With a hanging indent the left indent acts as the first stop: left 48 and first -24
            // start at 24, and a tab moves to 48.
            if (X < s.LeftIndent) {
                X = s.LeftIndent;
                return false;
            }
            // Takes the first stop beyond X in the order of definition; if there is none, the tab
            // has no effect.
            for (int i = 0; i < s.TabCount; ++i) {
                const RTFTabStop& t = s.Tabs[size_t(i)];
                if (t.Position > X) {
                    // A right stop cannot move X yet, as the width of the text to align is unknown
                    // until the next text token.
                    if (t.Kind == 0)
                        X = t.Position;
                    else
                        PendingRightTab = t.Position;
                    break;
                }
            }
            return false;
        }
        case Text: {
            BeginParagraph(page, rect);
            const QString text = DisplayText(TokenText);
            if (PendingRightTab != 0) {
                const int width = Metrics(page, StyleFont(s)).horizontalAdvance(text);
                // With the stop at 300, a width of 80 and X at 100, the text starts at 220. If it
                // does not fit before the stop, it simply continues at X.
                if (width + X < PendingRightTab) X = PendingRightTab - width;
                PendingRightTab = 0;
            }
            qsizetype start = 0;
            while (start < text.size()) {
                qsizetype end = text.indexOf(QLatin1Char(' '), start);
                // The space stays with the word before it: "ab cd" is placed as "ab " and "cd".
                end = end < 0 ? text.size() : end + 1;
                PlaceWord(page, rect, text.mid(start, end - start));
                start = end;
            }
            return false;
        }
        default: return false;
    }
}

// Column titles and values: the title markup, titles as RTF and spreadsheet text, formatted cell values.
#include "foundation/Listheaderformat.h"
#include "foundation/Base.h"
#include "foundation/Rtftext.h"
#include "foundation/Units.h"
#include "platform/Codepage.h"
#include "platform/Numberformat.h"

#include <QLocale>

namespace {
// A letter's position in this string is the code NextTitleSegment returns, so the order must match
// the values of the Markup constants.
const QString kEscapes = QStringLiteral("udfp\\;");

// Unicode of the Symbol font's characters 0x20..0x7E and 0xA0..0xFE (0 keeps the character).
const char16_t kSymbolLow[95] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C,
    0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039,
    0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6,
    0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3,
    0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, 0x203E,
    0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC,
    0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6,
    0x007B, 0x007C, 0x007D, 0x223C};
// The single 0 stands at code 0xF0; SymbolChar then returns the character unchanged.
const char16_t kSymbolHigh[95] = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190,
    0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260,
    0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205,
    0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9,
    0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA,
    0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8,
    0x23A9, 0x23AA, 0,      0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5,
    0x23A6, 0x23AB, 0x23AC, 0x23AD};

// Codes below 0x100 index the tables directly: 'a' (0x61) takes kSymbolLow[65], U+03B1. Higher
// characters go through code page 1250 first: U+0141 becomes 0xA3 and then U+2264.
char16_t SymbolChar(char16_t c) {
    int code = c;
    if (c >= 0x100) {
        // A title typed in code page 1250 holds the Symbol font's upper half as that code page's letters.
        const QByteArray b = ToCp1250(QString(QChar(c)));
        // c is above 0xFF here, so a '?' can only mean that the code page has no such character.
        if (b.size() != 1 || b.at(0) == '?') return c;
        // Without uchar, a signed char would make codes from 0x80 up negative and miss the upper
        // table.
        code = uchar(b.at(0));
    }
    char16_t u = 0;
    if (code >= 0x20 && code <= 0x7E) u = kSymbolLow[code - 0x20];
    else if (code >= 0xA0 && code <= 0xFE) u = kSymbolHigh[code - 0xA0];
    return u ? u : c;
}

short Clamp(short v, short lo, short hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

int NextTitleSegment(QString& rest, QString& piece) {
    const qsizetype p = rest.indexOf(QLatin1Char('\\'));
    if (p < 0) {
        piece = rest;
        rest.clear();
        return MarkupNone;
    }
    int code = MarkupNone;
    if (p + 1 < rest.size()) {
        const qsizetype k = kEscapes.indexOf(rest.at(p + 1));
        if (k >= 0) code = int(k);
    }
    piece = rest.left(p);
    if (code == MarkupBackslash) piece += QLatin1Char('\\');
    // Both escape characters are dropped even when the letter is unknown; a lone backslash at the
    // end vanishes too.
    rest = p + 2 < rest.size() ? rest.mid(p + 2) : QString();
    return code;
}

QString SymbolToUnicode(const QString& text) {
    QString out = text;
    for (QChar& c : out) c = QChar(SymbolChar(c.unicode()));
    return out;
}

// The separator is refused because ParseRegistryValue splits the stored titles at it. An empty
// title passes.
bool TitleAcceptable(const QString& title) {
    if (title.contains(LayoutSeparator)) return false;
    // A title is one line: a line break or another control character would not survive a layout file; a
    // TAB does.
    for (const QChar c : title)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F) return false;
    return true;
}

// RegistryValue stores the user factor and offset in this form, and ParseRegistryValue reads them
// back with ParseStoredNumber, so the two must stay compatible.
QString LayoutNumberText(float value) { return LocaleDecimals(FloatToStr(double(value))); }

QByteArray TListHeaderFormatCol::RtfTitleText(short row, int symbolFont) const {
    QString rest = TitleText(row);
    QByteArray out;
    bool group = false;
    bool symbol = false;
    while (!rest.isEmpty()) {
        QString piece;
        const int code = NextTitleSegment(rest, piece);
        // The piece precedes its escape, so it is written in the style still in force, before code
        // changes it.
        out += RtfEscapedText(symbol ? SymbolToUnicode(piece) : piece);
        if (code == MarkupEndTitle) break;
        if (code == MarkupSuper || code == MarkupSub || code == MarkupSymbol) {
            if (group) out += '}';
            out += code == MarkupSuper ? QByteArray("{\\super ")
                   : code == MarkupSub ? QByteArray("{\\sub ")
                                       : "{\\f" + QByteArray::number(symbolFont) + ' ';
            group = true;
            symbol = code == MarkupSymbol;
        } else if (code == MarkupPlain) {
            if (group) out += '}';
            group = false;
            symbol = false;
        }
    }
    // Closes the group of a title that ends, or meets the end mark, without returning to plain
    // text.
    if (group) out += '}';
    return out;
}

QList<TListHeaderFormatCol::TitleRun> TListHeaderFormatCol::SpreadsheetTitleRuns(short row) const {
    QList<TitleRun> runs;
    TitleRun::Kind open = TitleRun::Plain;
    QString rest = TitleText(row);
    bool symbol = false;
    // A raised run ends a lowered one and the other way round; a run of the same kind goes on.
    while (!rest.isEmpty()) {
        QString piece;
        const int code = NextTitleSegment(rest, piece);
        if (symbol) piece = SymbolToUnicode(piece);
        if (!piece.isEmpty()) {
            // Escapes that leave the kind alone, such as a doubled backslash, must not split the
            // text into several runs.
            if (!runs.isEmpty() && runs.last().kind == open) runs.last().text += piece;
            else runs.append({open, piece});
        }
        if (code == MarkupEndTitle) break;
        switch (code) {
            case MarkupSuper:
                open = TitleRun::Sup;
                symbol = false;
                break;
            case MarkupSub:
                open = TitleRun::Sub;
                symbol = false;
                break;
            case MarkupSymbol: symbol = true; break;
            case MarkupPlain:
                open = TitleRun::Plain;
                symbol = false;
                break;
            default: break;
        }
    }
    return runs;
}

QString TListHeaderFormatCol::SpreadsheetTitle(short row, QString& markup) const {
    QString plain;
    markup.clear();
    for (const TitleRun& run : SpreadsheetTitleRuns(row)) {
        plain += run.text;
        if (run.kind == TitleRun::Plain) markup += run.text;
        else if (run.kind == TitleRun::Sup) markup += QStringLiteral("<Sup>") + run.text + QStringLiteral("</Sup>");
        else markup += QStringLiteral("<Sub>") + run.text + QStringLiteral("</Sub>");
    }
    return plain;
}

QString TListHeaderFormatCol::FormatValue(float value) const {
    // The test is on the value before conversion, so a zero shows as a dash even if the offset
    // would make it non-zero.
    if (!ShowZeros && value == 0) return QStringLiteral("-");
    // A user-defined column replaces the unit conversion: factor 2 and offset 1 turn 3 into 7.
    const float v = UserDefined ? float(value * UserFactor + UserOffset) : Lines[1].ConvertValue(value);
    QString text = FloatToStrF(double(v), FloatFormat, Clamp(Precision, 1, 18), Clamp(Digits, 0, 18));
    return LocaleDecimals(text);
}

QByteArray TListHeaderFormat::RtfTitle(const QByteArray& paragraphFormat, int symbolFont) const {
    if (ColumnCount == 0) return QByteArray();
    QByteArray out = "\\trowd\\trgaph71\\trleft-71";
    long sum = 0;
    for (short p = 0; p < ColumnCount; ++p) {
        const TListHeaderFormatCol* col = GetColumn(p);
        if (!col || !col->Visible) continue;
        // \cellx takes the cell's right edge, not its width, so the widths add up: 10 and 15 give
        // \cellx1000 and \cellx2500.
        sum += long(col->Width) * 100;
        out += "\\cellx" + QByteArray::number(qlonglong(sum));
    }
    out += "\\pard\\plain " + paragraphFormat + "\\intbl ";
    // All title rows share the one row definition written above.
    for (short j = 0; j < TitleRows; ++j) {
        for (short p = 0; p < ColumnCount; ++p) {
            const TListHeaderFormatCol* col = GetColumn(p);
            // This must skip the same columns as the first loop, or the cells would no longer
            // match the \cellx edges.
            if (!col || !col->Visible) continue;
            out += col->TitleAlignment == 1 ? "\\qr " : col->TitleAlignment == 2 ? "\\qc " : "\\ql ";
            out += col->RtfTitleText(j, symbolFont);
            out += "\\cell ";
        }
        out += "\\row ";
    }
    return out;
}

// Column titles and values: the title markup into RTF and spreadsheet text, symbol-font runs, the RTF
// escaping of titles, and formatted cell values with units, user factors and offsets.
#include "foundation/Listheaderformat.h"
#include "foundation/Rtftext.h"
#include "foundation/Units.h"
#include "Columnstestsupport.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
TListHeaderFormatCol TitledColumn(const QString& line0, const QString& line1 = QString()) {
    TListHeaderFormatCol c;
    c.Lines[0].Text = line0;
    c.Lines[1].Text = line1;
    return c;
}
}  // namespace

TEST(ColumnTitle, NextTitleSegmentSplitsTheMarkup) {
    struct Case {
        const char* text;
        const char* piece;
        int code;
        const char* rest;
    };
    const Case cases[] = {
        {"p\\; (nyomás)", "p", 5, " (nyomás)"}, {"a\\\\b", "a\\", 4, "b"},       {"[m\\u3\\p/h]", "[m", 0, "3\\p/h]"},
        {"k\\dv\\p", "k", 1, "v\\p"},            {"\\fD\\p", "", 2, "D\\p"},      {"x\\qy", "x", 6, "y"},
        {"plain", "plain", 6, ""},                {"end\\", "end", 6, ""},
    };
    for (const Case& c : cases) {
        // rest is input and output at once: the call shortens it, so a caller can pass it in again
        // to get the next piece.
        QString rest = QString::fromUtf8(c.text), piece;
        EXPECT_EQ(NextTitleSegment(rest, piece), c.code) << c.text;
        EXPECT_EQ(piece, QString::fromUtf8(c.piece)) << c.text;
        EXPECT_EQ(rest, QString::fromUtf8(c.rest)) << c.text;
    }
}

TEST(ColumnTitle, TitlesAsRtfAndSpreadsheetText) {
    struct Case {
        const char* title;
        const char* rtf;
        const char* plain;
        const char* markup;
    };
    const Case cases[] = {
        {"[m\\u3\\p/h]", "[m{\\super 3}/h]", "[m3/h]", "[m<Sup>3</Sup>/h]"},
        {"k\\dv\\p", "k{\\sub v}", "kv", "k<Sub>v</Sub>"},
        {"V\\; (térfogatáram)", "V", "V", "V"},
        {"ΣΔp", "\\u931?\\u916?p", "ΣΔp", "ΣΔp"},
        {"\\fDp\\p x", "{\\f3 \\u916?\\u960?} x", "Δπ x", "Δπ x"},  // symbol-font run through the Unicode table
        {"a\\ub\\dc", "a{\\super b}{\\sub c}", "abc", "a<Sup>b</Sup><Sub>c</Sub>"},
        {"{x}\\\\y", "\\{x\\}\\\\y", "{x}\\y", "{x}\\y"},  // a user's braces cannot break the RTF
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const TListHeaderFormatCol col = TitledColumn(QString::fromUtf8(c.title));
        // The 3 is the font number that a symbol run selects, as in "{\f3 ".
        EXPECT_EQ(col.RtfTitleText(0, 3), QByteArray(c.rtf)) << c.title;
        QString markup;
        EXPECT_EQ(col.SpreadsheetTitle(0, markup), QString::fromUtf8(c.plain)) << c.title;
        EXPECT_EQ(markup, QString::fromUtf8(c.markup)) << c.title;
    }
    // With UserDefined set, the user's title replaces the text in Lines, so "template" must not
    // show up in either result.
    TListHeaderFormatCol user = TitledColumn("template");
    user.UserDefined = true;
    user.UserTitles[0] = "Q}{\\rtf";  // "\\r" is an unknown escape: dropped as markup
    EXPECT_EQ(user.RtfTitleText(0, 3), QByteArray("Q\\}\\{tf"));
    EXPECT_EQ(user.TitleText(0), "Q}{\\rtf");
    EXPECT_EQ(EscapeRtf("a\\b{c}"), "a\\\\b\\{c\\}");
    EXPECT_EQ(RtfUnicodeText(QString::fromUtf8("ő€")), "\\u337?\\u8364?");
}

TEST(ColumnTitle, RtfTitleBlock) {
    TListHeaderFormat f;
    // A format without columns gives no RTF at all, not even an empty row.
    EXPECT_EQ(f.RtfTitle("\\fs16 ", 3), QByteArray());
    f.TitleRows = 2;
    TListHeaderFormatCol a = TitledColumn("V\\; (x)", "[m\\u3\\p/h]");
    a.Width = 20;
    a.TitleAlignment = 2;
    TListHeaderFormatCol hidden = TitledColumn("H");
    hidden.Visible = false;
    TListHeaderFormatCol b = TitledColumn("N", "");
    b.Width = 10;
    b.TitleAlignment = 1;
    f.Columns = {a, hidden, b};
    f.Order = {0, 1, 2};
    f.ColumnCount = 3;
    // The \cellx values are right edges added up at 100 per unit of width: 20 gives 2000, 20 + 10
    // gives 3000. The hidden column adds neither an edge nor a cell. The empty second title of the
    // last column still writes its \cell, so both rows match the two edges. The passed font size
    // comes after \plain, which would otherwise reset it.
    EXPECT_EQ(f.RtfTitle("\\fs16 ", 3),
              QByteArray("\\trowd\\trgaph71\\trleft-71\\cellx2000\\cellx3000\\pard\\plain \\fs16 \\intbl "
                         "\\qc V\\cell \\qr N\\cell \\row \\qc [m{\\super 3}/h]\\cell \\qr \\cell \\row "));
}

TEST(ColumnTitle, FormattedValues) {
    // The measurements are state shared between tests, so they are reset and loaded anew before
    // the cases refer to them by name.
    ResetMeasurementsForTest();
    LoadMeasurements();
    struct Case {
        const char* format;
        const char* measurement;
        const char* unitText;
        short chosen;  // -2: keep the template's unit
        bool user;
        float factor, offset, value;
        const char* text;
    };
    // A capital letter shows zero as "-", a small one as a number. For "f" the digit after the
    // point counts decimals, for "e" and "g" the least number of exponent digits: "4.2e" turns
    // 1500 into "1.500E+03". An exact half such as 12.25 rounds up to 12.3. A user factor applies
    // before the offset: 3 * 2 + 1 is 7, while the other order would give 8.
    const Case cases[] = {
        {"I", "", "", -2, false, 1, 0, 0, "-"},
        {"i", "", "", -2, false, 1, 0, 0, "0"},
        {"5.1f", "", "", -2, false, 1, 0, 0, "0.0"},
        {"5.1F", "", "", -2, false, 1, 0, 0, "-"},
        {"5.1f", "", "", -2, false, 1, 0, 12.25f, "12.3"},
        {"5.0f", "Pressure", "[Pa]", 1, false, 1, 0, 12600, "13"},
        {"5.2f", "Pressure", "[Pa]", 1, false, 1, 0, 12600, "12.60"},
        {"5.1f", "Temperature", "[°C]", 2, false, 1, 0, 20, "68.0"},
        {"5.1f", "Flow", "[m\\u3\\p/h]", 3, false, 1, 0, 36, "10.0"},
        {"5.1f", "Flow", "[m\\u3\\p/h]", -2, false, 1, 0, 36, "36.0"},
        {"5.1f", "", "", -2, true, 1000, 0, 0.5f, "500.0"},
        {"5.1f", "Pressure", "[Pa]", 1, true, 2, 1, 3, "7.0"},  // user-defined: the unit plays no part
        {"5.3g", "", "", -2, false, 1, 0, 1234567, "1.2346E006"},
        {"4.2e", "", "", -2, false, 1, 0, 1500, "1.500E+03"},
        {"3.1f", "", "", -2, false, 1, 0, 123456, "123456.0"},  // wider than the precision: still fixed
        {"5.3f", "", "", -2, false, 1, 0, 100000, "100000.000"},
    };
    for (const Case& c : cases) {
        TListHeaderFormatCol col;
        col.ParseFormat(c.format, 0);
        col.Lines[1].MeasurementID = c.measurement;
        col.Lines[1].Text = QString::fromUtf8(c.unitText);
        // ResolveDefaultUnit takes no arguments, so the measurement and the title text with its
        // unit must be set before it. The chosen unit comes last: 12600 in [Pa] is then shown in
        // unit 1 as 12.60.
        col.Lines[1].ResolveDefaultUnit();
        if (c.chosen != -2) col.Lines[1].SetChosenUnit(c.chosen);
        col.UserDefined = c.user;
        col.UserFactor = c.factor;
        col.UserOffset = c.offset;
        EXPECT_EQ(col.FormatValue(c.value), QString::fromUtf8(c.text)) << c.format << " " << c.value;
    }
    // Tables show the user's decimal separator.
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    TListHeaderFormatCol col;
    col.ParseFormat("5.1f", 0);
    col.UserDefined = true;
    col.UserFactor = 1000;
    EXPECT_EQ(col.FormatValue(0.5f), "500,0");
    // Without this, later tests that expect a decimal point would get a comma. The check above is
    // an EXPECT, so this line runs even when it fails.
    QLocale::setDefault(QLocale::c());
}

TEST(ColumnTitle, FormatCodes) {
    const char* codes[] = {"s", "i", "I", "c", "5.1f", "5.3F", "6.2e", "7.3E", "5.1g", "4.0G"};
    for (const char* code : codes) {
        TListHeaderFormatCol col;
        // ParseFormat returns how many characters it read from the given position, here the whole
        // code, and FormatCode must write the same code back.
        EXPECT_EQ(col.ParseFormat(code, 0), qsizetype(strlen(code)));
        EXPECT_EQ(col.FormatCode(), code);
    }
    TListHeaderFormatCol col;
    // For "c" the capital has no meaning of its own: it is written back small, and zeros stay
    // visible, unlike with "I" or "F".
    col.ParseFormat("C", 0);
    EXPECT_EQ(col.FormatCode(), "c");
    EXPECT_TRUE(col.ShowZeros);
    // The column still holds the format read from "C", so the 0 shows that an unknown code resets
    // it instead of leaving the old one.
    col.ParseFormat("x", 0);
    EXPECT_EQ(col.NumberFormat, 0);
}

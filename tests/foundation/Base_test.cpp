// Shared helpers: cutting, escaping, search keys, point names, colour marks, node ids, XML attributes.
#include "foundation/Base.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

#include <QDomDocument>
#include <algorithm>
#include <gtest/gtest.h>

#include <random>

// CutToken takes its text by reference and leaves the remainder in it, so each row lists both the
// token returned and the rest. The blanks around the cut are trimmed just when a delimiter is
// found: "a = b = c" gives "a" and "b = c", while " no delimiter " comes back whole with its
// blanks and the rest is empty.
TEST(Base, CuttingTokens) {
    struct Case {
        QString text, delimiter, result, rest;
    };
    const Case tokens[] = {
        {"a = b = c", "=", "a", "b = c"},
        {" no delimiter ", "=", " no delimiter ", ""},
        {"key:: value ", "::", "key", "value"},
        {"=x", "=", "", "x"},
    };
    for (const auto& c : tokens) {
        QString text = c.text;
        EXPECT_EQ(CutToken(text, c.delimiter), c.result) << c.text.toStdString();
        EXPECT_EQ(text, c.rest) << c.text.toStdString();
    }
    // Here the delimiter string is a set of characters, not a sequence: "a,b;c" is cut at the
    // comma although ";" is listed first. Unlike CutToken, the piece keeps its blanks, as " a "
    // shows.
    const Case atDelimiter[] = {
        {" a ;b,c", ";,", " a ", "b,c"},
        {"a,b;c", ";,", "a", "b;c"},
        {"plain", ";,", "plain", ""},
        {"", ";", "", ""},
    };
    for (const auto& c : atDelimiter) {
        QString text = c.text;
        EXPECT_EQ(CutAtDelimiter(text, c.delimiter), c.result) << c.text.toStdString();
        EXPECT_EQ(text, c.rest) << c.text.toStdString();
    }
}

TEST(Base, EscapingStoredTexts) {
    EXPECT_EQ(EscapeText(QStringLiteral("a\nb\rc\td\\e")), QStringLiteral("a\\nb\\rc\\td\\\\e"));
    struct Case {
        QString escaped, text;
    };
    const Case unescape[] = {
        {"\\x", "\\x"},         // an unknown escape keeps its backslash
        {"end\\", "end\\"},     // so does a backslash at the end
        {"\\\\n", "\\n"},       // an escaped backslash followed by n
        {"\\n\\r\\t", "\n\r\t"},
    };
    for (const auto& c : unescape) EXPECT_EQ(UnescapeText(c.escaped), c.text) << c.escaped.toStdString();
    // Every text survives the round trip, however its backslashes and control characters fall.
    std::mt19937 gen(5);
    // The alphabet holds a backslash together with n, r and t as well as the real control
    // characters, so random texts often contain pairs that look like escapes. The fixed seed makes
    // a failure repeatable.
    const QString alphabet = QStringLiteral("ab\\nrt\n\r\t ");
    for (int i = 0; i < 2000; ++i) {
        QString t;
        // The length is drawn once, in the loop's initialiser, and lies between 0 and 11, so empty
        // texts are covered too.
        for (int k = gen() % 12; k > 0; --k) t += alphabet[gen() % alphabet.size()];
        ASSERT_EQ(UnescapeText(EscapeText(t)), t) << t.toStdString();
    }
}

TEST(Base, SearchKeysAndPointNames) {
    EXPECT_EQ(SearchKey(QString::fromUtf8("Őr utca 5")), QStringLiteral("ORUTCA5"));
    EXPECT_EQ(SearchKey(QString::fromUtf8("árvíztűrő tükörfúrógép")), QStringLiteral("ARVIZTUROTUKORFUROGEP"));
    EXPECT_EQ(SearchKey(QStringLiteral("a\tb")), QStringLiteral("A\tB"));  // only blanks are removed

    // The setting is shared by the whole process, so the test sets it before each use and leaves
    // it off for the tests that follow.
    SetConvertPointNames(false);
    EXPECT_EQ(ConvertPointName(QString::fromUtf8("\t Pince ablak \r\n")), QStringLiteral("Pince ablak"));
    SetConvertPointNames(true);
    // With conversion on, the name is upper-cased and its inner blank goes too; with it off, just
    // the surrounding white space is trimmed.
    EXPECT_EQ(ConvertPointName(QString::fromUtf8(" Pince ablak ")), QStringLiteral("PINCEABLAK"));
    SetConvertPointNames(false);
}

TEST(Base, ColorMarks) {
    struct Case {
        QString text;
        int mark;
        QString rest;
    };
    const Case cases[] = {
        {"\\greenish", 2, "ish"},
        {"\\red12", 1, "12"},
        {"\\blue", 3, ""},
        {"x\\red", 0, "x\\red"},  // only a leading mark counts
        {"\\Red", 0, "\\Red"},
    };
    for (const auto& c : cases) {
        QString rest;
        EXPECT_EQ(ColorMarkOf(c.text, &rest), c.mark) << c.text.toStdString();
        EXPECT_EQ(rest, c.rest);
        // StringWithoutColor has to agree with the rest that ColorMarkOf hands out, also when
        // there is no mark and the rest is the whole text.
        EXPECT_EQ(StringWithoutColor(c.text), c.rest);
    }
}

TEST(Base, NodeIds) {
    EXPECT_EQ(NodeDataToId(IdToNodeData(42)), 42);
    // A node without data reads as NoId, which callers can test with IsNoId.
    EXPECT_EQ(NodeDataToId(QVariant()), NoId);
    EXPECT_TRUE(IsNoId(NodeDataToId(QVariant())));
    EXPECT_EQ(IndexToId(0), -1);
    EXPECT_EQ(IdToIndex(7), 7);
}

TEST(Base, XmlAttributes) {
    TVQLanguages languages;
    // The messages compared further down are built from these two texts.
    languages.SetTextForTest("IDS_WRONGVALUE", "WRONG");
    languages.SetTextForTest("IDS_EXPRESSIONERROR", "EXPR:");
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        R"(<e f="2,5" d="0.1" expr="2*3" s="-12" big="40000" i="123456" bad="x" name="a\tb" empty=""/>)")));
    const QDomElement e = doc.documentElement();

    // The start value -1 differs from the expected one, so a read that leaves the variable
    // untouched is noticed.
    float f = -1;
    ReadXmlFloat(e, "f", f);
    // A decimal comma is accepted: "2,5" reads as 2.5.
    EXPECT_EQ(f, 2.5f);
    double d = -1;
    ReadXmlDouble(e, "d", d);
    // 0.1f widened to double is about 0.10000000149, so a comparison with plain 0.1 would fail.
    EXPECT_EQ(d, double(0.1f));  // through single precision
    ReadXmlDouble(e, "expr", d);
    EXPECT_EQ(d, 6.0);
    ReadXmlFloat(e, "missing", f);
    // A missing attribute leaves the variable as it was, here 2.5 from the first read.
    EXPECT_EQ(f, 2.5f);

    int16_t s = 0;
    ReadXmlShort(e, "s", s);
    EXPECT_EQ(s, -12);
    int32_t i = 0;
    ReadXmlInt(e, "i", i);
    EXPECT_EQ(i, 123456);
    uint32_t u = 9;
    ReadXmlLong(e, "i", u);
    EXPECT_EQ(u, 123456u);

    QString text = "kept";
    ReadXmlString(e, "missing", text);
    EXPECT_EQ(text, "kept");
    ReadXmlString(e, "empty", text);
    // An attribute that is present but empty does overwrite the old text; a missing one does not.
    EXPECT_EQ(text, "");
    // The XML stands in a raw string literal, so the attribute holds a backslash and a t, and they
    // come back without being unescaped.
    EXPECT_EQ(XmlAttributeText(e, "name"), "a\\tb");
    EXPECT_EQ(XmlAttributeText(e, "missing"), "");

    try {
        ReadXmlFloat(e, "bad", f);
        FAIL();
    } catch (const Exception& ex) {
        EXPECT_EQ(ex.Message(), "EXPR:x");
    }
    try {
        ReadXmlShort(e, "big", s);  // does not fit 16 bits
        FAIL();
    } catch (const Exception& ex) {
        EXPECT_EQ(ex.Message(), "WRONG 40000");
    }
    EXPECT_THROW(ReadXmlInt(e, "bad", i), Exception);
    // "2,5" is refused as an integer rather than cut to 2.
    EXPECT_THROW(ReadXmlInt(e, "f", i), Exception);
    // The refused read of 40000 must not have touched s, which still holds -12 from the first
    // read.
    EXPECT_EQ(s, -12);
}

TEST(Base, NamesWithNumbersCompareInNumberOrder) {
    // Runs of digits compare by value, so W9-2 comes before W9-10. The long numbers would not fit
    // a signed 64-bit integer, and the leading zeros of the first must not count.
    const QStringList ordered = {"Ablak 0099999999999999999999", "Ablak 100000000000000000000", "Akna", "W9-2",
                                 "W9-10", "W9-19", "W10-1", "W10-1a"};
    QStringList shuffled = {ordered[4], ordered[7], ordered[2], ordered[0], ordered[6], ordered[3], ordered[5], ordered[1]};
    // std::sort needs a strict order, hence "< 0": equal names must give false.
    std::sort(shuffled.begin(), shuffled.end(), [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
    EXPECT_EQ(shuffled, ordered);
    EXPECT_EQ(NaturalCompare("x", "x"), 0);
    EXPECT_LT(NaturalCompare("x", "x1"), 0);
    EXPECT_GT(NaturalCompare("x2", "x"), 0);
}

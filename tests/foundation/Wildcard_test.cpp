// Wildcard matching with full backtracking, case-free keys, the 32-token limit, separators and replacement.
#include "foundation/Wildcard.h"

#include <gtest/gtest.h>

namespace {
// One row for the matcher. With exact false, case and accents are ignored, so ÁB finds ab, but
// spaces still count.
struct MatchCase {
    const char* pattern;
    const char* text;
    bool exact;
    bool matches;
};
}  // namespace

TEST(Wildcard, MatchesWithFullBacktracking) {
    // An asterisk stands for at least one character, so ab* rejects ab and * rejects the empty
    // text. The row of many asterisks has no b to end on: every split fails, which makes it the
    // costly case for backtracking.
    const MatchCase cases[] = {
        {"*", "x", true, true},          {"*", "", true, false},         {"a?c", "abc", true, true},
        {"a?c", "ac", true, false},      {"a?c", "abbc", true, false},   {"*b", "abb", true, true},
        {"a*b", "axbyb", true, true},    {"*b*", "abb", true, true},     {"ab*", "ab", true, false},
        {"ab*", "abc", true, true},      {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true, false},
        {"*-*", "a-b-c", true, true},    {"ÁB", "ab", false, true},      {"ÁB", "a b", false, false},
        {"ÁB", "ab", true, false},       {"Ab", "AB", true, false},      {"szoba*", "Szoba 12", false, true},
        {"", "", true, true},            {"", "a", true, false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(WildcardMatch(QString::fromUtf8(c.text), QString(), nullptr, QString::fromUtf8(c.pattern), QString(),
                                c.exact),
                  c.matches)
            << c.pattern << " / " << c.text;
    // Only the first 32 tokens count: 32 question marks and an x match every text of 32 characters.
    const QString pattern = QString(32, QLatin1Char('?')) + QLatin1Char('x');
    EXPECT_TRUE(WildcardMatch(QString(32, QLatin1Char('k')), QString(), nullptr, pattern, QString(), true));
    // The x is the 33rd token and is dropped, yet the pattern must still cover the whole text, so
    // a 33rd character has nothing to match it.
    EXPECT_FALSE(WildcardMatch(QString(33, QLatin1Char('k')), QString(), nullptr, pattern, QString(), true));
}

TEST(Wildcard, ReplacesInTheOrderOfTheSearchWildcards) {
    QString out = QStringLiteral("untouched");
    // The asterisk takes abc and the question mark takes 1; the replacement puts them back around
    // the underscore.
    EXPECT_EQ(WildcardMatchEx("abc-1", QString(), &out, "*-?", "*_?", true), WildcardResult::Match);
    EXPECT_EQ(out, QStringLiteral("abc_1"));
    // The replacement must use the wildcards in the order of the search. Here the question mark
    // comes first, so the text matches but cannot be rebuilt, and out receives the original.
    EXPECT_EQ(WildcardMatchEx("x-1", QString(), &out, "*-?", "?-*", true), WildcardResult::ReplaceFailed);
    EXPECT_EQ(out, QStringLiteral("x-1"));
    EXPECT_EQ(WildcardMatchEx("Pince 1", QString(), &out, "Pince *", "Alagsor *", true), WildcardResult::Match);
    EXPECT_EQ(out, QStringLiteral("Alagsor 1"));
    // A longer asterisk found by backtracking gives its characters to the replacement.
    EXPECT_EQ(WildcardMatchEx("abb", QString(), &out, "*b", "[*]", true), WildcardResult::Match);
    EXPECT_EQ(out, QStringLiteral("[ab]"));
    EXPECT_EQ(WildcardMatchEx("abc", QString(), &out, "a*", "", true), WildcardResult::Match);
    EXPECT_EQ(out, QString());
    // Without a match, out is still written, with the original text.
    EXPECT_EQ(WildcardMatchEx("xyz", QString(), &out, "a*", "b*", true), WildcardResult::NoMatch);
    EXPECT_EQ(out, QStringLiteral("xyz"));
}

TEST(Wildcard, ASeparatorSplitsTheTextIntoTwoMatchedParts) {
    QString out = QStringLiteral("untouched");
    // The text lacks the separator, so it fails before any matching and, unlike a plain mismatch,
    // leaves out untouched.
    EXPECT_FALSE(WildcardMatch("ax", " - ", &out, "a*", "b*", true));
    EXPECT_EQ(out, QStringLiteral("untouched"));
    EXPECT_TRUE(WildcardMatch("ax - ay", " - ", &out, "a*", "b*", true));
    EXPECT_EQ(out, QStringLiteral("bx - by"));
    // The second part does not match a* and is carried over unchanged; the match of the first part
    // is enough for true here.
    EXPECT_TRUE(WildcardMatch("ax - zz", " - ", &out, "a*", "b*", true));
    EXPECT_EQ(out, QStringLiteral("bx - zz"));
}

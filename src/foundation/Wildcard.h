// WildcardMatch: matching of names against patterns with two wildcards, with an optional replacement.
//
// A pattern is cut into tokens: every "?" and every "*" is a token of its own, every maximal run of other
// characters one literal token; only the first 32 tokens of a search pattern take part. "?" stands for
// exactly one character, "*" for one or more. Matching backtracks fully: "*b" matches "abb". Without exact
// comparison literals are compared by their search keys (SearchKey: upper case, accents plain, no blanks)
// over as many characters of the text as the literal has.
//
// A replacement pattern is built from its tokens in order: a literal is copied, a "?" takes the character
// that the next unused "?" of the search pattern matched and a "*" the characters of the next unused "*".
// A replacement whose wildcards come in another order than the search pattern's cannot be built.
#pragma once
#include <QString>

enum class WildcardResult { NoMatch, Match, ReplaceFailed };

// Matches text against search. With a separator, text must contain it: the parts before and after its
// first occurrence are matched (and replaced) on their own, and out becomes left, separator, right; the
// result is a match when either part matched. Without one the whole text is matched. out (when given)
// receives the replacement on a match, the text itself on no match; it is not touched when text lacks the
// separator. ReplaceFailed: the replacement could not be built (counts as no match).
WildcardResult WildcardMatchEx(const QString& text, const QString& separator, QString* out, const QString& search,
                               const QString& replace, bool exact);
// True on a match (ReplaceFailed counts as false).
bool WildcardMatch(const QString& text, const QString& separator, QString* out, const QString& search,
                   const QString& replace, bool exact);

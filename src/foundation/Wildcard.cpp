// The token matcher behind WildcardMatch: a depth-first search over (token, position) that lets each "*"
// take one character more on every retry, with the failed states remembered so that a pattern of many
// asterisks stays linear in the states.
#include "foundation/Wildcard.h"

#include "foundation/Base.h"

#include <vector>

namespace {
// This cap bounds both the recursion depth of Match and the size of its table of failed states.
// Matching ends after the 32nd token as if the pattern stopped there; the tokens of a replacement
// are not cut.
constexpr int kMaxTokens = 32;

struct Token {
    enum Kind { Literal, One, Many } kind = Literal;
    QString text;
};

// The pattern "a?*bc" becomes Literal "a", One, Many, Literal "bc". Neighbouring asterisks stay
// separate tokens, so "**" needs at least two characters. An empty pattern gives no tokens and
// matches only empty text.
std::vector<Token> Tokenize(const QString& pattern) {
    std::vector<Token> tokens;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('?')) {
            tokens.push_back({Token::One, {}});
        } else if (c == QLatin1Char('*')) {
            tokens.push_back({Token::Many, {}});
        } else if (!tokens.empty() && tokens.back().kind == Token::Literal) {
            tokens.back().text += c;
        } else {
            tokens.push_back({Token::Literal, QString(c)});
        }
    }
    return tokens;
}

class Matcher {
public:
    // text and tokens are held by reference and must outlive the matcher. n_ is declared before
    // lens_ and failed_ because both take their size from it. The extra column in failed_ is for
    // the position just behind the last character.
    Matcher(const QString& text, const std::vector<Token>& tokens, bool exact)
        : text_(text), tokens_(tokens), exact_(exact), n_(std::min<size_t>(tokens.size(), kMaxTokens)),
          lens_(n_, 0), failed_((n_ + 1) * size_t(text.size() + 1), 0) {}

    bool Run() { return Match(0, 0); }
    const std::vector<int>& Lengths() const { return lens_; }

private:
    // The lengths are compared before the keys, so the literal "a b" does not match the text "ab"
    // even without exact comparison, although blanks do not count in the keys.
    bool LiteralAt(const QString& literal, int pos) const {
        if (pos + literal.size() > text_.size()) return false;
        const QString part = text_.mid(pos, literal.size());
        return exact_ ? part == literal : SearchKey(part) == SearchKey(literal);
    }

    // Tells whether the tokens from k on cover the text from pos exactly to its end. With "*b" on
    // "abb" the asterisk first takes "a", the literal then ends at position 2 and fails; on the
    // retry it takes "ab" and lens_ becomes 2, 1. Success returns at once through all levels, so
    // lens_ keeps the lengths of the successful path.
    bool Match(size_t k, int pos) {
        const int length = int(text_.size());
        if (k == n_) return pos == length;
        // The reference stays valid through the recursion because failed_ is never resized after
        // construction.
        char& failed = failed_[k * size_t(length + 1) + size_t(pos)];
        if (failed) return false;
        const Token& t = tokens_[k];
        if (t.kind == Token::Literal) {
            if (LiteralAt(t.text, pos)) {
                lens_[k] = int(t.text.size());
                if (Match(k + 1, pos + lens_[k])) return true;
            }
        } else if (t.kind == Token::One) {
            if (pos < length) {
                lens_[k] = 1;
                if (Match(k + 1, pos + 1)) return true;
            }
        } else {
            // One character at least; the shortest take first, a longer one on every retry.
            for (int take = 1; pos + take <= length; ++take) {
                lens_[k] = take;
                if (Match(k + 1, pos + take)) return true;
            }
        }
        // The outcome depends on k and pos alone, so a state that failed once can be refused when
        // another path reaches it.
        failed = 1;
        return false;
    }

    const QString& text_;
    const std::vector<Token>& tokens_;
    bool exact_;
    size_t n_;
    std::vector<int> lens_;
    std::vector<char> failed_;
};

// Builds the replacement from the match; false when its wildcards come in another order.
bool BuildReplacement(const QString& text, const std::vector<Token>& search, const std::vector<int>& lens,
                      const std::vector<Token>& replace, QString& out) {
    out.clear();
    size_t k = 0;
    int pos = 0;
    // lens has one entry for each search token that took part, so this count, not search.size(),
    // limits k.
    const size_t n = lens.size();
    for (const Token& r : replace) {
        if (r.kind == Token::Literal) {
            out += r.text;
            continue;
        }
        while (k < n && search[k].kind == Token::Literal) pos += lens[k++];
        if (k >= n) continue;  // the search tokens ran out: nothing to add
        const Token::Kind wanted = r.kind;
        if (search[k].kind != wanted) return false;
        // With search "*-?", text "ab-c" and replacement "*?", the lengths are 2, 1, 1: "ab" is
        // copied, the loop above steps over "-" to position 3, and "c" follows.
        out += text.mid(pos, lens[k]);
        pos += lens[k++];
    }
    return true;
}

WildcardResult MatchPart(const QString& text, QString* out, const std::vector<Token>& search,
                         const std::vector<Token>& replace, bool exact) {
    Matcher m(text, search, exact);
    if (!m.Run()) {
        if (out) *out = text;
        return WildcardResult::NoMatch;
    }
    if (out) {
        // Built aside, so that out never receives half a replacement.
        QString built;
        if (!BuildReplacement(text, search, m.Lengths(), replace, built)) {
            *out = text;
            return WildcardResult::ReplaceFailed;
        }
        *out = built;
    }
    return WildcardResult::Match;
}
}  // namespace

WildcardResult WildcardMatchEx(const QString& text, const QString& separator, QString* out, const QString& search,
                               const QString& replace, bool exact) {
    const std::vector<Token> s = Tokenize(search);
    const std::vector<Token> r = out ? Tokenize(replace) : std::vector<Token>();
    if (separator.isEmpty()) return MatchPart(text, out, s, r, exact);
    const qsizetype at = text.indexOf(separator);
    if (at < 0) return WildcardResult::NoMatch;
    QString left, right;
    const WildcardResult a = MatchPart(text.left(at), out ? &left : nullptr, s, r, exact);
    const WildcardResult b = MatchPart(text.mid(at + separator.size()), out ? &right : nullptr, s, r, exact);
    // One failed part voids the replacement of both, and the caller gets the whole text back.
    if (a == WildcardResult::ReplaceFailed || b == WildcardResult::ReplaceFailed) {
        if (out) *out = text;
        return WildcardResult::ReplaceFailed;
    }
    // A part that did not match comes back unchanged: "ab-cd" with separator "-", search "a*" and
    // replacement "x*" gives "xb-cd" and counts as a match.
    if (out) *out = left + separator + right;
    return a == WildcardResult::Match || b == WildcardResult::Match ? WildcardResult::Match : WildcardResult::NoMatch;
}

bool WildcardMatch(const QString& text, const QString& separator, QString* out, const QString& search,
                   const QString& replace, bool exact) {
    return WildcardMatchEx(text, separator, out, search, replace, exact) == WildcardResult::Match;
}

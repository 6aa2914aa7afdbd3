// Numeric input and arithmetic expressions; the rules are described in Arithmetic.h.
#include "foundation/Arithmetic.h"

#include "foundation/Base.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

#include <QLocale>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Thrown inside the evaluation; the constructor turns every failure into its error text.
struct ExpressionFailure {};

[[noreturn]] void Fail() { throw ExpressionFailure{}; }

// Rounds to single precision; false when the value lies beyond the single-precision range or is NaN.
bool ToSingle(double d, float& out) {
    if (std::isnan(d)) return false;
    // Above this a value rounds to infinity; below it to at most the largest float.
    const double limit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    if (std::fabs(d) >= limit) return false;
    out = std::fabs(d) > FLT_MAX ? std::copysign(FLT_MAX, d) : static_cast<float>(d);
    return true;
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The longest leading decimal number of t, as the C library's string-to-double conversion reads it (decimal
// forms only); nothing convertible gives 0. False when the number lies beyond the range of double.
bool LeadingNumber(const QString& t, double& out) {
    out = 0;
    qsizetype i = 0;
    const qsizetype n = t.size();
    std::string s;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        if (t[i] == QLatin1Char('-')) s += '-';
        ++i;
    }
    std::string intDigits, fracDigits;
    while (i < n && IsDigit(t[i])) intDigits += char(t[i++].unicode());
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && IsDigit(t[i])) fracDigits += char(t[i++].unicode());
    }
    if (intDigits.empty() && fracDigits.empty()) return true;
    s += (intDigits.empty() ? std::string("0") : intDigits) + "." + (fracDigits.empty() ? std::string("0") : fracDigits);
    long exponent = 0;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        bool negative = false;
        if (j < n && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-'))) negative = t[j++] == QLatin1Char('-');
        if (j < n && IsDigit(t[j])) {
            while (j < n && IsDigit(t[j])) {
                if (exponent < 100000) exponent = exponent * 10 + (t[j].unicode() - '0');
                ++j;
            }
            if (negative) exponent = -exponent;
            s += "e" + std::to_string(exponent);
        }
    }
    double d = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small: tell them apart by the decimal magnitude of the first significant digit.
        const size_t firstInt = intDigits.find_first_not_of('0');
        long magnitude;
        if (firstInt != std::string::npos) {
            magnitude = static_cast<long>(intDigits.size() - firstInt) + exponent;
        } else {
            const size_t firstFrac = fracDigits.find_first_not_of('0');
            if (firstFrac == std::string::npos) return true;  // all zeros
            magnitude = -static_cast<long>(firstFrac) + exponent;
        }
        if (magnitude > 0) return false;
        out = 0;
        return true;
    }
    if (res.ec != std::errc()) return true;
    out = d;
    return true;
}

[[noreturn]] void RaiseWrongValue(const QString& text) {
    throw Exception(LangText(QStringLiteral("IDS_WRONGVALUE")) + QLatin1Char(' ') + text);
}

// One parse and evaluation of a text (the whole input, or the inside of a parenthesised group).
class Evaluation {
public:
    // The value of text in single precision; throws ExpressionFailure.
    static float Evaluate(const QString& text) {
        if (text.isEmpty()) return 0;
        Evaluation e;
        e.Parse(TrimText(text));
        return e.Reduce();
    }

private:
    using Op = TArithmeticExpression::OperatorTypes;

    void Parse(const QString& t) {
        const qsizetype n = t.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = t[i];
            if (IsDigit(c)) {
                number_ += c;
            } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
                if (separator_) Fail();
                number_ += c;
                separator_ = true;
            } else if (c == QLatin1Char('e') || c == QLatin1Char('E')) {
                if (exponent_ || i == n - 1) Fail();
                number_ += c;
                if (t[i + 1] == QLatin1Char('-') || t[i + 1] == QLatin1Char('+')) number_ += t[++i];
                exponent_ = true;
            } else if (c == QLatin1Char(' ')) {
                if (CompleteNumber() && operands_.size() != operators_.size() + 1) Fail();
            } else if (c == QLatin1Char('(')) {
                if (!number_.isEmpty() || operands_.size() != operators_.size()) Fail();
                qsizetype depth = 1, j = i + 1;
                for (; j < n; ++j) {
                    if (t[j] == QLatin1Char('(')) ++depth;
                    if (t[j] == QLatin1Char(')') && --depth == 0) break;
                }
                if (j >= n) Fail();
                operands_.push_back(Evaluate(t.mid(i + 1, j - i - 1)));
                i = j;
            } else if (c == QLatin1Char('+')) {
                Operator(Op::Plus);
            } else if (c == QLatin1Char('-')) {
                Operator(Op::Minus);
            } else if (c == QLatin1Char('*') || c == QChar(0x00D7)) {
                Operator(Op::Multiply);
            } else if (c == QLatin1Char('/') || c == QChar(0x00F7)) {
                Operator(Op::Divide);
            } else {
                Fail();  // ')' outside a group and every other character
            }
        }
        CompleteNumber();
        if (operands_.size() != operators_.size() + 1) Fail();
    }

    // Converts a pending number; true when there was one.
    bool CompleteNumber() {
        if (TrimText(number_).isEmpty()) return false;
        operands_.push_back(StrToValue(number_, ValueMode::PlainNumber, false));
        number_.clear();
        separator_ = false;
        exponent_ = false;
        return true;
    }

    void Operator(Op op) {
        if (CompleteNumber() && operands_.size() != operators_.size() + 1) Fail();
        if (operands_.empty()) {
            if (op != Op::Plus && op != Op::Minus) Fail();
            operands_.push_back(0);  // a leading sign: -5 is 0 - 5
            operators_.push_back(op);
            return;
        }
        operators_.push_back(op);
        if (operands_.size() != operators_.size()) Fail();
    }

    // Multiply and divide first, then plus and minus, each pass left to right.
    float Reduce() {
        for (int pass = 0; pass < 2; ++pass) {
            size_t i = 0;
            while (i < operators_.size()) {
                const Op op = operators_[i];
                const bool mine = pass == 0 ? (op == Op::Multiply || op == Op::Divide) : (op == Op::Plus || op == Op::Minus);
                if (!mine) {
                    ++i;
                    continue;
                }
                const double l = operands_[i], r = operands_[i + 1];
                double result = 0;
                switch (op) {
                case Op::Plus: result = l + r; break;
                case Op::Minus: result = l - r; break;
                case Op::Multiply: result = l * r; break;
                case Op::Divide:
                    if (r == 0) Fail();
                    result = l / r;
                    break;
                }
                float single = 0;
                if (!ToSingle(result, single)) Fail();
                operands_[i] = single;
                operands_.erase(operands_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                operators_.erase(operators_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        return operands_[0];
    }

    std::vector<float> operands_;
    std::vector<Op> operators_;  // operator i stands between operand i and operand i + 1
    QString number_;
    bool separator_ = false;
    bool exponent_ = false;
};

}  // namespace

TArithmeticExpression::TArithmeticExpression(const QString& text) {
    try {
        value_ = Evaluation::Evaluate(text);
    } catch (...) {
        errorText_ = LangText(QStringLiteral("IDS_EXPRESSIONERROR")) + text;
    }
}

float StrToValue(const QString& text, int mode, bool allowEmpty) {
    if (allowEmpty && text.isEmpty()) return 0;
    float value = 0;
    if (mode == ValueMode::PlainNumber) {
        QString t = text;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        if (t.isEmpty()) return 0;
        const QChar first = t[0];
        if (first != QLatin1Char('.') && first != QLatin1Char('+') && first != QLatin1Char('-') && !IsDigit(first))
            RaiseWrongValue(t);
        double d = 0;
        if (!LeadingNumber(t, d) || !ToSingle(d, value)) RaiseWrongValue(t);  // beyond single precision
        return value;
    }
    const TArithmeticExpression expression(text);
    if (!expression.ErrorText().isEmpty()) throw Exception(expression.ErrorText());
    if (!ToSingle(expression.Value(), value)) RaiseWrongValue(text);
    bool wrong = false;
    switch (mode) {
    case ValueMode::Positive: wrong = value <= 0; break;
    case ValueMode::NonNegative: wrong = value < 0; break;
    case ValueMode::Negative: wrong = value >= 0; break;
    case ValueMode::NonPositive: wrong = value > 0; break;
    default: break;
    }
    if (wrong) RaiseWrongValue(text);
    return value;
}

namespace {
// The value of one of the formatter's texts for NaN and the infinities; false for any other text.
bool NonFiniteText(const QString& text, double& value) {
    if (text == QLatin1String("NAN")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else if (text == QLatin1String("INF")) {
        value = std::numeric_limits<double>::infinity();
    } else if (text == QLatin1String("-INF")) {
        value = -std::numeric_limits<double>::infinity();
    } else {
        return false;
    }
    return true;
}
}  // namespace

float StoredTextToValue(const QString& text, int mode) {
    double special = 0;
    if ((mode == ValueMode::Any || mode == ValueMode::PlainNumber) && NonFiniteText(text, special))
        return static_cast<float>(special);
    return StrToValue(text, mode, false);
}

double StoredTextToDouble(const QString& text) {
    double value = 0;
    if (NonFiniteText(text, value)) return value;
    try {
        return StrToValue(text, ValueMode::Any, false);
    } catch (const Exception&) {
        // A plain number beyond single precision is kept as it stands; anything else is refused as before.
        QString t = text.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        value = QLocale::c().toDouble(t, &ok);
        if (ok && std::isfinite(value)) return value;
        throw;
    }
}

// Numeric input: every number a user types and every number read back as text goes through StrToValue.
// It takes a plain decimal number with "," or "." as separator, or a small arithmetic expression (+ - * /,
// × ÷ and parentheses, as in 2*3,5+1), checks the sign the field demands and raises Exception on a bad entry:
//   malformed expression:  text of IDS_EXPRESSIONERROR immediately followed by the input;
//   wrong value or sign:   text of IDS_WRONGVALUE, a blank and the input.
// All values pass through single precision. Parsing never depends on the C locale.
#pragma once
#include <QString>

// Modes of StrToValue.
namespace ValueMode {
constexpr int Any = 0;          // expression, any value
constexpr int Positive = 1;     // expression, > 0
constexpr int NonNegative = 2;  // expression, >= 0
constexpr int Negative = 3;     // expression, < 0
constexpr int NonPositive = 4;  // expression, <= 0
constexpr int PlainNumber = 5;  // a plain number only, no sign check
}  // namespace ValueMode

// Evaluates an expression at once; never raises. Multiply and divide bind before plus and minus, each level
// left to right; a sign is allowed only at the start of the expression or of a parenthesised group; an empty
// text (and an empty group "()") counts as 0. Division by zero and results outside single precision fail.
class TArithmeticExpression {
public:
    enum OperatorTypes { Plus = 0, Minus = 1, Multiply = 2, Divide = 3 };

    explicit TArithmeticExpression(const QString& text);
    // Meaningful only when ErrorText() is empty.
    double Value() const { return value_; }
    // Empty on success, else the text of IDS_EXPRESSIONERROR followed by the input.
    const QString& ErrorText() const { return errorText_; }

private:
    double value_ = 0;
    QString errorText_;
};

// The value of text (rounded to single precision); raises Exception as described above. With allowEmpty an
// empty text gives 0 without a sign check. A plain number beyond single precision is a wrong value.
float StrToValue(const QString& text, int mode, bool allowEmpty = false);

// A number read back from a file that the program writes (XML attributes and contents): what StrToValue
// takes, and also the texts the number formatter gives for NaN and the infinities ("NAN", "INF", "-INF"), so
// that whatever an export writes reads back to the same value. Those three pass only in the modes Any and
// PlainNumber; every other text is StrToValue's.
float StoredTextToValue(const QString& text, int mode);
// The same for a double field; a plain number beyond single precision (a mass flow of a diverged
// calculation) is not refused but kept in double precision.
double StoredTextToDouble(const QString& text);

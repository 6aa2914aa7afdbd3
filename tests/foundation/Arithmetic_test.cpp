// Numeric input: plain numbers and expressions, sign modes, the two error texts, and independence of the
// C locale.
#include "foundation/Arithmetic.h"
#include "foundation/Vqlanguages.h"
#include "platform/Exception.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>

namespace {

class ArithmeticTest : public ::testing::Test {
protected:
    // StrToValue is not handed a language object, so it has to find this one by itself. Both texts
    // are short and differ, which lets the tests tell from a message which kind of error was
    // raised.
    void SetUp() override {
        languages_.SetTextForTest("IDS_EXPRESSIONERROR", "EXPR:");
        languages_.SetTextForTest("IDS_WRONGVALUE", "WRONG");
    }
    TVQLanguages languages_;
};

// The value, or the error message.
struct Outcome {
    std::optional<float> value;
    QString message;
};
// Turns the exception into a plain result, so that one table can hold good and failing inputs.
// Exactly one of the two parts is filled, unless the exception has an empty message.
Outcome Evaluate(const QString& text, int mode, bool allowEmpty = false) {
    try {
        return {StrToValue(text, mode, allowEmpty), {}};
    } catch (const Exception& e) {
        return {std::nullopt, e.Message()};
    }
}

}  // namespace

TEST_F(ArithmeticTest, ValuesAndErrors) {
    const QString expr = QStringLiteral("expr");
    const QString wrong = QStringLiteral("wrong");
    struct Case {
        QString input;
        // The modes this row is run with. As the rows show, 0 takes any sign, 1 wants a value
        // above zero, 2 zero or above, 3 below zero and 4 zero or below. Mode 5 reads a plain
        // number instead of an expression and stops at the first character that does not fit, so
        // "12abc" gives 12.
        std::vector<int> modes;
        // A double, though results are single precision: the comparison is exact, so a row whose
        // decimal text has no exact float must name the rounded one, as double(0.1f) does.
        std::optional<double> value;  // empty: the error kind below
        QString error = {};
    };
    // For expressions whose result is not negative, so that the sign check of mode 2 must let them
    // through unchanged.
    const std::vector<int> anyExpr = {0, 2};
    const Case cases[] = {
        {"", {0, 2, 4, 5}, 0.0},
        {"", {1, 3}, std::nullopt, wrong},
        {"   ", {0}, std::nullopt, expr},
        {"   ", {5}, std::nullopt, wrong},
        {"2,5", {0, 5}, 2.5},
        {"1,5e3", anyExpr, 1500.0},
        {"2E-3", anyExpr, double(0.002f)},
        {"0.1", {0, 5}, double(0.1f)},  // 0.100000001490116
        {"-5", {0, 3, 4}, -5.0},
        {"+5", anyExpr, 5.0},
        {"2*-3", {0}, std::nullopt, expr},
        {"2*(-3)", {0}, -6.0},
        {"*5", {0}, std::nullopt, expr},
        {"--5", {0}, std::nullopt, expr},
        {"2+3*4", anyExpr, 14.0},
        {"(2+3)*4", anyExpr, 20.0},
        {"2-3-4", {0}, -5.0},
        {"8/2/2", anyExpr, 2.0},
        {QString::fromUtf8("6\xC3\x97" "2\xC3\xB7" "4"), anyExpr, 3.0},
        {"2 + 3", anyExpr, 5.0},
        {"2 3", {0}, std::nullopt, expr},
        {"2(3)", {0}, std::nullopt, expr},
        {"(2)(3)", {0}, std::nullopt, expr},
        {"(2)3", {0}, std::nullopt, expr},
        {"()", {0, 2}, 0.0},
        {"( )", {0}, std::nullopt, expr},
        {"(2", {0}, std::nullopt, expr},
        {"2)", {0}, std::nullopt, expr},
        {"((1+2)*3)", anyExpr, 9.0},
        {"1/0", {0}, std::nullopt, expr},
        {"0/0", {0}, std::nullopt, expr},
        {"1.2.3", {0}, std::nullopt, expr},
        {"1e5e2", {0}, std::nullopt, expr},
        {"1e", {0}, std::nullopt, expr},
        {"1e+", anyExpr, 1.0},
        {".", anyExpr, 0.0},
        {"5.", anyExpr, 5.0},
        {"1e5.5", anyExpr, 100000.0},
        {"e5", {0}, std::nullopt, expr},  // a number token that the plain reader refuses
        {"2\t+3", {0}, std::nullopt, expr},
        {"3,5", {5}, 3.5},
        {"12abc", {5}, 12.0},
        {"abc", {5}, std::nullopt, wrong},
        {" 5", {5}, std::nullopt, wrong},
        {" 5 ", {0}, 5.0},
        {"0", {1}, std::nullopt, wrong},
        {"0", {2, 4}, 0.0},
        {"-0,5", {4}, -0.5},
        {"-0,5", {1, 2}, std::nullopt, wrong},
        {"3", {3, 4}, std::nullopt, wrong},
        // single-precision range: a plain number beyond it is a wrong value, a result beyond it fails the
        // expression
        {"3.4e38", {0, 5}, 3.4e38f},
        {"1e39", {5}, std::nullopt, wrong},
        {"-1e39", {5}, std::nullopt, wrong},
        {"1e400", {5}, std::nullopt, wrong},
        {QString(400, QLatin1Char('9')), {5}, std::nullopt, wrong},
        {"1e39", {0}, std::nullopt, expr},
        {"1e30*1e30", {0}, std::nullopt, expr},
        {"1e-50", {5}, 0.0},
        {"1e-400", {5}, 0.0},
        {"0x10", {5}, 0.0},  // decimal forms only
        {"-inf", {5}, 0.0},
    };
    for (const auto& c : cases) {
        for (int mode : c.modes) {
            const Outcome o = Evaluate(c.input, mode);
            const std::string where = "input [" + c.input.toStdString() + "] mode " + std::to_string(mode);
            if (c.value) {
                // Has to end the test when there is no value, since the next line reads it.
                ASSERT_TRUE(o.value.has_value()) << where << ": " << o.message.toStdString();
                EXPECT_EQ(double(*o.value), *c.value) << where;
            } else if (c.error == expr) {
                // The two errors differ in form: the expression text is joined directly to the
                // input, while the wrong-value text is followed by a blank. A row without a value
                // and without the expression mark is checked as a wrong value.
                EXPECT_EQ(o.message, "EXPR:" + c.input) << where;
            } else {
                // In plain-number mode the message shows the text after the comma replacement.
                QString shown = c.input;
                if (mode == 5) shown.replace(',', '.');
                EXPECT_EQ(o.message, "WRONG " + shown) << where;
            }
        }
    }
    // An empty text with allowEmpty is 0 without the sign check.
    EXPECT_EQ(Evaluate("", 1, true).value, 0.0f);
    EXPECT_EQ(Evaluate("", 3, true).value, 0.0f);
    // allowEmpty helps just an empty text; anything else is still parsed, and a letter is no
    // expression.
    EXPECT_EQ(Evaluate("x", 1, true).message, "EXPR:x");
}

// The class keeps its error as a text to be asked for, while StrToValue throws. The good case
// works out as 2 * 3.5 + 1 = 8, so the comma is a decimal point here too.
TEST_F(ArithmeticTest, ExpressionObjectNeverRaises) {
    const TArithmeticExpression ok("2*3,5+1");
    EXPECT_TRUE(ok.ErrorText().isEmpty());
    EXPECT_DOUBLE_EQ(ok.Value(), 8.0);
    const TArithmeticExpression bad("abc");
    EXPECT_EQ(bad.ErrorText(), QStringLiteral("EXPR:abc"));
}

TEST_F(ArithmeticTest, MissingTextsLeaveOnlyTheInput) {
    // This newer object takes the place of the fixture's one while it lives, and it has neither
    // error text. What remains of the wrong-value message is the blank and the input, and of the
    // expression message the input alone.
    TVQLanguages empty;
    empty.SetTextForTest("IDS_OTHER", "x");
    EXPECT_EQ(Evaluate("0", 1).message, QStringLiteral(" 0"));
    EXPECT_EQ(Evaluate("2)", 0).message, QStringLiteral("2)"));
}

namespace {
// Sets a locale with a decimal comma for the scope, building one with localedef into a temporary folder
// when the system has none installed.
class CommaLocale {
public:
    CommaLocale() {
        // Copied at once into a string, because a later setlocale call may overwrite the buffer it
        // returned.
        saved_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"hu_HU.UTF-8", "de_DE.UTF-8", "hu_HU.utf8", "de_DE.utf8"})
            if (Try(name)) return;
        if (!dir_.isValid()) return;
        const QString cmd = "localedef -i hu_HU -f UTF-8 " + dir_.path() + "/hu_HU.UTF-8 >/dev/null 2>&1";
        if (std::system(cmd.toLocal8Bit().constData()) != 0) return;
        const char* old = std::getenv("LOCPATH");
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        // The flag beside it tells a variable that was unset from one that was empty.
        if (old) oldLocPath_ = old;
        hadLocPath_ = old != nullptr;
        setenv("LOCPATH", dir_.path().toLocal8Bit().constData(), 1);
        changedLocPath_ = true;
        Try("hu_HU.UTF-8");
    }
    ~CommaLocale() {
        // Done in any case, even when no suitable locale was found, since a failed search may have
        // switched the locale too. The folder is removed after this body, when LOCPATH no longer
        // points to it.
        std::setlocale(LC_ALL, saved_.c_str());
        if (changedLocPath_) {
            if (hadLocPath_)
                setenv("LOCPATH", oldLocPath_.c_str(), 1);
            else
                unsetenv("LOCPATH");
        }
    }
    bool Active() const { return active_; }
    const std::string& Name() const { return name_; }

private:
    bool Try(const char* name) {
        if (!std::setlocale(LC_ALL, name)) return false;
        // A locale can be installed and still use a point. It stays set when this returns false,
        // and the next name or the destructor replaces it.
        if (std::localeconv()->decimal_point[0] != ',') return false;
        active_ = true;
        name_ = name;
        return true;
    }
    std::string saved_, name_, oldLocPath_;
    bool active_ = false, changedLocPath_ = false, hadLocPath_ = false;
    QTemporaryDir dir_;
};
}  // namespace

TEST_F(ArithmeticTest, ParsingIgnoresTheCLocale) {
    CommaLocale locale;
    if (!locale.Active()) GTEST_SKIP() << "no locale with a decimal comma is available (nor localedef)";
    // Under this locale the C library itself reads "2.5" as 2.
    ASSERT_EQ(std::strtod("2.5", nullptr), 2.0) << locale.Name();
    EXPECT_EQ(StrToValue("2.5", 0), 2.5f);
    EXPECT_EQ(StrToValue("2,5", 0), 2.5f);
    EXPECT_EQ(StrToValue("1.5e3", 5), 1500.0f);
    // The last input joins a comma, an operator and the sign check of mode 1: 1.25 * 4 is 5, which
    // is above zero.
    EXPECT_EQ(StrToValue("1,25*4", 1), 5.0f);
}

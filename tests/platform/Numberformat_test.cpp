// The number formatter's texts, pinned in one table: rounding at .5 on the binary value, the switch to
// scientific form, the fixed form's fallback, negative zero, extreme values and the special values.
#include "platform/Numberformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Numberformat, Texts) {
    enum Form { G = 0, E = 1, F = 2, Unknown = 9 };
    struct Case {
        double v;
        int form, precision, digits;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        // general: significant digits, trailing zeros removed
        {0, G, 15, 0, "0"},
        {-0.0, G, 15, 0, "0"},
        {1, G, 15, 0, "1"},
        {-1.5, G, 15, 0, "-1.5"},
        {0.1, G, 15, 0, "0.1"},
        {0.1, G, 18, 0, "0.100000000000000006"},
        {double(0.1f), G, 7, 0, "0.1"},
        {double(0.1f), G, 15, 0, "0.100000001490116"},
        {1.0 / 3, G, 15, 0, "0.333333333333333"},
        {0.1 + 0.2, G, 15, 0, "0.3"},
        // rounding half away from zero on the binary value's decimals
        {2.675, G, 3, 0, "2.67"},        // stored as 2.67499..
        {1.0000005, G, 7, 0, "1.000001"},  // stored as 1.00000050..07
        {0.125, G, 2, 0, "0.13"},        // an exact tie
        {-0.125, G, 2, 0, "-0.13"},
        {0.375, G, 2, 0, "0.38"},
        {2.5, G, 1, 0, "3"},
        {-2.5, G, 1, 0, "-3"},
        {1234.5, G, 4, 0, "1235"},
        {9.9995, G, 4, 0, "9.999"},
        {0.5, G, 0, 0, "0.5"},  // precision below 1 is taken as 1
        // the switch to scientific form
        {0.0001, G, 15, 0, "0.0001"},
        {0.00012345, G, 4, 0, "0.0001234"},
        {0.00001, G, 15, 0, "1E-5"},
        {0.0000123456, G, 3, 0, "1.23E-5"},
        {1e20, G, 15, 0, "1E20"},
        {1e20, G, 7, 3, "1E020"},
        {1.5e-10, G, 7, 2, "1.5E-10"},
        {1234567, G, 7, 0, "1234567"},
        {12345678, G, 7, 0, "1.234568E7"},
        {-12345678, G, 7, 0, "-1.234568E7"},
        {9999999.6, G, 7, 0, "1E7"},
        {999999.96, G, 7, 0, "1000000"},
        {100, G, 2, 0, "1E2"},
        {1e15, G, 15, 0, "1E15"},
        {123456789012345, G, 15, 0, "123456789012345"},
        {1.2345678901234568e20, G, 15, 0, "1.23456789012346E20"},
        {1.7976931348623157e308, G, 15, 0, "1.79769313486232E308"},
        {5e-324, G, 15, 0, "4.94065645841247E-324"},
        {1e-300, G, 7, 0, "1E-300"},
        // exponent: digits kept, sign always, minimum exponent digits
        {1234.5, E, 4, 2, "1.235E+03"},
        {0, E, 4, 2, "0.000E+00"},
        {-0.0, E, 3, 0, "0.00E+0"},
        {-0.00012345, E, 3, 3, "-1.23E-004"},
        {9.9995, E, 4, 2, "9.999E+00"},
        {9.99951, E, 4, 2, "1.000E+01"},
        {1e100, E, 1, 0, "1E+100"},
        {7, E, 1, 2, "7E+00"},
        {1.5, E, 3, 9, "1.50E+0000"},  // at most four exponent digits are asked for
        // fixed: decimals after rounding to significant digits; a value wider than the precision keeps its
        // integer digits and decimals (never the exponent form), up to 15 significant digits
        {1.23456, F, 3, 4, "1.2300"},
        {1.23456, F, 15, 2, "1.23"},
        {2.675, F, 15, 2, "2.67"},
        {0.125, F, 15, 2, "0.13"},
        {1.005, F, 15, 2, "1.00"},
        {-0.001, F, 15, 2, "0.00"},
        {-0.006, F, 15, 2, "-0.01"},
        {0.006, F, 15, 2, "0.01"},
        {-0.0, F, 15, 2, "0.00"},
        {0.5, F, 15, 0, "1"},
        {1234.5, F, 15, 0, "1235"},
        {123.456, F, 5, 3, "123.460"},
        {99.996, F, 4, 2, "100.00"},
        {1e-10, F, 7, 3, "0.000"},
        {12345678, F, 7, 2, "12345678.00"},
        {100000, F, 5, 3, "100000.000"},
        {123456.789, F, 5, 1, "123456.8"},
        {99999.5, F, 5, 0, "100000"},
        {1e20, F, 15, 2, "100000000000000000000.00"},
        {-1.2345678901234567e25, F, 5, 2, "-12345678901234600000000000.00"},
        {1, F, 15, 25, "1.000000000000000000"},  // at most 18 decimals
        // special values, whatever the form
        {std::nan(""), G, 15, 0, "NAN"},
        {inf, E, 4, 2, "INF"},
        {-inf, F, 15, 2, "-INF"},
        // an unknown form code is the general form
        {1.5, Unknown, 7, 3, "1.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStrF(c.v, c.form, c.precision, c.digits), QString::fromLatin1(c.text))
            << "value " << c.v << " form " << c.form << " precision " << c.precision << " digits " << c.digits;
    }
    EXPECT_EQ(FloatToStr(1.0 / 3), QStringLiteral("0.333333333333333"));
    EXPECT_EQ(FormatGeneral(2.5e-7, 7), QStringLiteral("2.5E-7"));
    EXPECT_EQ(FormatFixed(3.14159, 7, 3), QStringLiteral("3.142"));
    EXPECT_EQ(FormatExponent(3.14159, 3, 2), QStringLiteral("3.14E+00"));
}

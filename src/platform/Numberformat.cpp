// The number formatter; the forms are described in Numberformat.h.
#include "platform/Numberformat.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// A rounded decimal: value = 0.d1d2d3... * 10^point, digits without trailing zeros; no digits means zero.
struct Decimal {
    std::string digits;
    int point = 0;
    bool negative = false;
};

// The decimal significand and exponent of a >= 0 with `count` significant digits, correctly rounded by the
// library (no locale involved): a = d.ddd * 10^exp10.
void SignificantDigits(double a, int count, std::string& digits, int& exp10) {
    char buf[1100];
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, count - 1);
    const std::string text(buf, res.ptr);
    const size_t e = text.find('e');
    digits.clear();
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits += text[i];
    exp10 = std::stoi(text.substr(e + 1));
}

// Rounds |v| half away from zero to at most maxSignificant significant digits and at most maxDecimals digits
// after the decimal point. The decision digit is taken from a wide expansion; only when that expansion reads
// exactly ...5000.. (a tie or a value just below one) is the exact expansion of the binary value consulted.
Decimal ToDecimal(double v, int maxSignificant, int maxDecimals) {
    Decimal d;
    d.negative = std::signbit(v);
    const double a = std::fabs(v);
    if (a == 0) return d;
    constexpr int kWide = 40;
    std::string m;
    int exp10 = 0;
    SignificantDigits(a, kWide, m, exp10);
    const int point = exp10 + 1;
    const long keepByDecimals = static_cast<long>(point) + maxDecimals;
    const int keep = static_cast<int>(std::min<long>(maxSignificant, keepByDecimals));
    if (keep < 0) return d;  // below half a unit of the last decimal
    bool up = m[keep] >= '5';
    if (m[keep] == '5' && m.find_first_not_of('0', keep + 1) == std::string::npos) {
        // 767 significant digits hold the exact expansion of every double.
        std::string exact;
        int exactExp = 0;
        SignificantDigits(a, 800, exact, exactExp);
        up = exact[keep] >= '5';
    }
    std::string digits = m.substr(0, keep);
    d.point = point;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            if (digits.empty()) digits = "1";
            ++d.point;
        }
    }
    const size_t last = digits.find_last_not_of('0');
    digits.erase(last == std::string::npos ? 0 : last + 1);
    d.digits = digits;
    if (d.digits.empty()) d.point = 0;
    return d;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool Special(double v, QString& out) {
    if (std::isnan(v)) {
        out = QStringLiteral("NAN");
        return true;
    }
    if (std::isinf(v)) {
        out = v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
        return true;
    }
    return false;
}

std::string ExponentText(int exponent, int minDigits, bool plusSign) {
    std::string s = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(s.size()) < minDigits) s.insert(0, minDigits - s.size(), '0');
    if (exponent < 0) return "-" + s;
    return plusSign ? "+" + s : s;
}

// Digits of d written with the point in place; decimals pads with zeros to that many (-1: none added).
std::string PlainText(const Decimal& d, int decimals) {
    std::string intPart, frac;
    if (d.point <= 0) {
        intPart = "0";
        frac = std::string(-d.point, '0') + d.digits;
    } else {
        intPart = d.digits.substr(0, std::min<size_t>(d.point, d.digits.size()));
        if (static_cast<int>(intPart.size()) < d.point) intPart.append(d.point - intPart.size(), '0');
        if (static_cast<int>(d.digits.size()) > d.point) frac = d.digits.substr(d.point);
    }
    if (intPart.empty()) intPart = "0";
    if (decimals >= 0 && static_cast<int>(frac.size()) < decimals) frac.append(decimals - frac.size(), '0');
    return frac.empty() ? intPart : intPart + "." + frac;
}

std::string Signed(const Decimal& d, std::string text) { return d.negative && !d.digits.empty() ? "-" + text : text; }

}  // namespace

QString FormatGeneral(double v, int precision, int digits) {
    QString special;
    if (Special(v, special)) return special;
    precision = Clamp(precision, 1, 18);
    digits = Clamp(digits, 0, 4);
    const Decimal d = ToDecimal(v, precision, 1 << 20);
    if (d.digits.empty()) return QStringLiteral("0");
    std::string text;
    if (d.point > precision || d.point < -3) {
        text = d.digits.substr(0, 1);
        if (d.digits.size() > 1) text += "." + d.digits.substr(1);
        text += "E" + ExponentText(d.point - 1, digits, false);
    } else {
        text = PlainText(d, -1);
    }
    return QString::fromStdString(Signed(d, text));
}

QString FormatExponent(double v, int precision, int digits) {
    QString special;
    if (Special(v, special)) return special;
    precision = Clamp(precision, 1, 18);
    digits = Clamp(digits, 0, 4);
    const Decimal d = ToDecimal(v, precision, 1 << 20);
    std::string mantissa = d.digits.empty() ? std::string("0") : d.digits;
    mantissa.append(precision - mantissa.size(), '0');
    std::string text = mantissa.substr(0, 1);
    if (precision > 1) text += "." + mantissa.substr(1);
    text += "E" + ExponentText(d.digits.empty() ? 0 : d.point - 1, digits, true);
    return QString::fromStdString(Signed(d, text));
}

QString FormatFixed(double v, int precision, int digits) {
    QString special;
    if (Special(v, special)) return special;
    precision = Clamp(precision, 1, 18);
    digits = Clamp(digits, 0, 18);
    Decimal d = ToDecimal(v, precision, digits);
    // A value whose integer part needs more digits than the precision keeps every integer digit (and its
    // decimals): a fixed column never turns into the exponent form. Beyond 15 significant digits (or the
    // precision, when larger), which is what a double holds, the digits are written as zeros.
    if (d.point > precision) d = ToDecimal(v, std::min(d.point + digits, std::max(precision, 15)), digits);
    return QString::fromStdString(Signed(d, PlainText(d, digits)));
}

QString FloatToStrF(double v, int format, int precision, int digits) {
    switch (format) {
    case 1:
        return FormatExponent(v, precision, digits);
    case 2:
        return FormatFixed(v, precision, digits);
    default:
        return FormatGeneral(v, precision, digits);
    }
}

QString FloatToStr(double v) { return FormatGeneral(v, 15, 0); }

QString LocaleDecimals(QString text) {
    const QString point = QLocale().decimalPoint();
    if (point != QStringLiteral(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

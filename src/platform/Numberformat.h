// The one number formatter of the program: every table, report, log and XML writer formats floating-point
// values here, always with "." as the decimal separator (tables that show the user's separator replace it).
// The three forms are those of the classic float-to-text formats:
//
//  general   the value rounded to `precision` significant digits, trailing zeros removed, a "." only when
//            decimals follow; scientific ("1.234568E7", "1E-5") when the rounded value has more than
//            `precision` integer digits or is below 0.0001 in magnitude (more than three zeros after the point);
//            the exponent has no "+" and at least `digits` digits (0..4).
//  exponent  "d.ddddE+dd": `precision` significant digits with trailing zeros kept, an exponent sign always,
//            at least `digits` exponent digits (0..4).
//  fixed     `digits` decimals (0..18), the value first rounded to `precision` significant digits; a value
//            whose integer part needs more than `precision` digits keeps all of them and is rounded to
//            `digits` decimals only ("100000.000" for 100000 with precision 5 and 3 decimals), so that a
//            fixed form never turns into the exponent form.
//
// Rounding is half away from zero on the exact decimal expansion of the binary value (2.675 is stored as
// 2.67499.., so it gives 2.67 with three digits; 0.125 gives 0.13 with two). Precision is taken in 1..18.
// A value that rounds to zero, and negative zero, is written without a minus sign. NaN and the infinities
// are written "NAN", "INF" and "-INF". Nothing here depends on the C locale.
#pragma once
#include <QString>

QString FormatGeneral(double v, int precision, int digits = 0);
QString FormatFixed(double v, int precision, int digits);
QString FormatExponent(double v, int precision, int digits);
// format: 0 general, 1 exponent, 2 fixed; any other code is taken as general.
QString FloatToStrF(double v, int format, int precision, int digits);
// The general form with 15 significant digits.
QString FloatToStr(double v);
// text (written by the formatter, with ".") with the decimal separator of the default locale, as tables
// and dialogs show numbers to the user.
QString LocaleDecimals(QString text);

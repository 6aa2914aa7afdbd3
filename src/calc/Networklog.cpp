// The calculation log's switches and number forms (see Networklog.h).
#include "calc/Networklog.h"

#include "platform/Numberformat.h"
#include "project/Calcservices.h"

#include <charconv>
#include <cmath>

namespace {
// The function-local static is built at the first call, so a lookup can be installed even while
// other files' globals are still being initialized.
DebugFlagLookup& InstalledLookup() {
    static DebugFlagLookup lookup;
    return lookup;
}

// std::to_chars is locale-independent and rounds exactly as the C library's printf does.
QString ToCharsText(double v, std::chars_format format, int precision) {
    // The sign bit is read because a NaN compares false with every number, so v < 0 could not find
    // the minus.
    if (std::isnan(v)) return std::signbit(v) ? QStringLiteral("-nan") : QStringLiteral("nan");
    // The largest double in fixed form takes 309 digits before the point; with sign, point and 3
    // decimals that is 314 characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, format, precision);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}
}  // namespace

DebugFlagLookup SetDebugFlagLookup(DebugFlagLookup lookup) {
    // The moved-from function is left unspecified, so the assignment below must follow before any
    // lookup.
    DebugFlagLookup previous = std::move(InstalledLookup());
    InstalledLookup() = std::move(lookup);
    return previous;
}

bool CalcDebugFlagIsSet(const QString& name) {
    const DebugFlagLookup& lookup = InstalledLookup();
    // Calling an empty std::function would throw, hence the test.
    return lookup ? lookup(name) : false;
}

int ReadCalcLogFlags() {
    int flags = 0;
    if (CalcDebugFlagIsSet(QStringLiteral("Sections"))) flags |= CalcLogFlag::Sections;
    if (CalcDebugFlagIsSet(QStringLiteral("Iteration"))) flags |= CalcLogFlag::Iteration;
    if (CalcDebugFlagIsSet(QStringLiteral("LoopVolumes"))) flags |= CalcLogFlag::LoopVolumes;
    if (CalcDebugFlagIsSet(QStringLiteral("Matrix"))) flags |= CalcLogFlag::Matrix;
    if (CalcDebugFlagIsSet(QStringLiteral("Build"))) flags |= CalcLogFlag::Build;
    if (CalcDebugFlagIsSet(QStringLiteral("Volumes"))) flags |= CalcLogFlag::Volumes;
    return flags;
}

int CalcLogFlags() { return CalcLog().Flags; }

// A mask of several bits passes when any one is set.
bool CalcLogging(int flag) { return (CalcLog().Flags & flag) != 0 && CalcLog().Stream != nullptr; }

void CalcLogWrite(const QString& text) { CalcLog().Write(text); }

QString CFormatE6(double v) { return ToCharsText(v, std::chars_format::scientific, 6); }

QString CFormatF83(double v) {
    QString text = ToCharsText(v, std::chars_format::fixed, 3);
    // Pads only: -1.5 gives "-1.500" and gets two spaces, while 12345.678 keeps its nine
    // characters.
    if (text.size() < 8) text = QString(8 - text.size(), QLatin1Char(' ')) + text;
    return text;
}

QString LogNumber(double v) { return FormatGeneral(v, 6); }

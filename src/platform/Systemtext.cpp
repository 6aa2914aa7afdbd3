// The platform layer's texts (see Systemtext.h).
#include "platform/Systemtext.h"

#include "platform/Numberformat.h"

#include <cstring>

namespace {
// A local static is built on first use, so a formatter can be installed even while other static
// objects are being initialised.
PlatformTextFormatter& Formatter() {
    static PlatformTextFormatter formatter;
    return formatter;
}

// The fallback's markers: each "%s" takes the next argument.
QString FillFallback(const QString& text, const QStringList& args) {
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Inserted arguments are not scanned again, so a "%s" within a file name stays as it is. A
        // marker without an argument is kept: "%s: %s" with only "a" gives "a: %s".
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] == QLatin1Char('s') && next < args.size()) {
            out += args[next++];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

void SetPlatformTextFormatter(PlatformTextFormatter formatter) { Formatter() = std::move(formatter); }

QString PlatformText(const QString& key, const QString& fallback, const QStringList& args) {
    if (Formatter()) {
        // An empty answer means that the key is unknown, and the fallback is used.
        const QString text = Formatter()(key, args);
        if (!text.isEmpty()) return text;
    }
    return FillFallback(fallback, args);
}

// Numbers without a text of their own give the system's text.
// text keys: IDS_SYSERROR+1,2,5,12,13,16,17,20,21,27,28,30,36,40,122
QString SystemErrorText(int err) {
    return PlatformText(QStringLiteral("IDS_SYSERROR+") + QString::number(err), QString::fromUtf8(std::strerror(err)));
}

QString SizeText(qint64 bytes) {
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024) return QString::number(bytes) + QLatin1Char(' ') + PlatformText(QStringLiteral("IDS_BYTES"), QStringLiteral("bytes"));
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Stops at TB, the last entry of units, however large the value. For 3670016 bytes the value
    // is 3584 KB, then 3.5 with unit 1, which gives "3.5 MB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return FormatGeneral(value, value < 10 ? 2 : 4) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString ProblemSummary(const QStringList& problems, int shown) {
    // mid stops at the end of a shorter list, so the size comparison below tells whether any were
    // left out. Seven problems with shown at 5 end in "... and 2 more problems (7 in all)."
    const QStringList first = problems.mid(0, shown);
    QString text = first.join(QStringLiteral("\n\n"));
    if (problems.size() > first.size())
        text += QStringLiteral("\n\n") +
                PlatformText(QStringLiteral("IDS_MOREPROBLEMS"), QStringLiteral("... and %s more problems (%s in all)."),
                             {QString::number(problems.size() - first.size()), QString::number(problems.size())});
    return text;
}

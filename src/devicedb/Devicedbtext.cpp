// Message texts of the device database.
#include "devicedb/Devicedbtext.h"

#include "foundation/Vqlanguages.h"
#include "platform/Numberformat.h"

// Builds the user's texts from language keys; DeviceDBMessage and DescriptionTerm both fetch
// theirs through DeviceDBText, so the fallback applies to messages and labels alike.
QString DeviceDBText(const QString& key, const QString& fallback) {
    const QString text = LangText(key);
    return text.isEmpty() ? fallback : text;
}

QString ReplaceFirstPlaceholder(const QString& text, const QString& value, const QString& placeholder) {
    const qsizetype at = text.indexOf(placeholder);
    if (at < 0) return text;
    QString out = text;
    // Replaces just the one match found, so a placeholder inside value stays as it is.
    out.replace(at, placeholder.size(), value);
    return out;
}

QString DeviceDBMessage(const QString& key, const QString& fallback, std::initializer_list<QString> values) {
    return FillText(DeviceDBText(key, fallback), QStringList(values));
}

QString DescriptionTerm(const QString& key, const QString& fallback, double value, const QString& unit) {
    // Rounds before the separator is set: 998.23 becomes 998.2, shown as "998,2" with a decimal
    // comma.
    QString text = DeviceDBText(key, fallback) + QStringLiteral(": ") + LocaleDecimals(FormatGeneral(value, 4));
    if (!unit.isEmpty()) text += QLatin1Char(' ') + unit;
    return text;
}

QString JoinDescription(const QStringList& terms) { return terms.join(QStringLiteral("; ")); }

// Message texts of the device database.
#include "devicedb/Devicedbtext.h"

#include "foundation/Vqlanguages.h"

QString DeviceDBText(const QString& key, const QString& fallback) {
    const QString text = LangText(key);
    return text.isEmpty() ? fallback : text;
}

QString ReplaceFirstPlaceholder(const QString& text, const QString& value, const QString& placeholder) {
    const qsizetype at = text.indexOf(placeholder);
    if (at < 0) return text;
    QString out = text;
    out.replace(at, placeholder.size(), value);
    return out;
}

QString DeviceDBMessage(const QString& key, const QString& fallback, std::initializer_list<QString> values) {
    // Each value is put in after the previous one, so a value that itself holds "%s" is never filled again.
    const QString text = DeviceDBText(key, fallback);
    QString out;
    qsizetype from = 0;
    for (const QString& v : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0) break;
        out += text.mid(from, at - from) + v;
        from = at + 2;
    }
    return out + text.mid(from);
}

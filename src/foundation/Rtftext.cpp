// The RTF text escaper.
#include "foundation/Rtftext.h"

// Turns Qt text into RTF bytes in two steps whose order matters: escaping comes first, so the
// backslashes RtfUnicodeText adds for its own groups are not escaped again.
QString EscapeRtf(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QByteArray RtfUnicodeText(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 128)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(uint(u)) + '?';
    }
    return out;
}

QByteArray RtfEscapedText(const QString& text) { return RtfUnicodeText(EscapeRtf(text)); }

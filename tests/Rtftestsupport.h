// A structural check of RTF output: the bytes form one RTF document.
#pragma once
#include <QByteArray>
#include <QString>

// True when rtf starts with "{\rtf1", its groups are balanced and the first group closes exactly at the last
// byte, every byte is 7-bit (other characters as \uN with its "?" fallback), every control word is well
// formed and no "#KEY#" placeholder is left. why receives the first fault.
inline bool IsOneRtfDocument(const QByteArray& rtf, QString* why) {
    const auto fail = [why](const QString& text, qsizetype at) {
        if (why) *why = text + QStringLiteral(" at byte ") + QString::number(at);
        return false;
    };
    if (!rtf.startsWith("{\\rtf1")) return fail(QStringLiteral("no {\\rtf1 head"), 0);
    if (rtf.contains("#ID_") || rtf.contains("#IDS_")) return fail(QStringLiteral("placeholder left"), rtf.indexOf('#'));
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(rtf.at(i));
        if (c >= 0x80 || c == 0) return fail(QStringLiteral("raw byte %1").arg(c), i);
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth < 0) return fail(QStringLiteral("unbalanced }"), i);
            if (depth == 0 && i != rtf.size() - 1) return fail(QStringLiteral("document ends early"), i);
        } else if (c == '\\') {
            if (++i >= rtf.size()) return fail(QStringLiteral("backslash at the end"), i);
            const char n = rtf.at(i);
            if (!((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z'))) {
                if (n == '\'') i += 2;  // \'hh
                continue;               // a control symbol such as \{ \} \\ \*
            }
            const qsizetype word = i;
            while (i < rtf.size() && ((rtf.at(i) >= 'a' && rtf.at(i) <= 'z') || (rtf.at(i) >= 'A' && rtf.at(i) <= 'Z'))) ++i;
            const QByteArray name = rtf.mid(word, i - word);
            if (i < rtf.size() && rtf.at(i) == '-') ++i;
            const qsizetype digits = i;
            while (i < rtf.size() && rtf.at(i) >= '0' && rtf.at(i) <= '9') ++i;
            if (name == "u") {
                if (i == digits) return fail(QStringLiteral("\\u without a number"), word);
                if (i >= rtf.size() || rtf.at(i) != '?') return fail(QStringLiteral("\\u without its fallback"), word);
            }
            if (i < rtf.size() && rtf.at(i) != ' ') --i;  // the delimiter is not part of the word
        }
    }
    if (depth != 0) return fail(QStringLiteral("unclosed group"), rtf.size());
    return true;
}

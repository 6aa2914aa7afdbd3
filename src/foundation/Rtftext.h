// Text into RTF: the one escaper of the program. Every text that goes into RTF passes EscapeRtf (a backslash
// before "\", "{" and "}") and RtfUnicodeText (every UTF-16 code unit of 128 and above as "\uN?", N unsigned
// decimal), or both at once through RtfEscapedText.
#pragma once
#include <QByteArray>
#include <QString>

QString EscapeRtf(const QString& text);
// Non-ASCII as \uN?; does not escape backslashes or braces (for texts that already are RTF).
QByteArray RtfUnicodeText(const QString& text);
// Plain text as RTF: RtfUnicodeText(EscapeRtf(text)).
QByteArray RtfEscapedText(const QString& text);

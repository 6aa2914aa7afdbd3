// Code page 1250 (Central European), the fixed 8-bit code page of the program: old item strings, 8-bit
// device-database strings, the calculation log and the legacy language files use it. Never the C locale.
#pragma once
#include <QByteArray>
#include <QString>

QString FromCp1250(const QByteArray& bytes);
QString FromCp1250(const char* data, qsizetype size);
// Characters outside the code page become '?'.
QByteArray ToCp1250(const QString& text);
// True when every character of text has a code page 1250 byte.
bool FitsCp1250(const QString& text);

// Helpers shared by the tests: hex literals, source and build folders, a temporary folder per test.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

inline QByteArray Hex(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }
inline QString SourceDir() { return QStringLiteral(VISTREL_SOURCE_DIR); }
inline QString BinaryDir() { return QStringLiteral(VISTREL_BINARY_DIR); }

// Readable QString output in failed expectations of the foundation tests.
#pragma once
#include <QString>
#include <ostream>

#ifndef VISTREL_QSTRING_PRINTTO
#define VISTREL_QSTRING_PRINTTO
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#endif

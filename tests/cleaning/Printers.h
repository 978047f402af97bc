#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable texts in test failures. QString lives in the global namespace, so
// these must too for gtest to find them.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << "{\n";
  for (const QString& s : list) *os << "  \"" << s.toStdString() << "\"\n";
  *os << "}";
}

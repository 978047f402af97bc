#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

#include "system/DateTime.h"

namespace zv {

// One column value of a row: null, text, integer, date-time or bytes.
using Value = std::variant<std::monostate, QString, qint64, DateTime, QByteArray>;

inline bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace zv

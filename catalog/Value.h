#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "system/DateTime.h"

namespace zv {

class Env;

// A file's content that is read only when it is sent, piece by piece, and
// never held whole: what an upload stores. Each piece is also shown to
// `onPiece` (a signature's computation) as it goes.
struct ContentSource {
  Env* env = nullptr;
  std::string path;
  std::function<void()> onStart;  // before the first piece of each reading
  std::function<void(std::string_view piece)> onPiece;
};
// Held by pointer: a row's values stay small.
using ContentSourcePtr = std::shared_ptr<const ContentSource>;

// One column value of a row: null, text, integer, date-time, bytes, or
// content to be read from a file when it is sent.
using Value = std::variant<std::monostate, QString, qint64, DateTime, QByteArray, ContentSourcePtr>;

inline bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace zv

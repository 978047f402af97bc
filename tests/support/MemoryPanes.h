#pragma once

// Panes without widgets, for actions run in tests.

#include <QStringList>
#include <functional>

#include "shell/Panes.h"

namespace zv::test {

class MemoryPane : public LogPane, public ListPane {
 public:
  void Clear() override { lines.clear(); }
  void Replace(const QString& line) override { lines = QStringList{line}; }
  void Append(const QString& line) override {
    if (keepLines) lines << line;
  }
  void Repaint() override { ++repaints; }
  int Count() const override { return static_cast<int>(lines.size()); }
  QString Line(int index) const override { return lines.value(index); }

  // The text as a user leaves it: a blank line inside is a line, the empty
  // rest after a final line break is not.
  void SetText(const QString& text) {
    lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  }

  QStringList lines;
  int repaints = 0;
  bool keepLines = true;  // false: a silent pane, for benchmarks
};

// Counts its turns and runs what a test wants to happen meanwhile.
class ScriptedPump : public MessagePump {
 public:
  void HandlePendingMessages() override {
    ++turns;
    if (onTurn) onTurn(turns);
  }
  int turns = 0;
  std::function<void(int turn)> onTurn;
};

}  // namespace zv::test

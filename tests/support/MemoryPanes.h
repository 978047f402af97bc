#pragma once

// Panes without widgets, for actions run in tests.

#include <QStringList>

#include "app/Panes.h"

namespace zv::test {

class MemoryPane : public LogPane, public ListPane {
 public:
  void Clear() override { lines.clear(); }
  void Replace(const QString& line) override { lines = QStringList{line}; }
  void Append(const QString& line) override { lines << line; }
  void Repaint() override { ++repaints; }
  int Count() const override { return static_cast<int>(lines.size()); }
  QString Line(int index) const override { return lines.value(index); }

  QStringList lines;
  int repaints = 0;
};

class CountingPump : public MessagePump {
 public:
  void HandlePendingMessages() override {
    ++calls;
    if (during) during();
  }
  int calls = 0;
  std::function<void()> during;
};

}  // namespace zv::test

#pragma once

// Plain stand-ins for the window's panes and message pump, and a host whose
// clock stands still.

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

#include "app/Panes.h"
#include "system/PosixEnv.h"
#include "tests/cleaning/Printers.h"

namespace zv::test {

class MemoryListPane : public ListPane {
 public:
  void Clear() override { lines.clear(); }
  void Append(const QString& line) override { lines.append(line); }
  int Count() const override { return static_cast<int>(lines.size()); }
  QString Line(int index) const override { return lines.at(index); }

  // The text as a user leaves it: a blank line inside is a line, the empty
  // rest after a final line break is not.
  void SetText(const QString& text) {
    lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  }

  QStringList lines;
};

class MemoryLogPane : public LogPane {
 public:
  void Clear() override { lines.clear(); }
  void Replace(const QString& line) override { lines = QStringList{line}; }
  void Append(const QString& line) override { lines.append(line); }
  void Repaint() override {}

  QStringList lines;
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

class FixedClockEnv : public PosixEnv {
 public:
  FixedClockEnv(DriveMap drives, DateTime now) : PosixEnv(std::move(drives)), now(now) {}
  DateTime Now() override { return now; }

  DateTime now;
};

}  // namespace zv::test

#pragma once

#include <QString>

// What the actions reach of the window: its text panes and its message
// pump. The window gives them its widgets; tests give them plain objects.
namespace zv {

// The activity log (Memo1).
class LogPane {
 public:
  virtual ~LogPane() = default;
  virtual void Clear() = 0;
  // The whole text becomes the one line.
  virtual void Replace(const QString& line) = 0;
  // A new last line; an empty text adds an empty line.
  virtual void Append(const QString& line) = 0;
  // Redraws the pane at once, before the caller goes on.
  virtual void Repaint() = 0;
};

// The deletion list (mLixo): lines as the pane reports them. A blank line
// inside the text is a line; the empty rest after a final line break is not.
class ListPane {
 public:
  virtual ~ListPane() = default;
  virtual void Clear() = 0;
  virtual void Append(const QString& line) = 0;
  virtual int Count() const = 0;
  virtual QString Line(int index) const = 0;
};

// Lets the window handle every message waiting for it (repaints, clicks,
// key strokes) and returns.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  virtual void HandlePendingMessages() = 0;
};

}  // namespace zv

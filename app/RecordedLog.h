#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "shell/Panes.h"
#include "system/RunLogFile.h"

namespace zv {

// $XDG_STATE_HOME/zeredavarudeze/updates.log (~/.local/state when unset).
std::string RunLogPath();

// The activity log of an unattended run: every line goes on to the pane it
// shows in and, while a run is recorded, into the run log file with the
// local time in ISO 8601 before it. A line that cannot be written is told
// to `onFailure` once per run and never fails the run.
class RecordedLog : public LogPane {
 public:
  RecordedLog(LogPane& shown, std::function<void(const std::string& reason)> onFailure);

  // Begins recording into the file; End stops.
  void Begin(std::unique_ptr<RunLogFile> file);
  void End();
  bool recording() const { return file_ != nullptr; }
  // A line for the run log alone (the outcome of a run).
  void Note(const QString& line);

  void Clear() override;
  void Replace(const QString& line) override;
  void Append(const QString& line) override;
  void Repaint() override;

 private:
  void Record(const QString& line);

  LogPane& shown_;
  std::function<void(const std::string&)> onFailure_;
  std::unique_ptr<RunLogFile> file_;
  bool failed_ = false;
};

// The outcome line of an unattended run.
QString OutcomeLine(int taken, int updated, int stillDue);

}  // namespace zv

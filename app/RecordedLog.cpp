/*
 * Passes log lines to the pane that shows them. Between Begin and End it also appends them,
 * stamped with the local time, to a run log file. The first append that fails stops recording
 * until the next Begin and reports its reason once.
 */
#include "app/RecordedLog.h"

#include <QDateTime>

namespace zv {

std::string RunLogPath() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  // With no XDG_STATE_HOME, falls back to ~/.local/state under HOME.
  if (base.isEmpty()) base = qEnvironmentVariable("HOME") + "/.local/state";
  return (base + "/zeredavarudeze/updates.log").toStdString();
}

RecordedLog::RecordedLog(LogPane& shown, std::function<void(const std::string&)> onFailure)
    : shown_(shown), onFailure_(std::move(onFailure)) {}

void RecordedLog::Begin(std::unique_ptr<RunLogFile> file) {
  file_ = std::move(file);
  failed_ = false;
}

void RecordedLog::End() { file_.reset(); }

void RecordedLog::Record(const QString& line) {
  if (!file_ || failed_) return;
  const QDateTime now = QDateTime::currentDateTime();
  // Converting to the local offset makes the ISO text carry a numeric offset such as +02:00
  // instead of no zone.
  const QString stamp = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
  std::string reason;
  if (!file_->Append((stamp + u' ' + line).toStdString(), reason)) {
    // Only Begin clears this flag, so later lines of the same run are skipped without more
    // reports.
    failed_ = true;
    if (onFailure_) onFailure_(reason);
  }
}

// Recorded only; the shown pane never gets this line.
void RecordedLog::Note(const QString& line) { Record(line); }

void RecordedLog::Clear() { shown_.Clear(); }

void RecordedLog::Replace(const QString& line) {
  shown_.Replace(line);
  Record(line);
}

void RecordedLog::Append(const QString& line) {
  shown_.Append(line);
  Record(line);
}

void RecordedLog::Repaint() { shown_.Repaint(); }

QString OutcomeLine(int taken, int updated, int stillDue) {
  return QString::fromUtf8("Resultado: %1 tomados, %2 atualizados, %3 ainda necessários")
      .arg(taken)
      .arg(updated)
      .arg(stillDue);
}

}  // namespace zv

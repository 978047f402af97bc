/*
 * Builds the caption and text of an error message and hands them to the installed display, or
 * writes them to standard error when none is set.
 */
#include "shell/ErrorBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace zv {
namespace {

// Constructed on first use and empty until SetErrorDisplay installs one.
ErrorDisplay& Display() {
  static ErrorDisplay display;
  return display;
}

}  // namespace

QString ApplicationTitleOf(const QString& executablePath) {
  QString title = QFileInfo(executablePath).fileName();
  const qsizetype dot = title.indexOf('.');
  if (dot >= 0) title.truncate(dot);
  // For example "ZVIEW.EXE" becomes "ZVIEW" at the dot and then "Zview".
  if (title.size() > 1) title = title.left(1) + title.mid(1).toLower();
  return title;
}

QString ApplicationTitle() { return ApplicationTitleOf(QCoreApplication::applicationFilePath()); }

QString WithFullStop(const QString& message) {
  // A text ending in "l" gets a stop; one ending in ".", "!" or ")" is left alone, since those
  // sort at or before ".".
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

void SetErrorDisplay(ErrorDisplay display) { Display() = std::move(display); }

void ShowError(const QString& message) {
  const QString caption = ApplicationTitle();
  const QString text = WithFullStop(message);
  if (Display()) {
    Display()(caption, text);
  } else {
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
  }
}

}  // namespace zv

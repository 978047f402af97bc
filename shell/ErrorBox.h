#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace zv {

// The executable's file name without its folder, cut at its first ".", every
// character after the first in lower case. Caption of every error box.
QString ApplicationTitle();
QString ApplicationTitleOf(const QString& executablePath);

// The message as the error box shows it: a full stop is added when its last
// character sorts after ".".
QString WithFullStop(const QString& message);

// Shows the default error box for the message. The display is replaceable
// (tests read the caption and text instead of clicking the box); until the
// window's box is installed, the message goes to the standard error.
using ErrorDisplay = std::function<void(const QString& caption, const QString& text)>;
void SetErrorDisplay(ErrorDisplay display);
void ShowError(const QString& message);

// Runs an event handler: an error that it does not catch ends it and reaches
// the error box, so that no exception ever leaves an event into Qt.
template <typename F>
void Guarded(F&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowError(QStringLiteral("Unexpected error"));
  }
}

}  // namespace zv

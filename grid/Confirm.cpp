/*
 * Confirmations go to a process-wide replaceable function; when none is set, a modal Qt question
 * box asks, with OK as the default and Escape choosing Cancel.
 */
#include "grid/Confirm.h"

#include <QMessageBox>

namespace zv {
namespace {

ConfirmDisplay& Display() {
  static ConfirmDisplay display;
  return display;
}

}  // namespace

void SetConfirmDisplay(ConfirmDisplay display) { Display() = std::move(display); }

bool Confirm(const QString& caption, const QString& text) {
  if (Display()) return Display()(caption, text);
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

}  // namespace zv

/*
 * Routes the shared error display to a modal message box with a critical icon and one OK button.
 */
#include "app/ErrorDialog.h"

#include <QMessageBox>

#include "shell/ErrorBox.h"

namespace zv {

void InstallErrorDialog() {
  SetErrorDisplay([](const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.exec();
  });
}

}  // namespace zv

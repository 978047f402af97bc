#include <signal.h>

#include <QApplication>

#include "shell/ErrorBox.h"
#include "app/ErrorDialog.h"
#include "app/Settings.h"
#include "app/TF1.h"
#include "app/WindowParts.h"
#include "grid/ImageList.h"
#include "system/PosixEnv.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setApplicationName(zv::ApplicationTitle());
  application.setWindowIcon(zv::ImageList().Icon(0));
  zv::InstallErrorDialog();

  // A write beyond a file size limit must fail like any other write (and
  // leave the old file whole), not end the program.
  ::signal(SIGXFSZ, SIG_IGN);

  const zv::Settings settings = zv::LoadSettings(zv::SettingsFilePath());
  zv::PosixEnv env(settings.drives);
  zv::WindowParts parts(env, settings);
  zv::TF1 F1(parts);
  F1.show();
  application.exec();
  return 0;
}

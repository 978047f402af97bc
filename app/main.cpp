#include <QApplication>

#include "app/ErrorBox.h"
#include "app/ErrorDialog.h"
#include "app/Settings.h"
#include "app/TF1.h"
#include "catalog/grid/ImageList.h"
#include "system/PosixEnv.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setApplicationName(zv::ApplicationTitle());
  application.setWindowIcon(zv::ImageList().Icon(0));
  zv::InstallErrorDialog();

  const zv::Settings settings = zv::LoadSettings(zv::SettingsFilePath());
  zv::PosixEnv env(settings.drives);
  zv::TF1 F1(env, settings);
  F1.show();
  application.exec();
  return 0;
}

#pragma once

// The settings of the throwaway MariaDB server that scripts/mariadb writes:
// [catalog] for the application's user, [admin] for inspecting the server.

#include <QSettings>
#include <string>

#include "catalog/CatalogSettings.h"

namespace zv::test {

struct ServerConfig {
  std::string file;
  CatalogSettings app;
  CatalogSettings admin;
};

inline ServerConfig ReadServerConfig(const std::string& file) {
  QSettings ini(QString::fromStdString(file), QSettings::IniFormat);
  ServerConfig c;
  c.file = file;
  c.app.host = ini.value("catalog/host").toString().toStdString();
  c.app.port = ini.value("catalog/port").toUInt();
  c.app.user = ini.value("catalog/user").toString().toStdString();
  c.app.password = ini.value("catalog/password").toString().toStdString();
  c.admin = c.app;
  c.admin.user = ini.value("admin/user").toString().toStdString();
  c.admin.password = ini.value("admin/password").toString().toStdString();
  return c;
}

}  // namespace zv::test

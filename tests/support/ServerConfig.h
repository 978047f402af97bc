#pragma once

// The settings of the throwaway MariaDB server that scripts/mariadb writes:
// [catalog] for the application's user, [admin] for inspecting the server.

#include <QSettings>
#include <string>

#include "catalog/CatalogSettings.h"

namespace zv::test {

struct ServerConfig {
  std::string file;
  CatalogSettings workstation;  // may read the catalog and write the flag
  CatalogSettings maintainer;   // may change the catalog
  CatalogSettings admin;
};

inline ServerConfig ReadServerConfig(const std::string& file) {
  QSettings ini(QString::fromStdString(file), QSettings::IniFormat);
  ServerConfig c;
  c.file = file;
  c.workstation.host = ini.value("catalog/host").toString().toStdString();
  c.workstation.port = ini.value("catalog/port").toUInt();
  c.workstation.user = ini.value("catalog/user").toString().toStdString();
  c.workstation.password = ini.value("catalog/password").toString().toStdString();
  c.workstation.sslCa = ini.value("catalog/ssl-ca").toString().toStdString();
  if (const auto mode = SslModeNamed(ini.value("catalog/ssl-mode").toString().toStdString())) {
    c.workstation.sslMode = *mode;
  }
  c.maintainer = c.workstation;
  c.maintainer.user = ini.value("maintainer/user").toString().toStdString();
  c.maintainer.password = ini.value("maintainer/password").toString().toStdString();
  c.admin = c.workstation;
  c.admin.user = ini.value("admin/user").toString().toStdString();
  c.admin.password = ini.value("admin/password").toString().toStdString();
  return c;
}

}  // namespace zv::test

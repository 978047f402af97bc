#pragma once

#include <optional>
#include <string>

#include "catalog/CatalogSettings.h"
#include "catalog/Signing.h"
#include "system/DriveMap.h"

namespace zv {

// The site's settings: one INI file.
//   [catalog] host, port, user, password, ssl-mode, ssl-ca, ssl-cert, ssl-key
//   [drives]  one key per drive letter, the host folder that stands for it
//   [signing] public-key (workstations), secret-key-file (the maintainer)
struct Settings {
  std::string file;
  CatalogSettings catalog;
  SigningSettings signing;
  DriveMap drives;
  // Why the settings cannot be used as they are (the password is then left
  // out); start-up reports it.
  std::optional<std::string> problem;
};

// $ZEREDAVARUDEZE_CONFIG, else $XDG_CONFIG_HOME/zeredavarudeze/zeredavarudeze.conf
// (~/.config when unset).
std::string SettingsFilePath();

// A missing file gives the defaults. A file that holds a password and that
// other users may reach keeps its password unused.
Settings LoadSettings(const std::string& file);

}  // namespace zv

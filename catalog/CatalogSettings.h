#pragma once

#include <string>

namespace zv {

// How to reach the catalog server. The host given here is the remote
// catalog host; the local-server marker may replace it at start.
struct CatalogSettings {
  std::string host;
  unsigned port = 3306;
  std::string user;
  std::string password;
  // The settings file these came from, for the messages that point to it.
  std::string source;
};

}  // namespace zv

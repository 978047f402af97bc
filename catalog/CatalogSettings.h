#pragma once

#include <optional>
#include <string>

namespace zv {

// How to reach the catalog server. The host given here is the remote
// catalog host; the local-server marker may replace it at start.
struct CatalogSettings {
  // How the connection is encrypted, as MySQL and MariaDB clients name it.
  enum class SslMode {
    Disabled,        // in clear
    Preferred,       // encrypted when the server offers it
    Required,        // encrypted, or no connection
    VerifyCa,        // encrypted, the server's certificate from a trusted CA
    VerifyIdentity,  // and issued for the host connected to
  };

  std::string host;
  unsigned port = 3306;
  std::string user;
  std::string password;
  SslMode sslMode = SslMode::Preferred;
  std::string sslCa;    // the trusted CA's certificate (PEM)
  std::string sslCert;  // this client's certificate and key, where the
  std::string sslKey;   // server asks for one
  // The settings file these came from, for the messages that point to it.
  std::string source;
};

// "DISABLED", "PREFERRED", ... (any letter case); nothing for another word.
std::optional<CatalogSettings::SslMode> SslModeNamed(const std::string& name);

}  // namespace zv

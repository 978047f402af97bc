/*
 * Finds the settings INI file and reads it, together with the environment's wine prefix, into a
 * Settings value. Values that cannot be used become a single problem message, and the first one
 * found wins. The order is: a password in a file that others may read (the password is then
 * dropped), an unknown ssl-mode, then a public key that does not parse.
 */
#include "app/Settings.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "system/HostFiles.h"

namespace zv {
namespace {

std::string Variable(const char* name) {
  const QString v = qEnvironmentVariable(name);
  return v.toStdString();
}

// An INI value that holds a comma comes back as a list; the text was one value.
std::string Text(const QSettings& ini, const char* key) {
  const QVariant v = ini.value(key);
  // QSettings splits an unquoted value at its commas; joining with "," restores a value such as
  // "a,b" as one string.
  if (v.userType() == QMetaType::QStringList) return v.toStringList().join(",").toStdString();
  return v.toString().toStdString();
}

}  // namespace

std::string SettingsFilePath() {
  if (std::string explicitFile = Variable("ZEREDAVARUDEZE_CONFIG"); !explicitFile.empty()) return explicitFile;
  std::string base = Variable("XDG_CONFIG_HOME");
  if (base.empty()) base = Variable("HOME") + "/.config";
  return base + "/zeredavarudeze/zeredavarudeze.conf";
}

Settings LoadSettings(const std::string& file) {
  Settings s;
  s.file = file;
  s.catalog.source = file;
  s.drives.winePrefix = Variable("WINEPREFIX");
  // WINEPREFIX wins; otherwise HOME/.wine; with neither set, the prefix stays empty.
  if (s.drives.winePrefix.empty() && !Variable("HOME").empty()) s.drives.winePrefix = Variable("HOME") + "/.wine";

  QSettings ini(QString::fromStdString(file), QSettings::IniFormat);
  s.catalog.host = Text(ini, "catalog/host");
  bool ok = false;
  const unsigned port = ini.value("catalog/port").toUInt(&ok);
  // A non-numeric value, 0, or a value such as 70000 leaves the default port from CatalogSettings.
  if (ok && port > 0 && port < 65536) s.catalog.port = port;
  s.catalog.user = Text(ini, "catalog/user");
  s.catalog.password = Text(ini, "catalog/password");
  s.catalog.sslCa = Text(ini, "catalog/ssl-ca");
  s.catalog.sslCert = Text(ini, "catalog/ssl-cert");
  s.catalog.sslKey = Text(ini, "catalog/ssl-key");
  std::optional<std::string> wrongSslMode;
  if (const std::string mode = Text(ini, "catalog/ssl-mode"); !mode.empty()) {
    if (const auto named = SslModeNamed(mode)) {
      s.catalog.sslMode = *named;
    } else {
      // Kept aside instead of set now, so that the password problem, checked later, takes
      // precedence.
      wrongSslMode = "The settings file \"" + file + "\" has ssl-mode=" + mode +
                     "; use DISABLED, PREFERRED, REQUIRED, VERIFY_CA or VERIFY_IDENTITY";
    }
  }

  s.signing.publicKey = Text(ini, "signing/public-key");
  s.signing.secretKeyFile = Text(ini, "signing/secret-key-file");
  ini.beginGroup("drives");
  for (const QString& key : ini.childKeys()) {
    // Only single ASCII letters name drives; "C" and "c" both map to the same lowercase entry.
    if (key.size() != 1 || !key[0].isLetter() || key[0].unicode() > 127) continue;
    s.drives.drives[static_cast<char>(key[0].toLower().unicode())] = Text(ini, key.toUtf8().constData());
  }
  ini.endGroup();

  // The password is cleared rather than only reported, so a readable file's password is never used
  // to connect.
  if (!s.catalog.password.empty() && HostFileOpenToOthers(file)) {
    s.catalog.password.clear();
    s.problem = "The settings file \"" + file +
                "\" holds the catalog password and other users may read it; make it private "
                "(chmod 600 \"" + file + "\")";
  }
  // A mode nobody can tell the meaning of connects nowhere.
  if (wrongSslMode && !s.problem) s.problem = wrongSslMode;
  // A key that is not one would refuse every entry without saying why.
  if (!s.signing.publicKey.empty() && !IsPublicKey(s.signing.publicKey) && !s.problem) {
    s.problem = "The settings file \"" + file + "\" has a public-key that is not an Ed25519 public key";
  }
  return s;
}

}  // namespace zv

/*
 * Tests where the settings file is looked for and how LoadSettings reads it. Each test sets its
 * environment through EnvGuard, which restores the variables when it goes out of scope. The files
 * are written with chosen permissions by Write. The tests cover the catalog, drive and signing
 * sections, the defaults for a missing file, the refusal of a password that others may read, and
 * the checks on the SSL mode and the signing key. A refusal comes back in Settings::problem, while
 * the other values are still filled in.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/TempDrive.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : name_(name) {
    // The old value is copied now, because setenv may overwrite the string that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1); else ::unsetenv(name);
  }
  ~EnvGuard() {
    if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard. String literals do.
  const char* name_;
  std::optional<std::string> old_;
};

fs::path Write(const fs::path& p, const std::string& text, fs::perms perms) {
  fs::create_directories(p.parent_path());
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // permissions change.
  std::ofstream(p) << text;
  fs::permissions(p, perms);
  return p;
}

// Owner read and write only, the mode that "chmod 600" gives.
constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;

TEST(SettingsFile, ComesFromTheVariableThenXdgThenHome) {
  // Nested guards undo their changes in reverse order. Each block shows one source winning: the
  // variable first, then XDG_CONFIG_HOME, then HOME.
  EnvGuard home("HOME", "/home/velkor");
  {
    EnvGuard cfg("ZEREDAVARUDEZE_CONFIG", "/etc/zv.conf");
    EXPECT_EQ(SettingsFilePath(), "/etc/zv.conf");
  }
  EnvGuard cfg("ZEREDAVARUDEZE_CONFIG", nullptr);
  {
    EnvGuard xdg("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(SettingsFilePath(), "/xdg/zeredavarudeze/zeredavarudeze.conf");
  }
  EnvGuard xdg("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(SettingsFilePath(), "/home/velkor/.config/zeredavarudeze/zeredavarudeze.conf");
}

TEST(SettingsFile, ReadsTheCatalogAndTheDrives) {
  test::TempDrive d;
  EnvGuard wine("WINEPREFIX", "/opt/wineprefix");
  // The quotes keep ";" and "," inside the password and are not part of it. The drive key "X" is
  // read as 'x', and the wine prefix comes from WINEPREFIX.
  const auto file = Write(d.root() / "zv.conf",
                          "[catalog]\nhost=catalog.example.lan\nport=3307\nuser=velkor\n"
                          "password=\"s3cr;et,x\"\n\n[drives]\nc=/srv/velkor/c\nX=/media/pendrive\n",
                          kPrivate);
  const Settings s = LoadSettings(file.string());
  EXPECT_FALSE(s.problem.has_value());
  EXPECT_EQ(s.catalog.host, "catalog.example.lan");
  EXPECT_EQ(s.catalog.port, 3307u);
  EXPECT_EQ(s.catalog.user, "velkor");
  EXPECT_EQ(s.catalog.password, "s3cr;et,x");
  EXPECT_EQ(s.drives.drives.at('c'), "/srv/velkor/c");
  EXPECT_EQ(s.drives.drives.at('x'), "/media/pendrive");
  EXPECT_EQ(s.drives.winePrefix, "/opt/wineprefix");
}

TEST(SettingsFile, AMissingFileGivesTheDefaults) {
  EnvGuard wine("WINEPREFIX", nullptr);
  EnvGuard home("HOME", "/home/velkor");
  // A missing file is not a problem. The port defaults to 3306, and the wine prefix falls back to
  // HOME/.wine.
  const Settings s = LoadSettings("/nonexistent/zv.conf");
  EXPECT_FALSE(s.problem.has_value());
  EXPECT_EQ(s.catalog.port, 3306u);
  EXPECT_TRUE(s.catalog.host.empty());
  EXPECT_TRUE(s.drives.drives.empty());
  EXPECT_EQ(s.drives.winePrefix, "/home/velkor/.wine");
}

TEST(SettingsFile, APasswordOthersMayReadIsNotUsed) {
  test::TempDrive d;
  const std::string text = "[catalog]\nhost=h\nuser=u\npassword=hunter2\n";
  // Each of group read, others read and group write makes a file with a password refused. The
  // message names the file and "chmod 600" but never the password. Only the password is dropped,
  // so the host is still read.
  for (fs::perms open : {fs::perms::group_read, fs::perms::others_read, fs::perms::group_write}) {
    const auto file = Write(d.root() / "open.conf", text, kPrivate | open);
    const Settings s = LoadSettings(file.string());
    ASSERT_TRUE(s.problem.has_value());
    EXPECT_NE(s.problem->find(file.string()), std::string::npos);
    EXPECT_NE(s.problem->find("chmod 600"), std::string::npos);
    EXPECT_EQ(s.problem->find("hunter2"), std::string::npos);
    EXPECT_TRUE(s.catalog.password.empty());
    EXPECT_EQ(s.catalog.host, "h");
  }
  // Without a password there is nothing to protect.
  const auto file = Write(d.root() / "nopw.conf", "[catalog]\nhost=h\n", kPrivate | fs::perms::others_read);
  EXPECT_FALSE(LoadSettings(file.string()).problem.has_value());
}

TEST(SettingsFile, EncryptionAndSigningSettings) {
  test::TempDrive d;
  // A key from GenerateKeyPair is well formed, so only the malformed key below is refused.
  const std::string key = GenerateKeyPair().publicKey;
  struct Case {
    std::string text;
    CatalogSettings::SslMode mode;
    const char* problem;  // the start of the refusal, or ""
  } cases[] = {
      {"[catalog]\nhost=h\n", CatalogSettings::SslMode::Preferred, ""},
      {"[catalog]\nhost=h\nssl-mode=verify_identity\nssl-ca=/ca.pem\nssl-cert=/c.pem\nssl-key=/k.pem\n"
       "[signing]\npublic-key=" + key + "\nsecret-key-file=/s.key\n",
       CatalogSettings::SslMode::VerifyIdentity, ""},
      {"[catalog]\nhost=h\nssl-mode=DISABLED\n", CatalogSettings::SslMode::Disabled, ""},
      {"[catalog]\nhost=h\nssl-mode=ALWAYS\n", CatalogSettings::SslMode::Preferred, "The settings file"},
      {"[catalog]\nhost=h\n[signing]\npublic-key=not-a-key\n", CatalogSettings::SslMode::Preferred,
       "The settings file"},
  };
  for (const Case& c : cases) {
    const auto file = Write(d.root() / "s.conf", c.text, kPrivate);
    const Settings s = LoadSettings(file.string());
    EXPECT_EQ(s.catalog.sslMode, c.mode) << c.text;
    // rfind(prefix, 0) == 0 means "starts with". For an empty prefix it always holds, so the next
    // line checks that no problem was set.
    EXPECT_EQ(s.problem.value_or("").rfind(c.problem, 0), 0u) << c.text;
    EXPECT_EQ(s.problem.has_value(), *c.problem != '\0') << c.text;
  }
  const Settings full = LoadSettings(Write(d.root() / "s.conf", cases[1].text, kPrivate).string());
  EXPECT_EQ(full.catalog.sslCa, "/ca.pem");
  EXPECT_EQ(full.catalog.sslCert, "/c.pem");
  EXPECT_EQ(full.catalog.sslKey, "/k.pem");
  EXPECT_EQ(full.signing.publicKey, key);
  EXPECT_EQ(full.signing.secretKeyFile, "/s.key");
}

}  // namespace
}  // namespace zv

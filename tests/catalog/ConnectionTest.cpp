/*
 * Tests how Catalog and Connection handle their link to the test server: the host chosen by a
 * local marker, refused logins, connecting after a failed start, autocommit, a killed session, an
 * INSERT whose answer is lost, row-lock timeouts, the TLS modes, a server without TLS and a server
 * restart. Tests that change a global server setting put it back through a small local struct
 * whose destructor runs at scope end. Lost links and other names are produced with DroppingProxy,
 * a relay between client and server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "catalog/Catalog.h"
#include "support/DroppingProxy.h"
#include "support/TempDrive.h"
#include "support/ErrorOf.h"
#include "support/TestServer.h"
#include "system/PosixEnv.h"

namespace zv {
namespace {

using test::ErrorOf;

// Uses ServerTest's server, admin connection and helpers unchanged.
class CatalogConnection : public test::ServerTest {};

TEST_F(CatalogConnection, TheLocalServerMarkerChoosesTheHost) {
  test::TempDrive d;
  PosixEnv env(d.map());
  CatalogSettings remote = config.maintainer;
  remote.host = "127.0.0.2";  // nothing listens there
  {
    Catalog catalog(remote);
    d.File(d.C("tarnvale/tarnvale.id"));
    catalog.ChooseServerAndConnect(env);
    EXPECT_EQ(catalog.ZConnection1.host(), "127.0.0.1");
    EXPECT_TRUE(catalog.ZConnection1.Connected());
  }
  test::fs::remove(d.C("tarnvale/tarnvale.id"));
  d.Folder(d.C("tarnvale/tarnvale.id"));  // a folder is no marker
  Catalog catalog(remote);
  // Without a marker the settings' host is kept, and connecting there fails.
  const std::string error = ErrorOf([&] { catalog.ChooseServerAndConnect(env); });
  EXPECT_EQ(catalog.ZConnection1.host(), "127.0.0.2");
  EXPECT_EQ(error.rfind("SQL Error: ", 0), 0u) << error;
  // The error text carries no trailing space.
  EXPECT_NE(error.back(), ' ');
  EXPECT_FALSE(catalog.ZConnection1.Connected());
}

TEST_F(CatalogConnection, ARefusedLoginNamesTheServersReasonButNotThePassword) {
  CatalogSettings wrong = config.maintainer;
  wrong.password = "not-the-password-42";
  Catalog catalog(wrong);
  const std::string error = ErrorOf([&] { catalog.ZConnection1.Connect(); });
  EXPECT_EQ(error.rfind("SQL Error: Access denied", 0), 0u) << error;
  // The message never echoes the password that was sent.
  EXPECT_EQ(error.find("not-the-password-42"), std::string::npos);
}

TEST_F(CatalogConnection, TheFirstOpenAfterAFailedStartConnects) {
  // The account is created locked so the first connect fails.
  admin->Execute("CREATE USER IF NOT EXISTS 'flaky'@'127.0.0.1' IDENTIFIED BY 'flaky-pw' ACCOUNT LOCK");
  admin->Execute("GRANT SELECT, UPDATE ON arquivos.* TO 'flaky'@'127.0.0.1'");
  // Locks the account even when it already existed, since IF NOT EXISTS skips the creation.
  admin->Execute("ALTER USER 'flaky'@'127.0.0.1' ACCOUNT LOCK");
  Insert("a.exe", DateTime::Encode(2022, 1, 1));
  CatalogSettings flaky = config.maintainer;
  flaky.user = "flaky";
  flaky.password = "flaky-pw";
  Catalog catalog(flaky);
  EXPECT_EQ(ErrorOf([&] { catalog.ZConnection1.Connect(); }).rfind("SQL Error: ", 0), 0u);
  // After the failed connect the list is still closed.
  EXPECT_EQ(ErrorOf([&] { catalog.Zcad_arquivos.First(); }),
            "Zcad_arquivos: Cannot perform this operation on a closed dataset");
  admin->Execute("ALTER USER 'flaky'@'127.0.0.1' ACCOUNT UNLOCK");
  // Once the account is unlocked, Open makes the connection on its own.
  catalog.Zcad_arquivos.Open();
  EXPECT_TRUE(catalog.ZConnection1.Connected());
  EXPECT_EQ(catalog.Zcad_arquivos.FieldByName("nome").AsString(), "a.exe");
  admin->Execute("DROP USER 'flaky'@'127.0.0.1'");
}

TEST_F(CatalogConnection, ChangesTakeEffectAtOnceWhateverTheServersDefault) {
  // Every new non-administrative session now starts with autocommit off.
  admin->Execute("SET GLOBAL init_connect = 'SET autocommit = 0'");
  struct Restore {
    Connection& admin;
    // Resets the setting when the test's scope ends, even after a failed expectation.
    ~Restore() { admin.Execute("SET GLOBAL init_connect = ''"); }
  } restore{*admin};
  Insert("a.exe", DateTime::Encode(2022, 1, 1), qint64(1), QString("N"));
  Catalog catalog(config.maintainer);
  catalog.Zcad_arquivos.Open();
  // Written through a catalog whose session began with autocommit off.
  catalog.RowWriteBack("selecao", "S");
  EXPECT_EQ(Stored("a.exe", "selecao"), Value(QString("S")));  // seen from another connection
}

TEST_F(CatalogConnection, AConnectionKilledByTheServerIsMadeAgainOnce) {
  Insert("a.exe", DateTime::Encode(2022, 1, 1), qint64(1), QString("N"));
  Catalog catalog(config.maintainer);
  catalog.Zcad_arquivos.Open();
  // Finds the catalog's session id on the server so the admin can kill it.
  const auto id = std::get<qint64>(catalog.ZConnection1.Execute("SELECT CONNECTION_ID()").rows[0][0]);
  admin->Execute("KILL CONNECTION " + std::to_string(id));
  // The next edit and post meet a dead link; the catalog connects again and the write lands.
  catalog.Zcad_arquivos.Edit();
  catalog.Zcad_arquivos.FieldByName("selecao").SetAsString("S");
  catalog.Zcad_arquivos.Post();
  EXPECT_EQ(Stored("a.exe", "selecao"), Value(QString("S")));
}

// The link breaks while the server runs an INSERT: after the server ran it
// (its answer is lost) or before the server got it. Either way the row is
// stored once, on a table with a key and on one without.
TEST_F(CatalogConnection, AnInsertWhoseAnswerWasLostIsStoredOnce) {
  admin->Execute("DROP TABLE IF EXISTS sem_chave");
  // The same kind of columns as cad_arquivos, but with no primary key.
  admin->Execute("CREATE TABLE sem_chave (nome VARCHAR(50), data DATETIME, tamanho INT, arquivo LONGBLOB)");
  struct Case {
    const char* table;
    test::DroppingProxy::Cut cut;
  } cases[] = {
      {"cad_arquivos", test::DroppingProxy::Cut::AfterTheServer},
      {"cad_arquivos", test::DroppingProxy::Cut::BeforeTheServer},
      {"sem_chave", test::DroppingProxy::Cut::AfterTheServer},
      {"sem_chave", test::DroppingProxy::Cut::BeforeTheServer},
  };
  for (const Case& c : cases) {
    const std::string where = std::string(c.table) + (c.cut == test::DroppingProxy::Cut::AfterTheServer ? ", after" : ", before");
    admin->Execute(std::string("DELETE FROM ") + c.table);
    // A relay that can cut the link once, either after the server ran the next statement or before
    // the server got it.
    test::DroppingProxy proxy(config.maintainer.host, config.maintainer.port);
    CatalogSettings relayed = config.maintainer;
    relayed.port = proxy.port();
    relayed.sslMode = CatalogSettings::SslMode::Disabled;  // the relay reads the packets
    Connection connection(relayed);
    // A query of its own over the relayed link, declaring the four fields the select returns.
    Query q("ztmp", connection,
            {{"nome", FieldType::String, 50, 50}, {"arquivo", FieldType::Blob, 0, 0},
             {"data", FieldType::DateTime, 0, 22}, {"tamanho", FieldType::Integer, 0, 12}});
    // The select takes the name as a parameter, so the query holds only novo.dll's rows.
    q.SetText({QString("select nome,arquivo,data,tamanho from ") + c.table, "where nome = ?"});
    q.SetParams({QString("novo.dll")});
    q.Open();
    q.Append();
    q.FieldByName("nome").SetAsString("novo.dll");
    q.FieldByName("data").SetAsDateTime(DateTime::Encode(2022, 12, 14, 10, 15));
    q.FieldByName("tamanho").SetAsInteger(3);
    q.FieldByName("arquivo").SetAsBytes("abc");
    // Arms one cut on the next statement, the INSERT that Post sends.
    proxy.CutNextExecution(c.cut);
    // ErrorOf yields no error when nothing throws: Post recovered from the cut.
    EXPECT_EQ(ErrorOf([&] { q.Post(); }), "no error") << where;
    // The relay cut exactly once, so the recovery path was really taken.
    EXPECT_EQ(proxy.cuts(), 1) << where;
    const ResultSet r = admin->Execute(std::string("SELECT nome, tamanho, arquivo FROM ") + c.table);
    // One row: neither lost nor stored twice; ASSERT stops the test here otherwise.
    ASSERT_EQ(r.rows.size(), 1u) << where;
    EXPECT_EQ(r.rows[0][0], Value(QString("novo.dll"))) << where;
    EXPECT_EQ(r.rows[0][2], Value(QByteArray("abc"))) << where;
  }
  admin->Execute("DROP TABLE sem_chave");
}

// Another session holds the row in an open transaction: the flag's write
// waits, times out (1205), and is sent again until the row is free.
TEST_F(CatalogConnection, AWriteThatMeetsARowLockGoesAgainUntilItLands) {
  Insert("a.exe", DateTime::Encode(2022, 1, 1), qint64(1), QString("N"));
  // Lock waits now time out after one second for sessions opened from here on; Restore puts back
  // 50.
  admin->Execute("SET GLOBAL innodb_lock_wait_timeout = 1");
  struct Restore {
    Connection& admin;
    ~Restore() { admin.Execute("SET GLOBAL innodb_lock_wait_timeout = 50"); }
  } restore{*admin};
  const auto lockWaits = [&] {
    // The status value arrives as text and is converted to a number.
    return std::get<QString>(admin->Execute("SHOW GLOBAL STATUS LIKE 'Innodb_row_lock_waits'").rows[0][1]).toLongLong();
  };
  Connection holder(config.admin);
  holder.Execute("START TRANSACTION");
  // FOR UPDATE inside an open transaction holds a lock on a.exe's row.
  holder.Execute("SELECT * FROM cad_arquivos WHERE nome = 'a.exe' FOR UPDATE");
  Catalog catalog(config.maintainer);  // a new session: it takes the short timeout
  catalog.Zcad_arquivos.Open();
  // Lock waits counted before the write starts.
  const qint64 before = lockWaits();
  // Let go once the write's second wait has begun, so the first one has
  // timed out; never hold on for longer than a few seconds in any case.
  std::thread release([&] {
    Connection watcher(config.admin);
    // Polls up to 200 times at 25 ms, about five seconds in all.
    for (int i = 0; i < 200; ++i) {
      if (std::get<QString>(watcher.Execute("SHOW GLOBAL STATUS LIKE 'Innodb_row_lock_waits'").rows[0][1])
              .toLongLong() >= before + 2) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Committing frees the row, whether or not the count was reached.
    holder.Execute("COMMIT");
  });
  // RowWriteBack must resend after the 1205 timeout until the lock is gone.
  const std::string error = ErrorOf([&] { catalog.RowWriteBack("selecao", "S"); });
  // Joined before checking, since the thread still uses holder and before.
  release.join();
  EXPECT_EQ(error, "no error");
  // At least two waits show the write really went again.
  EXPECT_GE(lockWaits(), before + 2);
  EXPECT_EQ(Stored("a.exe", "selecao"), Value(QString("S")));
}

// The throwaway server serves TLS with a certificate for 127.0.0.1 and
// localhost from its own CA. The same server is also reached as 127.0.0.2,
// a name its certificate does not bear, through a relay.
TEST_F(CatalogConnection, TheEncryptionIsWhatTheSettingsAsk) {
  // The TLS cases need the test server's CA.
  ASSERT_FALSE(config.workstation.sslCa.empty()) << "the test server serves no TLS";
  test::TempDrive d;
  const std::string otherCa = (d.root() / "other-ca.pem").string();
  // Makes a self-signed certificate, a CA the server does not use.
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=other -keyout " +
                         (d.root() / "other-key.pem").string() + " -out " + otherCa + " 2>/dev/null")
                            .c_str()),
            0);
  // A relay to the same server, reached under the name 127.0.0.2.
  test::DroppingProxy otherName(config.workstation.host, config.workstation.port, "127.0.0.2");
  using Mode = CatalogSettings::SslMode;
  struct Case {
    const char* name;
    Mode mode;
    std::string ca;
    bool byOtherName;
    const char* outcome;  // "clear", "encrypted", or the start of the refusal
  } cases[] = {
      {"disabled", Mode::Disabled, "", false, "clear"},
      {"preferred", Mode::Preferred, "", false, "encrypted"},
      {"required", Mode::Required, "", false, "encrypted"},
      {"verify the CA", Mode::VerifyCa, config.workstation.sslCa, false, "encrypted"},
      {"verify the CA, another name", Mode::VerifyCa, config.workstation.sslCa, true, "encrypted"},
      {"verify the CA, a CA not the server's", Mode::VerifyCa, otherCa, false, "SQL Error: "},
      {"verify the identity", Mode::VerifyIdentity, config.workstation.sslCa, false, "encrypted"},
      {"verify the identity, another name", Mode::VerifyIdentity, config.workstation.sslCa, true, "SQL Error: "},
      {"verify the identity, a CA not the server's", Mode::VerifyIdentity, otherCa, false, "SQL Error: "},
  };
  // VerifyCa checks only the chain, so another name passes; VerifyIdentity also checks the name,
  // so the relay's name is refused.
  for (const Case& c : cases) {
    CatalogSettings s = config.workstation;
    s.sslMode = c.mode;
    s.sslCa = c.ca;
    // The comma operator sets both host and port.
    if (c.byOtherName) s.host = "127.0.0.2", s.port = otherName.port();
    Connection connection(s);
    std::string cipher;
    // Cipher connects and returns the session's cipher, empty when the link is in clear.
    const std::string error = ErrorOf([&] { cipher = connection.Cipher(); });
    if (std::string(c.outcome) == "clear") {
      EXPECT_EQ(error, "no error") << c.name;
      EXPECT_EQ(cipher, "") << c.name;
    } else if (std::string(c.outcome) == "encrypted") {
      EXPECT_EQ(error, "no error") << c.name;
      EXPECT_NE(cipher, "") << c.name;
    } else {
      // A refusal starts with the expected prefix, carries a reason after it and leaves no
      // connection.
      EXPECT_EQ(error.rfind(c.outcome, 0), 0u) << c.name << ": " << error;
      EXPECT_GT(error.size(), std::string(c.outcome).size()) << c.name << ": the reason is said";
      EXPECT_FALSE(connection.Connected()) << c.name;
    }
  }
}

// A server without TLS: a connection that requires it is refused with the
// reason; one that only prefers it goes in clear.
TEST_F(CatalogConnection, AServerWithoutTlsIsRefusedWhereTlsIsRequired) {
  test::TempDrive d;
  const std::string dir = (d.root() / "plain").string();
  const std::string script = std::string(ZV_SOURCE_DIR) + "/scripts/mariadb";
  // Starts a second server without TLS in a temporary folder.
  ASSERT_EQ(std::system((script + " start " + dir + " --no-tls >/dev/null").c_str()), 0);
  struct Stop {
    std::string command;
    // Stops that server when the test ends, even after a failed ASSERT; the result of system is
    // discarded.
    ~Stop() { (void)!std::system(command.c_str()); }
  } stop{script + " stop " + dir + " >/dev/null"};
  // Settings that the start script wrote for the new server.
  const test::ServerConfig plain = test::ReadServerConfig(dir + "/zeredavarudeze.conf");
  using Mode = CatalogSettings::SslMode;
  for (const Mode mode : {Mode::Required, Mode::VerifyCa, Mode::VerifyIdentity}) {
    CatalogSettings s = plain.workstation;
    s.sslMode = mode;
    // A CA is given so the verifying modes have one to use.
    s.sslCa = config.workstation.sslCa;
    Connection connection(s);
    const std::string error = ErrorOf([&] { connection.Connect(); });
    EXPECT_EQ(error.rfind("SQL Error: ", 0), 0u) << static_cast<int>(mode) << ": " << error;
    EXPECT_FALSE(connection.Connected());
  }
  CatalogSettings preferred = plain.workstation;
  preferred.sslMode = Mode::Preferred;
  Connection connection(preferred);
  // Preferred falls back to clear: an empty cipher on a live connection.
  EXPECT_EQ(connection.Cipher(), "");
  EXPECT_TRUE(connection.Connected());
}

TEST_F(CatalogConnection, AServerRestartBetweenTwoActionsDoesNotBreakTheNext) {
  Insert("a.exe", DateTime::Encode(2022, 1, 1), qint64(1), QString("N"));
  Catalog catalog(config.maintainer);
  catalog.Zcad_arquivos.Open();
  // Closes the admin link before the restart; a new one is made after it.
  admin.reset();
  // The server's folder is the one holding its config file.
  const std::string dir = config.file.substr(0, config.file.rfind('/'));
  const std::string script = std::string(ZV_SOURCE_DIR) + "/scripts/mariadb";
  // Stops and starts the test server, dropping every session.
  ASSERT_EQ(std::system((script + " stop " + dir + " >/dev/null && " + script + " start " + dir + " >/dev/null").c_str()), 0);
  // Refresh connects again and rereads the row.
  catalog.Zcad_arquivos.Refresh();
  EXPECT_EQ(catalog.Zcad_arquivos.FieldByName("nome").AsString(), "a.exe");
  catalog.Zcad_arquivos.Edit();
  catalog.Zcad_arquivos.FieldByName("selecao").SetAsString("S");
  // The write after the restart lands too.
  catalog.Zcad_arquivos.Post();
  admin = std::make_unique<Connection>(config.admin);
  EXPECT_EQ(Stored("a.exe", "selecao"), Value(QString("S")));
}

}  // namespace
}  // namespace zv

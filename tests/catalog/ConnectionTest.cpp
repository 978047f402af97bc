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

class CatalogConnection : public test::ServerTest {};

TEST_F(CatalogConnection, TheLocalServerMarkerChoosesTheHost) {
  test::TempDrive d;
  PosixEnv env(d.map());
  CatalogSettings remote = config.app;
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
  const std::string error = ErrorOf([&] { catalog.ChooseServerAndConnect(env); });
  EXPECT_EQ(catalog.ZConnection1.host(), "127.0.0.2");
  EXPECT_EQ(error.rfind("SQL Error: ", 0), 0u) << error;
  EXPECT_NE(error.back(), ' ');
  EXPECT_FALSE(catalog.ZConnection1.Connected());
}

TEST_F(CatalogConnection, ARefusedLoginNamesTheServersReasonButNotThePassword) {
  CatalogSettings wrong = config.app;
  wrong.password = "not-the-password-42";
  Catalog catalog(wrong);
  const std::string error = ErrorOf([&] { catalog.ZConnection1.Connect(); });
  EXPECT_EQ(error.rfind("SQL Error: Access denied", 0), 0u) << error;
  EXPECT_EQ(error.find("not-the-password-42"), std::string::npos);
}

TEST_F(CatalogConnection, TheFirstOpenAfterAFailedStartConnects) {
  admin->Execute("CREATE USER IF NOT EXISTS 'flaky'@'127.0.0.1' IDENTIFIED BY 'flaky-pw' ACCOUNT LOCK");
  admin->Execute("GRANT SELECT, UPDATE ON arquivos.* TO 'flaky'@'127.0.0.1'");
  admin->Execute("ALTER USER 'flaky'@'127.0.0.1' ACCOUNT LOCK");
  Insert("a.exe", DateTime::Encode(2022, 1, 1));
  CatalogSettings flaky = config.app;
  flaky.user = "flaky";
  flaky.password = "flaky-pw";
  Catalog catalog(flaky);
  EXPECT_EQ(ErrorOf([&] { catalog.ZConnection1.Connect(); }).rfind("SQL Error: ", 0), 0u);
  EXPECT_EQ(ErrorOf([&] { catalog.Zcad_arquivos.First(); }),
            "Zcad_arquivos: Cannot perform this operation on a closed dataset");
  admin->Execute("ALTER USER 'flaky'@'127.0.0.1' ACCOUNT UNLOCK");
  catalog.Zcad_arquivos.Open();
  EXPECT_TRUE(catalog.ZConnection1.Connected());
  EXPECT_EQ(catalog.Zcad_arquivos.FieldByName("nome").AsString(), "a.exe");
  admin->Execute("DROP USER 'flaky'@'127.0.0.1'");
}

TEST_F(CatalogConnection, ChangesTakeEffectAtOnceWhateverTheServersDefault) {
  admin->Execute("SET GLOBAL init_connect = 'SET autocommit = 0'");
  struct Restore {
    Connection& admin;
    ~Restore() { admin.Execute("SET GLOBAL init_connect = ''"); }
  } restore{*admin};
  Insert("a.exe", DateTime::Encode(2022, 1, 1), qint64(1), QString("N"));
  Catalog catalog(config.app);
  catalog.Zcad_arquivos.Open();
  catalog.RowWriteBack("selecao", "S");
  EXPECT_EQ(Stored("a.exe", "selecao"), Value(QString("S")));  // seen from another connection
}

TEST_F(CatalogConnection, AConnectionKilledByTheServerIsMadeAgainOnce) {
  Insert("a.exe", DateTime::Encode(2022, 1, 1), qint64(1), QString("N"));
  Catalog catalog(config.app);
  catalog.Zcad_arquivos.Open();
  const auto id = std::get<qint64>(catalog.ZConnection1.Execute("SELECT CONNECTION_ID()").rows[0][0]);
  admin->Execute("KILL CONNECTION " + std::to_string(id));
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
    test::DroppingProxy proxy(config.app.host, config.app.port);
    CatalogSettings relayed = config.app;
    relayed.port = proxy.port();
    Connection connection(relayed);
    Query q("ztmp", connection,
            {{"nome", FieldType::String, 50, 50}, {"arquivo", FieldType::Blob, 0, 0},
             {"data", FieldType::DateTime, 0, 22}, {"tamanho", FieldType::Integer, 0, 12}});
    q.SetText({QString("select nome,arquivo,data,tamanho from ") + c.table, "where nome = ?"});
    q.SetParams({QString("novo.dll")});
    q.Open();
    q.Append();
    q.FieldByName("nome").SetAsString("novo.dll");
    q.FieldByName("data").SetAsDateTime(DateTime::Encode(2022, 12, 14, 10, 15));
    q.FieldByName("tamanho").SetAsInteger(3);
    q.FieldByName("arquivo").SetAsBytes("abc");
    proxy.CutNextExecution(c.cut);
    EXPECT_EQ(ErrorOf([&] { q.Post(); }), "no error") << where;
    EXPECT_EQ(proxy.cuts(), 1) << where;
    const ResultSet r = admin->Execute(std::string("SELECT nome, tamanho, arquivo FROM ") + c.table);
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
  admin->Execute("SET GLOBAL innodb_lock_wait_timeout = 1");
  struct Restore {
    Connection& admin;
    ~Restore() { admin.Execute("SET GLOBAL innodb_lock_wait_timeout = 50"); }
  } restore{*admin};
  const auto lockWaits = [&] {
    return std::get<QString>(admin->Execute("SHOW GLOBAL STATUS LIKE 'Innodb_row_lock_waits'").rows[0][1]).toLongLong();
  };
  Connection holder(config.admin);
  holder.Execute("START TRANSACTION");
  holder.Execute("SELECT * FROM cad_arquivos WHERE nome = 'a.exe' FOR UPDATE");
  Catalog catalog(config.app);  // a new session: it takes the short timeout
  catalog.Zcad_arquivos.Open();
  const qint64 before = lockWaits();
  // Let go once the write's second wait has begun, so the first one has
  // timed out; never hold on for longer than a few seconds in any case.
  std::thread release([&] {
    Connection watcher(config.admin);
    for (int i = 0; i < 200; ++i) {
      if (std::get<QString>(watcher.Execute("SHOW GLOBAL STATUS LIKE 'Innodb_row_lock_waits'").rows[0][1])
              .toLongLong() >= before + 2) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    holder.Execute("COMMIT");
  });
  const std::string error = ErrorOf([&] { catalog.RowWriteBack("selecao", "S"); });
  release.join();
  EXPECT_EQ(error, "no error");
  EXPECT_GE(lockWaits(), before + 2);
  EXPECT_EQ(Stored("a.exe", "selecao"), Value(QString("S")));
}

TEST_F(CatalogConnection, AServerRestartBetweenTwoActionsDoesNotBreakTheNext) {
  Insert("a.exe", DateTime::Encode(2022, 1, 1), qint64(1), QString("N"));
  Catalog catalog(config.app);
  catalog.Zcad_arquivos.Open();
  admin.reset();
  const std::string dir = config.file.substr(0, config.file.rfind('/'));
  const std::string script = std::string(ZV_SOURCE_DIR) + "/scripts/mariadb";
  ASSERT_EQ(std::system((script + " stop " + dir + " >/dev/null && " + script + " start " + dir + " >/dev/null").c_str()), 0);
  catalog.Zcad_arquivos.Refresh();
  EXPECT_EQ(catalog.Zcad_arquivos.FieldByName("nome").AsString(), "a.exe");
  catalog.Zcad_arquivos.Edit();
  catalog.Zcad_arquivos.FieldByName("selecao").SetAsString("S");
  catalog.Zcad_arquivos.Post();
  admin = std::make_unique<Connection>(config.admin);
  EXPECT_EQ(Stored("a.exe", "selecao"), Value(QString("S")));
}

}  // namespace
}  // namespace zv

#pragma once

// The throwaway MariaDB server that scripts/test starts: its settings come
// from the file named by ZV_TEST_SERVER_CONFIG. A fixture re-creates the
// catalog table before each test and inspects it through an administrator
// connection of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "catalog/Connection.h"
#include "support/CatalogTable.h"
#include "support/ServerConfig.h"

namespace zv::test {

inline std::optional<ServerConfig> LoadServerConfig() {
  const char* file = std::getenv("ZV_TEST_SERVER_CONFIG");
  if (file == nullptr || *file == '\0') return std::nullopt;
  return ReadServerConfig(file);
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = LoadServerConfig();
    ASSERT_TRUE(c.has_value()) << "ZV_TEST_SERVER_CONFIG is not set: run the tests through scripts/test";
    config = *c;
    admin = std::make_unique<Connection>(config.admin);
    RecreateTable();
  }

  void RecreateTable() { RecreateCatalogTable(*admin, ZV_SCHEMA_FILE); }

  void Insert(const QString& nome, Value data = {}, Value tamanho = {}, Value selecao = {},
              Value arquivo = {}) {
    admin->Execute("INSERT INTO cad_arquivos (nome, data, tamanho, selecao, arquivo) VALUES (?, ?, ?, ?, ?)",
                   {nome, data, tamanho, selecao, arquivo});
  }

  // One column of the entry named `nome` as the server holds it.
  Value Stored(const QString& nome, const std::string& column) {
    const ResultSet r = admin->Execute("SELECT " + column + " FROM cad_arquivos WHERE nome = ?", {nome});
    if (r.rows.empty()) return QString("<no row>");
    return r.rows[0][0];
  }

  qint64 Count() {
    return std::get<qint64>(admin->Execute("SELECT COUNT(*) FROM cad_arquivos").rows[0][0]);
  }

  // Statements of a kind ("update", "insert", "delete", "select") that the
  // server ran so far.
  qint64 ServerCounter(const std::string& kind) {
    const ResultSet r = admin->Execute("SHOW GLOBAL STATUS LIKE 'Com_" + kind + "'");
    return std::get<QString>(r.rows[0][1]).toLongLong();
  }

  ServerConfig config;
  std::unique_ptr<Connection> admin;
};

}  // namespace zv::test

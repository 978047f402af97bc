#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalog/CatalogSettings.h"
#include "catalog/Value.h"

struct st_mysql;
struct st_mysql_stmt;

namespace zv {

// The class of a column's type, as a declared field is checked against it.
enum class TypeClass { String, Integer, LargeInt, DateTime, Date, Time, Blob, Memo, Bytes, Float, BCD, Unknown };
// Its name in messages ("Integer", "LargeInt", ...).
const char* TypeClassName(TypeClass c);

// A column of a result as the server describes it.
struct Column {
  std::string name;      // as the statement names it
  std::string orgName;   // the table's own column name
  std::string table;     // the table's own name
  bool primaryKey = false;
  TypeClass typeClass = TypeClass::Unknown;
};

struct ResultSet {
  std::vector<Column> columns;
  std::vector<std::vector<Value>> rows;
};

// The one connection to the catalog server ("arquivos"), in autocommit,
// without login prompt. Statements run as prepared statements with bound
// parameters. When the connection is lost while a statement runs, the
// statement is sent once more on a new connection if it is safe to repeat;
// otherwise the loss is the caller's to resolve.
class Connection {
 public:
  static constexpr const char* kDatabase = "arquivos";

  // Whether a statement may be sent again after the connection was lost
  // before its answer came. A SELECT may, and so may an UPDATE or DELETE
  // that finds its rows by the values they had and sets fixed values: sent
  // twice, it changes what it changed once. An INSERT may not: the server
  // may have committed it before the answer was lost.
  enum class Resend { Safe, Never };

  explicit Connection(CatalogSettings settings);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Disconnect();
  // For the next connect; an open connection is not affected.
  void SetHost(const std::string& host);
  const std::string& host() const { return host_; }
  // Throws "SQL Error: ..." or "Cannot connect to SQL server"; stays closed then.
  void Connect();
  bool Connected() const { return mysql_ != nullptr; }

  // Runs one statement ("?" marks a parameter) and reads its whole result.
  // With Resend::Never a lost connection throws ConnectionLost, and the
  // next statement connects anew. A statement safe to repeat that the
  // server rolled back over another session's row lock (lock wait timeout,
  // deadlock) is sent again a few times after a short random pause.
  ResultSet Execute(const std::string& sql, const std::vector<Value>& params = {},
                    Resend resend = Resend::Safe);

  // Runs a SELECT and streams the content column of its first row: `onRow`
  // gets the row's other values (the content's place null) and the
  // content's length, then `onPiece` the content in pieces as they arrive,
  // never the whole of it at once. False when there is no row. What the
  // callbacks throw passes on, the statement left ready for the next run.
  bool StreamRow(const std::string& sql, const std::vector<Value>& params, unsigned contentColumn,
                 const std::function<void(const std::vector<Value>& row, unsigned long long length)>& onRow,
                 const std::function<void(const char* piece, size_t size)>& onPiece);

  // Statements sent to the server since the connection object was made.
  std::uint64_t statementsSent() const { return statementsSent_; }
  // The columns of the table's primary key (none without one), read once.
  const std::vector<std::string>& PrimaryKeyOf(const std::string& table);

  // The cipher of the session's encryption; "" in clear (connects first).
  std::string Cipher();

  // A server variable read on the current connection (connects first).
  std::string ServerVariable(const std::string& name);

 private:
  // A statement safe to repeat that meets a row lock (1205, 1213) is sent
  // this many times at the most.
  static constexpr int kLockAttempts = 5;

  // A new session with the settings, encrypted or not; nothing when TLS was
  // only preferred and the server offers none.
  st_mysql* Open(bool encrypted);
  ResultSet ExecuteOnce(const std::string& sql, const std::vector<Value>& params, Resend resend);
  // The work on the statement prepared on a live connection; when the
  // connection is lost meanwhile, once more on a new one where `resend`
  // allows.
  template <class Work>
  auto OnLiveConnection(const std::string& sql, Resend resend, Work work);
  st_mysql_stmt* Prepared(const std::string& sql);
  // One execution of a prepared statement: its parameters bound (long
  // content sent in pieces), then executed.
  void Send(st_mysql_stmt* stmt, const std::vector<Value>& params);
  // The executed statement's result, described and fetched whole.
  ResultSet Fetch(st_mysql_stmt* stmt);
  void DropStatements();

  CatalogSettings settings_;
  std::string host_;
  st_mysql* mysql_ = nullptr;
  std::map<std::string, st_mysql_stmt*> statements_;
  std::map<std::string, std::vector<std::string>> primaryKeys_;
  std::uint64_t statementsSent_ = 0;
};

}  // namespace zv

#pragma once

#include <string>

#include "system/Errors.h"

namespace zv {

// Errors of the database layer, with the texts the user sees.
class DatabaseError : public Error {
 public:
  using Error::Error;

  // "SQL Error: <text>", the client's or the server's text trimmed.
  static DatabaseError Sql(const std::string& text);
  // "<dataset>: <text>"
  static DatabaseError OfDataset(const std::string& dataset, const std::string& text);
};

// The connection to the server was lost while a statement ran (client errors
// 2006 and 2013); the statement may be tried again on a new connection.
class ConnectionLost : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// The server gave up on the statement because another session held its row
// (lock wait timeout 1205, deadlock 1213) and rolled the statement back.
class LockConflict : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

}  // namespace zv

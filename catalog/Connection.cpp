/*
 * Runs the catalog's SQL through the MySQL/MariaDB client library as prepared statements. Connect
 * opens the session, encrypted or not by the settings, and falls back to clear text only in
 * Preferred mode. A call goes from Execute, which repeats statements that hit a lock conflict, to
 * OnLiveConnection, which connects, prepares and reconnects once after a lost connection. Send
 * then binds the parameters and sends large contents in pieces, and Fetch turns the stored rows
 * into Values. StreamRow uses the same send path but reads one row's content column piece by
 * piece. The open handle and the cache of prepared statements are shared; every cached statement
 * is closed whenever the handle is.
 */
#include "catalog/Connection.h"

#include <errmsg.h>
#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <cstring>
#include <strings.h>
#include <memory>

#include "catalog/DatabaseError.h"
#include "system/Env.h"

namespace zv {
namespace {

// Byte contents above 1 MiB go through SendLongData in pieces of this size, e.g. 3 MiB as three
// pieces. StreamRow reads its content in pieces of at most this size.
constexpr size_t kLongDataChunk = 1 << 20;  // larger contents go in pieces
// Once 64 statements are cached, all of them are closed before the next one is prepared; none is
// evicted alone.
constexpr size_t kStatementCacheSize = 64;

// The connection is gone: the server went away, the link broke (over TLS
// the break shows as a TLS error), or (MySQL 8) the server closed an idle
// connection and said so first.
constexpr unsigned kIdleTimeoutClosed = 4031;
// These errors become ConnectionLost, which OnLiveConnection answers by connecting anew.
bool IsLost(unsigned err) {
  return err == CR_SERVER_GONE_ERROR || err == CR_SERVER_LOST || err == CR_SSL_CONNECTION_ERROR ||
         err == kIdleTimeoutClosed;
}

// The server's lock wait timeout and deadlock errors; both become LockConflict, which Execute may
// repeat.
constexpr unsigned kLockWaitTimeout = 1205;
constexpr unsigned kDeadlock = 1213;

// Lost connections are checked first, then lock conflicts; anything else is a plain SQL error
// carrying the server's text.
[[noreturn]] void ThrowStatementError(MYSQL_STMT* stmt) {
  const std::string text = mysql_stmt_error(stmt);
  const unsigned err = mysql_stmt_errno(stmt);
  if (IsLost(err)) throw ConnectionLost(DatabaseError::Sql(text).what());
  if (err == kLockWaitTimeout || err == kDeadlock) throw LockConflict(DatabaseError::Sql(text).what());
  throw DatabaseError::Sql(text);
}

TypeClass ClassOf(const MYSQL_FIELD& f) {
  // Character set number 63 marks binary data: it makes a blob a Blob rather than a Memo, and a
  // string Bytes rather than String.
  const bool binary = f.charsetnr == 63;
  const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
  switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR: return TypeClass::Integer;
    // An unsigned 32-bit value can exceed the signed range (e.g. 4000000000), so it is classed
    // LargeInt.
    case MYSQL_TYPE_LONG: return isUnsigned ? TypeClass::LargeInt : TypeClass::Integer;
    case MYSQL_TYPE_LONGLONG: return TypeClass::LargeInt;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: return TypeClass::Float;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return TypeClass::BCD;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return TypeClass::DateTime;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: return TypeClass::Date;
    case MYSQL_TYPE_TIME: return TypeClass::Time;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: return binary ? TypeClass::Blob : TypeClass::Memo;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET: return binary ? TypeClass::Bytes : TypeClass::String;
    default: return TypeClass::Unknown;
  }
}

MYSQL_TIME ToMysqlTime(const DateTime& t) {
  const DateTime::Parts p = t.Decode();
  MYSQL_TIME mt;
  std::memset(&mt, 0, sizeof mt);
  mt.year = static_cast<unsigned>(p.year);
  mt.month = static_cast<unsigned>(p.month);
  mt.day = static_cast<unsigned>(p.day);
  mt.hour = static_cast<unsigned>(p.hour);
  mt.minute = static_cast<unsigned>(p.minute);
  mt.second = static_cast<unsigned>(p.second);
  // The client keeps microseconds, so 250 ms is sent as 250000.
  mt.second_part = static_cast<unsigned long>(p.msec) * 1000;
  mt.time_type = MYSQL_TIMESTAMP_DATETIME;
  return mt;
}

DateTime FromMysqlTime(const MYSQL_TIME& mt) {
  DateTime::Parts p{static_cast<int>(mt.year), static_cast<int>(mt.month), static_cast<int>(mt.day),
                    static_cast<int>(mt.hour), static_cast<int>(mt.minute), static_cast<int>(mt.second),
                    static_cast<int>(mt.second_part / 1000)};
  // A TIME value has a zero date, so it is given the day 1899-12-30 and its clock time is kept.
  if (mt.time_type == MYSQL_TIMESTAMP_TIME) p.year = 1899, p.month = 12, p.day = 30;
  // A zero date ('0000-00-00') reads as the zero date-time.
  return DateTime::IsValid(p) ? DateTime::Encode(p) : DateTime();
}

// Storage for one bound parameter.
struct ParamSlot {
  // The content stays with the caller's Value, which outlives the execution inside Send; the slot
  // only points to it.
  const ContentSource* source = nullptr;  // content read from a file as it is sent
  QByteArray bytes;
  long long integer = 0;
  MYSQL_TIME time{};
  // The bind holds a pointer to this length, so the slot must not move once it is bound.
  unsigned long length = 0;
  // When set, the content goes out through SendLongData and not through the bind buffer.
  bool longData = false;
};

// Storage for one result column while rows are fetched.
struct ColumnSlot {
  enum class Kind { Text, Bytes, Integer, Time } kind = Kind::Text;
  std::vector<char> buffer;
  long long integer = 0;
  MYSQL_TIME time{};
  unsigned long length = 0;
  // The client library writes these through the pointers in the column's bind at each fetch.
  my_bool isNull = 0;
  my_bool error = 0;
};

}  // namespace

Connection::Connection(CatalogSettings settings) : settings_(std::move(settings)), host_(settings_.host) {}

Connection::~Connection() { Disconnect(); }

// Prepared statements belong to the handle, so they are closed before it, and the emptied cache
// never hands out one from a closed connection.
void Connection::DropStatements() {
  for (auto& [sql, stmt] : statements_) mysql_stmt_close(stmt);
  statements_.clear();
}

void Connection::Disconnect() {
  // A second call, such as the destructor's after an explicit Disconnect, does nothing.
  if (mysql_ == nullptr) return;
  DropStatements();
  mysql_close(mysql_);
  mysql_ = nullptr;
}

// An open connection keeps its host; the new one is used from the next Connect.
void Connection::SetHost(const std::string& host) { host_ = host; }

std::optional<CatalogSettings::SslMode> SslModeNamed(const std::string& name) {
  using Mode = CatalogSettings::SslMode;
  static const std::pair<const char*, Mode> kNames[] = {{"DISABLED", Mode::Disabled},
                                                         {"PREFERRED", Mode::Preferred},
                                                         {"REQUIRED", Mode::Required},
                                                         {"VERIFY_CA", Mode::VerifyCa},
                                                         {"VERIFY_IDENTITY", Mode::VerifyIdentity}};
  for (const auto& [text, mode] : kNames) {
    // Compared without regard to case: "verify_ca" gives VerifyCa, while "" or "VERIFY" gives
    // nothing.
    if (strcasecmp(text, name.c_str()) == 0) return mode;
  }
  return std::nullopt;
}

// Gives nullptr only when TLS was asked in Preferred mode and the server offers none; every other
// failure throws.
MYSQL* Connection::Open(bool encrypted) {
  MYSQL* m = mysql_init(nullptr);
  if (m == nullptr) throw DatabaseError("Cannot connect to SQL server");
  // The server converts to the table's own character set.
  mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (encrypted) {
    // An empty setting passes no option at all.
    const auto path = [](const std::string& p) { return p.empty() ? nullptr : p.c_str(); };
    const my_bool yes = 1;
    // TLS or no connection; the client library checks the certificate
    // against the CA given, and the host name too where asked.
    mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &yes);
    if (const char* ca = path(settings_.sslCa)) mysql_optionsv(m, MYSQL_OPT_SSL_CA, ca);
    if (const char* cert = path(settings_.sslCert)) mysql_optionsv(m, MYSQL_OPT_SSL_CERT, cert);
    if (const char* key = path(settings_.sslKey)) mysql_optionsv(m, MYSQL_OPT_SSL_KEY, key);
    // Only VerifyIdentity checks the host name; VerifyCa and Required set this off.
    const my_bool verify = settings_.sslMode == CatalogSettings::SslMode::VerifyIdentity;
    mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
  }
  if (mysql_real_connect(m, host_.c_str(), settings_.user.c_str(), settings_.password.c_str(), kDatabase,
                         settings_.port, nullptr, 0) == nullptr) {
    const std::string text = mysql_error(m);
    const unsigned err = mysql_errno(m);
    mysql_close(m);
    // Only an encrypted attempt in Preferred mode may fail over; Connect then opens again in
    // clear.
    if (encrypted && err == CR_SSL_CONNECTION_ERROR && settings_.sslMode == CatalogSettings::SslMode::Preferred) {
      return nullptr;  // the server offers no TLS
    }
    // An empty or blank client message is replaced by a fixed one.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw DatabaseError("Cannot connect to SQL server");
    throw DatabaseError::Sql(text);
  }
  // The client library lets a server that offers no TLS through unless the
  // certificate is verified; a session in clear is no session asked for.
  if (encrypted && mysql_get_ssl_cipher(m) == nullptr) {
    mysql_close(m);
    if (settings_.sslMode == CatalogSettings::SslMode::Preferred) return nullptr;
    throw DatabaseError::Sql("TLS is required, but the server does not offer it");
  }
  return m;
}

void Connection::Connect() {
  // Connecting is done once: while a handle is open, a call does nothing.
  if (mysql_ != nullptr) return;
  // An empty host would reach the local server's socket, which nobody chose.
  if (host_.empty()) {
    throw DatabaseError("No catalog server is set: the settings file \"" + settings_.source +
                        "\" has no host in its [catalog] section");
  }
  // Disabled opens once in clear; Preferred may open twice; for the other modes Open(true) throws
  // rather than return nullptr.
  const bool wanted = settings_.sslMode != CatalogSettings::SslMode::Disabled;
  MYSQL* m = Open(wanted);
  // Encrypted when the server offers it: one that offers no TLS is reached
  // in clear.
  if (m == nullptr) m = Open(false);
  // Each statement takes effect when the server runs it, whatever the
  // server's own default.
  if (mysql_autocommit(m, 1) != 0) {
    const std::string text = mysql_error(m);
    mysql_close(m);
    throw DatabaseError::Sql(text);
  }
  mysql_ = m;
}

// Each table is looked up once per Connection, and the cache is kept across reconnects; a table
// with no primary key caches an empty list.
const std::vector<std::string>& Connection::PrimaryKeyOf(const std::string& table) {
  auto it = primaryKeys_.find(table);
  if (it == primaryKeys_.end()) {
    std::vector<std::string> columns;
    // Goes through Execute, so lock conflicts and lost connections are handled as for any
    // statement.
    const ResultSet r = Execute(
        "SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND CONSTRAINT_NAME = 'PRIMARY'",
        {QString::fromStdString(table)});
    for (const auto& row : r.rows) {
      if (auto* name = std::get_if<QString>(&row[0])) columns.push_back(name->toStdString());
    }
    it = primaryKeys_.emplace(table, std::move(columns)).first;
  }
  return it->second;
}

// The cache is keyed by the exact text, so two statements differing only in spacing are prepared
// apart. Callers have connected before this.
MYSQL_STMT* Connection::Prepared(const std::string& sql) {
  if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
  if (statements_.size() >= kStatementCacheSize) DropStatements();
  MYSQL_STMT* stmt = mysql_stmt_init(mysql_);
  if (stmt == nullptr) throw DatabaseError::Sql(mysql_error(mysql_));
  if (mysql_stmt_prepare(stmt, sql.data(), sql.size()) != 0) {
    const std::string text = mysql_stmt_error(stmt);
    const unsigned err = mysql_stmt_errno(stmt);
    mysql_stmt_close(stmt);
    // Prepare errors are only split into lost and plain; a lock conflict cannot arise before
    // execution.
    if (IsLost(err)) throw ConnectionLost(DatabaseError::Sql(text).what());
    throw DatabaseError::Sql(text);
  }
  statements_.emplace(sql, stmt);
  return stmt;
}

// Only LockConflict is repeated here, up to kLockAttempts attempts in all; a lost connection is
// handled within ExecuteOnce. The pause grows with the attempt: 10 to 100 ms after the first, 10
// to 300 ms after the third.
ResultSet Connection::Execute(const std::string& sql, const std::vector<Value>& params, Resend resend) {
  for (int attempt = 1;; ++attempt) {
    try {
      return ExecuteOnce(sql, params, resend);
    } catch (const LockConflict&) {
      // Many workstations write one row's flag at once: the server rolled
      // this statement back, and one that is safe to repeat goes again
      // after a short pause, random so that the writers part.
      if (resend == Resend::Never || attempt >= kLockAttempts) throw;
      // One generator for every Connection, seeded once.
      static std::mt19937 random{std::random_device{}()};
      std::uniform_int_distribution<int> pause(10, 100 * attempt);
      std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    }
  }
}

// At most one reconnect: a second failure goes to the caller. With Never the handle is still
// dropped, so the next call starts afresh.
template <class Work>
auto Connection::OnLiveConnection(const std::string& sql, Resend resend, Work work) {
  Connect();
  try {
    return work(Prepared(sql));
  } catch (const ConnectionLost&) {
    // The server dropped the idle connection or restarted, or the link
    // broke: once more, anew, where that cannot do the work twice.
    Disconnect();
    if (resend == Resend::Never) throw;
    Connect();
    return work(Prepared(sql));
  }
}

ResultSet Connection::ExecuteOnce(const std::string& sql, const std::vector<Value>& params, Resend resend) {
  // Both the sending and the fetching run inside the work, so a loss while rows are read also
  // resends the whole statement.
  return OnLiveConnection(sql, resend, [&](MYSQL_STMT* stmt) {
    Send(stmt, params);
    return Fetch(stmt);
  });
}

namespace {

// Storage for the bound parameters, which must stay until the execution.
std::vector<ParamSlot> BindParams(MYSQL_STMT* stmt, const std::vector<Value>& params) {
  // A count mismatch is a plain SQL error, so it is neither retried nor treated as lost.
  const unsigned long paramCount = mysql_stmt_param_count(stmt);
  if (paramCount != params.size()) {
    throw DatabaseError::Sql("statement expects " + std::to_string(paramCount) + " parameters, got " +
                             std::to_string(params.size()));
  }
  // Sized once and never grown: the binds point into these slots, and the caller keeps them until
  // the execution.
  std::vector<ParamSlot> slots(params.size());
  std::vector<MYSQL_BIND> binds(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    MYSQL_BIND& b = binds[i];
    std::memset(&b, 0, sizeof b);
    ParamSlot& s = slots[i];
    const Value& v = params[i];
    if (IsNull(v)) {
      b.buffer_type = MYSQL_TYPE_NULL;
    } else if (auto* text = std::get_if<QString>(&v)) {
      s.bytes = text->toUtf8();
      s.length = static_cast<unsigned long>(s.bytes.size());
      b.buffer_type = MYSQL_TYPE_STRING;
      b.buffer = s.bytes.data();
      b.buffer_length = s.length;
      b.length = &s.length;
    } else if (auto* n = std::get_if<qint64>(&v)) {
      s.integer = *n;
      b.buffer_type = MYSQL_TYPE_LONGLONG;
      b.buffer = &s.integer;
    } else if (auto* t = std::get_if<DateTime>(&v)) {
      s.time = ToMysqlTime(*t);
      b.buffer_type = MYSQL_TYPE_DATETIME;
      b.buffer = &s.time;
    } else if (auto* source = std::get_if<ContentSourcePtr>(&v)) {
      // Sent as long data only; without a piece it is empty content.
      static char nothing = 0;
      s.source = source->get();
      s.longData = true;
      b.buffer_type = MYSQL_TYPE_LONG_BLOB;
      // The buffer points to a static byte and the length stays 0; the content arrives only as
      // long data.
      b.buffer = &nothing;
      b.length = &s.length;
    } else {
      s.bytes = std::get<QByteArray>(v);
      s.length = static_cast<unsigned long>(s.bytes.size());
      b.buffer_type = MYSQL_TYPE_LONG_BLOB;
      // E.g. 512 KiB is bound directly, while 3 MiB leaves the bind without a buffer and is sent
      // in pieces.
      s.longData = static_cast<size_t>(s.bytes.size()) > kLongDataChunk;
      if (!s.longData) {
        b.buffer = s.bytes.data();
        b.buffer_length = s.length;
        b.length = &s.length;
      }
    }
  }
  // A statement without parameters binds nothing.
  if (!binds.empty() && mysql_stmt_bind_param(stmt, binds.data()) != 0) ThrowStatementError(stmt);
  return slots;
}

// Content larger than one piece goes ahead of the execution, piece by piece.
void SendLongData(MYSQL_STMT* stmt, const std::vector<ParamSlot>& slots) {
  // The slot index is the parameter's position, as mysql_stmt_send_long_data needs. For a file
  // source, onStart runs before the first piece and onPiece sees each piece before it is sent.
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].longData) continue;
    const auto send = [&](std::string_view piece) {
      if (mysql_stmt_send_long_data(stmt, static_cast<unsigned>(i), piece.data(),
                                    static_cast<unsigned long>(piece.size())) != 0) {
        ThrowStatementError(stmt);
      }
    };
    if (const ContentSource* source = slots[i].source) {
      if (source->onStart) source->onStart();
      source->env->ReadFileInPieces(source->path, [&](std::string_view piece) {
        if (source->onPiece) source->onPiece(piece);
        send(piece);
      });
      continue;
    }
    const QByteArray& bytes = slots[i].bytes;
    for (qsizetype at = 0; at < bytes.size(); at += static_cast<qsizetype>(kLongDataChunk)) {
      // The last piece is the remainder: 2.5 MiB goes as 1 MiB, 1 MiB, then 0.5 MiB.
      const auto n = std::min<qsizetype>(static_cast<qsizetype>(kLongDataChunk), bytes.size() - at);
      send(std::string_view(bytes.constData() + at, static_cast<size_t>(n)));
    }
  }
}

// The result's columns, and a place for each column's value of a row bound
// to the statement.
void DescribeResult(MYSQL_STMT* stmt, MYSQL_RES* meta, ResultSet& result, std::vector<ColumnSlot>& cols,
                    std::vector<MYSQL_BIND>& out) {
  // Buffers are sized by max_length, which is known only after a stored result with max-length
  // updating, as in Fetch. Where rows are not stored, as in StreamRow, a buffer is one byte and
  // ColumnValue reads longer values whole.
  const unsigned count = mysql_num_fields(meta);
  const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
  cols.resize(count);
  out.resize(count);
  for (unsigned i = 0; i < count; ++i) {
    const MYSQL_FIELD& f = fields[i];
    Column c;
    c.name = f.name ? f.name : "";
    // A computed column has no original name, so its alias stands in.
    c.orgName = f.org_name && *f.org_name ? f.org_name : c.name;
    c.table = f.org_table ? f.org_table : "";
    c.primaryKey = (f.flags & PRI_KEY_FLAG) != 0;
    c.typeClass = ClassOf(f);
    result.columns.push_back(c);

    ColumnSlot& s = cols[i];
    MYSQL_BIND& b = out[i];
    std::memset(&b, 0, sizeof b);
    b.is_null = &s.isNull;
    b.error = &s.error;
    b.length = &s.length;
    switch (c.typeClass) {
      case TypeClass::Integer:
      case TypeClass::LargeInt:
        s.kind = ColumnSlot::Kind::Integer;
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &s.integer;
        // Tells the client library the column's signedness for the 64-bit buffer.
        b.is_unsigned = (f.flags & UNSIGNED_FLAG) != 0;
        break;
      case TypeClass::DateTime:
      case TypeClass::Date:
      case TypeClass::Time:
        s.kind = ColumnSlot::Kind::Time;
        // Date and Time are bound as DATETIME too; the client sets time_type, which FromMysqlTime
        // checks.
        b.buffer_type = MYSQL_TYPE_DATETIME;
        b.buffer = &s.time;
        break;
      default:
        s.kind = (c.typeClass == TypeClass::Blob || c.typeClass == TypeClass::Bytes) ? ColumnSlot::Kind::Bytes
                                                                                     : ColumnSlot::Kind::Text;
        // At least one byte, so an empty or unmeasured column still has a buffer to point to.
        s.buffer.resize(std::max<unsigned long>(f.max_length, 1));
        b.buffer_type = s.kind == ColumnSlot::Kind::Bytes ? MYSQL_TYPE_LONG_BLOB : MYSQL_TYPE_STRING;
        b.buffer = s.buffer.data();
        b.buffer_length = static_cast<unsigned long>(s.buffer.size());
    }
  }
  // A result without columns binds nothing.
  if (count > 0 && mysql_stmt_bind_result(stmt, out.data()) != 0) ThrowStatementError(stmt);
}

// One column's value of the fetched row.
Value ColumnValue(MYSQL_STMT* stmt, ColumnSlot& s, const MYSQL_BIND& bound, unsigned i) {
  // NULL gives the empty Value whatever the column's kind.
  if (s.isNull) return Value{};
  switch (s.kind) {
    case ColumnSlot::Kind::Integer: return static_cast<qint64>(s.integer);
    case ColumnSlot::Kind::Time: return FromMysqlTime(s.time);
    case ColumnSlot::Kind::Bytes:
    case ColumnSlot::Kind::Text: break;
  }
  QByteArray bytes;
  // A truncated fetch still reports the full length, e.g. 40 bytes against a one-byte buffer, so
  // the value is read again from offset 0 into 40 bytes.
  if (s.length > s.buffer.size()) {  // longer than announced: read it whole
    bytes.resize(static_cast<qsizetype>(s.length));
    MYSQL_BIND whole;
    std::memset(&whole, 0, sizeof whole);
    whole.buffer_type = bound.buffer_type;
    whole.buffer = bytes.data();
    whole.buffer_length = s.length;
    if (mysql_stmt_fetch_column(stmt, &whole, i, 0) != 0) ThrowStatementError(stmt);
  } else {
    bytes = QByteArray(s.buffer.data(), static_cast<qsizetype>(s.length));
  }
  // Binary columns stay bytes; text columns are decoded as UTF-8.
  if (s.kind == ColumnSlot::Kind::Bytes) return bytes;
  return QString::fromUtf8(bytes);
}

}  // namespace

const char* TypeClassName(TypeClass c) {
  switch (c) {
    case TypeClass::String: return "String";
    case TypeClass::Integer: return "Integer";
    case TypeClass::LargeInt: return "LargeInt";
    case TypeClass::DateTime: return "DateTime";
    case TypeClass::Date: return "Date";
    case TypeClass::Time: return "Time";
    case TypeClass::Blob: return "Blob";
    case TypeClass::Memo: return "Memo";
    case TypeClass::Bytes: return "Bytes";
    case TypeClass::Float: return "Float";
    case TypeClass::BCD: return "BCD";
    // Falls through to the final return, so any value outside the enumeration is also "Unknown".
    case TypeClass::Unknown: break;
  }
  return "Unknown";
}

// The slots live until this method returns, so the binds' pointers stay valid through the
// execution.
void Connection::Send(MYSQL_STMT* stmt, const std::vector<Value>& params) {
  const std::vector<ParamSlot> slots = BindParams(stmt, params);
  try {
    SendLongData(stmt, slots);
  } catch (...) {
    // The reset discards any pieces already sent, so a later run of the cached statement starts
    // with none.
    mysql_stmt_reset(stmt);  // no piece sent so far may go with a later run
    throw;
  }
  // Counted once the long data is sent, including executions that then fail.
  ++statementsSent_;
  if (mysql_stmt_execute(stmt) != 0) ThrowStatementError(stmt);
}

ResultSet Connection::Fetch(MYSQL_STMT* stmt) {
  ResultSet result;
  std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> meta(mysql_stmt_result_metadata(stmt),
                                                               &mysql_free_result);
  if (!meta) return result;  // no rows to read: an insert, update or delete

  // Must be set before storing, so that max_length holds each column's longest value for
  // DescribeResult.
  const my_bool updateMaxLength = 1;
  mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
  if (mysql_stmt_store_result(stmt) != 0) ThrowStatementError(stmt);
  struct FreeResult {
    MYSQL_STMT* s;
    // Frees the stored rows on every return and throw, leaving the cached statement ready for
    // reuse.
    ~FreeResult() { mysql_stmt_free_result(s); }
  } freeResult{stmt};

  std::vector<ColumnSlot> cols;
  std::vector<MYSQL_BIND> out;
  DescribeResult(stmt, meta.get(), result, cols, out);
  result.rows.reserve(mysql_stmt_num_rows(stmt));
  for (;;) {
    const int rc = mysql_stmt_fetch(stmt);
    if (rc == MYSQL_NO_DATA) break;
    // Truncation is neither end nor error, so it passes on to ColumnValue, which reads long values
    // whole.
    if (rc == 1) ThrowStatementError(stmt);
    std::vector<Value> row(cols.size());
    for (unsigned i = 0; i < cols.size(); ++i) row[i] = ColumnValue(stmt, cols[i], out[i], i);
    result.rows.push_back(std::move(row));
  }
  return result;
}

// Reads only the first row. It returns false when the statement gives no result or no row. onRow
// gets the other columns and the content's length before any piece, then onPiece gets the content
// in pieces of at most 1 MiB. A loss after sending is not retried, because the content pieces are
// read outside OnLiveConnection.
bool Connection::StreamRow(const std::string& sql, const std::vector<Value>& params, unsigned contentColumn,
                           const std::function<void(const std::vector<Value>&, unsigned long long)>& onRow,
                           const std::function<void(const char*, size_t)>& onPiece) {
  // Until the first row arrives nothing was handed on: a lost connection
  // is made again and the statement, a SELECT, sent once more.
  MYSQL_STMT* const stmt = OnLiveConnection(sql, Resend::Safe, [&](MYSQL_STMT* prepared) {
    Send(prepared, params);
    return prepared;
  });
  std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> meta(mysql_stmt_result_metadata(stmt),
                                                               &mysql_free_result);
  if (!meta) return false;
  // The rows are not stored: the content comes from the server's stream.
  struct Finish {
    MYSQL_STMT* s;
    ~Finish() {
      mysql_stmt_free_result(s);
      // The reset drops any unread rows, so the cached statement can run again.
      mysql_stmt_reset(s);
    }
  } finish{stmt};
  ResultSet described;
  std::vector<ColumnSlot> cols;
  std::vector<MYSQL_BIND> out;
  DescribeResult(stmt, meta.get(), described, cols, out);
  // Checked after binding, before any row is fetched or handed on.
  if (contentColumn >= cols.size()) throw DatabaseError::Sql("the statement selects no content column");
  const int rc = mysql_stmt_fetch(stmt);
  if (rc == MYSQL_NO_DATA) return false;
  if (rc == 1) ThrowStatementError(stmt);
  std::vector<Value> row(cols.size());
  for (unsigned i = 0; i < cols.size(); ++i) {
    // The content column's place in the row stays an empty Value; its bytes go only to onPiece.
    if (i != contentColumn) row[i] = ColumnValue(stmt, cols[i], out[i], i);
  }
  // NULL content counts as length 0: onRow sees 0 and no piece follows.
  const unsigned long long length = cols[contentColumn].isNull ? 0 : cols[contentColumn].length;
  onRow(row, length);
  // The buffer is the content's length, at least 1 byte and at most 1 MiB: 300 KiB is one piece,
  // while 2.5 MiB comes as 1 MiB, 1 MiB and 0.5 MiB.
  std::vector<char> buffer(std::min<unsigned long long>(std::max<unsigned long long>(length, 1), kLongDataChunk));
  for (unsigned long long at = 0; at < length; at += buffer.size()) {
    const auto n = static_cast<unsigned long>(std::min<unsigned long long>(buffer.size(), length - at));
    MYSQL_BIND piece;
    std::memset(&piece, 0, sizeof piece);
    unsigned long got = 0;
    piece.buffer_type = MYSQL_TYPE_LONG_BLOB;
    piece.buffer = buffer.data();
    piece.buffer_length = n;
    piece.length = &got;
    // Each call reads from offset at, so the pieces follow one another without overlap.
    if (mysql_stmt_fetch_column(stmt, &piece, contentColumn, static_cast<unsigned long>(at)) != 0) {
      ThrowStatementError(stmt);
    }
    onPiece(buffer.data(), n);
  }
  return true;
}

std::string Connection::Cipher() {
  // Connects if needed; an empty result means the session runs in clear.
  Connect();
  const char* cipher = mysql_get_ssl_cipher(mysql_);
  return cipher ? cipher : "";
}

std::string Connection::ServerVariable(const std::string& name) {
  // The name becomes part of the statement text, so only lowercase letters and underscores pass:
  // "max_allowed_packet" does, while "" or "Max" throws.
  if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string::npos) {
    throw DatabaseError::Sql("unknown server variable " + name);
  }
  // Cast to text, so any variable comes back as a string or as bytes, whatever its type.
  const ResultSet r = Execute("SELECT CAST(@@" + name + " AS CHAR)");
  if (r.rows.empty() || IsNull(r.rows[0][0])) return "";
  const Value& v = r.rows[0][0];
  if (auto* text = std::get_if<QString>(&v)) return text->toStdString();
  if (auto* bytes = std::get_if<QByteArray>(&v)) return bytes->toStdString();
  return "";
}

}  // namespace zv

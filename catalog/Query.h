#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "catalog/Connection.h"
#include "catalog/Value.h"

namespace zv {

class Env;
class Query;

enum class FieldType { String, Integer, DateTime, Blob };

// A field the program declares on a query; the result must hold a column of
// that name and type class.
struct FieldDef {
  QString name;
  FieldType type;
  int size = 0;          // characters, for text
  int displayWidth = 0;  // characters, for the grids
};

// Told when the rows of a query change, so that views follow.
class QueryObserver {
 public:
  virtual ~QueryObserver() = default;
  virtual void RowsReset() = 0;
  virtual void CurrentRowChanged(int row) = 0;
  virtual void RowChanged(int row) = 0;
  virtual void RowInserted(int row) = 0;
  virtual void RowRemoved(int row) = 0;
};

// A declared field of a query, read on the current row (the row in edit
// while there is one).
class Field {
 public:
  Field(Query& query, int index) : query_(&query), index_(index) {}

  const FieldDef& def() const;
  bool IsNull() const;
  QString AsString() const;       // null: ""
  qint64 AsInteger() const;       // null: 0
  DateTime AsDateTime() const;    // null: the zero date-time
  QByteArray AsBytes() const;

  void SetAsString(const QString& text);  // cut to the field's size
  void SetAsInteger(qint64 value);
  void SetAsDateTime(DateTime value);
  void SetAsBytes(const QByteArray& bytes);
  void Clear();

  // File transfer of a content field. The file is read when the row is
  // posted, in pieces, allowing no other open of it meanwhile; `onStart`
  // and `onPiece` see each reading (a signature is made on the way).
  void LoadFromFile(Env& env, const std::string& path, std::function<void()> onStart = {},
                    std::function<void(std::string_view)> onPiece = {});
  void SaveToFile(Env& env, const std::string& path) const;

 private:
  const Value& Read() const;
  void Write(Value v);
  Query* query_;
  int index_;
};

// An updatable result over one table, read whole into memory. Every change
// posted reaches the server at once, one statement per change.
//
// States:
//   closed (Inactive)  no result; every field reads as null.
//   browse             a result is open; the current row is RecNo() (-1
//                      when there is none) and fields read it.
//   edit               the current row is copied into an edit buffer that
//                      the fields read and write; nothing is sent yet.
//   insert             a new row stands at the end of the result, in the
//                      edit buffer; nothing is sent yet.
// Every error is a DatabaseError: the server's refusal ("SQL Error: ...")
// or the query's name joined to the dataset's text ("Zcad_arquivos: Cannot
// perform this operation on a closed dataset").
//
// What each operation does:
//   SetText      any state: closes, then takes the new statement.
//   Open         closed: runs the statement, checks every declared field
//                against the result (name; type class), enters browse on the
//                first row; throws "Field '%s' not found" or "Type mismatch
//                ..." and stays closed. Any other state: nothing.
//   Close        any state: drops the result and any edit, unsent.
//   First, Next, MoveTo
//                closed: throw the closed-dataset error. Edit or insert:
//                post first. Next on the last row sets Eof; at Eof it does
//                nothing.
//   Edit         closed: throws. Browse: copies the current row into the
//                buffer (edit); without rows it appends instead. Edit or
//                insert: nothing.
//   Append       closed: throws. Edit or insert: posts first. Then adds an
//                empty row at the end, current, in insert.
//   Post         closed: throws. Edit: sends an UPDATE of the changed
//                columns only (none changed: nothing is sent) and returns
//                to browse. Insert: sends an INSERT of every column of the
//                result; when the link broke before the answer came, the
//                row is looked up and sent again only when it is missing.
//                Browse: nothing. A refused statement leaves the edit as
//                it was.
//   Cancel       edit: drops the buffer. Insert: removes the new row.
//                Otherwise nothing; never throws.
//   ApplyUpdates closed: throws. Edit or insert: posts. Browse: nothing.
//   CommitUpdates
//                edit or insert: cancels. Otherwise nothing; never throws.
//   Delete       closed: throws. Insert: cancels. No rows: throws the
//                empty-dataset error. Otherwise (an edit is dropped first)
//                sends a DELETE of the current row and removes it; the
//                following row becomes current, or the new last one.
//   Refresh      closed: throws. Edit or insert: posts first. Runs the
//                statement again and makes current the first row whose
//                values (content aside) equal the current row's; else the
//                first row.
// An UPDATE or DELETE finds its row by the table's primary key when the
// result holds every column of it, otherwise by every column but the
// content, each compared with its value as read (nulls match nulls).
class Query {
 public:
  enum class State { Inactive, Browse, Edit, Insert };

  Query(std::string name, Connection& connection, std::vector<FieldDef> fields);

  const std::string& name() const { return name_; }
  State state() const { return state_; }
  bool Active() const { return state_ != State::Inactive; }
  const std::vector<FieldDef>& fields() const { return fields_; }

  // Replaces the statement line by line; closes the query.
  void SetText(const QStringList& lines);
  QStringList text() const { return lines_; }
  // Values for the statement's "?" marks, in order.
  void SetParams(std::vector<Value> params);

  void Open();
  void Close();
  void First();
  void Next();
  // Past the last row, or closed.
  bool Eof() const;
  // 0 when closed.
  int RecordCount() const;
  int RecNo() const { return current_; }  // -1 without a row
  // Makes the row current (a grid's click); posts an edit first.
  void MoveTo(int row);

  // Throws "Field '%s' not found" for a name the query does not declare.
  Field FieldByName(const QString& name);
  int FieldIndex(const QString& name) const;  // -1 when not declared
  // A field of any row, for views: never the edit buffer's; null when
  // closed or out of range.
  const Value& ValueAt(int row, int fieldIndex) const;

  void Edit();
  void Append();
  void Post();
  void Cancel();
  void ApplyUpdates();
  void CommitUpdates();
  void Delete();
  void Refresh();

  void AddObserver(QueryObserver* o);
  void RemoveObserver(QueryObserver* o);

 private:
  friend class Field;
  using Row = std::vector<Value>;

  void CheckActive() const;
  [[noreturn]] void Fail(const std::string& text) const;
  void CheckBrowseMode();
  // Runs the statement and takes its result, checked against the fields.
  void Read();
  std::vector<int> CheckFields(const ResultSet& r) const;
  // The statement's WHERE clause and values that find the row as read.
  void KeyOf(const Row& original, std::string& where, std::vector<Value>& values) const;
  std::string QuotedTable() const;
  // Whether the server holds the row, found as KeyOf finds it.
  bool Stored(const Row& row) const;
  int ColumnOf(int fieldIndex) const { return fieldColumns_[static_cast<size_t>(fieldIndex)]; }
  bool IsContent(size_t column) const;
  void SetCurrent(int row);
  template <typename F>
  void Notify(F f);

  std::string name_;
  Connection& connection_;
  std::vector<FieldDef> fields_;
  QStringList lines_;
  std::vector<Value> params_;

  State state_ = State::Inactive;
  std::vector<Column> columns_;
  std::vector<int> fieldColumns_;  // declared field -> result column
  std::vector<Row> rows_;
  int current_ = -1;
  bool eof_ = true;
  Row buffer_;  // the row in edit
  std::vector<QueryObserver*> observers_;
};

}  // namespace zv

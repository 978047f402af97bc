/*
 * Query holds a statement's whole result, read through Connection::Execute, and moves a current
 * row over it, with the declared fields checked by name and type class against the result's
 * columns. Field reads and writes one declared field of the current row, from the edit buffer
 * while an edit or insert is pending. Edit and Append copy a row into that buffer. Post then
 * writes the changed columns as an UPDATE, or the whole buffer as an INSERT, and Delete sends a
 * DELETE. These statements find a row by its primary key when the result holds all of its columns,
 * and otherwise by every non-content column. Observers hear of resets, inserted, removed and
 * changed rows, and moves of the current row.
 */
#include "catalog/Query.h"

#include <algorithm>

#include "catalog/DatabaseError.h"
#include "system/Env.h"

namespace zv {
namespace {

// Returned by reference where no value can be read, so callers always get a null Value that
// outlives the call.
const Value kNull{};

// The class a server column must have for a declared field; FieldType values not listed here give
// Unknown, which matches only a column of unknown class.
TypeClass ClassOf(FieldType t) {
  switch (t) {
    case FieldType::String: return TypeClass::String;
    case FieldType::Integer: return TypeClass::Integer;
    case FieldType::DateTime: return TypeClass::DateTime;
    case FieldType::Blob: return TypeClass::Blob;
  }
  return TypeClass::Unknown;
}

// Backquotes an identifier and doubles any backquote inside it: a`b becomes `a``b`.
std::string Quoted(const std::string& identifier) {
  std::string q = "`";
  for (char c : identifier) {
    if (c == '`') q += '`';
    q += c;
  }
  return q + "`";
}

}  // namespace

// ---- Field ----

const FieldDef& Field::def() const { return query_->fields_[static_cast<size_t>(index_)]; }

// During Edit or Insert the buffer is read, so a Field sees its own unposted writes; a closed
// dataset or no current row (-1) reads as null.
const Value& Field::Read() const {
  const Query& q = *query_;
  if (!q.Active() || q.current_ < 0) return kNull;
  const size_t col = static_cast<size_t>(q.ColumnOf(index_));
  if (q.state_ == Query::State::Edit || q.state_ == Query::State::Insert) return q.buffer_[col];
  return q.rows_[static_cast<size_t>(q.current_)][col];
}

// Writes reach only buffer_; the rows and the server change only at Post.
void Field::Write(Value v) {
  Query& q = *query_;
  q.CheckActive();
  if (q.state_ != Query::State::Edit && q.state_ != Query::State::Insert) {
    q.Fail("Dataset not in edit or insert mode");
  }
  q.buffer_[static_cast<size_t>(q.ColumnOf(index_))] = std::move(v);
}

bool Field::IsNull() const { return zv::IsNull(Read()); }

// Integers become decimal text and bytes are decoded as UTF-8; a date-time is day first with
// two-digit parts and a four-digit year, and any other kind, null included, gives an empty string.
QString Field::AsString() const {
  const Value& v = Read();
  if (auto* s = std::get_if<QString>(&v)) return *s;
  if (auto* n = std::get_if<qint64>(&v)) return QString::number(*n);
  if (auto* b = std::get_if<QByteArray>(&v)) return QString::fromUtf8(*b);
  if (auto* t = std::get_if<DateTime>(&v)) {
    const DateTime::Parts p = t->Decode();
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
  }
  return QString();
}

// A string goes through toLongLong, which gives 0 for text that is no number.
qint64 Field::AsInteger() const {
  const Value& v = Read();
  if (auto* n = std::get_if<qint64>(&v)) return *n;
  if (auto* s = std::get_if<QString>(&v)) return s->toLongLong();
  return 0;
}

DateTime Field::AsDateTime() const {
  const Value& v = Read();
  if (auto* t = std::get_if<DateTime>(&v)) return *t;
  return DateTime();
}

// A content source set by LoadFromFile is read from its file whole, here.
QByteArray Field::AsBytes() const {
  const Value& v = Read();
  if (auto* source = std::get_if<ContentSourcePtr>(&v)) {
    const std::string content = (*source)->env->ReadFile((*source)->path);
    return QByteArray(content.data(), static_cast<qsizetype>(content.size()));
  }
  if (auto* b = std::get_if<QByteArray>(&v)) return *b;
  if (auto* s = std::get_if<QString>(&v)) return s->toUtf8();
  return QByteArray();
}

// With a size of 10, a 12-character text keeps its first 10 characters; a size of 0 or less sets
// no limit.
void Field::SetAsString(const QString& text) {
  const int size = def().size;
  Write(size > 0 && text.size() > size ? text.left(size) : text);
}

void Field::SetAsInteger(qint64 value) { Write(value); }
void Field::SetAsDateTime(DateTime value) { Write(value); }
void Field::SetAsBytes(const QByteArray& bytes) { Write(bytes); }
void Field::Clear() { Write(Value{}); }

void Field::LoadFromFile(Env& env, const std::string& path, std::function<void()> onStart,
                         std::function<void(std::string_view)> onPiece) {
  // Read when the row is sent, in pieces, so that no file is held whole.
  Write(std::make_shared<const ContentSource>(ContentSource{&env, path, std::move(onStart), std::move(onPiece)}));
}

// Goes through AsBytes, so pending file content is read whole before it is written.
void Field::SaveToFile(Env& env, const std::string& path) const {
  const QByteArray bytes = AsBytes();
  env.ReplaceFile(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// ---- Query ----

Query::Query(std::string name, Connection& connection, std::vector<FieldDef> fields)
    : name_(std::move(name)), connection_(connection), fields_(std::move(fields)) {}

// Always throws, which is why callers such as QuotedTable need no return after calling it.
void Query::Fail(const std::string& text) const { throw DatabaseError::OfDataset(name_, text); }

void Query::CheckActive() const {
  if (!Active()) Fail("Cannot perform this operation on a closed dataset");
}

// Iterates a copy, so an observer may add or remove observers while it is being notified.
template <typename F>
void Query::Notify(F f) {
  const auto observers = observers_;
  for (QueryObserver* o : observers) f(*o);
}

void Query::AddObserver(QueryObserver* o) { observers_.push_back(o); }
void Query::RemoveObserver(QueryObserver* o) { std::erase(observers_, o); }

// Closing first means the new text runs at the next Open.
void Query::SetText(const QStringList& lines) {
  Close();
  lines_ = lines;
}

void Query::SetParams(std::vector<Value> params) { params_ = std::move(params); }

// Each declared field takes the first column whose name matches it case-insensitively, and it must
// have the field's type class; entry i of the result is field i's column index.
std::vector<int> Query::CheckFields(const ResultSet& r) const {
  std::vector<int> fieldColumns;
  for (const FieldDef& f : fields_) {
    const auto it = std::find_if(r.columns.begin(), r.columns.end(), [&](const Column& c) {
      return QString::fromStdString(c.name).compare(f.name, Qt::CaseInsensitive) == 0;
    });
    if (it == r.columns.end()) Fail("Field '" + f.name.toStdString() + "' not found");
    if (it->typeClass != ClassOf(f.type)) {
      Fail("Type mismatch for field '" + f.name.toStdString() + "', expecting: " + TypeClassName(ClassOf(f.type)) +
           " actual: " + TypeClassName(it->typeClass));
    }
    fieldColumns.push_back(static_cast<int>(it - r.columns.begin()));
  }
  return fieldColumns;
}

// columns_ and rows_ are replaced only after the check passes, so a failed Execute or check leaves
// the previous result in place.
void Query::Read() {
  ResultSet r = connection_.Execute(lines_.join("\n").toStdString(), params_);
  fieldColumns_ = CheckFields(r);
  columns_ = std::move(r.columns);
  rows_ = std::move(r.rows);
}

// Opening an open dataset does nothing; Refresh is what re-reads it.
void Query::Open() {
  if (Active()) return;
  Read();
  state_ = State::Browse;
  current_ = rows_.empty() ? -1 : 0;
  eof_ = rows_.empty();
  Notify([](QueryObserver& o) { o.RowsReset(); });
}

void Query::Close() {
  if (!Active()) return;
  state_ = State::Inactive;
  rows_.clear();
  columns_.clear();
  buffer_.clear();
  current_ = -1;
  eof_ = true;
  Notify([](QueryObserver& o) { o.RowsReset(); });
}

// Any move sets eof_ from emptiness alone, so moving on a non-empty result clears it; observers
// hear only of a real change of row.
void Query::SetCurrent(int row) {
  eof_ = rows_.empty();
  if (row == current_) return;
  current_ = row;
  Notify([row](QueryObserver& o) { o.CurrentRowChanged(row); });
}

// Moving away from a pending edit or insert posts it first.
void Query::CheckBrowseMode() {
  CheckActive();
  if (state_ == State::Edit || state_ == State::Insert) Post();
}

void Query::First() {
  CheckBrowseMode();
  SetCurrent(rows_.empty() ? -1 : 0);
}

// On the last row only eof_ is set and current_ stays, so a "while not Eof, Next" loop visits each
// row exactly once.
void Query::Next() {
  CheckBrowseMode();
  if (eof_) return;
  if (current_ + 1 >= static_cast<int>(rows_.size())) {
    eof_ = true;
    return;
  }
  SetCurrent(current_ + 1);
}

// An index out of range is ignored without error.
void Query::MoveTo(int row) {
  CheckBrowseMode();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  SetCurrent(row);
}

bool Query::Eof() const { return !Active() || eof_; }

int Query::RecordCount() const { return Active() ? static_cast<int>(rows_.size()) : 0; }

int Query::FieldIndex(const QString& name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

Field Query::FieldByName(const QString& name) {
  const int i = FieldIndex(name);
  if (i < 0) Fail("Field '" + name.toStdString() + "' not found");
  return Field(*this, i);
}

const Value& Query::ValueAt(int row, int fieldIndex) const {
  if (!Active() || row < 0 || row >= static_cast<int>(rows_.size()) || fieldIndex < 0 ||
      fieldIndex >= static_cast<int>(fieldColumns_.size())) {
    return kNull;
  }
  return rows_[static_cast<size_t>(row)][static_cast<size_t>(ColumnOf(fieldIndex))];
}

// Editing an empty result appends a new row instead.
void Query::Edit() {
  CheckActive();
  if (state_ == State::Edit || state_ == State::Insert) return;
  if (rows_.empty()) {
    Append();
    return;
  }
  buffer_ = rows_[static_cast<size_t>(current_)];
  state_ = State::Edit;
}

// The new row holds one null per column and is shown to observers before it is posted; Cancel
// takes it out again.
void Query::Append() {
  CheckBrowseMode();
  rows_.emplace_back(columns_.size());
  buffer_ = rows_.back();
  state_ = State::Insert;
  const int row = static_cast<int>(rows_.size()) - 1;
  Notify([row](QueryObserver& o) { o.RowInserted(row); });
  SetCurrent(row);
}

// After an insert is dropped, current goes to the same index or the last row: with 3 rows,
// cancelling at index 2 leaves index 1.
void Query::Cancel() {
  if (state_ == State::Insert) {
    const int row = current_;
    rows_.erase(rows_.begin() + row);
    state_ = State::Browse;
    buffer_.clear();
    Notify([row](QueryObserver& o) { o.RowRemoved(row); });
    SetCurrent(rows_.empty() ? -1 : std::min(row, static_cast<int>(rows_.size()) - 1));
    return;
  }
  if (state_ == State::Edit) {
    state_ = State::Browse;
    buffer_.clear();
  }
}

// Blob and Memo columns are left out of row matching in KeyOf and Refresh.
bool Query::IsContent(size_t column) const {
  const TypeClass c = columns_[column].typeClass;
  return c == TypeClass::Blob || c == TypeClass::Memo;
}

// Writes go to the table of the first column that names one.
std::string Query::QuotedTable() const {
  for (const Column& c : columns_) {
    if (!c.table.empty()) return Quoted(c.table);
  }
  Fail("the result names no table to write to");
}

// Appends to where and values. The result's primary-key columns are used only when they cover
// every column that PrimaryKeyOf lists for that table; otherwise each non-content column is
// matched with <=>, so nulls match nulls. For example, a key (id) that is held gives "`id` = ?";
// without it, the condition becomes "`nome` <=> ? AND `data` <=> ?".
void Query::KeyOf(const Row& original, std::string& where, std::vector<Value>& values) const {
  std::vector<size_t> key;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].primaryKey) key.push_back(i);
  }
  // The key finds the row only when the result holds all of its columns.
  if (!key.empty()) {
    for (const std::string& part : connection_.PrimaryKeyOf(columns_[key.front()].table)) {
      const bool held = std::any_of(key.begin(), key.end(), [&](size_t i) {
        return QString::fromStdString(columns_[i].orgName).compare(QString::fromStdString(part),
                                                                   Qt::CaseInsensitive) == 0;
      });
      if (!held) {
        key.clear();
        break;
      }
    }
  }
  const bool byPrimaryKey = !key.empty();
  if (!byPrimaryKey) {
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (!IsContent(i)) key.push_back(i);
    }
  }
  for (size_t i : key) {
    if (!where.empty()) where += " AND ";
    where += Quoted(columns_[i].orgName) + (byPrimaryKey ? " = ?" : " <=> ?");
    values.push_back(original[i]);
  }
}

// values holds the SET values first and the WHERE values after them, in placeholder order; an edit
// that changed nothing sends nothing and notifies no one.
void Query::Post() {
  CheckActive();
  if (state_ == State::Edit) {
    Row& original = rows_[static_cast<size_t>(current_)];
    std::string set;
    std::vector<Value> values;
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (buffer_[i] == original[i]) continue;
      if (!set.empty()) set += ", ";
      set += Quoted(columns_[i].orgName) + " = ?";
      values.push_back(buffer_[i]);
    }
    if (!set.empty()) {
      std::string where;
      KeyOf(original, where, values);
      // Sent with Resend::Safe: the row is found by its old values and the new values are fixed,
      // so a second send changes nothing more.
      connection_.Execute("UPDATE " + QuotedTable() + " SET " + set + " WHERE " + where, values);
      original = buffer_;
    }
    state_ = State::Browse;
    buffer_.clear();
    if (!set.empty()) {
      const int row = current_;
      Notify([row](QueryObserver& o) { o.RowChanged(row); });
    }
  } else if (state_ == State::Insert) {
    // Every column is inserted, the null ones included.
    std::string names, marks;
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (i > 0) names += ", ", marks += ", ";
      names += Quoted(columns_[i].orgName);
      marks += "?";
    }
    const std::string insert = "INSERT INTO " + QuotedTable() + " (" + names + ") VALUES (" + marks + ")";
    try {
      // Never resent blindly, since a lost answer may follow a committed row.
      connection_.Execute(insert, buffer_, Connection::Resend::Never);
    } catch (const ConnectionLost&) {
      // The answer was lost, not necessarily the row: the server may have
      // committed it. It is sent again only when it is not there.
      if (!Stored(buffer_)) connection_.Execute(insert, buffer_, Connection::Resend::Never);
    }
    // Only after the server accepted the row does it replace the stored row.
    rows_[static_cast<size_t>(current_)] = buffer_;
    state_ = State::Browse;
    buffer_.clear();
    const int row = current_;
    Notify([row](QueryObserver& o) { o.RowChanged(row); });
  }
}

// True when some row matches the key of row; without a full primary key this compares all
// non-content columns.
bool Query::Stored(const Row& row) const {
  std::string where;
  std::vector<Value> values;
  KeyOf(row, where, values);
  return !connection_.Execute("SELECT 1 FROM " + QuotedTable() + " WHERE " + where + " LIMIT 1", values).rows.empty();
}

// ApplyUpdates posts a pending edit, while CommitUpdates drops one without sending it.
void Query::ApplyUpdates() {
  CheckActive();
  if (state_ == State::Edit || state_ == State::Insert) Post();
}

void Query::CommitUpdates() {
  if (state_ == State::Edit || state_ == State::Insert) Cancel();
}

// Deleting during an insert only discards the new row; an edit is cancelled so the row is found by
// its stored values.
void Query::Delete() {
  CheckActive();
  if (state_ == State::Insert) {
    Cancel();
    return;
  }
  if (rows_.empty()) Fail("Cannot perform this operation on an empty dataset");
  if (state_ == State::Edit) Cancel();
  const int row = current_;
  std::string where;
  std::vector<Value> values;
  KeyOf(rows_[static_cast<size_t>(row)], where, values);
  connection_.Execute("DELETE FROM " + QuotedTable() + " WHERE " + where, values);
  rows_.erase(rows_.begin() + row);
  Notify([row](QueryObserver& o) { o.RowRemoved(row); });
  const int next = rows_.empty() ? -1 : std::min(row, static_cast<int>(rows_.size()) - 1);
  // CurrentRowChanged is sent even when the index stays the same, because a different row now
  // stands there.
  eof_ = rows_.empty();
  current_ = next;
  Notify([next](QueryObserver& o) { o.CurrentRowChanged(next); });
}

// Posts any pending edit and notes the current row. After re-reading, it returns to the first row
// equal to it in every non-content column, or to row 0 when none matches.
void Query::Refresh() {
  CheckBrowseMode();
  Row noted;
  if (current_ >= 0) noted = rows_[static_cast<size_t>(current_)];
  Read();
  int found = rows_.empty() ? -1 : 0;
  if (!noted.empty()) {
    for (size_t i = 0; i < rows_.size(); ++i) {
      bool same = rows_[i].size() == noted.size();
      for (size_t c = 0; same && c < noted.size(); ++c) {
        if (!IsContent(c) && rows_[i][c] != noted[c]) same = false;
      }
      if (same) {
        found = static_cast<int>(i);
        break;
      }
    }
  }
  current_ = found;
  eof_ = rows_.empty();
  Notify([](QueryObserver& o) { o.RowsReset(); });
  Notify([found](QueryObserver& o) { o.CurrentRowChanged(found); });
}

}  // namespace zv

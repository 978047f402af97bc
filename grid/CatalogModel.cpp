/*
 * Presents a Query as a flat Qt table and keeps Qt's view of it in step with the query. The
 * query's observer calls become model resets, row inserts, removals and row changes, with rows_ as
 * the count Qt sees. The one selection model links the grids' current cell to the query's current
 * row both ways, with following_ keeping each direction from echoing into the other.
 */
#include "grid/CatalogModel.h"

#include "shell/LocaleTexts.h"

namespace zv {

CatalogModel::CatalogModel(Query& query, QObject* parent)
    : QAbstractTableModel(parent), query_(query), selection_(this) {
  // Cached rather than asked each time, so that rowCount changes only between the begin and end
  // calls Qt requires.
  rows_ = query_.RecordCount();
  query_.AddObserver(this);
  connect(&selection_, &QItemSelectionModel::currentChanged, this, &CatalogModel::OnCurrentChanged);
}

CatalogModel::~CatalogModel() { query_.RemoveObserver(this); }

QString CatalogModel::FieldName(int column) const {
  if (column < 0 || column >= static_cast<int>(query_.fields().size())) return QString();
  return query_.fields()[static_cast<size_t>(column)].name;
}

int CatalogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int CatalogModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(query_.fields().size());
}

QVariant CatalogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const FieldDef& f = query_.fields()[static_cast<size_t>(index.column())];
  // Alignment depends only on the field's type, before any value is read: Integer right, every
  // other type left.
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::AlignVCenter | (f.type == FieldType::Integer ? Qt::AlignRight : Qt::AlignLeft));
  }
  const Value& v = query_.ValueAt(index.row(), index.column());
  if (role == kStoredTextRole) return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString();
  if (role != Qt::DisplayRole) return {};
  if (IsNull(v)) return QString();
  // A value whose kind does not match the field's declared type shows as empty text, as a blob
  // always does.
  switch (f.type) {
    case FieldType::DateTime:
      return std::holds_alternative<DateTime>(v) ? DateTimeText(std::get<DateTime>(v)) : QString();
    case FieldType::Integer:
      return std::holds_alternative<qint64>(v) ? QString::number(std::get<qint64>(v)) : QString();
    case FieldType::String:
      return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString();
    case FieldType::Blob:
      return QString();
  }
  return {};
}

QVariant CatalogModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return FieldName(section);
  return {};
}

Qt::ItemFlags CatalogModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void CatalogModel::RowsReset() {
  beginResetModel();
  rows_ = query_.RecordCount();
  endResetModel();
  // A reset leaves the selection model without a current index, so the cell is put back on the
  // query's row.
  FollowQuery();
}

void CatalogModel::CurrentRowChanged(int) { FollowQuery(); }

void CatalogModel::RowChanged(int row) {
  if (row < 0 || row >= rows_) return;
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void CatalogModel::RowInserted(int row) {
  beginInsertRows({}, row, row);
  ++rows_;
  endInsertRows();
}

void CatalogModel::RowRemoved(int row) {
  beginRemoveRows({}, row, row);
  --rows_;
  endRemoveRows();
}

// Puts the grids' current cell on the query's row, in the column they had.
void CatalogModel::FollowQuery() {
  const int row = query_.RecNo();
  const QModelIndex current = selection_.currentIndex();
  if (current.isValid() && current.row() == row) return;
  // setCurrentIndex calls OnCurrentChanged at once; following_ makes it return instead of moving
  // the query back.
  following_ = true;
  if (row < 0) {
    selection_.clearCurrentIndex();
    selection_.clearSelection();
  } else {
    // The column is kept: current (3, 2) with RecNo 5 becomes (5, 2).
    const int column = current.isValid() ? current.column() : 0;
    selection_.setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect);
  }
  following_ = false;
}

void CatalogModel::OnCurrentChanged(const QModelIndex& current, const QModelIndex&) {
  if (following_ || !current.isValid() || current.row() == query_.RecNo()) return;
  // A signal's slot must let no exception out into Qt: the message goes on.
  try {
    query_.MoveTo(current.row());
  } catch (const std::exception& e) {
    Q_EMIT MoveFailed(QString::fromUtf8(e.what()));
  }
  // A move that failed (a pending change the server refused) leaves the
  // query where it was; the grids go back there.
  if (query_.RecNo() != current.row()) FollowQuery();
}

}  // namespace zv

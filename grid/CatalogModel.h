#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>

#include "catalog/Query.h"

namespace zv {

// The data source of the catalog grids: one column per declared field of
// the query, one row per row of its result. Both grids use it and its one
// selection model, so they share the current row with each other and with
// the query: moving in a grid moves the query, and the query moving (a walk
// from code) moves the grids.
class CatalogModel : public QAbstractTableModel, private QueryObserver {
  Q_OBJECT

 public:
  // The stored text of a cell, whatever its field's type: the flag column's
  // painter reads the flag by it.
  static constexpr int kStoredTextRole = Qt::UserRole + 1;

  explicit CatalogModel(Query& query, QObject* parent = nullptr);
  ~CatalogModel() override;

  Query& query() { return query_; }
  QItemSelectionModel* selection() { return &selection_; }
  // The name of the field a (logical) column shows.
  QString FieldName(int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 Q_SIGNALS:
  // Moving the list to the row a grid made current failed (a pending change
  // the server refused); the grids are back on the list's row. The window
  // shows the message.
  void MoveFailed(const QString& message);

 private:
  void RowsReset() override;
  void CurrentRowChanged(int row) override;
  void RowChanged(int row) override;
  void RowInserted(int row) override;
  void RowRemoved(int row) override;
  void FollowQuery();
  void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

  Query& query_;
  QItemSelectionModel selection_;
  int rows_ = 0;
  bool following_ = false;
};

}  // namespace zv

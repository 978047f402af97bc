/*
 * A read-only table view over a CatalogModel that keeps one cell current and shares the model's
 * selection model, so every grid on the model follows the same row. Titles come from a map keyed
 * by field name and are painted by TitleRow. Ctrl+Delete deletes the query's current record after
 * a confirmation, a click with any button but the left one moves the current cell, and popup_,
 * when set, opens from both the cells and the title row.
 */
#include "grid/DBGrid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>

#include "shell/ErrorBox.h"
#include "grid/Confirm.h"
#include "grid/RowLineDelegate.h"

namespace zv {
namespace {

// The title row with the grid's own titles.
class TitleRow : public QHeaderView {
 public:
  explicit TitleRow(DBGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    if (!rect.isValid()) return;
    QStyleOptionHeader opt;
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    // The title follows the logical column, so it stays with a column the user drags elsewhere.
    opt.text = grid_->TitleOf(logicalIndex);
    opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
  }

 private:
  DBGrid* grid_;
};

}  // namespace

DBGrid::DBGrid(QWidget* parent) : QTableView(parent) {
  setHorizontalHeader(new TitleRow(this));
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setMinimumSectionSize(4);
  // The pop-up opens over the title row too, leaving the current row as it is.
  horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowPopup(horizontalHeader()->viewport()->mapToGlobal(pos)); });
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  setShowGrid(false);
  setItemDelegate(new RowLineDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(true);
  setWordWrap(false);
}

void DBGrid::SetDataSource(CatalogModel* model) {
  model_ = model;
  setModel(model);
  // setModel gives the view a selection model of its own; replacing it afterwards with the model's
  // shared one is what links the grids, so the order matters. model must not be null.
  setSelectionModel(model->selection());
}

void DBGrid::SetColumnTitle(const QString& field, const QString& title) {
  titles_[field] = title;
  horizontalHeader()->viewport()->update();
}

QString DBGrid::TitleOf(int logicalColumn) const {
  const QString field = model_ ? model_->FieldName(logicalColumn) : QString();
  // With no title set the field name is shown; with no model, nothing.
  return titles_.value(field, field);
}

void DBGrid::SizeColumnsFromFields(const QMap<QString, int>& fixedWidths) {
  if (model_ == nullptr) return;
  const QFontMetrics cells(font());
  const QFontMetrics titles(horizontalHeader()->font());
  const auto& fields = model_->query().fields();
  for (int c = 0; c < static_cast<int>(fields.size()); ++c) {
    const FieldDef& f = fields[static_cast<size_t>(c)];
    if (fixedWidths.contains(f.name)) {
      setColumnWidth(c, fixedWidths.value(f.name));
      continue;
    }
    // displayWidth 10 with a 7-pixel "0" gives 74; a 50-pixel title gives 54; the column gets 74.
    // A width in fixedWidths wins over both.
    const int fromField = f.displayWidth * cells.horizontalAdvance(u'0') + 4;
    const int fromTitle = titles.horizontalAdvance(TitleOf(c)) + 4;
    setColumnWidth(c, std::max(fromField, fromTitle));
  }
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
    // Accepted before the checks, so Ctrl+Delete never reaches the base view even when nothing is
    // deleted.
    event->accept();
    Guarded([&] {
      if (deletionBlocked_ || model_ == nullptr) return;
      Query& q = model_->query();
      if (!q.Active() || q.RecordCount() == 0) return;
      if (Confirm("Confirm", "Delete record?")) q.Delete();
    });
    return;
  }
  QTableView::keyPressEvent(event);
}

void DBGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && event->button() != Qt::LeftButton) {
    // The current cell moves to the clicked one, so a pop-up opened with the right button acts on
    // that row; left clicks and clicks off the cells go to the base view.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void DBGrid::contextMenuEvent(QContextMenuEvent* event) {
  if (popup_ == nullptr) {
    QTableView::contextMenuEvent(event);
    return;
  }
  event->accept();
  ShowPopup(event->globalPos());
}

void DBGrid::ShowPopup(const QPoint& globalPos) {
  if (popup_ != nullptr) popup_->popup(globalPos);
}

}  // namespace zv

#pragma once

#include <QPlainTextEdit>

#include "shell/Panes.h"

namespace zv {

// A multi-line text pane that the user may edit and the actions write to
// line by line. Its lines are those the text shows: each added line ends
// with a line break, and the empty rest after a final line break is not a
// line.
class MemoPane : public QPlainTextEdit, public LogPane, public ListPane {
 public:
  MemoPane(bool wrapLines, QWidget* parent = nullptr);

  void Clear() override;
  void Replace(const QString& line) override;
  void Append(const QString& line) override;
  void Repaint() override;
  int Count() const override;
  QString Line(int index) const override;

  QStringList Lines() const;
};

}  // namespace zv

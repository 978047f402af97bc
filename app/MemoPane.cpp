/*
 * Backs both the log and the list interfaces with one plain text editor. Every added line ends
 * with a break, and a trailing empty block is not counted, so Count and Line see only real lines.
 */
#include "app/MemoPane.h"

#include <QTextBlock>
#include <QTextCursor>

namespace zv {

MemoPane::MemoPane(bool wrapLines, QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(wrapLines ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUndoRedoEnabled(false);
}

void MemoPane::Clear() { setPlainText(QString()); }

void MemoPane::Replace(const QString& line) { setPlainText(line + u'\n'); }

void MemoPane::Append(const QString& line) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  QString text = line + u'\n';
  // If the last block already holds text, for example typed by the user or set without a final
  // break, a break goes first so the new line starts its own block.
  if (!document()->lastBlock().text().isEmpty()) text.prepend(u'\n');
  cursor.insertText(text);
}

void MemoPane::Repaint() { viewport()->repaint(); }

int MemoPane::Count() const {
  const int blocks = document()->blockCount();
  // "a\nb\n" has three blocks with an empty last one, giving 2; an empty document has one empty
  // block, giving 0.
  return document()->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

QString MemoPane::Line(int index) const { return document()->findBlockByNumber(index).text(); }

QStringList MemoPane::Lines() const {
  QStringList lines;
  for (int i = 0; i < Count(); ++i) lines << Line(i);
  return lines;
}

}  // namespace zv

/*
 * Deletes each file the deletion list names, in pane order, logging one "Apagado" or "Negado" line
 * per attempt, then a blank line and both totals.
 */
#include "cleaning/DeleteListed.h"

#include <cstdint>

#include "cleaning/DeletionList.h"

namespace zv {

void DeleteListed::Run() {
  CleaningWindow& w = window();
  w.Memo1.Clear();
  std::int32_t deleted = 0;
  std::int32_t denied = 0;
  const int count = w.mLixo.Count();
  for (int i = 0; i < count; ++i) {
    const QString line = w.mLixo.Line(i);
    // Headers, group openers and left-out lines all begin with "//", so only entry lines reach
    // DeleteFile.
    if (IsCommentLine(line)) continue;
    const QString path = PathOfLine(line);
    if (env_.DeleteFile(path.toStdString())) {
      w.Memo1.Append(QStringLiteral("Apagado [") + path + u']');
      ++deleted;
    } else {
      w.Memo1.Append(QStringLiteral("Negado [") + path + u']');
      ++denied;
    }
  }
  w.Memo1.Append(QString());
  w.Memo1.Append(QStringLiteral("Total de Arquivos Excluidos:") + QString::number(deleted));
  w.Memo1.Append(QStringLiteral("Total Exclusão Negada......:") + QString::number(denied));
}

}  // namespace zv

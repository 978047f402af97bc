#pragma once

#include <QString>
#include <QStringList>

#include "catalog/Catalog.h"
#include "catalog/CatalogWindow.h"
#include "shell/WindowBound.h"
#include "system/Env.h"

namespace zv {

// "Verifica": compares every entry's time with the local copy's, to the
// minute, flags it "S" or "N" on the server, and enables Download when any
// entry is due.
class UpdateCheck : public WindowBound<CatalogWindow> {
 public:
  UpdateCheck(Env& env, Catalog& catalog) : env_(env), catalog_(catalog) {}

  void VerificaArquivos();

  // Whether this workstation's copy of an entry needs replacing: the
  // catalog time and the local file's time differ to the minute. A missing
  // local file, a folder in its place, or a name that forms no path counts
  // as differing.
  bool Due(const QString& pastaDestino, const QString& nome, DateTime data);
  // The entries due now, newest first, as the server holds them: the
  // catalog is read, and nothing is written to it or to the disk.
  QStringList DueEntries(const QString& pastaDestino);

  // The time as the check compares it: "DD-MM-YYYY HH:MM".
  static QString ComparisonText(DateTime t);

 private:
  Env& env_;
  Catalog& catalog_;
};

}  // namespace zv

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

  // The entries due now, newest first, as the server holds them: the
  // catalog is read, and nothing is written to it or to the disk.
  QStringList DueEntries(const QString& pastaDestino);

 private:
  Env& env_;
  Catalog& catalog_;
};

}  // namespace zv

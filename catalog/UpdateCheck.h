#pragma once

#include <QString>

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

  // The time as the check compares it: "DD-MM-YYYY HH:MM".
  static QString ComparisonText(DateTime t);

 private:
  Env& env_;
  Catalog& catalog_;
};

}  // namespace zv

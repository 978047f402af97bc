#pragma once

#include <QString>

#include "catalog/Catalog.h"
#include "catalog/CatalogWindow.h"
#include "shell/WindowBound.h"
#include "system/Env.h"

namespace zv {

// "Download": replaces the local copy of every entry flagged "S", ending
// the programs that run under its name first.
class DownloadFlagged : public WindowBound<CatalogWindow> {
 public:
  // `ownExecutable`: the file name of the running program, for which no
  // process is ever terminated.
  DownloadFlagged(Env& env, Catalog& catalog, QString ownExecutable)
      : env_(env), catalog_(catalog), ownExecutable_(std::move(ownExecutable)) {}

  // What one run did: the entries it took (flagged "S") and those of them
  // it wrote.
  struct Outcome {
    int taken = 0;
    int updated = 0;
  };
  Outcome Run();
  // One entry; the catalog list must stand on its row.
  void BaixaArquivo(const QString& nome);

 private:
  Env& env_;
  Catalog& catalog_;
  QString ownExecutable_;
};

}  // namespace zv

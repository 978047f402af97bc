#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "catalog/Catalog.h"
#include "catalog/CatalogWindow.h"
#include "shell/WindowBound.h"
#include "system/Env.h"

namespace zv {

// "Download": replaces every local copy that this workstation needs
// replaced, by the check's own comparison, ending the programs that run
// under its name first. The shared flag does not decide: with many
// workstations on one catalog, another one's check may have written it
// since this one's. What peers see stays as it was: the list is re-read
// first, each entry taken goes to "D" and then to "N" or "S", and the
// entries not taken keep their flags.
class DownloadDue : public WindowBound<CatalogWindow> {
 public:
  // `ownExecutable`: the file name of the running program, for which no
  // process is ever terminated.
  // With `publicKey`, an entry is installed only when its signature is the
  // key's over its name, time and content.
  DownloadDue(Env& env, Catalog& catalog, QString ownExecutable, std::string publicKey = {})
      : env_(env), catalog_(catalog), ownExecutable_(std::move(ownExecutable)), publicKey_(std::move(publicKey)) {}

  // What one run did: the entries it took and those of them it wrote.
  struct Outcome {
    int taken = 0;
    int updated = 0;
    QStringList refused;  // "<name>: assinatura inválida" / "sem assinatura"
  };
  Outcome Run();
  // One entry; the catalog list must stand on its row.
  void BaixaArquivo(const QString& nome);

 private:
  // Fetches the entry's content into its local file: the outcome's flag.
  QString Fetch(const QString& nome);
  QString Refuse(const QString& nome, const QString& why);

  Env& env_;
  Catalog& catalog_;
  QString ownExecutable_;
  std::string publicKey_;
  Outcome outcome_;
};

}  // namespace zv

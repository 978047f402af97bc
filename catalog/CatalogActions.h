#pragma once

#include <QString>
#include <functional>
#include <map>
#include <string>

#include "app/Panes.h"
#include "catalog/Catalog.h"
#include "system/Env.h"

namespace zv {

// The catalog's actions: the update check, the download of flagged files
// and the upload of a folder. They reach the window through the parts it
// lends them: the log pane, the message pump, its two folder fields and the
// Download button's state.
class CatalogActions {
 public:
  struct Window {
    LogPane& Memo1;
    MessagePump& pump;
    QString& PastaDestino;
    QString& PastaUpload;
    std::function<void(bool)> SetDownloadEnabled;
  };

  // `ownExecutable`: the file name of the running program, for which no
  // process is ever terminated.
  CatalogActions(Env& env, Catalog& catalog, Window window, QString ownExecutable);

  // "Verifica": compares every entry's time with the local copy's, to the
  // minute, and flags it "S" or "N".
  void VerificaArquivos();
  // "Download": replaces the local copy of every entry flagged "S".
  void btnDownloadClick();
  void BaixaArquivo(const QString& nome);
  // "CarregaxBD": loads every file of the upload folder into the catalog.
  void Button1Click();
  void CarregaArquivo(const QString& nome);

  // The time as the check compares it: "DD-MM-YYYY HH:MM".
  static QString ComparisonText(DateTime t);

 private:
  void CheckFitsTheCatalog(const std::string& path, std::int64_t length);

  Env& env_;
  Catalog& catalog_;
  Window w_;
  QString ownExecutable_;
  std::int64_t maxPacket_ = -1;  // the server's, read once per upload
  std::map<QString, std::string> storedNames_;  // of this upload: name as stored -> file
};

}  // namespace zv

#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <string>

#include "catalog/Catalog.h"
#include "catalog/CatalogWindow.h"
#include "catalog/Signing.h"
#include "shell/WindowBound.h"
#include "system/Env.h"

namespace zv {

// "CarregaxBD": loads every file of the upload folder into the catalog,
// adding new entries and replacing existing ones.
class UploadFolder : public WindowBound<CatalogWindow> {
 public:
  // With `secretKeyFile`, every entry is stored with its signature, in one
  // transaction.
  UploadFolder(Env& env, Catalog& catalog, std::string secretKeyFile = {})
      : env_(env), catalog_(catalog), secretKeyFile_(std::move(secretKeyFile)) {}

  void Run();
  void CarregaArquivo(const QString& nome);

 private:
  void CheckFitsTheCatalog(const std::string& path, std::int64_t length);

  void WriteBack(const QString& storedName, EntrySigner* signer);

  Env& env_;
  Catalog& catalog_;
  std::string secretKeyFile_;
  std::string secretKey_;  // read once per upload
  std::int64_t maxPacket_ = -1;                 // the server's, read once per upload
  std::map<QString, std::string> storedNames_;  // of this upload: name as stored -> file
};

}  // namespace zv

#include "catalog/UploadFolder.h"

#include <limits>

#include "catalog/DatabaseError.h"
#include "catalog/Signing.h"
#include "system/HostFiles.h"

namespace zv {

void UploadFolder::Run() {
  CatalogWindow& w = window();
  w.Memo1.Clear();
  // The names are taken once; nothing that runs while messages are handled
  // changes them.
  const std::vector<std::string> names = env_.ListFolder(w.PastaUpload.toStdString(), "*.*");
  secretKey_.clear();
  if (!secretKeyFile_.empty()) {
    std::string error;
    if (!ReadPrivateHostFile(secretKeyFile_, secretKey_, error)) throw Error(error);
  }
  maxPacket_ = -1;
  storedNames_.clear();
  for (const std::string& name : names) CarregaArquivo(QString::fromStdString(name));
  w.Memo1.Append("Pronto!");
}

void UploadFolder::CarregaArquivo(const QString& nome) {
  CatalogWindow& w = window();
  const std::string path = (w.PastaUpload + nome).toStdString();
  const DateTime data = env_.FileTime(path).MinuteTime();
  const std::int64_t length = env_.FileLength(path);
  CheckFitsTheCatalog(path, length);
  const auto tamanho = static_cast<std::int32_t>(length);

  // The catalog keeps the first characters of a long name: the entry is
  // found by the name as stored, and two files that would share it are
  // one entry, which the second must not overwrite.
  const QString stored = nome.left(Catalog::kNomeSize);
  if (const auto [it, fresh] = storedNames_.try_emplace(stored, path); !fresh) {
    throw Error("The files \"" + it->second + "\" and \"" + path + "\" share their first " +
                std::to_string(Catalog::kNomeSize) +
                " characters, all of a name the catalog keeps; rename one of them to upload it");
  }

  Query& ztmp = catalog_.ztmp;
  catalog_.SetWorkQuery("nome,arquivo,data,tamanho", stored);
  ztmp.Open();
  const QString sizeText = "]           " + QString::number(tamanho) + "Kb";
  if (ztmp.RecordCount() > 0) {
    w.Memo1.Append("Atualizando [" + nome + sizeText);
    ztmp.Edit();
  } else {
    ztmp.Append();
    ztmp.FieldByName("nome").SetAsString(nome);
    w.Memo1.Append("Adicionando [" + nome + sizeText);
  }
  ztmp.FieldByName("data").SetAsDateTime(data);
  ztmp.FieldByName("tamanho").SetAsInteger(tamanho);
  // With a key, the signature is made from the pieces as they are sent.
  const QString storedName = ztmp.FieldByName("nome").AsString();
  std::unique_ptr<EntrySigner> signer;
  if (!secretKey_.empty()) {
    signer = std::make_unique<EntrySigner>(secretKey_, storedName, data, static_cast<unsigned long long>(length));
    EntrySigner* s = signer.get();
    ztmp.FieldByName("arquivo").LoadFromFile(env_, path, [s] { s->Restart(); },
                                             [s](std::string_view piece) { s->Update(piece); });
  } else {
    ztmp.FieldByName("arquivo").LoadFromFile(env_, path);
  }
  WriteBack(storedName, signer.get());
  catalog_.Zcad_arquivos.Refresh();
  w.pump.HandlePendingMessages();
}

// The row, and with a signing key its signature, which covers the name as
// stored, the time and the content; both or neither.
void UploadFolder::WriteBack(const QString& storedName, EntrySigner* signer) {
  Query& ztmp = catalog_.ztmp;
  if (signer == nullptr) {
    ztmp.Post();
    ztmp.ApplyUpdates();
    ztmp.CommitUpdates();
    return;
  }
  Connection& connection = catalog_.ZConnection1;
  connection.Execute("START TRANSACTION", {}, Connection::Resend::Never);
  try {
    ztmp.Post();
    ztmp.ApplyUpdates();
    ztmp.CommitUpdates();
    catalog_.StoreSignature(storedName, signer->Signature());
    connection.Execute("COMMIT", {}, Connection::Resend::Never);
  } catch (...) {
    try {
      connection.Execute("ROLLBACK", {}, Connection::Resend::Never);
    } catch (...) {
      // the session is gone, and its transaction with it
    }
    throw;
  }
}

// Refuses, before any database work, a file that the size column cannot
// hold or that the server would not take in one statement (it would drop
// the connection instead of saying why).
void UploadFolder::CheckFitsTheCatalog(const std::string& path, std::int64_t length) {
  if (length > std::numeric_limits<std::int32_t>::max()) {
    throw Error("The file \"" + path + "\" has " + std::to_string(length) +
                " bytes; the catalog holds files of at most 2147483647 bytes");
  }
  if (maxPacket_ < 0) maxPacket_ = std::stoll("0" + catalog_.ZConnection1.ServerVariable("max_allowed_packet"));
  constexpr std::int64_t kStatementRoom = 64 * 1024;  // the statement and its other values
  if (length + kStatementRoom > maxPacket_) {
    throw Error("The file \"" + path + "\" has " + std::to_string(length) +
                " bytes, more than the catalog server takes in one statement (max_allowed_packet = " +
                std::to_string(maxPacket_) + " bytes); raise max_allowed_packet on the server to upload it");
  }
}

}  // namespace zv

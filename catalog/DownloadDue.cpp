#include "catalog/DownloadDue.h"

#include "catalog/LocalCopy.h"
#include "catalog/Signing.h"
#include "system/Texts.h"

namespace zv {

DownloadDue::Outcome DownloadDue::Run() {
  CatalogWindow& w = window();
  outcome_ = Outcome{};
  Outcome& outcome = outcome_;
  Query& list = catalog_.Zcad_arquivos;
  // The flags as the server holds them now, from the newest entry.
  list.SetText(Catalog::ListText());
  list.Open();
  w.Memo1.Replace("Realizando Download dos Arquivos...");
  // What a download cut short (power loss, a kill) left behind.
  env_.RemoveLeftoverReplacements(w.PastaDestino.toStdString());
  while (!list.Eof()) {
    const QString nome = list.FieldByName("nome").AsString();
    const std::string name = nome.toStdString();
    // A name with a drive or folder part names no file of the folder: never
    // taken, so no program is ended and nothing written for it.
    if (IsPlainFileName(name) && CopyIsDue(env_, w.PastaDestino, nome, list.FieldByName("data").AsDateTime())) {
      w.Memo1.Append("Baixando arquivo [" + nome + "]");
      w.Memo1.Repaint();
      BaixaArquivo(nome);
      ++outcome.taken;
      if (list.FieldByName("selecao").AsString() == "N") ++outcome.updated;
    }
    list.Next();
  }
  w.Memo1.Append("Pronto!");
  w.SetDownloadEnabled(false);
  return outcome;
}

void DownloadDue::BaixaArquivo(const QString& nome) {
  catalog_.RowWriteBack("selecao", "D");
  const QString outcome = Fetch(nome);
  catalog_.RowWriteBack("selecao", outcome);
}

QString DownloadDue::Refuse(const QString& nome, const QString& why) {
  // Not installed, and no program ended for it.
  window().Memo1.Append(nome + ": " + why);
  outcome_.refused << nome + ": " + why;
  return "S";
}

QString DownloadDue::Fetch(const QString& nome) {
  CatalogWindow& w = window();
  // A drive or folder part: no file of the folder is written.
  if (!IsPlainFileName(nome.toStdString())) return "S";
  std::optional<QByteArray> signature;
  if (!publicKey_.empty()) {
    signature = catalog_.SignatureOf(nome);
    if (!signature) return Refuse(nome, QString::fromUtf8("sem assinatura"));
  }
  const std::string path = (w.PastaDestino + nome).toStdString();
  // Failures of the local file (read-only, in use, no folder, a write that
  // breaks off) leave the old file whole and the entry due; those of the
  // catalog end the download.
  std::unique_ptr<Replacement> replacement;
  try {
    replacement = env_.BeginReplace(path);
  } catch (...) {
    return "S";
  }
  DateTime data;
  std::unique_ptr<EntryVerifier> verifier;
  bool writeFailed = false;
  // The content goes to the file piece by piece as it comes, never whole in
  // memory, and through the signature's check on the way.
  const bool found = catalog_.ZConnection1.StreamRow(
      "select nome,arquivo,data,tamanho,selecao from cad_arquivos where nome = ?", {nome}, 1,
      [&](const std::vector<Value>& row, unsigned long long length) {
        if (const auto* t = std::get_if<DateTime>(&row[2])) data = *t;
        const auto* stored = std::get_if<QString>(&row[0]);
        if (signature) verifier = std::make_unique<EntryVerifier>(publicKey_, stored ? *stored : nome, data, length);
      },
      [&](const char* piece, size_t size) {
        if (verifier) verifier->Update(piece, size);
        if (writeFailed) return;
        try {
          replacement->Write(std::string_view(piece, size));
        } catch (...) {
          writeFailed = true;
        }
      });
  // The entry left the catalog since the list was read: the local file stays.
  if (!found) return "S";
  if (verifier && !verifier->Matches(*signature)) return Refuse(nome, QString::fromUtf8("assinatura inválida"));
  if (writeFailed) return "S";
  // Only now, with the content verified and written aside, the programs of
  // that name are ended, and never the utility itself.
  const std::string name = nome.toStdString();
  if (LowerAZ(name) != "zeredavarudeze.exe" && !EqualsIgnoringCaseAZ(name, ownExecutable_.toStdString())) {
    env_.TerminateProcesses(name);
  }
  try {
    replacement->Commit();
  } catch (...) {
    return "S";
  }
  env_.SetFileTime(path, data);  // AjustaDataArquivo: silent when it cannot
  return "N";
}

}  // namespace zv

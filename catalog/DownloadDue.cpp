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
  CatalogWindow& w = window();
  catalog_.RowWriteBack("selecao", "D");
  catalog_.SetWorkQuery("nome,arquivo,data,tamanho,selecao", nome);
  Query& ztmp = catalog_.ztmp;
  ztmp.Open();
  QString outcome = "N";
  if (ztmp.RecordCount() == 0) {
    // The entry left the catalog since the list was read: the local file
    // stays as it is and the entry is due again.
    outcome = "S";
  } else if (!IsPlainFileName(nome.toStdString())) {
    outcome = "S";  // a drive or folder part: no file of the folder is written
  } else if (const QString why = Unverified(); !why.isEmpty()) {
    // Not installed, and no program ended for it.
    outcome = "S";
    w.Memo1.Append(nome + ": " + why);
    outcome_.refused << nome + ": " + why;
  } else {
    // Only now, with the content verified and at hand, the programs of that
    // name are ended, and never the utility itself.
    const std::string name = nome.toStdString();
    if (LowerAZ(name) != "zeredavarudeze.exe" && !EqualsIgnoringCaseAZ(name, ownExecutable_.toStdString())) {
      env_.TerminateProcesses(name);
    }
    try {
      const std::string path = (w.PastaDestino + nome).toStdString();
      ztmp.FieldByName("arquivo").SaveToFile(env_, path);
      const DateTime data = ztmp.FieldByName("data").AsDateTime();
      env_.SetFileTime(path, data);  // AjustaDataArquivo: silent when it cannot
    } catch (...) {
      outcome = "S";
    }
  }
  catalog_.RowWriteBack("selecao", outcome);
}

QString DownloadDue::Unverified() {
  if (publicKey_.empty()) return QString();
  Query& ztmp = catalog_.ztmp;
  const QString stored = ztmp.FieldByName("nome").AsString();
  const std::optional<QByteArray> signature = catalog_.SignatureOf(stored);
  if (!signature) return QString::fromUtf8("sem assinatura");
  if (!EntrySignedBy(publicKey_, stored, ztmp.FieldByName("data").AsDateTime(), ztmp.FieldByName("arquivo").AsBytes(),
                     *signature)) {
    return QString::fromUtf8("assinatura inválida");
  }
  return QString();
}

}  // namespace zv

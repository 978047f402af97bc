#include "catalog/UpdateCheck.h"

#include "catalog/LocalCopy.h"

namespace zv {

QStringList UpdateCheck::DueEntries(const QString& pastaDestino) {
  QStringList due;
  const auto entries = catalog_.NamesAndTimes();
  LocalCopies copies(env_, pastaDestino);
  for (const auto& [nome, data] : entries) {
    if (copies.IsDue(nome, data)) due << nome;
  }
  return due;
}

void UpdateCheck::VerificaArquivos() {
  CatalogWindow& w = window();
  Query& list = catalog_.Zcad_arquivos;
  w.Memo1.Replace("Verificando...");
  // The flags as the server holds them now: a write-back sends a flag only
  // when it differs from the one read, so a flag that another workstation
  // changed since this list was read would otherwise never be rewritten.
  list.Refresh();
  list.First();
  w.PastaDestino = "c:\\tarnvale\\";
  w.Memo1.Append("Destino:" + w.PastaDestino);
  int updates = 0;
  LocalCopies copies(env_, w.PastaDestino);
  while (!list.Eof()) {
    const QString nome = list.FieldByName("nome").AsString();
    const DateTime data = list.FieldByName("data").AsDateTime();
    QString flag;
    if (copies.IsDue(nome, data)) {
      w.Memo1.Append(nome + QString::fromUtf8(" Atualização Necessaria..."));
      flag = "S";
      ++updates;
    } else {
      w.Memo1.Append(nome + QString::fromUtf8(" Não é Necessária..."));
      flag = "N";
    }
    catalog_.RowWriteBack("selecao", flag);
    list.Next();
  }
  if (updates > 0) w.SetDownloadEnabled(true);
  list.Refresh();
}

}  // namespace zv

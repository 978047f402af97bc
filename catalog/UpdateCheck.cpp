#include "catalog/UpdateCheck.h"

#include "system/Texts.h"

namespace zv {

QString UpdateCheck::ComparisonText(DateTime t) {
  const DateTime::Parts p = t.Decode();
  return QString::asprintf("%02d-%02d-%04d %02d:%02d", p.day, p.month, p.year, p.hour, p.minute);
}

bool UpdateCheck::Due(const QString& pastaDestino, const QString& nome, DateTime data) {
  // A name with a drive or folder part names no file of the folder.
  DateTime local;
  if (IsPlainFileName(nome.toStdString())) {
    const std::string path = (pastaDestino + nome).toStdString();
    if (env_.FileExists(path)) local = env_.FileTime(path);
  }
  return ComparisonText(data) != ComparisonText(local);
}

QStringList UpdateCheck::DueEntries(const QString& pastaDestino) {
  QStringList due;
  for (const auto& [nome, data] : catalog_.NamesAndTimes()) {
    if (Due(pastaDestino, nome, data)) due << nome;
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
  while (!list.Eof()) {
    const QString nome = list.FieldByName("nome").AsString();
    const DateTime data = list.FieldByName("data").AsDateTime();
    QString flag;
    if (Due(w.PastaDestino, nome, data)) {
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

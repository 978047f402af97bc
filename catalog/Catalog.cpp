/*
 * Builds the catalog's connection and its two queries from the settings, then gives the list query
 * its newest-first statement and the work query one that selects no rows. The work query gets a
 * real statement only through SetWorkQuery, one name at a time. The other methods run their own
 * statements on the same connection, so the list query's rows and current row stay untouched.
 * Signatures live in a separate table, keyed by the entry's name.
 */
#include "catalog/Catalog.h"

#include "system/Env.h"

namespace zv {

Catalog::Catalog(const CatalogSettings& settings)
    : ZConnection1(settings),
      Zcad_arquivos("Zcad_arquivos", ZConnection1,
                    {{"selecao", FieldType::String, 1, 1},
                     {"nome", FieldType::String, kNomeSize, 26},
                     {"data", FieldType::DateTime, 0, 22},
                     {"tamanho", FieldType::Integer, 0, 12}}),
      ztmp("ztmp", ZConnection1,
           {{"nome", FieldType::String, kNomeSize, 50},
            {"arquivo", FieldType::Blob, 0, 0},
            {"data", FieldType::DateTime, 0, 22},
            {"tamanho", FieldType::Integer, 0, 12}}),
      remoteHost_(settings.host) {
  Zcad_arquivos.SetText(ListText());
  // "limit 0,0" returns no rows, so the work query holds no entry until SetWorkQuery replaces this
  // text.
  ztmp.SetText({"select *   from cad_arquivos", "limit 0,0"});
}

QStringList Catalog::ListText() {
  return {"select nome,data,tamanho,selecao from cad_arquivos", "order by data desc"};
}

std::vector<std::pair<QString, DateTime>> Catalog::NamesAndTimes() {
  std::vector<std::pair<QString, DateTime>> entries;
  for (const auto& row : ZConnection1.Execute("select nome,data from cad_arquivos order by data desc").rows) {
    const QString* nome = std::get_if<QString>(&row[0]);
    const DateTime* data = std::get_if<DateTime>(&row[1]);
    // A NULL name or time is kept as an empty value rather than skipped, so there is one pair per
    // catalog row.
    entries.emplace_back(nome ? *nome : QString(), data ? *data : DateTime());
  }
  return entries;
}

std::optional<QByteArray> Catalog::SignatureOf(const QString& nome) {
  const ResultSet r = ZConnection1.Execute("select assinatura from cad_assinaturas where nome = ?", {nome});
  // No row gives nothing; a row whose signature is NULL gives empty bytes, so callers can tell the
  // two apart.
  if (r.rows.empty()) return std::nullopt;
  const auto* bytes = std::get_if<QByteArray>(&r.rows[0][0]);
  return bytes ? *bytes : QByteArray();
}

void Catalog::StoreSignature(const QString& nome, const QByteArray& signature) {
  // Never: the replace is not repeated after a lock conflict or a lost connection; the error
  // reaches the caller.
  ZConnection1.Execute("replace into cad_assinaturas (nome, assinatura) values (?, ?)", {nome, signature},
                       Connection::Resend::Never);
}

void Catalog::ChooseServerAndConnect(Env& env) {
  // Connect returns at once while a handle is open, so without this the new host would not be
  // used.
  ZConnection1.Disconnect();
  ZConnection1.SetHost(env.FileExists(kLocalServerMarker) ? kLocalHost : remoteHost_);
  ZConnection1.Connect();
}

void Catalog::SetWorkQuery(const QString& columns, const QString& nome) {
  ztmp.SetText({"select " + columns + " from cad_arquivos", "where nome = ?"});
  ztmp.SetParams({nome});
}

void Catalog::RowWriteBack(const QString& field, const QString& value) {
  Zcad_arquivos.Edit();
  Zcad_arquivos.FieldByName(field).SetAsString(value);
  Zcad_arquivos.Post();
  Zcad_arquivos.ApplyUpdates();
  Zcad_arquivos.CommitUpdates();
}

}  // namespace zv

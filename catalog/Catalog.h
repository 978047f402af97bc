#pragma once

#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "catalog/CatalogSettings.h"
#include "catalog/Connection.h"
#include "catalog/Query.h"

namespace zv {

class Env;

// The catalog's database components: the connection, the catalog list that
// both grids show, and the work query that moves one entry with its content.
class Catalog {
 public:
  static constexpr const char* kLocalServerMarker = "c:\\tarnvale\\tarnvale.id";
  static constexpr const char* kLocalHost = "127.0.0.1";
  // Characters of a name that the catalog keeps.
  static constexpr int kNomeSize = 50;

  explicit Catalog(const CatalogSettings& settings);

  // The statement of the catalog list, newest entry first.
  static QStringList ListText();

  // Every entry's name and catalog time, newest first, read apart from the
  // catalog list (which the grids show as they are).
  std::vector<std::pair<QString, DateTime>> NamesAndTimes();

  // The entry's signature as stored beside it; nothing when it has none.
  std::optional<QByteArray> SignatureOf(const QString& nome);
  // Stores (or replaces) the entry's signature.
  void StoreSignature(const QString& nome, const QByteArray& signature);

  // Chooses the server by the local-server marker and connects.
  void ChooseServerAndConnect(Env& env);

  // Gives the work query the statement that selects the columns of the
  // entries named `nome`, the name bound as a parameter.
  void SetWorkQuery(const QString& columns, const QString& nome);

  // Writes one text field of the catalog list's current row back to the
  // server: edit, set, post, apply, commit. The list stays on the row.
  void RowWriteBack(const QString& field, const QString& value);

  Connection ZConnection1;
  Query Zcad_arquivos;
  Query ztmp;

 private:
  std::string remoteHost_;
};

}  // namespace zv

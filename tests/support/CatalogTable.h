#pragma once

// The catalog table made anew from the project's schema, for tests and
// benchmarks that start from an empty catalog.

#include <fstream>
#include <iterator>
#include <string>

#include "catalog/Connection.h"

namespace zv::test {

inline void RecreateCatalogTable(Connection& admin, const std::string& schemaFile) {
  admin.Execute("DROP TABLE IF EXISTS cad_arquivos");
  std::ifstream in(schemaFile);
  std::string schema((std::istreambuf_iterator<char>(in)), {});
  schema = schema.substr(schema.find("CREATE"));
  admin.Execute(schema.substr(0, schema.find(';')));
  admin.Execute("DELETE FROM cad_assinaturas");
}

}  // namespace zv::test

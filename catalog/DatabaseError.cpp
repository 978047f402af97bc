/*
 * Builds the database layer's user-facing error texts: Sql trims the client's or server's text and
 * prefixes "SQL Error: ", while OfDataset prefixes the dataset's name.
 */
#include "catalog/DatabaseError.h"

namespace zv {

DatabaseError DatabaseError::Sql(const std::string& text) {
  // Blank or whitespace-only text leaves only the "SQL Error: " prefix.
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  return DatabaseError("SQL Error: " + (first == std::string::npos ? std::string()
                                                                    : text.substr(first, last - first + 1)));
}

DatabaseError DatabaseError::OfDataset(const std::string& dataset, const std::string& text) {
  return DatabaseError(dataset + ": " + text);
}

}  // namespace zv

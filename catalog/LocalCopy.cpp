#include "catalog/LocalCopy.h"

#include <array>

#include "system/Texts.h"

namespace zv {

namespace {

// The parts that the check's text "DD-MM-YYYY HH:MM" shows: two times
// compare equal when these do.
std::array<int, 5> ComparedParts(DateTime t) {
  const DateTime::Parts p = t.Decode();
  return {p.year, p.month, p.day, p.hour, p.minute};
}

// The catalog's time against the local file's (the zero date-time where
// there is none), to the minute.
bool Differ(DateTime data, std::optional<DateTime> local) {
  return ComparedParts(data) != ComparedParts(local.value_or(DateTime()));
}

}  // namespace

bool CopyIsDue(Env& env, const QString& pastaDestino, const QString& nome, DateTime data) {
  std::optional<DateTime> local;
  if (IsPlainFileName(nome.toStdString())) {
    const std::string path = (pastaDestino + nome).toStdString();
    if (env.FileExists(path)) local = env.FileTime(path);
  }
  return Differ(data, local);
}

LocalCopies::LocalCopies(Env& env, const QString& pastaDestino)
    : folder_(env.ReadFolderTimes(pastaDestino.toStdString())) {}

bool LocalCopies::IsDue(const QString& nome, DateTime data) {
  const std::string name = nome.toStdString();
  return Differ(data, IsPlainFileName(name) ? folder_->FileTime(name) : std::nullopt);
}

}  // namespace zv

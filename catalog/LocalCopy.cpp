#include "catalog/LocalCopy.h"

#include "system/Texts.h"

namespace zv {

QString ComparisonText(DateTime t) {
  const DateTime::Parts p = t.Decode();
  return QString::asprintf("%02d-%02d-%04d %02d:%02d", p.day, p.month, p.year, p.hour, p.minute);
}

namespace {

// The catalog's time against the local file's (the zero date-time where
// there is none), to the minute.
bool Differ(DateTime data, std::optional<DateTime> local) {
  return ComparisonText(data) != ComparisonText(local.value_or(DateTime()));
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

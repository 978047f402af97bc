#include "catalog/LocalCopy.h"

#include "system/Texts.h"

namespace zv {

QString ComparisonText(DateTime t) {
  const DateTime::Parts p = t.Decode();
  return QString::asprintf("%02d-%02d-%04d %02d:%02d", p.day, p.month, p.year, p.hour, p.minute);
}

bool CopyIsDue(Env& env, const QString& pastaDestino, const QString& nome, DateTime data) {
  DateTime local;  // the zero date-time: no local file
  if (IsPlainFileName(nome.toStdString())) {
    const std::string path = (pastaDestino + nome).toStdString();
    if (env.FileExists(path)) local = env.FileTime(path);
  }
  return ComparisonText(data) != ComparisonText(local);
}

}  // namespace zv

/*
 * Members are built in declaration order. check, download and upload take the catalog built before
 * them, and scan takes deletion, so that order must be kept.
 */
#include "app/ProgramParts.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace zv {

ProgramParts::ProgramParts(Env& env, const Settings& settings)
    : env(env),
      settingsProblem(settings.problem),
      catalog(settings.catalog),
      check(env, catalog),
      download(env, catalog, QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
               settings.signing.publicKey),
      upload(env, catalog, settings.signing.secretKeyFile),
      deletion(env),
      scan(env, deletion) {}

}  // namespace zv

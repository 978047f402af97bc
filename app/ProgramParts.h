#pragma once

#include <optional>
#include <string>

#include "app/Settings.h"
#include "catalog/Catalog.h"
#include "catalog/DownloadDue.h"
#include "catalog/UpdateCheck.h"
#include "catalog/UploadFolder.h"
#include "cleaning/DeleteListed.h"
#include "cleaning/Scan.h"
#include "system/Env.h"

namespace zv {

// What the program works with, made by main (or by a test) before the
// window and outliving it: the host, the catalog's database components and
// the actions. The window lends the actions its panes and wires its buttons
// to them; a run without a window lends them plain ones.
struct ProgramParts {
  ProgramParts(Env& env, const Settings& settings);

  Env& env;
  // Why the settings cannot be used; start-up reports it.
  std::optional<std::string> settingsProblem;
  Catalog catalog;  // ZConnection1, Zcad_arquivos, ztmp
  UpdateCheck check;
  DownloadDue download;
  UploadFolder upload;
  DeleteListed deletion;
  Scan scan;
};

}  // namespace zv

#pragma once

#include <QString>
#include <functional>

#include "shell/Panes.h"

namespace zv {

// What the catalog's actions reach of the window: the activity log, the
// message pump, its two folder fields and the Download button's state.
struct CatalogWindow {
  LogPane& Memo1;
  MessagePump& pump;
  QString& PastaDestino;
  QString& PastaUpload;
  std::function<void(bool)> SetDownloadEnabled;
};

}  // namespace zv

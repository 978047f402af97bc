#pragma once

#include <functional>

#include "shell/Panes.h"

namespace zv {

// What the cleaning page's actions reach of the window: the deletion list
// (mLixo), the activity log (Memo1), the message pump, and whether
// "Exclui Automaticamente" is ticked.
struct CleaningWindow {
  ListPane& mLixo;
  LogPane& Memo1;
  MessagePump& pump;
  std::function<bool()> ExcluiAutomaticamente;
};

}  // namespace zv

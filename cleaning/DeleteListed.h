#pragma once

#include "cleaning/CleaningWindow.h"
#include "shell/WindowBound.h"
#include "system/Env.h"

namespace zv {

// "Exclui": deletes every file that an entry line of the deletion list
// names, as the pane holds it now, and reports each file and two totals in
// the activity log. Raises nothing of its own.
class DeleteListed : public WindowBound<CleaningWindow> {
 public:
  explicit DeleteListed(Env& env) : env_(env) {}

  void Run();

 private:
  Env& env_;
};

}  // namespace zv

#pragma once

#include <cstdint>
#include <string>

#include "cleaning/CleaningWindow.h"
#include "cleaning/DeleteListed.h"
#include "shell/WindowBound.h"
#include "system/Env.h"

namespace zv {

// "PreparaDelecao": fills the deletion list (mLixo) by the fixed rules,
// then from the offline tree, and runs the deletion after it when
// "Exclui Automaticamente" is ticked. Errors travel to the caller as
// zv::Error; a scan that fails deletes nothing.
class Scan : public WindowBound<CleaningWindow> {
 public:
  Scan(Env& env, DeleteListed& deletion) : env_(env), deletion_(deletion) {}

  void Run();

  // Clears mLixo and appends the group of each fixed rule in order.
  void ListaTemporarios();
  // Appends one rule's group. Pending messages are handled after each entry,
  // so nested clicks may run; the rule's folder and snapshot of names are its
  // own copies for that reason.
  void ListaArquivos(std::string folder, std::string mask, std::int32_t days);
  // Appends the entries of one folder of the offline tree, and those of its
  // sub-folders, depth first, when recurse is 1. Writes no comment lines
  // but for files it cannot list; a folder that cannot be read adds nothing.
  void ListaPasta(std::string folder, std::uint8_t recurse);

 private:
  Env& env_;
  DeleteListed& deletion_;
};

}  // namespace zv

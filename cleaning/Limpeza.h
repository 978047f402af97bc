#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/Panes.h"
#include "system/Env.h"

namespace zv {

// One fixed cleaning rule: a folder (ending in "\"), a mask, and the age in
// days a file must exceed; 0 lists every matching file.
struct RegraFixa {
  const char* pasta;
  const char* mascara;
  std::int32_t dias;
};

inline constexpr RegraFixa kRegrasFixas[] = {
    {"c:\\tarnvale\\temp\\", "*.sql", 0},
    {"c:\\tarnvale\\temp\\", "rato*.tmp", 3},
    {"c:\\tarnvale\\temp\\", "rato*.txt", 3},
    {"c:\\tarnvale\\velkor\\erros\\", "*.*", 30},
    {"c:\\tarnvale\\", "modelo*.rtf", 5},
    {"c:\\tarnvale\\temp\\", "file*.rtf", 5},
    {"c:\\tarnvale\\temp\\", "apac*.bmp", 5},
};

// The offline work tree, walked to any depth; no trailing "\".
inline constexpr char kPastaOffline[] = "c:\\tarnvale\\velkor\\velkoroff";
inline constexpr double kDiasOffline = 30.0;

// The cleaning page: the scan that fills the deletion list (mLixo) and the
// deletion of the files it names, reporting to the activity log (Memo1).
// Errors of the scan travel to the caller as zv::Error; the deletion raises
// nothing of its own.
class Limpeza {
 public:
  // excluiAutomaticamente tells whether "Exclui Automaticamente" is ticked;
  // it is asked at the end of each scan that ran without error.
  Limpeza(Env& env, ListPane& mLixo, LogPane& memo1, MessagePump& mensagens,
          std::function<bool()> excluiAutomaticamente);

  // "PreparaDelecao": the fixed rules, then the offline tree, then the
  // automatic deletion when the box is ticked.
  void btnPreparaDelecaoClick();
  // "Exclui": deletes every file an entry line of mLixo names.
  void btnExcluiClick();

  // Clears mLixo and appends the group of each fixed rule in order.
  void ListaTemporarios();
  // Appends one rule's group. Pending messages are handled after each entry,
  // so nested clicks may run; the rule's folder and snapshot of names are its
  // own copies for that reason.
  void ListaArquivos(std::string pasta, std::string mascara, std::int32_t dias);
  // Appends the entries of one folder of the offline tree, and those of its
  // sub-folders, depth first, when recursivo is 1. Writes no comment lines
  // but for files it cannot list; a folder that cannot be read adds nothing.
  void ListaPasta(std::string pasta, std::uint8_t recursivo);

 private:
  Env& env_;
  ListPane& mLixo_;
  LogPane& memo1_;
  MessagePump& mensagens_;
  std::function<bool()> excluiAutomaticamente_;
};

}  // namespace zv

#include "cleaning/Scan.h"

#include <utility>
#include <vector>

#include "cleaning/DeletionList.h"
#include "cleaning/FixedRules.h"

namespace zv {

void Scan::Run() {
  CleaningWindow& w = window();
  w.mLixo.Clear();
  w.Memo1.Clear();
  ListaTemporarios();
  w.mLixo.Append(GroupOpenerLine());
  w.mLixo.Append(TreeHeaderLine(kOfflineFolder));
  ListaPasta(kOfflineFolder, 1);
  // Only a scan that got here without an error may delete anything.
  if (w.ExcluiAutomaticamente && w.ExcluiAutomaticamente()) deletion_.Run();
}

void Scan::ListaTemporarios() {
  window().mLixo.Clear();
  for (const FixedRule& rule : kFixedRules) ListaArquivos(rule.folder, rule.mask, rule.days);
}

void Scan::ListaArquivos(std::string folder, std::string mask, std::int32_t days) {
  CleaningWindow& w = window();
  w.mLixo.Append(GroupOpenerLine());
  w.mLixo.Append(RuleHeaderLine(folder, mask, days));
  std::vector<std::string> ambiguous;
  const std::vector<std::string> names = env_.ListFolder(folder, mask, &ambiguous);
  // Two names that differ only in letter case: neither can be named
  // safely, so an old one is shown as left out.
  for (const std::string& name : ambiguous) {
    const std::string path = folder + name;
    if (days == 0 || DaysBetween(env_.Now(), env_.FileTime(path)) > days) {
      w.mLixo.Append(LeftOutLine(LeftOut::Ambiguous, path));
    }
  }
  for (const std::string& name : names) {
    // The listing holds no name with a backslash, which would lead elsewhere.
    const std::string path = folder + name;
    const DateTime t = env_.FileTime(path);
    if (days != 0 && DaysBetween(env_.Now(), t) <= days) continue;
    if (const LeftOut why = EntryLineProblem(path); why != LeftOut::None) {
      w.mLixo.Append(LeftOutLine(why, path));
    } else {
      // Opened only now, when it is old enough: a young file held open by
      // another program does not stop the scan.
      const std::int32_t size = env_.FileSize(path);
      w.mLixo.Append(RuleEntryLine(t, path, size));
    }
    w.pump.HandlePendingMessages();
  }
}

void Scan::ListaPasta(std::string folder, std::uint8_t recurse) {
  CleaningWindow& w = window();
  // ReadFolder reports a link as the entry it is, never as a folder, so a
  // link cannot lead the walk out of the tree or round in a loop. Each
  // plain file's time and size come with the listing, so that its path is
  // not looked up again.
  const std::vector<FolderEntry> entries = env_.ReadFolder(folder, true);
  for (const FolderEntry& entry : entries) {
    if (entry.isFolder && recurse != 1) continue;
    const std::string path = folder + '\\' + entry.name;
    if (!JoinableName(entry.name)) {
      // A "\" in a folder's name could lead the walk out of the tree.
      w.mLixo.Append(LeftOutLine(LeftOut::BadName, path));
      continue;
    }
    if (entry.caseTwin) {
      w.mLixo.Append(LeftOutLine(LeftOut::Ambiguous, path));
      continue;
    }
    if (entry.isSpecial) {
      w.mLixo.Append(LeftOutLine(LeftOut::NotAFile, path));
      continue;
    }
    if (entry.isFolder) {
      ListaPasta(path, 1);
      continue;
    }
    const DateTime t = entry.facts.Time();
    const std::int32_t size = entry.facts.Size();
    if (DaysBetween(env_.Now(), t) > kOfflineDays) {
      const LeftOut why = EntryLineProblem(path);
      w.mLixo.Append(why == LeftOut::None ? TreeEntryLine(t, path, size)
                                         : LeftOutLine(why, path));
    }
  }
}

}  // namespace zv

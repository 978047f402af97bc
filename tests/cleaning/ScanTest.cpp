/*
 * Checks the scan that fills the mLixo pane with one group per cleaning rule and then, when the
 * automatic box is ticked, runs the deletion that reports into memo1. Each test builds a
 * Workstation, which hands a temporary drive c:, a clock fixed at kNow, the two panes and a
 * scripted message pump to the CleaningActions under test. The test then lays out files with
 * chosen times, calls scan.Run or ListaArquivos and reads back the pane lines. Entry lines have
 * the form time$path$size. Every line starting with "//" is a separator, a rule header or an
 * ignore note, and the helpers below tell the two kinds apart on that basis.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/CleaningActions.h"
#include "support/ErrorOf.h"
#include "support/LockHolder.h"
#include "support/TempDrive.h"
#include "tests/cleaning/Fakes.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::ErrorOf;
using test::LockHolder;
using test::TempDrive;

// Every age in these tests is measured back from this instant, which the fixed clock reports as
// the current time.
const DateTime kNow = DateTime::Encode(2024, 6, 15, 12, 0, 0);

// Builds a time the given span before kNow; negative days give a time in the future.
DateTime Ago(int days, int minutes = 0, int seconds = 0) {
  // The 1440LL literal turns the sum into long long before the multiplications, so large spans
  // cannot overflow int. Example: Ago(3, 1) is 3*1440+1 = 4321 minutes, 259260 seconds, so
  // 259260000 ms before kNow.
  return DateTime::FromMilliseconds(kNow.Milliseconds() -
                                    ((days * 1440LL + minutes) * 60 + seconds) * 1000);
}

// "tarnvale/temp/a.sql" -> "c:\tarnvale\temp\a.sql"
QString Win(const std::string& rel) {
  // The result matches the path field that PathOf extracts from entry lines, which lets
  // GroupOfEachEntry's keys be looked up by relative path.
  std::string s = "c:\\" + rel;
  std::replace(s.begin(), s.end(), '/', '\\');
  return QString::fromStdString(s);
}

// Each header names a folder, a name pattern and an age in days; the EachRule test shows that only
// files older than that age are listed.
const QString kRule1 = "//c:\\tarnvale\\temp\\-*.sql-0";
const QString kRule2 = "//c:\\tarnvale\\temp\\-rato*.tmp-3";
const QString kRule3 = "//c:\\tarnvale\\temp\\-rato*.txt-3";
const QString kRule4 = "//c:\\tarnvale\\velkor\\erros\\-*.*-30";
const QString kRule5 = "//c:\\tarnvale\\-modelo*.rtf-5";
const QString kRule6 = "//c:\\tarnvale\\temp\\-file*.rtf-5";
const QString kRule7 = "//c:\\tarnvale\\temp\\-apac*.bmp-5";
// The header for the offline tree; unlike the fixed rules, it walks subfolders.
const QString kTree = "// c:\\tarnvale\\velkor\\velkoroff";
// The pane after a scan that finds nothing: eight groups, each a "//" separator followed by its
// header, sixteen lines in all, with the tree group last.
const QStringList kEmptyScan = {"//", kRule1, "//", kRule2, "//", kRule3, "//", kRule4,
                                "//", kRule5, "//", kRule6, "//", kRule7, "//", kTree};

// Separators, headers and ignore notes all start with "//", so any other line is an entry.
bool IsEntry(const QString& line) { return !line.startsWith("//"); }
// Takes the text between the first and second '$'; for "07:05:00$c:\a.sql$3" that is "c:\a.sql".
QString PathOf(const QString& entry) { return entry.section(u'$', 1, 1); }

// For every entry line, the header of the group it stands in.
std::map<QString, QString> GroupOfEachEntry(const QStringList& lines) {
  // Maps each entry's path to the header above it and fails the test if one path is listed twice.
  std::map<QString, QString> groups;
  QString header;
  for (const QString& line : lines) {
    // A bare separator does not change the current group.
    if (line == "//") continue;
    if (!IsEntry(line)) {
      // Any other comment line becomes the header for the entries that follow it; entries before
      // any header get an empty header.
      header = line;
    } else {
      // Exactly two '$' per entry line keep the path field unambiguous.
      EXPECT_EQ(line.count(u'$'), 2) << line.toStdString();
      EXPECT_TRUE(groups.emplace(PathOf(line), header).second) << "twice: " << line.toStdString();
    }
  }
  return groups;
}

QStringList EntriesAfterTreeHeader(const QStringList& lines) {
  // Returns the lines after kTree, or an empty list when the header is absent. This relies on the
  // tree group being the last one.
  const qsizetype at = lines.indexOf(kTree);
  return at < 0 ? QStringList() : lines.mid(at + 1);
}

// Drive c: with the fixed folders, the panes as the window leaves them at
// start, and the clock standing at kNow.
struct Workstation {
  // Creates the temp and erros folders, but not velkoroff, so each test decides whether the
  // offline tree exists.
  Workstation() {
    d.Folder(d.C("tarnvale/temp"));
    d.Folder(d.C("tarnvale/velkor/erros"));
    // A scan is expected to replace this starting text, while a direct ListaArquivos call appends
    // after it.
    mLixo.SetText("mLixo");
  }

  // Writes a file under c: with the given modification time and returns its host path.
  fs::path File(const std::string& rel, DateTime t, const std::string& content = "x") {
    return d.File(d.C(rel), content, t);
  }

  // Members are built in declaration order: the drive comes before the clock environment that maps
  // it, and the actions object comes last because it holds references to all the others.
  TempDrive d;
  test::FixedClockEnv env{d.map(), kNow};
  test::MemoryPane mLixo;
  test::MemoryPane memo1;
  test::ScriptedPump pump;
  bool automatica = false;
  // The lambda reads automatica on each call, so a test can tick or untick the box after
  // construction.
  test::CleaningActions limpeza{env, mLixo, memo1, pump, [this] { return automatica; }};
};

// Inheriting Workstation gives every TEST_F direct access to the drive, the panes, the pump and
// limpeza.
class Scan : public ::testing::Test, public Workstation {};

TEST(ScanOfEmptyFolders, EachGroupHasItsCommentLinesAlone) {
  // Four layouts that all leave nothing to list: no offline folder, an empty one, a plain file in
  // its place, and an old file that matches no pattern.
  const std::function<void(Workstation&)> layouts[] = {
      [](Workstation&) {},  // no offline folder
      [](Workstation& w) { w.d.Folder(w.d.C("tarnvale/velkor/velkoroff")); },
      [](Workstation& w) { w.d.File(w.d.C("tarnvale/velkor/velkoroff")); },  // not a folder
      [](Workstation& w) { w.File("tarnvale/temp/outro.tmp", Ago(400)); },
  };
  for (const auto& layout : layouts) {
    Workstation w;
    layout(w);
    // With the box ticked, the deletion runs even over an empty listing and replaces
    // "Verificando..." with zero totals.
    w.automatica = true;
    w.memo1.lines = {"Verificando..."};
    EXPECT_EQ(ErrorOf([&] { w.limpeza.scan.Run(); }), "no error");
    EXPECT_EQ(w.mLixo.lines, kEmptyScan);
    // The automatic deletion ran over a list without entries.
    EXPECT_EQ(w.memo1.lines,
              (QStringList{"", "Total de Arquivos Excluidos:0", "Total Exclusão Negada......:0"}));
  }
}

// Cases sit on each side of every rule's age: exactly the age is not listed, one minute more is.
// The cases also probe case-insensitive patterns, futures and folders outside a rule's reach.
TEST_F(Scan, EachRuleListsFilesStrictlyOlderThanItsAge) {
  struct Case {
    const char* rel;
    DateTime time;
    QString group;  // empty: not listed
  } cases[] = {
      {"tarnvale/temp/novo.sql", Ago(0, 0, 1), kRule1},
      {"tarnvale/temp/futuro.sql", Ago(-2), kRule1},
      {"tarnvale/temp/rato01.tmp", Ago(3), ""},
      {"tarnvale/temp/rato02.tmp", Ago(3, 1), kRule2},
      {"tarnvale/temp/RATO03.TMP", Ago(40), kRule2},
      {"tarnvale/temp/rato04.txt", Ago(3), ""},
      {"tarnvale/temp/rato05.txt", Ago(3, 1), kRule3},
      {"tarnvale/velkor/erros/a.log", Ago(30), ""},
      {"tarnvale/velkor/erros/b", Ago(30, 1), kRule4},
      {"tarnvale/modelo1.rtf", Ago(5), ""},
      {"tarnvale/modelo2.rtf", Ago(5, 1), kRule5},
      {"tarnvale/temp/modelo3.rtf", Ago(50), ""},
      {"tarnvale/temp/file1.rtf", Ago(5), ""},
      {"tarnvale/temp/file2.rtf", Ago(5, 1), kRule6},
      {"tarnvale/temp/apac1.bmp", Ago(5), ""},
      {"tarnvale/temp/apac2.bmp", Ago(5, 1), kRule7},
      {"tarnvale/temp/rato.bmp", Ago(50), ""},
      {"tarnvale/velkor/velkoroff/a.rtf", Ago(30), ""},
      {"tarnvale/velkor/velkoroff/b.rtf", Ago(30, 1), kTree},
      {"tarnvale/velkor/velkoroff/c.sql", Ago(0, 0, 1), ""},
      {"tarnvale/velkor/velkoroff/d.sql", Ago(-40), ""},
  };
  // All files are created before the one scan, so each case is checked against the same pane.
  for (const auto& c : cases) File(c.rel, c.time);

  limpeza.scan.Run();

  const auto groups = GroupOfEachEntry(mLixo.lines);
  size_t listed = 0;
  for (const auto& c : cases) {
    // Win(c.rel) yields the same Windows path that the scan writes into the entry.
    const auto it = groups.find(Win(c.rel));
    if (c.group.isEmpty()) {
      EXPECT_EQ(it, groups.end()) << c.rel;
    } else {
      ++listed;
      ASSERT_NE(it, groups.end()) << c.rel;
      EXPECT_EQ(it->second, c.group) << c.rel;
    }
  }
  // This catches listed files that no case expects.
  EXPECT_EQ(groups.size(), listed);
  // The box is not ticked, so memo1 must stay untouched.
  EXPECT_TRUE(memo1.lines.isEmpty());
}

TEST_F(Scan, EntryLinesCarryTheTimeTextPathAndSize) {
  // The 37 seconds here show up as ":00" in the entry, so times are written to the minute.
  const DateTime afternoon = DateTime::Encode(2022, 3, 5, 14, 32, 37);
  File("tarnvale/temp/rato01.tmp", afternoon, std::string(1024, 'r'));
  File("tarnvale/temp/RATO00.tmp", DateTime::Encode(2023, 12, 31, 23, 59, 59), "");
  // This file is only hours old but falls under the age 0 rule, which lists anything older than
  // kNow.
  File("tarnvale/temp/relatório.sql", DateTime::Encode(2024, 6, 15, 7, 5, 9), "abc");
  // Offline tree entries carry the date as dd/mm/yyyy before the time, while fixed-rule entries
  // carry the time alone; the size in bytes comes last.
  File("tarnvale/velkor/velkoroff/2021/nota.rtf", afternoon, std::string(20480, 'n'));
  File("tarnvale/velkor/velkoroff/2021/sub/velho.doc", DateTime::Encode(2021, 12, 9, 8, 5, 59),
       "12345");

  limpeza.scan.Run();

  // clang-format off
  const QStringList expected = {
      "//", kRule1, "07:05:00$c:\\tarnvale\\temp\\relatório.sql$3",
      "//", kRule2, "23:59:00$c:\\tarnvale\\temp\\RATO00.tmp$0",
                    "14:32:00$c:\\tarnvale\\temp\\rato01.tmp$1024",
      "//", kRule3, "//", kRule4, "//", kRule5, "//", kRule6, "//", kRule7, "//", kTree,
      "05/03/2022 14:32:00$c:\\tarnvale\\velkor\\velkoroff\\2021\\nota.rtf$20480",
      "09/12/2021 08:05:00$c:\\tarnvale\\velkor\\velkoroff\\2021\\sub\\velho.doc$5",
  };
  // clang-format on
  // The two offline entries stand in the order the system gives them.
  QStringList got = mLixo.lines;
  // Only the last two lines, the tree entries, are sorted; as strings, "05/03/2022" comes before
  // "09/12/2021".
  std::sort(got.end() - 2, got.end());
  EXPECT_EQ(got, expected);
}

// In the fixed-rule folders, hidden files and files in subfolders are left out. In the offline
// tree, both are listed at any depth.
TEST_F(Scan, HiddenFilesAndSubFoldersBelongToTheOfflineTreeOnly) {
  for (const char* rel :
       {"tarnvale/temp/.rato1.tmp", "tarnvale/temp/sub/rato2.tmp", "tarnvale/temp/sub/x.sql",
        "tarnvale/velkor/erros/.oculto.log", "tarnvale/velkor/erros/antigos/a.log",
        "tarnvale/.modelo1.rtf", "tarnvale/velkor/velkoroff/.oculto.rtf",
        "tarnvale/velkor/velkoroff/a/meio.rtf", "tarnvale/velkor/velkoroff/a/b/c/fundo.rtf",
        "tarnvale/velkor/velkoroff/a/b/.fundo2.rtf", "tarnvale/velkor/velkoroff/a/z.rtf",
        "tarnvale/velkor/velkoroff/z/outro.rtf",
        "tarnvale/velkor/velkoroff/z/y/x/w/v/bem_fundo.rtf",
        "tarnvale/velkor/velkoroff/topo.rtf"}) {
    File(rel, Ago(100));
  }
  // This file is one day old, under the tree's 30-day age, so it is left out even though it sits
  // deep in the tree.
  File("tarnvale/velkor/velkoroff/a/b/novo.rtf", Ago(1));
  // Empty nested folders add no lines at all.
  d.Folder(d.C("tarnvale/velkor/velkoroff/vazia/mais_vazia"));

  limpeza.scan.Run();

  const QStringList tree = EntriesAfterTreeHeader(mLixo.lines);
  // Everything before the tree entries must be the empty layout, so no fixed rule picked up a
  // hidden or nested file.
  EXPECT_EQ(mLixo.lines.mid(0, mLixo.lines.size() - tree.size()), kEmptyScan);
  QStringList paths;
  for (const QString& line : tree) {
    EXPECT_TRUE(IsEntry(line)) << line.toStdString();
    paths << PathOf(line);
  }
  QStringList sorted = paths;
  sorted.sort();
  const QString root = "c:\\tarnvale\\velkor\\velkoroff\\";
  EXPECT_EQ(sorted, (QStringList{root + ".oculto.rtf", root + "a\\b\\.fundo2.rtf",
                                 root + "a\\b\\c\\fundo.rtf", root + "a\\meio.rtf",
                                 root + "a\\z.rtf", root + "topo.rtf", root + "z\\outro.rtf",
                                 root + "z\\y\\x\\w\\v\\bem_fundo.rtf"}));

  // Depth first: the entries under a folder stand together, where it was met.
  for (const QString& folder : {root + "a\\", root + "a\\b\\", root + "z\\"}) {
    qsizetype first = -1, last = -1, count = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
      if (!paths[i].startsWith(folder)) continue;
      if (first < 0) first = i;
      last = i;
      ++count;
    }
    // The entries under a folder are contiguous exactly when their span equals their count.
    // Example: indices 2, 3 and 4 give 4-2+1 = 3.
    EXPECT_EQ(last - first + 1, count) << folder.toStdString();
  }
  // Siblings come in the system's order, not sorted.
  std::vector<qsizetype> firstIndexes;
  // Reads the top level in the system's own order and notes where each child's first entry appears
  // in the pane.
  for (const FolderEntry& e : env.ReadFolder("c:\\tarnvale\\velkor\\velkoroff")) {
    const QString path = root + QString::fromStdString(e.name);
    for (qsizetype i = 0; i < paths.size(); ++i) {
      if (paths[i] == path || paths[i].startsWith(path + "\\")) {
        firstIndexes.push_back(i);
        break;
      }
    }
  }
  // Four children have entries: .oculto.rtf, a, z and topo.rtf; vazia has none and is skipped.
  EXPECT_EQ(firstIndexes.size(), 4u);
  EXPECT_TRUE(std::is_sorted(firstIndexes.begin(), firstIndexes.end()));
}

TEST_F(Scan, LinksInTheOfflineTreeAreListedButNeverEntered) {
  File("tarnvale/temp/rato01.tmp", Ago(1), "alvo");
  File("tarnvale/velkor/velkoroff/a/velho.rtf", Ago(100));
  const fs::path tree = d.C("tarnvale/velkor/velkoroff");
  // Entering this loop would walk velkoroff without end. Entering fora would walk the temp folder.
  fs::create_directory_symlink(tree, tree / "a/volta");               // a loop
  fs::create_directory_symlink(d.C("tarnvale/temp"), tree / "fora");  // out of the tree
  fs::create_symlink(d.C("tarnvale/temp/rato01.tmp"), tree / "atalho");
  fs::create_symlink(d.C("nada"), tree / "quebrado");
  // These three links are made old, so they are listed as entries in their own right.
  for (const char* link : {"a/volta", "fora", "quebrado"}) test::SetMtime(tree / link, Ago(100));

  limpeza.scan.Run();

  QStringList paths;
  for (const QString& line : EntriesAfterTreeHeader(mLixo.lines)) paths << PathOf(line);
  paths.sort();
  const QString root = "c:\\tarnvale\\velkor\\velkoroff\\";
  // "atalho" leads to a young file and takes its time.
  EXPECT_EQ(paths, (QStringList{root + "a\\velho.rtf", root + "a\\volta", root + "fora",
                                root + "quebrado"}));
}

// Each case makes the scan fail at a different rule. The old velho.sql under the first rule shows
// that earlier groups stay in the pane and that the ticked deletion never runs.
TEST(ScanErrors, TheFirstErrorEndsTheScanWithoutDeleting) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<LockHolder>(Workstation&)> setUp;
    // Compared as a prefix, since the error text goes on after it.
    std::string error;  // its beginning
    // The header of the group in which the scan stopped.
    QString lastLine;   // what the pane ends with
  } cases[] = {
      {"missing errors folder",
       [](Workstation& w) {
         fs::remove_all(w.d.C("tarnvale/velkor/erros"));
         w.File("tarnvale/velkor/velkoroff/velho.rtf", Ago(100));
         return nullptr;
       },
       "File not found", kRule4},
      {"young file of the tree held open",
       [](Workstation& w) {
         // The returned lock keeps the file held open until the end of the loop iteration that
         // made it.
         return std::make_unique<LockHolder>(w.File("tarnvale/velkor/velkoroff/jovem.rtf", Ago(1)));
       },
       "Cannot open file \"c:\\tarnvale\\velkor\\velkoroff\\jovem.rtf\". ", kTree},
      {"old rato file held open",
       [](Workstation& w) {
         return std::make_unique<LockHolder>(w.File("tarnvale/temp/rato02.tmp", Ago(4)));
       },
       "Cannot open file \"c:\\tarnvale\\temp\\rato02.tmp\". ", kRule2},
      {"file of the tree from before 1980",
       [](Workstation& w) {
         // The names of this case and the next give 1980 and 2107 as the bounds of the date
         // encoding; times outside them raise the error.
         w.File("tarnvale/velkor/velkoroff/antigo.rtf", DateTime::Encode(1979, 12, 31, 12, 0));
         return nullptr;
       },
       "Invalid argument to date encode", kTree},
      {"rato file from after 2107",
       [](Workstation& w) {
         w.File("tarnvale/temp/rato03.txt", DateTime::Encode(2108, 1, 2, 12, 0));
         return nullptr;
       },
       "Invalid argument to date encode", kRule3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workstation w;
    w.File("tarnvale/temp/velho.sql", Ago(10));
    w.automatica = true;
    w.memo1.lines = {"Verificando..."};
    // lock may be null for the cases that hold nothing open.
    const auto lock = c.setUp(w);

    const std::string error = ErrorOf([&] { w.limpeza.scan.Run(); });

    // rfind at position 0 succeeds only when error starts with c.error.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    ASSERT_GE(w.mLixo.lines.size(), 3);
    EXPECT_EQ(w.mLixo.lines.mid(0, 3),
              (QStringList{"//", kRule1, "12:00:00$c:\\tarnvale\\temp\\velho.sql$1"}));
    EXPECT_EQ(w.mLixo.lines.last(), c.lastLine);
    EXPECT_TRUE(w.memo1.lines.isEmpty());
    // Nothing was deleted, even though automatica is true.
    EXPECT_TRUE(fs::exists(w.d.C("tarnvale/temp/velho.sql")));
  }
}

// rato01.tmp is younger than its rule's three days and held open, yet the scan ends without error,
// so files too young to list are not opened. Compare the "old rato file held open" case above.
TEST_F(Scan, AYoungRatoFileHeldOpenIsNeverOpened) {
  File("tarnvale/velkor/velkoroff/velho.rtf", Ago(100));
  LockHolder lock(File("tarnvale/temp/rato01.tmp", Ago(1)));
  automatica = true;

  EXPECT_EQ(ErrorOf([&] { limpeza.scan.Run(); }), "no error");
  // Only the old velho.rtf is listed in the tree, and it is the only file the deletion removes.
  EXPECT_EQ(EntriesAfterTreeHeader(mLixo.lines).size(), 1);
  EXPECT_EQ(memo1.lines,
            (QStringList{"Apagado [c:\\tarnvale\\velkor\\velkoroff\\velho.rtf]", "",
                         "Total de Arquivos Excluidos:1", "Total Exclusão Negada......:0"}));
  EXPECT_TRUE(fs::exists(d.C("tarnvale/temp/rato01.tmp")));
}

// Files whose path cannot be written as an entry get a "// ignorado" note in their group instead,
// as long as they are old enough to be listed. The deletion then removes none of them.
TEST_F(Scan, FilesThatNoEntryLineCanNameGetACommentLine) {
  File("tarnvale/temp/rato$1.tmp", Ago(4));
  File("tarnvale/temp/rato$2.tmp", Ago(1));  // young: not worth a word
  File("tarnvale/velkor/velkoroff/a$b/velho.rtf", Ago(100));
  // A newline in the name shows up as '?' in the note.
  File("tarnvale/velkor/velkoroff/linha\nquebrada.rtf", Ago(100));
  // The invalid byte in this name appears in replaced form in the expected note.
  File("tarnvale/velkor/velkoroff/velho\xff.rtf", Ago(100));
  // A "\" in a host name would make the joined path name another file.
  File("tarnvale/x.sql", Ago(100));
  // The backslashes here are part of a single file name in temp.
  File("tarnvale/temp/a\\..\\..\\x.sql", Ago(100));
  File("raiz.rtf", Ago(100));
  // This creates a folder literally named "..\..\.." under velkoroff; the tree reports that folder
  // as an improper name.
  File("tarnvale/velkor/velkoroff/..\\..\\../fundo.rtf", Ago(100));
  // Names that differ only in letter case: no path can tell them apart.
  File("tarnvale/temp/Rato01.tmp", Ago(4));
  File("tarnvale/temp/rato01.tmp", Ago(1));  // young: not worth a word
  File("tarnvale/velkor/velkoroff/Velho.rtf", Ago(100));
  // Both Velho.rtf and VELHO.rtf are noted, including the young one, because the names clash.
  File("tarnvale/velkor/velkoroff/VELHO.rtf", Ago(1));
  File("tarnvale/velkor/velkoroff/Pasta/a.rtf", Ago(100));
  File("tarnvale/velkor/velkoroff/pasta", Ago(100));
  // Named pipes, sockets and devices are no files.
  const fs::path offline = d.C("tarnvale/velkor/velkoroff");
  // A named pipe made old enough to be listed, had it been a file.
  ASSERT_EQ(::mkfifo((offline / "cano").c_str(), 0644), 0);
  test::SetMtime(offline / "cano", Ago(100));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = (offline / "tomada").string();
  // The path must fit sun_path with its terminator before strcpy copies it.
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockPath.c_str());
  // bind leaves a socket file at the path, and it stays there after close.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(sock);

  EXPECT_EQ(ErrorOf([&] { limpeza.scan.Run(); }), "no error");

  // The folder listing leaves out names that hold a backslash: no Windows path
  // can name them, so the fixed rules never see that x.sql.
  QStringList expected = kEmptyScan;
  // Both notes are inserted just after kRule2, so the second insertion ends up in front of the
  // first: the case note comes first, then the $ note.
  expected.insert(expected.indexOf(kRule2) + 1,
                  "// ignorado (caminho com $): c:\\tarnvale\\temp\\rato$1.tmp");
  expected.insert(expected.indexOf(kRule2) + 1,
                  "// ignorado (nome repetido em outra caixa): c:\\tarnvale\\temp\\Rato01.tmp");
  // Tree notes come in the system's order, so both sides are sorted before comparing.
  QStringList tree = EntriesAfterTreeHeader(mLixo.lines);
  tree.sort();
  const QString root = "c:\\tarnvale\\velkor\\velkoroff\\";
  QStringList expectedTree = {
      "// ignorado (caminho com $): " + root + "a$b\\velho.rtf",
      "// ignorado (nome impróprio): " + root + "..\\..\\..",
      "// ignorado (nome impróprio): " + root + "linha?quebrada.rtf",
      "// ignorado (nome impróprio): " + root + QString::fromUtf8("velho\xEF\xBF\xBD.rtf"),
      "// ignorado (nome repetido em outra caixa): " + root + "Velho.rtf",
      "// ignorado (nome repetido em outra caixa): " + root + "VELHO.rtf",
      "// ignorado (nome repetido em outra caixa): " + root + "Pasta",
      "// ignorado (nome repetido em outra caixa): " + root + "pasta",
      QString::fromUtf8("// ignorado (não é arquivo): ") + root + "cano",
      QString::fromUtf8("// ignorado (não é arquivo): ") + root + "tomada",
  };
  expectedTree.sort();
  EXPECT_EQ(mLixo.lines.mid(0, mLixo.lines.size() - tree.size()), expected);
  EXPECT_EQ(tree, expectedTree);

  // The notes give the deletion nothing to act on, so it reports zero deleted and zero refused.
  limpeza.deletion.Run();
  EXPECT_EQ(memo1.lines,
            (QStringList{"", "Total de Arquivos Excluidos:0", "Total Exclusão Negada......:0"}));
  for (const char* rel : {"tarnvale/temp/rato$1.tmp", "tarnvale/velkor/velkoroff/a$b/velho.rtf",
                          "tarnvale/x.sql", "tarnvale/temp/a\\..\\..\\x.sql", "raiz.rtf",
                          "tarnvale/temp/Rato01.tmp", "tarnvale/temp/rato01.tmp",
                          "tarnvale/velkor/velkoroff/Pasta/a.rtf"}) {
    EXPECT_TRUE(fs::exists(d.C(rel))) << rel;
  }
}

// Of the four old files in temp and the tree, only the three matched by fixed rules cause a pump
// turn. Tree entries and the young rato2.tmp cause none.
TEST_F(Scan, MessagesAreHandledAfterEachFixedRuleEntryOnly) {
  for (const char* rel : {"tarnvale/temp/a.sql", "tarnvale/temp/b.sql", "tarnvale/temp/rato1.txt",
                          "tarnvale/velkor/velkoroff/a.rtf", "tarnvale/velkor/velkoroff/b/c.rtf"}) {
    File(rel, Ago(100));
  }
  File("tarnvale/temp/rato2.tmp", Ago(1));
  QStringList lastLineAtEachTurn;
  // The last pane line at each turn shows which entry was just written.
  pump.onTurn = [&](int) { lastLineAtEachTurn << mLixo.lines.last(); };

  limpeza.scan.Run();

  ASSERT_EQ(pump.turns, 3);
  for (const QString& line : lastLineAtEachTurn) {
    EXPECT_TRUE(IsEntry(line) && PathOf(line).startsWith("c:\\tarnvale\\temp\\"))
        << line.toStdString();
  }
}

// During the first pump turn, new files are created and a second rule is listed in a nested call.
// The outer listing continues with only the files it found before that turn.
TEST_F(Scan, ClicksWhileMessagesAreHandledLeaveTheRunningRuleAsItWas) {
  // This time is fourteen days before kNow, older than both the 3-day and 5-day rules.
  const DateTime t = DateTime::Encode(2024, 6, 1, 10, 20, 30);
  for (const char* rel : {"tarnvale/temp/rato01.tmp", "tarnvale/temp/rato02.tmp",
                          "tarnvale/temp/rato03.tmp", "tarnvale/modelo1.rtf"}) {
    File(rel, t);
  }
  pump.onTurn = [&](int turn) {
    if (turn != 1) return;
    File("tarnvale/temp/rato00.tmp", t);
    File("tarnvale/temp/rato025.tmp", t);
    // The nested call writes its own separator, header and entry into the middle of the running
    // rule's group.
    limpeza.scan.ListaArquivos("c:\\tarnvale\\", "modelo*.rtf", 5);
  };

  // A direct call appends after the pane's starting text "mLixo" instead of replacing it.
  limpeza.scan.ListaArquivos("c:\\tarnvale\\temp\\", "rato*.tmp", 3);

  // rato00 and rato025 are missing, so files created during the turn are not picked up by the
  // listing already running.
  EXPECT_EQ(mLixo.lines,
            (QStringList{"mLixo", "//", kRule2, "10:20:00$c:\\tarnvale\\temp\\rato01.tmp$1", "//",
                         kRule5, "10:20:00$c:\\tarnvale\\modelo1.rtf$1",
                         "10:20:00$c:\\tarnvale\\temp\\rato02.tmp$1",
                         "10:20:00$c:\\tarnvale\\temp\\rato03.tmp$1"}));
}

TEST_F(Scan, ASecondScanReplacesTheFirst) {
  File("tarnvale/temp/a.sql", Ago(100));
  File("tarnvale/velkor/velkoroff/a.rtf", Ago(100));
  limpeza.scan.Run();
  const QStringList first = mLixo.lines;
  limpeza.scan.Run();
  EXPECT_EQ(mLixo.lines, first);
  // Two entries added to the sixteen lines of the empty layout. The second run gives the same
  // lines, so it clears the pane first and does not append.
  EXPECT_EQ(first.size(), kEmptyScan.size() + 2);
}

TEST_F(Scan, TheAutomaticDeletionFollowsAGoodScanOnlyWhenTicked) {
  // The second pass rewrites the same files after the first pass left them in place.
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked);
    // Four seconds old is enough for the age 0 rule.
    File("tarnvale/temp/a.sql", Ago(0, 0, 4));
    File("tarnvale/temp/rato01.tmp", Ago(4));
    // Two days is under the three-day rule, so this file is neither listed nor deleted.
    File("tarnvale/temp/rato02.tmp", Ago(2));
    File("tarnvale/velkor/velkoroff/2021/velho.rtf", Ago(100));
    automatica = ticked;
    memo1.lines = {"Verificando..."};

    limpeza.scan.Run();

    QStringList listed;
    for (const QString& line : mLixo.lines) {
      if (IsEntry(line)) listed << PathOf(line);
    }
    EXPECT_EQ(listed, (QStringList{"c:\\tarnvale\\temp\\a.sql", "c:\\tarnvale\\temp\\rato01.tmp",
                                   "c:\\tarnvale\\velkor\\velkoroff\\2021\\velho.rtf"}));
    if (ticked) {
      EXPECT_EQ(memo1.lines,
                (QStringList{"Apagado [c:\\tarnvale\\temp\\a.sql]",
                             "Apagado [c:\\tarnvale\\temp\\rato01.tmp]",
                             "Apagado [c:\\tarnvale\\velkor\\velkoroff\\2021\\velho.rtf]", "",
                             "Total de Arquivos Excluidos:3", "Total Exclusão Negada......:0"}));
    } else {
      EXPECT_TRUE(memo1.lines.isEmpty());
    }
    // The file must exist exactly when the box is not ticked.
    EXPECT_NE(fs::exists(d.C("tarnvale/temp/a.sql")), ticked);
    EXPECT_NE(fs::exists(d.C("tarnvale/velkor/velkoroff/2021/velho.rtf")), ticked);
    EXPECT_TRUE(fs::exists(d.C("tarnvale/temp/rato02.tmp")));
  }
}

}  // namespace
}  // namespace zv

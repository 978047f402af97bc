// A fleet on one catalog: N real workstations (`zeredavarudeze
// --unattended`, each with its own settings and its own drive c:) started
// at the same moment against one server, for N = 1, 8, 32 and 64, over a
// catalog of 300 entries. Each round is verified: every workstation ends
// with exit status 0 and every file byte-identical with the catalog and at
// the catalog's time. A round that fails is a fault, and the run says so
// and fails.
//
//   bench_fleet <settings file of the server>   (see scripts/bench)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/CatalogTable.h"
#include "support/ServerConfig.h"
#include "support/TempDrive.h"
#include "system/PosixEnv.h"

namespace fs = std::filesystem;
using namespace zv;
using Clock = std::chrono::steady_clock;

namespace {

struct Entry {
  QString nome;
  DateTime data;
  QByteArray content;
};

// 290 small files of 1 to 8 KiB and ten of 1 to 5 MiB, each minute apart.
std::vector<Entry> MakeCatalog() {
  std::vector<Entry> entries;
  for (int i = 0; i < 300; ++i) {
    const bool big = i % 30 == 7;
    const int size = big ? (1 + i % 5) * 1024 * 1024 : 1024 * (1 + i % 8);
    QByteArray content(size, '\0');
    for (int k = 0; k < size; ++k) content[k] = static_cast<char>((k * 31 + i * 7) % 251);
    const DateTime data = DateTime::FromMilliseconds(DateTime::Encode(2022, 12, 14, 9, 0).Milliseconds() -
                                                     static_cast<long long>(i) * 60'000);
    entries.push_back({QString("arquivo%1.%2").arg(i, 3, 10, QChar('0')).arg(big ? "dat" : "dll"), data, content});
  }
  return entries;
}

long long Status(Connection& admin, const char* name) {
  const ResultSet r = admin.Execute(std::string("SHOW GLOBAL STATUS LIKE '") + name + "'");
  return r.rows.empty() ? 0 : std::get<QString>(r.rows[0][1]).toLongLong();
}

long long Statements(Connection& admin) {
  long long n = 0;
  for (const char* kind : {"Com_select", "Com_insert", "Com_update", "Com_delete"}) n += Status(admin, kind);
  return n;
}

// One workstation: a drive c: whose copies are, entry by entry, current,
// stale or missing, a different mix for each workstation.
struct Station {
  fs::path root;
  fs::path settings;
  pid_t pid = -1;
  int status = -1;
  double seconds = 0;
};

Station LayOut(const fs::path& root, int index, const std::vector<Entry>& entries, const test::ServerConfig& server) {
  Station s{root, root / "zeredavarudeze.conf"};
  const fs::path tarnvale = root / "c" / "tarnvale";
  fs::create_directories(tarnvale);
  for (size_t i = 0; i < entries.size(); ++i) {
    const fs::path file = tarnvale / entries[i].nome.toStdString();
    switch ((i + static_cast<size_t>(index)) % 3) {
      case 0:  // current
        std::ofstream(file, std::ios::binary).write(entries[i].content.constData(), entries[i].content.size());
        test::SetMtime(file, entries[i].data);
        break;
      case 1:  // stale
        std::ofstream(file, std::ios::binary) << "an old version";
        test::SetMtime(file, DateTime::Encode(2022, 6, 1, 10, 0));
        break;
      default:  // missing
        break;
    }
  }
  std::ofstream(s.settings) << "[catalog]\nhost=" << server.workstation.host << "\nport=" << server.workstation.port
                            << "\nuser=" << server.workstation.user << "\npassword=" << server.workstation.password
                            << "\nssl-mode=VERIFY_IDENTITY\nssl-ca=" << server.workstation.sslCa
                            << "\n[drives]\nc=" << (root / "c").string() << "\n";
  fs::permissions(s.settings, fs::perms::owner_read | fs::perms::owner_write);
  return s;
}

// What a workstation should hold at the end; the first fault, or "".
std::string Verify(const Station& s, const std::vector<Entry>& entries) {
  if (s.status != 0) return "exit status " + std::to_string(s.status);
  DriveMap drives;
  drives.drives['c'] = (s.root / "c").string();
  PosixEnv env(drives);
  for (const Entry& e : entries) {
    const std::string name = e.nome.toStdString();
    const std::string content = test::TempDrive::Read(s.root / "c" / "tarnvale" / name);
    if (content.size() != static_cast<size_t>(e.content.size()) ||
        content.compare(0, content.size(), e.content.constData(), content.size()) != 0) {
      return name + ": not the catalog's bytes";
    }
    if (env.FileTime("c:\\tarnvale\\" + name).MinuteTime() != e.data) return name + ": not the catalog's time";
  }
  return "";
}

struct Round {
  int n = 0;
  double wall = 0;
  long long statements = 0;
  long long peakConnections = 0;
  long long lockWaits = 0;
  long long deadlocks = 0;
  double perStation = 0;  // mean seconds of one workstation's run
};

Round RunRound(int n, const std::vector<Entry>& entries, const test::ServerConfig& server, Connection& admin,
               const fs::path& base) {
  fs::remove_all(base);
  std::vector<Station> stations;
  for (int i = 0; i < n; ++i) stations.push_back(LayOut(base / ("ws" + std::to_string(i)), i, entries, server));
  // Each entry's flag as a fresh catalog holds it.
  admin.Execute("UPDATE cad_arquivos SET selecao = NULL");
  admin.Execute("FLUSH STATUS");
  const long long statements = Statements(admin);
  const long long waits = Status(admin, "Innodb_row_lock_waits");
  const long long deadlocks = Status(admin, "Innodb_deadlocks");

  // Every child waits at the gate until all are made, then all start.
  int gate[2];
  if (::pipe(gate) != 0) std::exit(1);
  for (Station& s : stations) {
    s.pid = ::fork();
    if (s.pid == 0) {
      ::close(gate[1]);
      char go;
      (void)!::read(gate[0], &go, 1);
      ::setenv("ZEREDAVARUDEZE_CONFIG", s.settings.c_str(), 1);
      ::setenv("XDG_STATE_HOME", (s.root / "state").c_str(), 1);
      ::unsetenv("DISPLAY");
      if (!freopen("/dev/null", "w", stdout) || !freopen((s.root / "stderr").c_str(), "w", stderr)) ::_exit(126);
      ::execl(ZV_PROGRAM, ZV_PROGRAM, "--unattended", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ::close(gate[0]);
  const Clock::time_point start = Clock::now();
  ::close(gate[1]);  // the gate opens
  for (int left = n; left > 0; --left) {
    int status = 0;
    const pid_t pid = ::wait(&status);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (Station& s : stations) {
      if (s.pid == pid) {
        s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        s.seconds = seconds;
      }
    }
  }
  Round r;
  r.n = n;
  r.wall = std::chrono::duration<double>(Clock::now() - start).count();
  r.statements = Statements(admin) - statements - 4;  // less the counters' own reading
  r.peakConnections = Status(admin, "Max_used_connections");
  r.lockWaits = Status(admin, "Innodb_row_lock_waits") - waits;
  r.deadlocks = Status(admin, "Innodb_deadlocks") - deadlocks;
  for (const Station& s : stations) r.perStation += s.seconds / n;

  for (const Station& s : stations) {
    if (const std::string fault = Verify(s, entries); !fault.empty()) {
      std::fprintf(stderr, "N = %d, %s: %s\n%s", n, s.root.filename().c_str(), fault.c_str(),
                   test::TempDrive::Read(s.root / "stderr").c_str());
      std::exit(1);
    }
  }
  fs::remove_all(base);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <settings file of the server>\n", argv[0]);
    return 2;
  }
  const test::ServerConfig server = test::ReadServerConfig(argv[1]);
  Connection admin(server.admin);
  test::RecreateCatalogTable(admin, ZV_SCHEMA_FILE);
  const std::vector<Entry> entries = MakeCatalog();
  for (const Entry& e : entries) {
    admin.Execute("INSERT INTO cad_arquivos (nome, data, tamanho, arquivo) VALUES (?, ?, ?, ?)",
                  {e.nome, e.data, qint64(e.content.size()), e.content});
  }
  const fs::path base = fs::temp_directory_path() / ("zvfleet-" + std::to_string(::getpid()));

  std::printf("fleet: 300 entries (290 of 1-8 KiB, ten of 1-5 MiB); each workstation a third current, a third "
              "stale, a third missing\n");
  std::printf("%4s %9s %11s %10s %9s %10s %9s %14s %9s\n", "N", "wall s", "statements", "stmts/s", "peak conn",
              "lock waits", "deadlocks", "s/workstation", "vs N=1");
  std::fflush(stdout);  // before the workstations are forked
  double single = 0;
  for (const int n : {1, 8, 32, 64}) {
    const Round r = RunRound(n, entries, server, admin, base);
    if (n == 1) single = r.perStation;
    std::printf("%4d %9.2f %11lld %10.0f %9lld %10lld %9lld %14.2f %8.1fx\n", r.n, r.wall, r.statements,
                r.statements / r.wall, r.peakConnections, r.lockWaits, r.deadlocks, r.perStation,
                single > 0 ? r.perStation / single : 0.0);
    std::fflush(stdout);
  }
  std::printf("every workstation of every round: exit status 0, every file the catalog's bytes at the catalog's time\n");
  test::RecreateCatalogTable(admin, ZV_SCHEMA_FILE);
  return 0;
}

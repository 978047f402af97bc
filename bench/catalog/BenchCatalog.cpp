// Measures the update check, the download and the upload against the
// throwaway server, each beside a bare loop on the MySQL C API that sends
// the same statements and does nothing else. Every run happens in a child
// process of its own, so that its peak memory is its own.
//
//   bench_catalog <settings file of the server> [check|download|upload|large]
//
// With a last argument, only that group of rows runs (see scripts/bench).

#include <fcntl.h>
#include <mysql.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/CatalogStation.h"
#include "support/CatalogTable.h"
#include "support/ServerConfig.h"

namespace fs = std::filesystem;
using namespace zv;

namespace {

struct Result {
  double seconds = 0;
  double cpuSeconds = 0;  // the client's own, user and system
  long peakKiB = 0;
  long long statements = 0;  // counted by the server
};

long long ServerStatements(Connection& admin) {
  long long n = 0;
  for (const char* kind : {"Com_select", "Com_insert", "Com_update", "Com_delete"}) {
    const ResultSet r = admin.Execute(std::string("SHOW GLOBAL STATUS LIKE '") + kind + "'");
    n += std::get<QString>(r.rows[0][1]).toLongLong();
  }
  return n;
}

// Runs the work in a child process; its wall time, peak memory and the
// statements the server ran meanwhile (less the counters' own reading).
Result Measure(Connection& admin, const std::function<void()>& work) {
  const long long before = ServerStatements(admin);
  std::fflush(nullptr);  // nothing buffered may be written twice
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 0;
    try {
      work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "failed: %s\n", e.what());
      code = 1;
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a measured run failed\n");
    std::exit(1);
  }
  Result r;
  r.seconds = std::chrono::duration<double>(end - start).count();
  r.peakKiB = usage.ru_maxrss;
  r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.statements = ServerStatements(admin) - before;
  return r;
}

// ---- the bare loops ----

// Over the same link as the program: TLS with the settings' CA and checks
// where the settings ask for it, so that encryption counts on both sides.
MYSQL* BareConnect(const CatalogSettings& s) {
  MYSQL* m = mysql_init(nullptr);
  mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (s.sslMode != CatalogSettings::SslMode::Disabled) {
    const my_bool yes = 1;
    const my_bool verify = s.sslMode == CatalogSettings::SslMode::VerifyIdentity;
    mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &yes);
    if (!s.sslCa.empty()) mysql_optionsv(m, MYSQL_OPT_SSL_CA, s.sslCa.c_str());
    mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
  }
  if (!mysql_real_connect(m, s.host.c_str(), s.user.c_str(), s.password.c_str(), "arquivos", s.port, nullptr, 0)) {
    throw std::runtime_error(mysql_error(m));
  }
  if (s.sslMode != CatalogSettings::SslMode::Disabled && mysql_get_ssl_cipher(m) == nullptr) {
    throw std::runtime_error("the bare loop got no TLS session");
  }
  return m;
}

MYSQL_STMT* Prepare(MYSQL* m, const char* sql) {
  MYSQL_STMT* st = mysql_stmt_init(m);
  if (mysql_stmt_prepare(st, sql, std::strlen(sql)) != 0) throw std::runtime_error(mysql_stmt_error(st));
  return st;
}

void Check(MYSQL_STMT* st, int rc) {
  if (rc != 0) throw std::runtime_error(mysql_stmt_error(st));
}

struct Row {
  std::string nome, selecao;
  MYSQL_TIME data{};
  bool dataNull = false;
};

std::vector<Row> BareList(MYSQL* m) {
  MYSQL_STMT* st = Prepare(m, "select nome,data,tamanho,selecao from cad_arquivos\norder by data desc");
  Check(st, mysql_stmt_execute(st));
  char nome[256], sel[8];
  unsigned long nomeLen = 0, selLen = 0;
  long long tamanho = 0;
  MYSQL_TIME data;
  my_bool nulls[4] = {0, 0, 0, 0};
  MYSQL_BIND b[4];
  std::memset(b, 0, sizeof b);
  b[0].buffer_type = MYSQL_TYPE_STRING, b[0].buffer = nome, b[0].buffer_length = sizeof nome, b[0].length = &nomeLen;
  b[1].buffer_type = MYSQL_TYPE_DATETIME, b[1].buffer = &data;
  b[2].buffer_type = MYSQL_TYPE_LONGLONG, b[2].buffer = &tamanho;
  b[3].buffer_type = MYSQL_TYPE_STRING, b[3].buffer = sel, b[3].buffer_length = sizeof sel, b[3].length = &selLen;
  for (int i = 0; i < 4; ++i) b[i].is_null = &nulls[i];
  Check(st, mysql_stmt_bind_result(st, b));
  Check(st, mysql_stmt_store_result(st));
  std::vector<Row> rows;
  while (mysql_stmt_fetch(st) == 0) {
    Row r;
    r.nome.assign(nome, nomeLen);
    if (!nulls[3]) r.selecao.assign(sel, selLen);
    r.data = data;
    r.dataNull = nulls[1];
    rows.push_back(std::move(r));
  }
  mysql_stmt_close(st);
  return rows;
}

void BareSetFlag(MYSQL_STMT* update, const std::string& nome, const char* flag) {
  MYSQL_BIND b[2];
  std::memset(b, 0, sizeof b);
  unsigned long flagLen = 1, nomeLen = nome.size();
  b[0].buffer_type = MYSQL_TYPE_STRING, b[0].buffer = const_cast<char*>(flag), b[0].buffer_length = 1,
  b[0].length = &flagLen;
  b[1].buffer_type = MYSQL_TYPE_STRING, b[1].buffer = const_cast<char*>(nome.data()), b[1].buffer_length = nomeLen,
  b[1].length = &nomeLen;
  Check(update, mysql_stmt_bind_param(update, b));
  Check(update, mysql_stmt_execute(update));
}

// The check's statements: the list, then one update per flag that changes.
void BareCheck(const CatalogSettings& s, const fs::path& folder) {
  MYSQL* m = BareConnect(s);
  MYSQL_STMT* update = Prepare(m, "UPDATE cad_arquivos SET selecao = ? WHERE nome = ?");
  for (const Row& r : BareList(m)) {
    struct stat st;
    const bool local = ::stat((folder / r.nome).c_str(), &st) == 0;
    const char* flag = local ? "N" : "S";
    if (r.selecao != flag) BareSetFlag(update, r.nome, flag);
  }
  mysql_stmt_close(update);
  mysql_close(m);
}

// The download's statements: the list; per flagged file "D", its content,
// the file written, "N".
void BareDownload(const CatalogSettings& s, const fs::path& folder) {
  MYSQL* m = BareConnect(s);
  MYSQL_STMT* update = Prepare(m, "UPDATE cad_arquivos SET selecao = ? WHERE nome = ?");
  MYSQL_STMT* read = Prepare(m, "select nome,arquivo,data,tamanho,selecao from cad_arquivos\nwhere nome = ?");
  for (const Row& r : BareList(m)) {
    if (r.selecao != "S") continue;
    BareSetFlag(update, r.nome, "D");
    MYSQL_BIND p;
    std::memset(&p, 0, sizeof p);
    unsigned long nomeLen = r.nome.size();
    p.buffer_type = MYSQL_TYPE_STRING, p.buffer = const_cast<char*>(r.nome.data()), p.buffer_length = nomeLen,
    p.length = &nomeLen;
    Check(read, mysql_stmt_bind_param(read, &p));
    Check(read, mysql_stmt_execute(read));
    const my_bool updateMax = 1;
    mysql_stmt_attr_set(read, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMax);
    Check(read, mysql_stmt_store_result(read));
    MYSQL_RES* meta = mysql_stmt_result_metadata(read);
    std::vector<char> content(std::max<unsigned long>(mysql_fetch_fields(meta)[1].max_length, 1));
    mysql_free_result(meta);
    unsigned long contentLen = 0;
    MYSQL_BIND out[5];
    std::memset(out, 0, sizeof out);
    for (auto& o : out) o.buffer_type = MYSQL_TYPE_NULL;
    out[1].buffer_type = MYSQL_TYPE_LONG_BLOB, out[1].buffer = content.data(), out[1].buffer_length = content.size(),
    out[1].length = &contentLen;
    Check(read, mysql_stmt_bind_result(read, out));
    mysql_stmt_fetch(read);
    mysql_stmt_free_result(read);
    const int fd = ::open((folder / r.nome).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, content.data(), contentLen) != static_cast<ssize_t>(contentLen) || ::fsync(fd) != 0) {
      throw std::runtime_error("write failed");
    }
    ::close(fd);
    BareSetFlag(update, r.nome, "N");
  }
  mysql_stmt_close(read);
  mysql_stmt_close(update);
  mysql_close(m);
}

// The upload's statements, as bare as they come: one insert per file.
void BareUpload(const CatalogSettings& s, const fs::path& folder) {
  MYSQL* m = BareConnect(s);
  MYSQL_STMT* insert = Prepare(m, "INSERT INTO cad_arquivos (nome, arquivo, data, tamanho) VALUES (?, ?, ?, ?)");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    const std::string nome = f.filename().string();
    MYSQL_TIME t{};
    t.year = 2022, t.month = 12, t.day = 14, t.hour = 10, t.minute = 15, t.time_type = MYSQL_TIMESTAMP_DATETIME;
    long long tamanho = static_cast<long long>(content.size());
    unsigned long nomeLen = nome.size(), contentLen = content.size();
    MYSQL_BIND b[4];
    std::memset(b, 0, sizeof b);
    b[0].buffer_type = MYSQL_TYPE_STRING, b[0].buffer = const_cast<char*>(nome.data()), b[0].length = &nomeLen;
    b[1].buffer_type = MYSQL_TYPE_LONG_BLOB, b[1].buffer = content.data(), b[1].length = &contentLen;
    b[2].buffer_type = MYSQL_TYPE_DATETIME, b[2].buffer = &t;
    b[3].buffer_type = MYSQL_TYPE_LONGLONG, b[3].buffer = &tamanho;
    Check(insert, mysql_stmt_bind_param(insert, b));
    Check(insert, mysql_stmt_execute(insert));
  }
  mysql_stmt_close(insert);
  mysql_close(m);
}

// ---- the program's own actions ----

// A workstation as the tests make it, its log kept silent.
struct Station : test::CatalogStation {
  Station(const CatalogSettings& s, const DriveMap& drives) : CatalogStation(s, drives) {
    log.keepLines = false;
    Start();
  }
};

// Rows that take seconds or less are measured this many times each.
constexpr int kRounds = 5;

// Keeps the faster of two runs, with its own memory and statements.
void KeepBest(Result& best, const Result& run) {
  if (best.seconds == 0 || run.seconds < best.seconds) best = run;
}

void Recreate(Connection& admin) { test::RecreateCatalogTable(admin, ZV_SCHEMA_FILE); }

// A row's goals: time at most `ratio` times the bare loop's, and where
// given, peak memory at most `peakKiB`.
void Goal(const char* what, const Result& program, const Result& bare, double ratio,
          std::optional<long> peakKiB = std::nullopt) {
  const double measured = bare.seconds > 0 ? program.seconds / bare.seconds : 0.0;
  std::printf("  %s goal: time <= %.1f x bare: %s (x%.2f)", what, ratio,
              program.seconds <= ratio * bare.seconds ? "holds" : "does not hold", measured);
  if (peakKiB) {
    std::printf("; peak <= %ld KiB: %s (%ld KiB)", *peakKiB, program.peakKiB <= *peakKiB ? "holds" : "does not hold",
                program.peakKiB);
  }
  std::printf("\n");
  std::fflush(stdout);
}

void Report(const char* what, const Result& program, const Result& bare) {
  std::printf("%-34s %9.3f s (cpu %.3f s) %7ld KiB %7lld stmts | bare %9.3f s (cpu %.3f s) %7ld KiB %7lld stmts | "
              "time x%.2f, memory x%.2f\n",
              what, program.seconds, program.cpuSeconds, program.peakKiB, program.statements, bare.seconds,
              bare.cpuSeconds, bare.peakKiB, bare.statements, bare.seconds > 0 ? program.seconds / bare.seconds : 0.0,
              bare.peakKiB > 0 ? static_cast<double>(program.peakKiB) / static_cast<double>(bare.peakKiB) : 0.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <settings file of the server> [check|download|upload|large]\n", argv[0]);
    return 2;
  }
  const std::string only = argc == 3 ? argv[2] : "";
  const auto runs = [&](const char* group) { return only.empty() || only == group; };
  const test::ServerConfig server = test::ReadServerConfig(argv[1]);
  Connection admin(server.admin);
  const fs::path root = fs::temp_directory_path() / ("zvbench-" + std::to_string(::getpid()));
  const fs::path c = root / "c", x = root / "x";
  fs::create_directories(c / "tarnvale");
  fs::create_directories(x / "tarnvale" / "aapendrive");
  DriveMap drives;
  drives.drives['c'] = c.string();
  drives.drives['x'] = x.string();

  // The program's own runs, each a workstation of its own.
  const auto check = [&] {
    Station s(server.maintainer, drives);
    s.check.VerificaArquivos();
  };
  const auto download = [&] {
    Station s(server.maintainer, drives);
    s.download.Run();
  };
  const auto upload = [&] {
    Station s(server.maintainer, drives);
    s.upload.Run();
  };

  // The check over 10,000 entries, no local copies: every flag becomes "S"
  // on the first run; the second run finds them so and sends no update.
  if (runs("check")) {
    Recreate(admin);
    admin.Execute(
        "INSERT INTO cad_arquivos (nome, data, tamanho) "
        "SELECT CONCAT('arquivo', LPAD(seq, 5, '0'), '.dat'), '2022-12-14 10:15:00' - INTERVAL seq MINUTE, seq "
        "FROM seq_1_to_10000");
    const auto bareCheck = [&] { BareCheck(server.maintainer, c / "tarnvale"); };
    // A first pass over a new table is slower for whoever comes first.
    Measure(admin, bareCheck);
    // Best of five, the program's and the bare loop's runs taking turns,
    // so that a slow moment of the shared machine counts for neither.
    Result check1, check2, bare1, bare2;
    for (int round = 0; round < kRounds; ++round) {
      admin.Execute("UPDATE cad_arquivos SET selecao = NULL");
      KeepBest(check1, Measure(admin, check));
      KeepBest(check2, Measure(admin, check));
      admin.Execute("UPDATE cad_arquivos SET selecao = NULL");
      KeepBest(bare1, Measure(admin, bareCheck));
      KeepBest(bare2, Measure(admin, bareCheck));
    }
    Report("check, 10,000 entries, first run", check1, bare1);
    Report("check, 10,000 entries, second run", check2, bare2);
    Goal("check, first run", check1, bare1, 1.1);
    Goal("check, nothing to write", check2, bare2, 2.0);
  }

  // Download of 200 files of 64 KiB and one of 15 MiB, all flagged "S";
  // the upload sends the files the download wrote.
  if (runs("download") || runs("upload")) {
    Recreate(admin);
    admin.Execute(
        "INSERT INTO cad_arquivos (nome, data, tamanho, selecao, arquivo) "
        "SELECT CONCAT('pequeno', LPAD(seq, 3, '0'), '.dll'), '2022-12-14 10:15:00' - INTERVAL seq MINUTE, 65536, 'S', "
        "REPEAT(CHAR(65 + seq % 26), 65536) FROM seq_1_to_200");
    admin.Execute(
        "INSERT INTO cad_arquivos (nome, data, tamanho, selecao, arquivo) "
        "VALUES ('grande.exe', '2022-12-14 11:00:00', 15728640, 'S', REPEAT('G', 15728640))");
    const auto fresh = [&] {
      fs::remove_all(c / "tarnvale");
      fs::create_directories(c / "tarnvale");
      admin.Execute("UPDATE cad_arquivos SET selecao = 'S'");
    };
    Result programDownload, bareDownload;
    for (int round = 0; round < kRounds; ++round) {
      fresh();
      KeepBest(programDownload, Measure(admin, download));
      fresh();
      KeepBest(bareDownload, Measure(admin, [&] { BareDownload(server.maintainer, c / "tarnvale"); }));
    }
    Report("download, 200 x 64 KiB + 15 MiB", programDownload, bareDownload);
    // Memory: at most twice the largest file plus 64 MiB.
    Goal("download, 200 x 64 KiB + 15 MiB", programDownload, bareDownload, 1.1, 2L * 15 * 1024 + 64 * 1024);

    // Upload of the same files into an empty catalog.
    for (const auto& e : fs::directory_iterator(c / "tarnvale")) {
      fs::copy_file(e.path(), x / "tarnvale" / "aapendrive" / e.path().filename());
    }
    Recreate(admin);
    const Result programUpload = Measure(admin, upload);
    Recreate(admin);
    const Result bareUpload = Measure(admin, [&] { BareUpload(server.maintainer, x / "tarnvale" / "aapendrive"); });
    Report("upload, 200 x 64 KiB + 15 MiB", programUpload, bareUpload);
  }

  // One entry of 200 MiB, the server's packet limit raised for it (new
  // sessions see the new limit).
  constexpr long kBig = 200L * 1024 * 1024;
  if (runs("large")) {
    admin.Execute("SET GLOBAL max_allowed_packet = 1073741824");
    {
      Connection big(server.admin);
      Recreate(big);
      for (const fs::path& folder : {c / "tarnvale", x / "tarnvale" / "aapendrive"}) {
        fs::remove_all(folder);
        fs::create_directories(folder);
      }
      big.Execute("INSERT INTO cad_arquivos (nome, data, tamanho, selecao, arquivo) VALUES ('enorme.dat', "
                  "'2022-12-14 11:00:00', " + std::to_string(kBig) + ", 'S', REPEAT('E', " + std::to_string(kBig) + "))");
      const Result bigDownload = Measure(big, download);
      fs::rename(c / "tarnvale" / "enorme.dat", x / "tarnvale" / "aapendrive" / "enorme.dat");
      big.Execute("UPDATE cad_arquivos SET selecao = 'S'");
      const Result bareBigDownload = Measure(big, [&] { BareDownload(server.maintainer, c / "tarnvale"); });
      Report("download, one 200 MiB entry", bigDownload, bareBigDownload);
      Goal("download, one 200 MiB entry", bigDownload, bareBigDownload, 1.1, kBig / 1024 + 32 * 1024);

      Recreate(big);
      const Result bigUpload = Measure(big, upload);
      Recreate(big);
      const Result bareBigUpload = Measure(big, [&] { BareUpload(server.maintainer, x / "tarnvale" / "aapendrive"); });
      Report("upload, one 200 MiB file", bigUpload, bareBigUpload);
      Goal("upload, one 200 MiB file", bigUpload, bareBigUpload, 1.1, 32 * 1024);
      Recreate(big);
    }
    admin.Execute("SET GLOBAL max_allowed_packet = 16777216");
  }

  Recreate(admin);
  fs::remove_all(root);
  return 0;
}

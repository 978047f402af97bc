// The real program without a window and without a display: the unattended
// run and the dry run against the throwaway server, with their exit
// statuses, their output and the run log.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>

#include "catalog/Signing.h"
#include "support/RunProgram.h"
#include "support/TempDrive.h"
#include "support/TestServer.h"
#include "system/PosixEnv.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using test::TempDrive;

// Catalog times for the four entries that LayOutTheWorkstation inserts.
const DateTime kExe = DateTime::Encode(2022, 12, 14, 9, 41);
const DateTime kDll = DateTime::Encode(2022, 12, 13, 18, 5);
const DateTime kHlp = DateTime::Encode(2022, 11, 30, 16, 20);
const DateTime kFixo = DateTime::Encode(2022, 11, 2, 11, 11);

class Headless : public test::ServerTest {
 protected:
  // The settings are written only when the server setup succeeded; they use the right password,
  // which some tests then overwrite.
  void SetUp() override {
    ServerTest::SetUp();
    if (HasFatalFailure()) return;
    WriteSettings(config.workstation.password);
  }

  // By default only the owner may read or write, which the program requires of a file that holds
  // the password.
  void WriteSettings(const std::string& password, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    std::ofstream(settings_, std::ios::trunc)
        << "[catalog]\nhost=" << config.workstation.host << "\nport=" << config.workstation.port << "\nuser=" << config.workstation.user
        << "\npassword=" << password << "\nssl-mode=VERIFY_IDENTITY\nssl-ca=" << config.workstation.sslCa
        << "\n[drives]\nc=" << d.C().string() << "\n";
    fs::permissions(settings_, perms);
  }

  test::Ran Run(const std::vector<std::string>& args) {
    // The state home points under the drive root, so the run log lands where RunLog looks. The
    // last list names the display variables, in keeping with running the program without a
    // display.
    return test::RunProgram(ZV_PROGRAM, args,
                            {{"ZEREDAVARUDEZE_CONFIG", settings_.string()},
                             {"XDG_STATE_HOME", (d.root() / "state").string()},
                             {"LC_ALL", "C.UTF-8"}},
                            {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  }

  fs::path Local(const std::string& name) { return d.C("tarnvale/" + name); }
  // Path of the run log under the XDG_STATE_HOME given in Run.
  fs::path RunLog() { return d.root() / "state" / "zeredavarudeze" / "updates.log"; }
  static QStringList Lines(const std::string& text) {
    return QString::fromStdString(text).split(u'\n', Qt::SkipEmptyParts);
  }
  // The run log's lines without their times, which must be ISO 8601.
  QStringList RecordedLines() {
    // A date and time to the second, then Z or an offset, then one space; the match is checked and
    // then removed from each line.
    const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d) ");
    QStringList lines = Lines(TempDrive::Read(RunLog()));
    for (QString& line : lines) {
      EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
      line.remove(stamp);
    }
    return lines;
  }
  QString Flag(const QString& nome) {
    const Value v = Stored(nome, "selecao");
    // A null selecao column reads as "<null>" so it can be compared as text.
    return IsNull(v) ? QString("<null>") : std::get<QString>(v);
  }
  // Summing the server's update, insert and delete counters lets a test prove that a run wrote
  // nothing.
  qint64 Writes() { return ServerCounter("update") + ServerCounter("insert") + ServerCounter("delete"); }

  // A catalog of four entries, and a workstation where one copy is stale,
  // one missing, one current and one stale but read-only.
  void LayOutTheWorkstation() {
    Insert("velkor.exe", kExe, qint64(7), QString("N"), QByteArray("new exe"));
    Insert("velkor.dll", kDll, qint64(7), Value{}, QByteArray("new dll"));
    Insert("ajuda.hlp", kHlp, qint64(8), QString("S"), QByteArray("new help"));
    Insert("fixo.dll", kFixo, qint64(7), QString("N"), QByteArray("new lib"));
    // Stale copy: its local time is months before kExe.
    d.File(Local("velkor.exe"), "old exe", DateTime::Encode(2022, 6, 1, 10, 0));
    // The local time is 31 seconds past kHlp, and the run below reports this copy as current.
    d.File(Local("ajuda.hlp"), "local help", DateTime::Encode(2022, 11, 30, 16, 20, 31));
    d.File(Local("fixo.dll"), "old lib", DateTime::Encode(2022, 6, 1, 10, 0));
    // Stale and read-only, so the download cannot replace it and the entry stays due.
    TempDrive::MakeReadOnly(Local("fixo.dll"));
  }

  TempDrive d;
  fs::path settings_ = d.root() / "zeredavarudeze.conf";
};

TEST_F(Headless, TheUnattendedRunUpdatesWhatItCanAndNamesWhatStaysDue) {
  LayOutTheWorkstation();
  d.File(d.C("tarnvale/temp/Automatica.id"));  // the window's marker: not this run's business
  const test::Ran ran = Run({"--unattended"});
  EXPECT_TRUE(fs::exists(d.C("tarnvale/temp/Automatica.id")));

  // Status 1: the run finished, but fixo.dll is still due, and that name is the only stderr line.
  EXPECT_EQ(ran.status, 1);
  const QStringList log = {"Verificando...",
                           "Destino:c:\\tarnvale\\",
                           QString::fromUtf8("velkor.exe Atualização Necessaria..."),
                           QString::fromUtf8("velkor.dll Atualização Necessaria..."),
                           QString::fromUtf8("ajuda.hlp Não é Necessária..."),
                           QString::fromUtf8("fixo.dll Atualização Necessaria..."),
                           "Realizando Download dos Arquivos...",
                           "Baixando arquivo [velkor.exe]",
                           "Baixando arquivo [velkor.dll]",
                           "Baixando arquivo [fixo.dll]",
                           "Pronto!"};
  EXPECT_EQ(Lines(ran.out), log);
  EXPECT_EQ(Lines(ran.err), QStringList{"fixo.dll"});
  EXPECT_EQ(TempDrive::Read(Local("velkor.exe")), "new exe");
  EXPECT_EQ(TempDrive::Read(Local("velkor.dll")), "new dll");
  EXPECT_EQ(TempDrive::Read(Local("ajuda.hlp")), "local help");
  EXPECT_EQ(TempDrive::Read(Local("fixo.dll")), "old lib");
  PosixEnv env(d.map());
  EXPECT_EQ(env.FileTime("c:\\tarnvale\\velkor.exe"), kExe);
  EXPECT_EQ(env.FileTime("c:\\tarnvale\\velkor.dll"), kDll);
  // The selecao flags end as N for the copies brought up to date or already current, and S for the
  // one still due.
  EXPECT_EQ(Flag("velkor.exe"), "N");
  EXPECT_EQ(Flag("velkor.dll"), "N");
  EXPECT_EQ(Flag("ajuda.hlp"), "N");
  EXPECT_EQ(Flag("fixo.dll"), "S");
  // The run log holds the same lines as stdout, plus a closing count of 3 taken, 2 updated and 1
  // still due.
  EXPECT_EQ(RecordedLines(),
            log + QStringList{QString::fromUtf8("Resultado: 3 tomados, 2 atualizados, 1 ainda necessários")});

  // Once the copy may be written, the next run leaves nothing due.
  fs::permissions(Local("fixo.dll"), fs::perms::owner_write, fs::perm_options::add);
  const test::Ran again = Run({"--unattended"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(Lines(again.out).last(), "Pronto!");
  EXPECT_EQ(TempDrive::Read(Local("fixo.dll")), "new lib");
  // The first run logged 12 lines, its 11 output lines plus the result, and the log keeps growing,
  // so the second run must add 10.
  EXPECT_EQ(Lines(TempDrive::Read(RunLog())).size(), 12 + 10);  // the first run's lines stay
}

TEST_F(Headless, ARunThatCannotBeMadeSaysWhyWithoutThePassword) {
  Insert("velkor.exe", kExe, qint64(7), QString("S"), QByteArray("new exe"));
  struct Case {
    const char* name;
    std::string password;
    fs::perms perms;
    QString message;
  } cases[] = {
      {"refused login", "wrong-pw-4711", fs::perms::owner_read | fs::perms::owner_write, "SQL Error: Access denied"},
      {"settings others may read", config.workstation.password, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
       "The settings file \"" + QString::fromStdString(settings_.string()) + "\" holds the catalog password"},
  };
  // Each broken setting is tried with both modes. Each time the exit status must be 2, stderr must
  // start with the reason, and the password must not appear in stdout, stderr or the run log.
  for (const Case& c : cases) {
    WriteSettings(c.password, c.perms);
    for (const char* option : {"--unattended", "--check"}) {
      const test::Ran ran = Run({option});
      EXPECT_EQ(ran.status, 2) << c.name << " " << option;
      EXPECT_TRUE(QString::fromStdString(ran.err).startsWith(c.message)) << c.name << " " << option << ": " << ran.err;
      for (const std::string& said : {ran.out, ran.err, TempDrive::Read(RunLog())}) {
        EXPECT_EQ(said.find(c.password), std::string::npos) << c.name << " " << option;
      }
    }
  }
  // No run got far enough to download anything.
  EXPECT_FALSE(fs::exists(Local("velkor.exe")));
  // The failure is also recorded in the run log, with an "Erro: " line last.
  EXPECT_TRUE(RecordedLines().last().startsWith("Erro: "));

  // A check that fails: the catalog table is gone.
  WriteSettings(config.workstation.password);
  admin->Execute("DROP TABLE cad_arquivos");
  for (const char* option : {"--unattended", "--check"}) {
    const test::Ran ran = Run({option});
    EXPECT_EQ(ran.status, 2) << option;
    EXPECT_NE(ran.err.find("SQL Error: Table 'arquivos.cad_arquivos' doesn't exist"), std::string::npos)
        << option << ": " << ran.err;
  }
}

TEST_F(Headless, TheRunLogMovesAsideAtItsLimit) {
  // A log exactly 1 MiB plus one newline reaches the limit, so the run first moves it to ".1"
  // unchanged.
  d.File(RunLog(), std::string(1 << 20, 'x') + "\n");
  const test::Ran ran = Run({"--unattended"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(fs::file_size(RunLog().string() + ".1"), (1u << 20) + 1);
  // The new log holds only this run's lines; the catalog is empty, so all counts are zero.
  EXPECT_EQ(RecordedLines(), (QStringList{"Verificando...", "Destino:c:\\tarnvale\\",
                                          "Realizando Download dos Arquivos...", "Pronto!",
                                          QString::fromUtf8("Resultado: 0 tomados, 0 atualizados, 0 ainda necessários")}));
}

// The check lists the names that are due and exits 1. It writes nothing to the server, the drive
// or the run log.
TEST_F(Headless, TheDryRunNamesWhatIsDueAndChangesNothing) {
  LayOutTheWorkstation();
  struct stat before;
  ASSERT_EQ(::stat(Local("velkor.exe").c_str(), &before), 0);
  const qint64 writes = Writes();
  const test::Ran ran = Run({"--check"});
  EXPECT_EQ(ran.status, 1) << ran.err;
  EXPECT_EQ(Lines(ran.out), (QStringList{"velkor.exe", "velkor.dll", "fixo.dll"}));
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(Writes(), writes);
  EXPECT_EQ(Flag("velkor.exe"), "N");
  EXPECT_EQ(Flag("ajuda.hlp"), "S");
  EXPECT_EQ(TempDrive::Read(Local("velkor.exe")), "old exe");
  struct stat after;
  ASSERT_EQ(::stat(Local("velkor.exe").c_str(), &after), 0);
  // The stale copy's modification time is unchanged, so the check did not touch the file.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_FALSE(fs::exists(Local("velkor.dll")));
  EXPECT_FALSE(fs::exists(RunLog()));

  // Only ajuda.hlp, whose copy is current, is left, so the check exits 0 with nothing to say.
  admin->Execute("DELETE FROM cad_arquivos WHERE nome <> 'ajuda.hlp'");
  const test::Ran current = Run({"--check"});
  EXPECT_EQ(current.status, 0);
  EXPECT_EQ(current.out, "");
}

TEST_F(Headless, ANewSigningKeyPairSignsAndVerifies) {
  const fs::path keyFile = d.root() / "site.key";
  const test::Ran ran = Run({"--generate-signing-key", keyFile.string()});
  ASSERT_EQ(ran.status, 0) << ran.err;
  // 43 base64 characters and one '=' encode 32 bytes.
  const QRegularExpression line("^public-key=([A-Za-z0-9+/]{43}=)$", QRegularExpression::MultilineOption);
  const auto m = line.match(QString::fromStdString(ran.out));
  ASSERT_TRUE(m.hasMatch()) << ran.out;
  // The secret key file must be readable and writable by its owner only.
  EXPECT_EQ(fs::status(keyFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string secret = QString::fromStdString(TempDrive::Read(keyFile)).trimmed().toStdString();
  // The secret is written only to the file, never to stdout.
  EXPECT_EQ(ran.out.find(secret), std::string::npos);
  const DateTime t = DateTime::Encode(2022, 12, 14, 10, 15);
  const QByteArray signature = SignEntry(secret, "velkor.exe", t, "content");
  EXPECT_TRUE(EntrySignedBy(m.captured(1).toStdString(), "velkor.exe", t, "content", signature));
  // Changing the content by one letter must make the signature fail to verify.
  EXPECT_FALSE(EntrySignedBy(m.captured(1).toStdString(), "velkor.exe", t, "contents", signature));
  // An existing file is never overwritten.
  const test::Ran again = Run({"--generate-signing-key", keyFile.string()});
  // A second run with the same path exits 2 and leaves the first key in place.
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(QString::fromStdString(TempDrive::Read(keyFile)).trimmed().toStdString(), secret);
}

TEST_F(Headless, HelpVersionAndAWrongCommandLine) {
  const test::Ran help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--unattended", "--check", "--generate-signing-key", "--help", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // The man page says what --help says: each option's text, and the exit
  // statuses.
  QString man = QString::fromStdString(TempDrive::Read(ZV_MAN_PAGE));
  // Strips the roff macros at line starts and turns "\-" into "-", so the man page text can be
  // compared with the --help text.
  man.remove(QRegularExpression("^\\.[A-Z]+ ?", QRegularExpression::MultilineOption)).replace("\\-", "-");
  // Collapses whitespace, commas and semicolons into single spaces, so line breaks and punctuation
  // differences do not count.
  const auto words = [](QString text) { return text.replace(QRegularExpression("[\\s,;]+"), " ").trimmed(); };
  // Matches an option line of --help and captures its description in group 4. Lines indented by
  // three spaces continue that description.
  const QRegularExpression option("^  (-h, )?--([a-z-]+)( <[A-Z]+>)? +(.*)$");
  QString described;
  for (const QString& line : Lines(help.out)) {
    if (const auto m = option.match(line); m.hasMatch()) {
      // A description is checked against the man page when the next option starts; the last one is
      // checked after the loop.
      if (!described.isEmpty()) {
        EXPECT_TRUE(words(man).contains(words(described))) << described.toStdString();
      }
      described = m.captured(4);
    } else if (!described.isEmpty() && line.startsWith("   ")) {
      described += " " + line.trimmed();
    }
  }
  EXPECT_TRUE(words(man).contains(words(described))) << described.toStdString();
  // Each exit status's wording must appear in both --help and the man page.
  for (const char* status : {"every entry's local copy is current", "some entries are due",
                             "it could not run (settings refused, no connection, the check failed)"}) {
    EXPECT_TRUE(words(man).contains(words(status))) << status;
    EXPECT_NE(help.out.find(status), std::string::npos) << status;
  }

  const test::Ran version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("zeredavarudeze ") + ZV_VERSION + "\n");
  // An unknown option, a stray argument and two modes at once all exit 2, with the usage on stderr
  // and nothing on stdout.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"--bogus"}, {"extra"}, {"--check", "--unattended"}}) {
    const test::Ran ran = Run(wrong);
    EXPECT_EQ(ran.status, 2) << wrong[0];
    EXPECT_EQ(ran.out, "") << wrong[0];
    EXPECT_NE(ran.err.find("Usage: zeredavarudeze"), std::string::npos) << wrong[0];
  }
}

}  // namespace
}  // namespace zv

/*
 * Carries out the catalog actions without a window. The actions get a console pane that prints
 * each log line at once and a message pump that does nothing. Both runs connect the way start-up
 * does. Any exception becomes a message on the error stream and exit status 2; otherwise the
 * result is 1 or 0, depending on whether any entry is still due.
 */
#include "app/HeadlessRun.h"

#include <exception>

#include "app/RecordedLog.h"
#include "shell/ErrorBox.h"
#include "system/Errors.h"

namespace zv {
namespace {

// The activity log on a terminal or a journal: a line as it comes.
class ConsolePane : public LogPane, public MessagePump {
 public:
  explicit ConsolePane(std::FILE* out) : out_(out) {}
  void Clear() override {}
  // A printed line cannot be rewritten, so a replacement is printed as a new line.
  void Replace(const QString& line) override { Append(line); }
  void Append(const QString& line) override {
    std::fputs(line.toUtf8().constData(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
  }
  void Repaint() override { std::fflush(out_); }
  // No event loop runs here, so there is nothing to process.
  void HandlePendingMessages() override {}

 private:
  std::FILE* out_;
};

void SayError(std::FILE* err, const std::exception& e) {
  std::fprintf(err, "%s\n", WithFullStop(QString::fromUtf8(e.what())).toUtf8().constData());
}

// Chooses the server as start-up does; throws what start-up would show.
void Connect(ProgramParts& parts) {
  // A settings problem is thrown before connecting, so no connection is tried with settings that
  // were refused (a refused password has already been cleared).
  if (parts.settingsProblem) throw Error(*parts.settingsProblem);
  parts.catalog.ChooseServerAndConnect(parts.env);
}

}  // namespace

int RunUnattended(ProgramParts& parts, std::FILE* out, std::FILE* err) {
  ConsolePane console(out);
  RecordedLog log(console, [err](const std::string& reason) {
    std::fprintf(err, "zeredavarudeze: the run log is not written: %s\n", reason.c_str());
  });
  QString pastaDestino = "c:\\tarnvale\\";
  QString pastaUpload;
  // The upload folder stays empty, and the enable callback does nothing because there is no
  // download button.
  const CatalogWindow window{log, console, pastaDestino, pastaUpload, [](bool) {}};
  parts.check.Attach(window);
  parts.download.Attach(window);
  // Recording starts before connecting, so a connection failure also reaches the run log through
  // the Note in the catch.
  log.Begin(std::make_unique<RunLogFile>(RunLogPath()));
  QStringList due;
  DownloadDue::Outcome outcome;
  try {
    Connect(parts);
    parts.catalog.Zcad_arquivos.Open();
    parts.check.VerificaArquivos();
    outcome = parts.download.Run();
    // Counted after the download, so it lists only the entries that are still missing.
    due = parts.check.DueEntries(pastaDestino);
  } catch (const std::exception& e) {
    log.Note("Erro: " + WithFullStop(QString::fromUtf8(e.what())));
    SayError(err, e);
    // On failure the run log holds the error line but no outcome line.
    return kCouldNotRun;
  }
  log.Note(OutcomeLine(outcome.taken, outcome.updated, static_cast<int>(due.size())));
  for (const QString& refusal : outcome.refused) std::fprintf(err, "%s\n", refusal.toUtf8().constData());
  for (const QString& nome : due) std::fprintf(err, "%s\n", nome.toUtf8().constData());
  return due.isEmpty() ? kCurrent : kDue;
}

int RunCheck(ProgramParts& parts, std::FILE* out, std::FILE* err) {
  QStringList due;
  try {
    Connect(parts);
    // Unlike the unattended run, this neither opens Zcad_arquivos nor calls VerificaArquivos; it
    // only asks for the due entries.
    due = parts.check.DueEntries("c:\\tarnvale\\");
  } catch (const std::exception& e) {
    SayError(err, e);
    return kCouldNotRun;
  }
  for (const QString& nome : due) std::fprintf(out, "%s\n", nome.toUtf8().constData());
  return due.isEmpty() ? kCurrent : kDue;
}

}  // namespace zv

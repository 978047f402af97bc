/*
 * Picks the window or a command-line mode from the arguments. The window mode makes a
 * QApplication, the error dialog, the settings, the environment, the program parts and the main
 * window, then runs the event loop. The other modes run on a QCoreApplication, so they need no
 * display. They print an error, the help or the version, write a new signing key, or load the same
 * settings and run the check or the unattended update.
 */
#include <signal.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/ErrorDialog.h"
#include "app/HeadlessRun.h"
#include "app/ProgramParts.h"
#include "app/Settings.h"
#include "app/TF1.h"
#include "grid/ImageList.h"
#include "catalog/Signing.h"
#include "shell/ErrorBox.h"
#include "system/HostFiles.h"
#include "system/PosixEnv.h"

namespace {

QStringList Arguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

void Print(std::FILE* to, const QString& text) {
  std::fputs(text.toUtf8().constData(), to);
  if (!text.endsWith(u'\n')) std::fputc('\n', to);
}

// The QApplication has to exist before the icon, the error dialog and the window are made.
int RunWindow(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setApplicationName(zv::ApplicationTitle());
  application.setWindowIcon(zv::ImageList().Icon(0));
  zv::InstallErrorDialog();

  const zv::Settings settings = zv::LoadSettings(zv::SettingsFilePath());
  zv::PosixEnv env(settings.drives);
  zv::ProgramParts parts(env, settings);
  zv::TF1 F1(parts);
  F1.show();
  application.exec();
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // A write beyond a file size limit must fail like any other write (and
  // leave the old file whole), not end the program.
  ::signal(SIGXFSZ, SIG_IGN);

  const zv::CommandLine line = zv::ParseCommandLine(Arguments(argc, argv));
  // Returns before the QCoreApplication below is made, because a process can hold only one
  // application object.
  if (line.mode == zv::CommandLine::Mode::Window) return RunWindow(argc, argv);

  // Without a window: no display, no GUI plugin.
  QCoreApplication application(argc, argv);
  application.setApplicationName("zeredavarudeze");
  application.setApplicationVersion(ZV_VERSION);
  switch (line.mode) {
    case zv::CommandLine::Mode::Wrong:
      std::fprintf(stderr, "zeredavarudeze: %s\n", line.error.toUtf8().constData());
      Print(stderr, zv::UsageLine());
      return zv::kCouldNotRun;
    case zv::CommandLine::Mode::Help:
      Print(stdout, zv::HelpText());
      return 0;
    case zv::CommandLine::Mode::Version:
      std::printf("zeredavarudeze %s\n", ZV_VERSION);
      return 0;
    // The secret key goes into a new private file with a trailing newline. Only the public half is
    // printed, as the settings fragment the workstations take.
    case zv::CommandLine::Mode::GenerateSigningKey: {
      const zv::KeyPair pair = zv::GenerateKeyPair();
      std::string error;
      if (!zv::WriteNewPrivateHostFile(line.keyFile.toStdString(), pair.secretKey + "\n", error)) {
        std::fprintf(stderr, "zeredavarudeze: %s\n", error.c_str());
        return zv::kCouldNotRun;
      }
      std::printf("# the workstations' settings take the public key:\n[signing]\npublic-key=%s\n",
                  pair.publicKey.c_str());
      return 0;
    }
    default:
      break;
  }
  const zv::Settings settings = zv::LoadSettings(zv::SettingsFilePath());
  zv::PosixEnv env(settings.drives);
  zv::ProgramParts parts(env, settings);
  // Each mode not handled above, other than Check, runs the unattended update.
  if (line.mode == zv::CommandLine::Mode::Check) return zv::RunCheck(parts, stdout, stderr);
  return zv::RunUnattended(parts, stdout, stderr);
}

/*
 * Declares the program's options in one place, so that parsing and the help text list the same
 * set. The parser then turns the arguments into one mode. A parse error, any positional argument,
 * or more than one option gives Wrong with a message; otherwise the single option that is set
 * picks the mode, and no option leaves the window mode.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace zv {
namespace {

const QCommandLineOption kUnattended("unattended",
                                     "Run the update check and the download without a window, print the "
                                     "activity log, record it in the run log, and exit.");
const QCommandLineOption kCheck("check",
                                "Compare the catalog with the local copies and print the name of each "
                                "entry that is due; change nothing.");
const QCommandLineOption kGenerateKey("generate-signing-key",
                                      "Write a new signing key pair: the secret key into FILE (mode 600), the "
                                      "public key on standard output, as the workstations' settings take it.",
                                      "FILE");
const QCommandLineOption kHelp(QStringList{"h", "help"}, "Show this help and exit.");
const QCommandLineOption kVersion("version", "Show the version and exit.");

constexpr char kDescription[] =
    "Keeps the Velkor suite's files up to date from the catalog table cad_arquivos.\n"
    "Without an option the window opens.\n"
    "\n"
    "Exit status of --unattended and --check:\n"
    "  0  every entry's local copy is current\n"
    "  1  some entries are due (their names, one a line)\n"
    "  2  it could not run (settings refused, no connection, the check failed)";

void Declare(QCommandLineParser& parser) {
  parser.setApplicationDescription(QString::fromUtf8(kDescription));
  parser.addOptions({kUnattended, kCheck, kGenerateKey, kHelp, kVersion});
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  Declare(parser);
  CommandLine line;
  // parse rather than process, so a bad line returns here instead of exiting; errorText names the
  // unknown option or the missing FILE value.
  if (!parser.parse(arguments)) {
    line.mode = CommandLine::Mode::Wrong;
    line.error = parser.errorText();
    return line;
  }
  if (!parser.positionalArguments().isEmpty()) {
    line.mode = CommandLine::Mode::Wrong;
    line.error = "Unexpected argument '" + parser.positionalArguments().first() + "'.";
    return line;
  }
  // Each isSet counts as 0 or 1, so "--check --help" makes 2 and is refused even though help would
  // otherwise win; "-h --help" counts once because both names belong to one option.
  const int modes = parser.isSet(kUnattended) + parser.isSet(kCheck) + parser.isSet(kGenerateKey) +
                    parser.isSet(kHelp) + parser.isSet(kVersion);
  if (modes > 1) {
    line.mode = CommandLine::Mode::Wrong;
    line.error = "Give one option at most.";
  } else if (parser.isSet(kHelp)) {
    line.mode = CommandLine::Mode::Help;
  } else if (parser.isSet(kVersion)) {
    line.mode = CommandLine::Mode::Version;
  } else if (parser.isSet(kUnattended)) {
    line.mode = CommandLine::Mode::Unattended;
  } else if (parser.isSet(kCheck)) {
    line.mode = CommandLine::Mode::Check;
  } else if (parser.isSet(kGenerateKey)) {
    line.mode = CommandLine::Mode::GenerateSigningKey;
    // The option declares a value name, so the parser already refused a bare
    // --generate-signing-key; the value here is the FILE given.
    line.keyFile = parser.value(kGenerateKey);
  }
  return line;
}

QString HelpText() {
  QCommandLineParser parser;
  // A fresh parser declared the same way, so the help lists exactly the options that parsing
  // accepts.
  Declare(parser);
  // The program by its name, wherever it was started from.
  return parser.helpText().replace(QRegularExpression("^Usage: \\S+"), "Usage: zeredavarudeze");
}

QString UsageLine() {
  // Uses the same program name that HelpText writes into its usage line.
  return "Usage: zeredavarudeze [--unattended | --check | --generate-signing-key FILE | --help | --version]";
}

}  // namespace zv

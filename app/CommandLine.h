#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// What the command line asks for. No argument: the window.
struct CommandLine {
  enum class Mode { Window, Unattended, Check, GenerateSigningKey, Help, Version, Wrong };
  Mode mode = Mode::Window;
  QString keyFile;  // for GenerateSigningKey
  QString error;  // for Wrong: what is wrong with it
};

// Reads the arguments (the first is the program) with QCommandLineParser.
CommandLine ParseCommandLine(const QStringList& arguments);

// The text of --help; the man page zeredavarudeze(1) says the same.
QString HelpText();
// The line that follows a wrong command line on the standard error.
QString UsageLine();

}  // namespace zv

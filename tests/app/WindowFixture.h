#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "app/TF1.h"
#include "support/Captured.h"
#include "support/TempDrive.h"
#include "support/TestServer.h"
#include "system/Errors.h"
#include "system/PosixEnv.h"

namespace zv::test {

// The host, but a sleep of the window's thread is noted instead of slept.
class RecordingEnv : public PosixEnv {
 public:
  using PosixEnv::PosixEnv;
  void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
  // A folder that exists but cannot be listed (a failing pendrive; root
  // lists any folder of a local disk).
  std::vector<std::string> ListFolder(const std::string& folder, const std::string& mask,
                                      std::vector<std::string>* ambiguous = nullptr) override {
    if (listingFails) throw InOutError(*listingFails);
    return PosixEnv::ListFolder(folder, mask, ambiguous);
  }
  std::vector<int> sleeps;
  std::optional<int> listingFails;
};

// A window over the test server and a temporary drive c: (and x:).
class WindowTest : public ServerTest {
 protected:
  // Unattended runs keep their record under the test's own drive.
  WindowTest() { ::setenv("XDG_STATE_HOME", (drive.root() / "state").c_str(), 1); }
  std::filesystem::path RunLog() { return drive.root() / "state" / "zeredavarudeze" / "updates.log"; }

  std::unique_ptr<TF1> Open(std::optional<CatalogSettings> catalog = std::nullopt,
                            std::optional<std::string> problem = std::nullopt) {
    Settings s;
    s.catalog = catalog ? *catalog : config.maintainer;
    s.drives = drive.map();
    s.problem = problem;
    return Open(s);
  }
  // A window as main makes it: the host, the parts, then the window. The
  // host and the parts stay until the test ends, after every window.
  std::unique_ptr<TF1> Open(const Settings& s, std::optional<double> dotsPerInch = std::nullopt) {
    envs_.push_back(std::make_unique<RecordingEnv>(s.drives));
    env = envs_.back().get();
    env->listingFails = listingFails;
    parts_.push_back(std::make_unique<ProgramParts>(*env, s));
    if (dotsPerInch) return std::make_unique<TF1>(*parts_.back(), *dotsPerInch);
    return std::make_unique<TF1>(*parts_.back());
  }
  // A window laid out for a screen of the given dots per inch.
  std::unique_ptr<TF1> OpenAt(double dotsPerInch) {
    Settings s;
    s.catalog = config.maintainer;
    s.drives = drive.map();
    return Open(s, dotsPerInch);
  }

  std::optional<int> listingFails;
  CapturedBoxes boxes;
  TempDrive drive;
  RecordingEnv* env = nullptr;  // the latest window's

 private:
  std::vector<std::unique_ptr<RecordingEnv>> envs_;
  std::vector<std::unique_ptr<ProgramParts>> parts_;
};

}  // namespace zv::test

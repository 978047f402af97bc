#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "app/TF1.h"
#include "support/Captured.h"
#include "support/TempDrive.h"
#include "support/TestServer.h"
#include "system/PosixEnv.h"

namespace zv::test {

// The host, but a sleep of the window's thread is noted instead of slept.
class RecordingEnv : public PosixEnv {
 public:
  using PosixEnv::PosixEnv;
  void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
  std::vector<int> sleeps;
};

// A window over the test server and a temporary drive c: (and x:).
class WindowTest : public ServerTest {
 protected:
  std::unique_ptr<TF1> Open(std::optional<CatalogSettings> catalog = std::nullopt,
                            std::optional<std::string> problem = std::nullopt) {
    Settings s;
    s.catalog = catalog ? *catalog : config.app;
    s.drives = drive.map();
    s.problem = problem;
    env = std::make_unique<RecordingEnv>(s.drives);
    return std::make_unique<TF1>(*env, s);
  }

  CapturedBoxes boxes;
  TempDrive drive;
  std::unique_ptr<RecordingEnv> env;
};

}  // namespace zv::test

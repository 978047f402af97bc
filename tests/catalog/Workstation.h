#pragma once

// One workstation: its own drive c:, its own connection to the shared
// catalog, and the catalog actions over plain panes.

#include <memory>

#include "support/CatalogStation.h"
#include "support/TempDrive.h"
#include "support/TestServer.h"

namespace zv::test {

// The drive comes first, so that the station's host can map it.
struct WorkstationDrive {
  WorkstationDrive() { drive.AddDrive('x'); }
  TempDrive drive;
};

struct Workstation : WorkstationDrive, CatalogStation {
  explicit Workstation(const CatalogSettings& settings, const SigningSettings& signing = {})
      : CatalogStation(settings, drive.map(), signing) {
    drive.Folder(drive.C("tarnvale"));
  }

  fs::path Local(const std::string& name) { return drive.C("tarnvale/" + name); }
  fs::path Upload(const std::string& name = "") { return drive.root() / "x" / "tarnvale" / "aapendrive" / name; }
};

// A test against the server from one workstation.
class WorkstationTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (HasFatalFailure()) return;
    // The workstations' account: it reads the catalog and writes the flag.
    ws = std::make_unique<Workstation>(config.workstation);
  }
  // The entry's flag as the server holds it.
  QString Flag(const QString& nome) {
    const Value v = Stored(nome, "selecao");
    return IsNull(v) ? QString("<null>") : std::get<QString>(v);
  }
  std::unique_ptr<Workstation> ws;
};

}  // namespace zv::test

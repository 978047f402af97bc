#pragma once

// One workstation: its own drive c:, its own connection to the shared
// catalog, and the catalog actions over plain panes.

#include <memory>

#include "catalog/CatalogActions.h"
#include "support/MemoryPanes.h"
#include "support/TempDrive.h"
#include "support/TestServer.h"
#include "system/PosixEnv.h"

namespace zv::test {

struct Workstation {
  explicit Workstation(const CatalogSettings& settings)
      : env(WithUploadDrive(drive)),
        catalog(settings),
        actions(env, catalog,
                CatalogActions::Window{log, pump, PastaDestino, PastaUpload,
                                       [this](bool enabled) { downloadEnabled = enabled; }},
                "zeredavarudeze") {
    PastaDestino = "c:\\tarnvale\\";
    PastaUpload = "x:\\tarnvale\\aapendrive\\";
    drive.Folder(drive.C("tarnvale"));
  }

  static const DriveMap& WithUploadDrive(TempDrive& d) {
    d.AddDrive('x');
    return d.map();
  }

  // Opens the list as start-up does.
  void Start() { catalog.Zcad_arquivos.Open(); }
  fs::path Local(const std::string& name) { return drive.C("tarnvale/" + name); }
  fs::path Upload(const std::string& name = "") { return drive.root() / "x" / "tarnvale" / "aapendrive" / name; }

  TempDrive drive;
  PosixEnv env;
  Catalog catalog;
  MemoryPane log;
  ScriptedPump pump;
  QString PastaDestino;
  QString PastaUpload;
  bool downloadEnabled = false;
  CatalogActions actions;
};

// A test against the server from one workstation.
class WorkstationTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (HasFatalFailure()) return;
    ws = std::make_unique<Workstation>(config.app);
  }
  // The entry's flag as the server holds it.
  QString Flag(const QString& nome) {
    const Value v = Stored(nome, "selecao");
    return IsNull(v) ? QString("<null>") : std::get<QString>(v);
  }
  std::unique_ptr<Workstation> ws;
};

}  // namespace zv::test

#pragma once

// One workstation's catalog actions over plain panes: its host, its own
// connection to the shared catalog, the check, the download and the upload,
// lent the panes and folder fields as the window lends its own.

#include "catalog/DownloadDue.h"
#include "catalog/Signing.h"
#include "catalog/UpdateCheck.h"
#include "catalog/UploadFolder.h"
#include "support/MemoryPanes.h"
#include "system/PosixEnv.h"

namespace zv::test {

struct CatalogStation {
  CatalogStation(const CatalogSettings& settings, const DriveMap& drives, const SigningSettings& signing = {})
      : env(drives), catalog(settings), check(env, catalog),
        download(env, catalog, "zeredavarudeze", signing.publicKey), upload(env, catalog, signing.secretKeyFile) {
    PastaDestino = "c:\\tarnvale\\";
    PastaUpload = "x:\\tarnvale\\aapendrive\\";
    const CatalogWindow window{log, pump, PastaDestino, PastaUpload,
                               [this](bool enabled) { downloadEnabled = enabled; }};
    check.Attach(window);
    download.Attach(window);
    upload.Attach(window);
  }

  // Opens the list as start-up does.
  void Start() { catalog.Zcad_arquivos.Open(); }

  PosixEnv env;
  Catalog catalog;
  MemoryPane log;
  ScriptedPump pump;
  QString PastaDestino;
  QString PastaUpload;
  bool downloadEnabled = false;
  UpdateCheck check;
  DownloadDue download;
  UploadFolder upload;
};

}  // namespace zv::test

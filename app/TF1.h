#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "app/MemoPane.h"
#include "app/RecordedLog.h"
#include "app/ProgramParts.h"
#include "grid/CatalogModel.h"
#include "grid/DBGrid.h"
#include "grid/FlagColumnDelegate.h"
#include "grid/ImageList.h"
#include "shell/Panes.h"

namespace zv {

class WrappingCheckBox;

// The main window: three pages over the activity log. It builds its
// controls, lends the actions its panes and wires its handlers to them; the
// catalog and the actions come from outside and outlive it.
class TF1 : public QWidget, private MessagePump {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Velkor_atualiza - Versão 2022-12-14";
  static constexpr const char* kPastaUpload = "x:\\tarnvale\\aapendrive\\";
  static constexpr const char* kPastaDestino = "c:\\tarnvale\\";
  static constexpr const char* kUnattendedMarker = "c:\\tarnvale\\temp\\Automatica.id";
  static constexpr int kUnattendedPause = 3000;

  // Creates the window and runs its start-up (FormCreate); a failed step is
  // shown in the error box and the window is still made.
  explicit TF1(ProgramParts& parts, QWidget* parent = nullptr);
  // Laid out for a screen of the given dots per inch instead of the
  // primary screen's.
  TF1(ProgramParts& parts, double dotsPerInch, QWidget* parent = nullptr);

  // The ratio of the screen's setting to 96 dots per inch.
  double scale() const { return scale_; }
  int Scaled(int pixels) const;

  // Components, as the window's designer names them.
  QTabWidget* PageControl1;
  QWidget* PagDown;
  QGroupBox* GroupBox1;
  QFrame* Panel1;
  DBGrid* DBG;
  QPushButton* btnVerifica;
  QPushButton* btnDownload;
  QWidget* tabUpload;
  QGroupBox* GroupBox2;
  QFrame* Panel2;
  DBGrid* DBGrid2;
  QPushButton* Button1;
  QListWidget* FileListBox1;
  QWidget* TabSheet2;
  MemoPane* mLixo;
  QPushButton* btnPreparaDelecao;
  QPushButton* btnExclui;
  WrappingCheckBox* chkExcluiAutomaticamente;
  QFrame* Panel3;
  MemoPane* Memo1;
  QTimer* Timer1;
  QMenu* mnuDelete;
  QAction* ExcluiArquivo1;
  ImageList ImageList1;
  Catalog& catalog;  // ZConnection1, Zcad_arquivos, ztmp
  CatalogModel* DataSource1;
  FlagColumnDelegate* flagPainter;

  // Folders the catalog actions work on.
  QString PastaUpload;
  QString PastaDestino;

  bool UploadPageShown() const;

  // Handlers.
  void FormCreate();
  void FormShow();
  void btnVerificaClick();
  void btnDownloadClick();
  void Timer1Timer();
  void Button1Click();
  void btnPreparaDelecaoClick();
  void btnExcluiClick();
  void ExcluiArquivo1Click();

  // Whether an action is running; clicks meanwhile are not taken.
  bool busy() const { return busy_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateComponents();
  void LendPanes();
  void WireHandlers();
  void HandlePendingMessages() override;
  // The event boundary of an action: runs it unless one is running, and
  // shows what it raises in the error box.
  void RunAction(const std::function<void()>& action);

  ProgramParts& parts_;
  Env& env_;
  double scale_ = 1.0;
  std::unique_ptr<RecordedLog> recordedLog_;
  DownloadDue::Outcome lastDownload_;
  bool shown_ = false;
  bool busy_ = false;
};

}  // namespace zv

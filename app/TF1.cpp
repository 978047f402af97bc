#include "app/TF1.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "app/Aligner.h"
#include "app/DesignedFont.h"
#include "shell/ErrorBox.h"
#include "app/WrappingCheckBox.h"
#include "system/Errors.h"

namespace zv {
namespace {

template <typename T, typename... Args>
T* Named(const char* name, Args&&... args) {
  auto* control = new T(std::forward<Args>(args)...);
  control->setObjectName(name);
  return control;
}

QFrame* RaisedPanel(const char* name, QWidget* parent) {
  auto* panel = Named<QFrame>(name, parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  return panel;
}

void AlignIn(QWidget* container, QMargins inset, QWidget* control, Aligner::Kind kind, int extent = 0) {
  (new Aligner(container, inset))->Add(control, kind, extent);
}

}  // namespace

namespace {

double PrimaryScreenDotsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInch() : 96.0;
}

}  // namespace

TF1::TF1(ProgramParts& parts, QWidget* parent) : TF1(parts, PrimaryScreenDotsPerInch(), parent) {}

TF1::TF1(ProgramParts& parts, double dotsPerInch, QWidget* parent)
    : QWidget(parent), catalog(parts.catalog), parts_(parts), env_(parts.env), scale_(dotsPerInch / 96.0) {
  CreateComponents();
  LendPanes();
  WireHandlers();
  Guarded([this] { FormCreate(); });
}

void TF1::LendPanes() {
  MessagePump& pump = *this;
  // The catalog's actions write through the record of unattended runs,
  // which passes every line on to the log pane.
  recordedLog_ = std::make_unique<RecordedLog>(*Memo1, nullptr);
  const CatalogWindow catalogWindow{*recordedLog_, pump, PastaDestino, PastaUpload,
                                    [this](bool enabled) { btnDownload->setEnabled(enabled); }};
  parts_.check.Attach(catalogWindow);
  parts_.download.Attach(catalogWindow);
  parts_.upload.Attach(catalogWindow);
  const CleaningWindow cleaningWindow{*mLixo, *Memo1, pump,
                                      [this] { return chkExcluiAutomaticamente->isChecked(); }};
  parts_.deletion.Attach(cleaningWindow);
  parts_.scan.Attach(cleaningWindow);
}

int TF1::Scaled(int pixels) const { return qRound(pixels * scale_); }

void TF1::CreateComponents() {
  setObjectName("F1");
  setWindowTitle(QString::fromUtf8(kCaption));
  setFont(DesignedFont(scale_));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  const auto S = [this](int v) { return Scaled(v); };

  auto* formAlign = new Aligner(this, {});

  PageControl1 = Named<QTabWidget>("PageControl1", this);

  // Each catalog page: a framed group "Arquivos", a raised panel filling it
  // (a border of 10 inside a bevel of 1) and a grid filling the panel.
  const auto groupedGrid = [&](QWidget* page, Aligner::Kind kind, int width, const char* groupName,
                               const char* panelName, const char* gridName, QGroupBox*& group, QFrame*& panel) {
    group = Named<QGroupBox>(groupName, "Arquivos", page);
    AlignIn(page, {}, group, kind, width);
    panel = RaisedPanel(panelName, group);
    AlignIn(group, QMargins(S(2), S(15), S(2), S(2)), panel, Aligner::Kind::Client);
    auto* grid = Named<DBGrid>(gridName, panel);
    AlignIn(panel, QMargins(S(11), S(11), S(11), S(11)), grid, Aligner::Kind::Client);
    return grid;
  };
  const auto button = [&](const char* name, const char* text, QWidget* container, int x, int y, int w, int h) {
    auto* b = Named<QPushButton>(name, text, container);
    b->setGeometry(S(x), S(y), S(w), S(h));
    return b;
  };

  PagDown = Named<QWidget>("PagDown");
  PageControl1->addTab(PagDown, "Download");
  DBG = groupedGrid(PagDown, Aligner::Kind::Client, 0, "GroupBox1", "Panel1", "DBG", GroupBox1, Panel1);
  btnVerifica = button("btnVerifica", "Verifica", Panel1, 315, 386, 93, 25);
  btnDownload = button("btnDownload", "Download", Panel1, 314, 414, 96, 25);
  btnDownload->setIcon(ImageList1.Icon(0));
  btnDownload->setIconSize(QSize(16, 16));
  btnDownload->setEnabled(false);

  tabUpload = Named<QWidget>("tabUpload");
  PageControl1->addTab(tabUpload, "Upload de Arquivos");
  // GroupBox2 is wider than its page: its right edge lies beyond it, unseen.
  DBGrid2 = groupedGrid(tabUpload, Aligner::Kind::Left, S(446), "GroupBox2", "Panel2", "DBGrid2", GroupBox2, Panel2);
  Button1 = button("Button1", "CarregaxBD", Panel2, 335, 160, 75, 25);
  FileListBox1 = Named<QListWidget>("FileListBox1", tabUpload);
  FileListBox1->setGeometry(S(392), S(32), S(145), S(97));
  FileListBox1->setFocusPolicy(Qt::NoFocus);
  FileListBox1->hide();
  PageControl1->setTabVisible(PageControl1->indexOf(tabUpload), false);

  TabSheet2 = Named<QWidget>("TabSheet2");
  PageControl1->addTab(TabSheet2, "Limpa Temporarios");
  mLixo = Named<MemoPane>("mLixo", false, TabSheet2);
  mLixo->setPlainText("mLixo");
  AlignIn(TabSheet2, {}, mLixo, Aligner::Kind::Client);
  btnPreparaDelecao = button("btnPreparaDelecao", "PreparaDelecao", TabSheet2, 312, 40, 106, 25);
  btnExclui = button("btnExclui", "Exclui", TabSheet2, 312, 120, 106, 25);
  chkExcluiAutomaticamente = Named<WrappingCheckBox>("chkExcluiAutomaticamente", "Exclui Automaticamente", TabSheet2);
  chkExcluiAutomaticamente->setGeometry(S(312), S(64), S(106), S(44));

  Panel3 = RaisedPanel("Panel3", this);
  Memo1 = Named<MemoPane>("Memo1", true, Panel3);
  AlignIn(Panel3, QMargins(S(6), S(6), S(6), S(6)), Memo1, Aligner::Kind::Client);

  formAlign->Add(Panel3, Aligner::Kind::Bottom, S(83));
  formAlign->Add(PageControl1, Aligner::Kind::Client);

  Timer1 = Named<QTimer>("Timer1", this);
  Timer1->setInterval(3000);

  mnuDelete = Named<QMenu>("mnuDelete", this);
  ExcluiArquivo1 = mnuDelete->addAction("Exclui Arquivo");
  ExcluiArquivo1->setObjectName("ExcluiArquivo1");

  DataSource1 = new CatalogModel(catalog.Zcad_arquivos, this);
  connect(DataSource1, &CatalogModel::MoveFailed, this, [](const QString& message) { ShowError(message); });
  DBG->SetDataSource(DataSource1);
  DBG->SetColumnTitle("selecao", "#");
  DBG->SizeColumnsFromFields({{"selecao", S(16)}});
  flagPainter = new FlagColumnDelegate(DBG, ImageList1);
  DBG->setItemDelegate(flagPainter);
  DBGrid2->SetDataSource(DataSource1);
  DBGrid2->SizeColumnsFromFields();
  DBGrid2->SetPopupMenu(mnuDelete);

  setTabOrder(DBG, btnVerifica);
  setTabOrder(btnVerifica, btnDownload);
  setTabOrder(btnDownload, DBGrid2);
  setTabOrder(DBGrid2, Button1);
  setTabOrder(Button1, mLixo);
  setTabOrder(mLixo, btnPreparaDelecao);
  setTabOrder(btnPreparaDelecao, btnExclui);
  setTabOrder(btnExclui, chkExcluiAutomaticamente);
  setTabOrder(chkExcluiAutomaticamente, Memo1);

  // Stacking within each container: later controls lie above earlier ones.
  btnVerifica->raise();
  btnDownload->raise();
  Button1->raise();
  btnPreparaDelecao->raise();
  btnExclui->raise();
  chkExcluiAutomaticamente->raise();

  resize(S(446), S(590));
  move(692, 59);
}

void TF1::FormCreate() {
  // Chooses the catalog server by the local-server marker and connects.
  if (parts_.settingsProblem) throw Error(*parts_.settingsProblem);
  catalog.ChooseServerAndConnect(env_);
  // The window goes to the top right corner of the primary screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->geometry().width() : 0;
  const int frame = frameGeometry().width() > width() ? frameGeometry().width() - width() : Scaled(8);
  move(screenWidth - (width() + frame), 0);
  PageControl1->setCurrentWidget(PagDown);
  // The folders the catalog actions work on.
  PastaUpload = kPastaUpload;
  PastaDestino = kPastaDestino;
  // The upload page only where the upload folder exists.
  std::exception_ptr listingError;
  if (env_.FolderExists(PastaUpload.toStdString())) {
    PageControl1->setTabVisible(PageControl1->indexOf(tabUpload), true);
    FileListBox1->clear();
    try {
      for (const std::string& name : env_.ListFolder(PastaUpload.toStdString(), "*.*")) {
        FileListBox1->addItem(QString::fromStdString(name));
      }
    } catch (...) {
      listingError = std::current_exception();
    }
  }
  // The catalog list opens even when the upload folder could not be
  // listed: that list is never read (the upload lists the folder again),
  // and a failing pendrive must not leave the grids empty.
  catalog.Zcad_arquivos.Open();
  if (listingError) std::rethrow_exception(listingError);
}

void TF1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_ || event->spontaneous()) return;
  shown_ = true;
  Guarded([this] { FormShow(); });
}

void TF1::WireHandlers() {
  connect(btnVerifica, &QPushButton::clicked, this, [this] { RunAction([this] { btnVerificaClick(); }); });
  connect(btnDownload, &QPushButton::clicked, this, [this] { RunAction([this] { btnDownloadClick(); }); });
  connect(Button1, &QPushButton::clicked, this, [this] { RunAction([this] { Button1Click(); }); });
  connect(ExcluiArquivo1, &QAction::triggered, this, [this] { RunAction([this] { ExcluiArquivo1Click(); }); });
  connect(btnPreparaDelecao, &QPushButton::clicked, this,
          [this] { RunAction([this] { btnPreparaDelecaoClick(); }); });
  connect(btnExclui, &QPushButton::clicked, this, [this] { RunAction([this] { btnExcluiClick(); }); });
  connect(Timer1, &QTimer::timeout, this, [this] {
    // Never inside another action, nor while a question or a menu is open
    // (its answer acts on the current row, which the run would move): the
    // tick comes again.
    if (!busy_ && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
      RunAction([this] { Timer1Timer(); });
    }
  });
}

void TF1::RunAction(const std::function<void()>& action) {
  if (busy_) return;
  busy_ = true;
  DBG->SetDeletionBlocked(true);
  DBGrid2->SetDeletionBlocked(true);
  ExcluiArquivo1->setEnabled(false);
  Guarded(action);
  ExcluiArquivo1->setEnabled(true);
  DBGrid2->SetDeletionBlocked(false);
  DBG->SetDeletionBlocked(false);
  busy_ = false;
}

void TF1::FormShow() {
  repaint();
  // The unattended run: the marker is consumed on sight.
  if (env_.FileExists(kUnattendedMarker)) {
    env_.DeleteFile(kUnattendedMarker);
    Timer1->start();
  }
}

void TF1::btnVerificaClick() { parts_.check.VerificaArquivos(); }

void TF1::btnDownloadClick() { lastDownload_ = parts_.download.Run(); }

void TF1::Button1Click() { parts_.upload.Run(); }

void TF1::btnPreparaDelecaoClick() { parts_.scan.Run(); }

void TF1::btnExcluiClick() { parts_.deletion.Run(); }

void TF1::Timer1Timer() {
  Timer1->stop();
  // An unattended run leaves a record of what it did in the run log; a log
  // that cannot be written is passed over in silence.
  recordedLog_->Begin(std::make_unique<RunLogFile>(RunLogPath()));
  const struct EndRecord {
    RecordedLog& log;
    ~EndRecord() { log.End(); }
  } endRecord{*recordedLog_};
  try {
    btnVerificaClick();
    env_.Sleep(kUnattendedPause);
    btnDownloadClick();
    const int due = static_cast<int>(parts_.check.DueEntries(PastaDestino).size());
    recordedLog_->Note(OutcomeLine(lastDownload_.taken, lastDownload_.updated, due));
  } catch (const std::exception& e) {
    recordedLog_->Note("Erro: " + WithFullStop(QString::fromUtf8(e.what())));
    throw;
  }
}

bool TF1::UploadPageShown() const { return PageControl1->isTabVisible(PageControl1->indexOf(tabUpload)); }

void TF1::ExcluiArquivo1Click() { catalog.Zcad_arquivos.Delete(); }

void TF1::HandlePendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace zv

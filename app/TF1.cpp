#include "app/TF1.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

#include "app/Aligner.h"
#include "app/ErrorBox.h"
#include "app/WrappingCheckBox.h"
#include "system/Errors.h"

namespace zv {
namespace {

QFrame* RaisedPanel(QWidget* parent, int lineWidth = 1) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(lineWidth);
  return panel;
}

}  // namespace

TF1::TF1(Env& env, const Settings& settings, QWidget* parent)
    : QWidget(parent), catalog(settings.catalog), env_(env), settingsProblem_(settings.problem) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) scale_ = screen->logicalDotsPerInch() / 96.0;
  CreateComponents();
  acoes_ = std::make_unique<CatalogActions>(
      env_, catalog,
      CatalogActions::Window{*Memo1, *this, PastaDestino, PastaUpload,
                             [this](bool enabled) { btnDownload->setEnabled(enabled); }},
      QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  limpeza_ = std::make_unique<Limpeza>(env_, *mLixo, *Memo1, static_cast<MessagePump&>(*this),
                                       [this] { return chkExcluiAutomaticamente->isChecked(); });
  WireHandlers();
  Guarded([this] { FormCreate(); });
}

TF1::~TF1() {
  // The grids and their data source go before the catalog they show.
  delete PageControl1;
  delete DataSource1;
}

int TF1::Scaled(int pixels) const { return qRound(pixels * scale_); }

void TF1::CreateComponents() {
  setObjectName("F1");
  setWindowTitle(QString::fromUtf8(kCaption));
  QFont font("MS Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  setFont(font);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  const auto S = [this](int v) { return Scaled(v); };

  auto* formAlign = new Aligner(this, {});

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setDocumentMode(false);

  PagDown = new QWidget;
  PagDown->setObjectName("PagDown");
  PageControl1->addTab(PagDown, "Download");
  GroupBox1 = new QGroupBox("Arquivos", PagDown);
  GroupBox1->setObjectName("GroupBox1");
  (new Aligner(PagDown, {}))->Add(GroupBox1, Aligner::Kind::Client);
  Panel1 = RaisedPanel(GroupBox1);
  Panel1->setObjectName("Panel1");
  (new Aligner(GroupBox1, QMargins(S(2), S(15), S(2), S(2))))->Add(Panel1, Aligner::Kind::Client);
  DBG = new DBGrid(Panel1);
  DBG->setObjectName("DBG");
  (new Aligner(Panel1, QMargins(S(11), S(11), S(11), S(11))))->Add(DBG, Aligner::Kind::Client);
  btnVerifica = new QPushButton("Verifica", Panel1);
  btnVerifica->setObjectName("btnVerifica");
  btnVerifica->setGeometry(S(315), S(386), S(93), S(25));
  btnDownload = new QPushButton("Download", Panel1);
  btnDownload->setObjectName("btnDownload");
  btnDownload->setGeometry(S(314), S(414), S(96), S(25));
  btnDownload->setIcon(ImageList1.Icon(0));
  btnDownload->setIconSize(QSize(16, 16));
  btnDownload->setEnabled(false);

  tabUpload = new QWidget;
  tabUpload->setObjectName("tabUpload");
  PageControl1->addTab(tabUpload, "Upload de Arquivos");
  GroupBox2 = new QGroupBox("Arquivos", tabUpload);
  GroupBox2->setObjectName("GroupBox2");
  // Wider than its page: its right edge lies beyond the page, unseen.
  (new Aligner(tabUpload, {}))->Add(GroupBox2, Aligner::Kind::Left, S(446));
  Panel2 = RaisedPanel(GroupBox2);
  Panel2->setObjectName("Panel2");
  (new Aligner(GroupBox2, QMargins(S(2), S(15), S(2), S(2))))->Add(Panel2, Aligner::Kind::Client);
  DBGrid2 = new DBGrid(Panel2);
  DBGrid2->setObjectName("DBGrid2");
  (new Aligner(Panel2, QMargins(S(11), S(11), S(11), S(11))))->Add(DBGrid2, Aligner::Kind::Client);
  Button1 = new QPushButton("CarregaxBD", Panel2);
  Button1->setObjectName("Button1");
  Button1->setGeometry(S(335), S(160), S(75), S(25));
  FileListBox1 = new QListWidget(tabUpload);
  FileListBox1->setObjectName("FileListBox1");
  FileListBox1->setGeometry(S(392), S(32), S(145), S(97));
  FileListBox1->setFocusPolicy(Qt::NoFocus);
  FileListBox1->hide();
  PageControl1->setTabVisible(PageControl1->indexOf(tabUpload), false);

  TabSheet2 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  PageControl1->addTab(TabSheet2, "Limpa Temporarios");
  mLixo = new MemoPane(false, TabSheet2);
  mLixo->setObjectName("mLixo");
  mLixo->setPlainText("mLixo");
  (new Aligner(TabSheet2, {}))->Add(mLixo, Aligner::Kind::Client);
  btnPreparaDelecao = new QPushButton("PreparaDelecao", TabSheet2);
  btnPreparaDelecao->setObjectName("btnPreparaDelecao");
  btnPreparaDelecao->setGeometry(S(312), S(40), S(106), S(25));
  btnExclui = new QPushButton("Exclui", TabSheet2);
  btnExclui->setObjectName("btnExclui");
  btnExclui->setGeometry(S(312), S(120), S(106), S(25));
  chkExcluiAutomaticamente = new WrappingCheckBox("Exclui Automaticamente", TabSheet2);
  chkExcluiAutomaticamente->setObjectName("chkExcluiAutomaticamente");
  chkExcluiAutomaticamente->setGeometry(S(312), S(64), S(106), S(44));

  Panel3 = RaisedPanel(this);
  Panel3->setObjectName("Panel3");
  Memo1 = new MemoPane(true, Panel3);
  Memo1->setObjectName("Memo1");
  (new Aligner(Panel3, QMargins(S(6), S(6), S(6), S(6))))->Add(Memo1, Aligner::Kind::Client);

  formAlign->Add(Panel3, Aligner::Kind::Bottom, S(83));
  formAlign->Add(PageControl1, Aligner::Kind::Client);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(3000);

  mnuDelete = new QMenu(this);
  mnuDelete->setObjectName("mnuDelete");
  ExcluiArquivo1 = mnuDelete->addAction("Exclui Arquivo");
  ExcluiArquivo1->setObjectName("ExcluiArquivo1");
  connect(ExcluiArquivo1, &QAction::triggered, this, [this] { RunAction([this] { ExcluiArquivo1Click(); }); });

  DataSource1 = new CatalogModel(catalog.Zcad_arquivos, this);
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
  // 1. The catalog server, by the local-server marker.
  if (settingsProblem_) throw Error(*settingsProblem_);
  catalog.ChooseServerAndConnect(env_);
  // 2 and 3. The top right corner of the primary screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->geometry().width() : 0;
  const int frame = frameGeometry().width() > width() ? frameGeometry().width() - width() : Scaled(8);
  move(screenWidth - (width() + frame), 0);
  // 4.
  PageControl1->setCurrentWidget(PagDown);
  // 5.
  PastaUpload = kPastaUpload;
  PastaDestino = kPastaDestino;
  // 6. The upload page only where the upload folder exists.
  if (env_.FolderExists(PastaUpload.toStdString())) {
    PageControl1->setTabVisible(PageControl1->indexOf(tabUpload), true);
    FileListBox1->clear();
    for (const std::string& name : env_.ListFolder(PastaUpload.toStdString(), "*.*")) {
      FileListBox1->addItem(QString::fromStdString(name));
    }
  }
  // 7.
  catalog.Zcad_arquivos.Open();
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

void TF1::btnVerificaClick() { acoes_->VerificaArquivos(); }

void TF1::btnDownloadClick() { acoes_->btnDownloadClick(); }

void TF1::Button1Click() { acoes_->Button1Click(); }

void TF1::btnPreparaDelecaoClick() { limpeza_->btnPreparaDelecaoClick(); }

void TF1::btnExcluiClick() { limpeza_->btnExcluiClick(); }

void TF1::Timer1Timer() {
  Timer1->stop();
  btnVerificaClick();
  env_.Sleep(kUnattendedPause);
  btnDownloadClick();
}

bool TF1::UploadPageShown() const { return PageControl1->isTabVisible(PageControl1->indexOf(tabUpload)); }

void TF1::ExcluiArquivo1Click() { catalog.Zcad_arquivos.Delete(); }

void TF1::HandlePendingMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace zv

#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>

#include "tests/app/WindowFixture.h"

namespace zv {
namespace {

// Actions that let messages be handled keep other actions out meanwhile.
class WhileBusy : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    drive.AddDrive('x');
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      drive.File(drive.root() / "x" / "tarnvale" / "aapendrive" / name, name);
    }
    F1 = Open();
    F1->show();
    QApplication::processEvents();
  }
  std::unique_ptr<TF1> F1;
};

TEST_F(WhileBusy, ClicksDuringTheUploadAreNotTaken) {
  ASSERT_TRUE(F1->UploadPageShown());
  // Clicks that arrive while the upload handles messages.
  QMetaObject::invokeMethod(F1->Button1, "click", Qt::QueuedConnection);
  QMetaObject::invokeMethod(F1->btnVerifica, "click", Qt::QueuedConnection);
  F1->Button1->click();
  EXPECT_EQ(F1->Memo1->Lines(), (QStringList{"Adicionando [a.txt]           5Kb", "Adicionando [b.txt]           5Kb",
                                             "Adicionando [c.txt]           5Kb", "Pronto!"}));
  EXPECT_EQ(Count(), 3);
  EXPECT_FALSE(F1->busy());
  // They were handled inside the upload, not left for later.
  QApplication::processEvents();
  EXPECT_EQ(F1->Memo1->Count(), 4);
  // Afterwards the buttons answer again.
  F1->btnVerifica->click();
  EXPECT_EQ(F1->Memo1->Line(0), "Verificando...");
  EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join("\n").toStdString();
}

TEST_F(WhileBusy, AnErrorEndsTheActionAndFreesTheButtons) {
  test::fs::remove_all(drive.root() / "x" / "tarnvale" / "aapendrive");
  F1->Button1->click();
  EXPECT_EQ(boxes.errors, QStringList{"File not found."});
  EXPECT_FALSE(F1->busy());
  F1->btnVerifica->click();
  EXPECT_EQ(F1->Memo1->Line(0), "Verificando...");
}

}  // namespace
}  // namespace zv

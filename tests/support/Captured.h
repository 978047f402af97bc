/*
 * Redirects the error and confirmation displays into these lists for the object's lifetime, so a
 * test can read what would have been shown and choose each confirmation's answer.
 */
#pragma once

// Catches what the error box and the confirmation box would show.

#include <QString>
#include <QStringList>
#include <vector>

#include "shell/ErrorBox.h"
#include "grid/Confirm.h"

namespace zv::test {

class CapturedBoxes {
 public:
  CapturedBoxes() {
    SetErrorDisplay([this](const QString& caption, const QString& text) {
      captions.push_back(caption);
      errors << text;
    });
    SetConfirmDisplay([this](const QString& caption, const QString& text) {
      questions << caption + "|" + text;
      return answer;
    });
  }
  ~CapturedBoxes() {
    SetErrorDisplay(nullptr);
    SetConfirmDisplay(nullptr);
  }

  std::vector<QString> captions;
  QStringList errors;
  QStringList questions;
  // Read at each confirmation, so a test may change it between calls.
  bool answer = true;
};

}  // namespace zv::test

#pragma once
// The Qt desktop opener, password question and info box made the current
// services for as long as this object lives; the shell keeps one in main(),
// made before and destroyed after the kernel:
//
//   QtStandins standins;
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_info_box.h"
#include "platform/qt/qt_password_prompt.h"

class QtStandins {
 public:
  QtStandins();
  ~QtStandins();
  QtStandins(const QtStandins&) = delete;
  QtStandins& operator=(const QtStandins&) = delete;

  QtDesktop desktop;
  QtPasswordPrompt passwords;
  QtInfoBox infoBox;

 private:
  Desktop* previousDesktop_;
  PasswordPrompt* previousPasswords_;
  InfoBox* previousInfoBox_;
};

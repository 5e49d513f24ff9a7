#pragma once
// Puts the whole platform into its headless form for a test: the message-box
// recorder, the file-dialog recorder, a manual clock, the password, info-box
// and desktop recorders become the current services, the program folder and the temporary folder become the given
// folder (so that parallel test processes never share a temporary file), and
// a headless view is at hand for a kernel. The destructor puts the previous
// services, folders and current directory back.
//
//   HeadlessPlatform platform(tempDir);
//   platform.ui.QueueAnswer(IDYES);
//   platform.clock.SetLocal(2024, 3, 1, 12, 0, 0);
#include <string>

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/file_dialog.h"
#include "platform/headless_view.h"
#include "platform/info_box.h"
#include "platform/password_prompt.h"
#include "platform/user_interface.h"

class HeadlessPlatform {
 public:
  // programFolder must exist; with changeDirectory it also becomes the
  // current directory (as start-up does).
  explicit HeadlessPlatform(const std::string& programFolder, bool changeDirectory = true);
  ~HeadlessPlatform();
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  RecordingUi ui;
  RecordingFileDialogs fileDialogs;
  ManualClock clock;
  HeadlessView view;
  RecordingPasswordPrompt passwords;
  RecordingInfoBox infoBox;
  RecordingDesktop desktop;

 private:
  UserInterface* previousUi_;
  FileDialogs* previousDialogs_;
  Clock* previousClock_;
  PasswordPrompt* previousPasswords_;
  InfoBox* previousInfoBox_;
  Desktop* previousDesktop_;
  std::string previousFolder_;
  std::string previousTemp_;
  std::string previousCwd_;
};

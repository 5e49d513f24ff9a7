#pragma once
// Shared pieces of the shell tests: the one QApplication, a recorder of what
// the document and the commands ask of the windows, and a small form file.
#include <QApplication>
#include <QSettings>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "records/record_blob.h"
#include "shell/main_frame.h"
#include "shell/shell_services.h"
#include "shell/start_settings.h"
#include "tests/support/temp_program_folder.h"

inline QApplication* ShellTestApp() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "shell_tests";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);  // kept to the end: widgets may outlive any scope
}

// The application, with the user settings kept in the test's own folder
// (tests run side by side).
inline void UseOwnUserSettings(const TempProgramFolder& folder) {
  ShellTestApp();
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder.Path()));
}

// A main frame with a new form over a headless platform in folder, ini as its
// quoll.ini and the start settings loaded from it; false when ini cannot be
// written. The user settings should already be the folder's own.
inline bool OpenFrame(const TempProgramFolder& folder, const std::string& ini,
                      std::unique_ptr<HeadlessPlatform>& platform, std::unique_ptr<MainFrame>& frame) {
  if (!folder.WriteFile("quoll.ini", ini)) return false;
  platform = std::make_unique<HeadlessPlatform>(folder.Path());
  g_shared = KernelShared{};
  LoadStartSettings();
  frame = std::make_unique<MainFrame>();
  frame->Create();
  frame->Document().FileNew();
  return true;
}

// Records every request; the dialogs are not shown.
class RecordingServices : public ShellServices {
 public:
  void SetStatusPane(int pane, const std::string& text) override { panes[pane] = text; }
  void InvalidateView() override { ++invalidations; }
  void UpdateScrollSizes() override {}
  void FocusView() override {}
  void SyncScroll() override {}
  void DocumentTitleChanged() override { ++titleChanges; }
  void RecentFilesChanged() override {}
  void SetWaitCursor(bool on) override { waitDepth += on ? 1 : -1; }
  void ShowAbout() override { shown.push_back("about"); }
  void ShowEditHints() override { shown.push_back("hints"); }
  void ShowSignature(const std::string& text) override { shown.push_back("signature:" + text); }
  void ShowUpdateRequest() override { shown.push_back("update"); }
  void OpenHelpFile(const std::string& name) override { shown.push_back("help:" + name); }

  std::string panes[4];
  int invalidations = 0;
  int titleChanges = 0;
  int waitDepth = 0;
  std::vector<std::string> shown;
};

// A form of the three form-wide records and one object on each of the pages
// 0 .. lastPage, as the form writer lays them out.
inline bool WriteForm(const std::string& path, int lastPage = 0) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  for (std::uint32_t id : {2000u, 2001u, 7000u}) {
    RecordBlob record(id);
    record.SetU4(1, 0);
    record.WriteChain(file);
  }
  for (int page = 0; page <= lastPage; ++page) {
    RecordBlob record(21);
    record.SetRect(1, 10, 10, 200, 40);
    record.SetU4(2, static_cast<std::uint32_t>(page));
    record.WriteChain(file);
  }
  return std::fclose(file) == 0;
}

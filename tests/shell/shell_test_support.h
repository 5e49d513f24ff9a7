#pragma once
// Shared pieces of the shell tests: the one QApplication, a recorder of what
// the document and the commands ask of the windows, and a small form file.
#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/record_blob.h"
#include "shell/shell_services.h"

inline QApplication* ShellTestApp() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "shell_tests";
  static char* argv[] = {name, nullptr};
  return new QApplication(argc, argv);  // kept to the end: widgets may outlive any scope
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

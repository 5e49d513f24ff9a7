// The shared kernel of the fuzz targets.
#include "fuzz/kernel_setup.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "handlers/kernel_handlers.h"
#include "kernel/kernel.h"
#include "platform/headless_view.h"
#include "platform/program_folder.h"
#include "platform/user_interface.h"

namespace {

// Answers every box with its default and keeps nothing.
class SilentUi : public UserInterface {
 public:
  int MessageBox(const ViewWindow*, std::string_view, std::string_view, std::uint32_t) override { return 1; }
  void Beep(int, int) override {}
  void MessageBeep(std::uint32_t) override {}
  void SetWaitCursor(bool) override {}
  CursorId LoadCursor(std::string_view) override { return CURSOR_NONE; }
  CursorId SetCursor(CursorId cursor) override { return cursor; }
  void DestroyCursor(CursorId) override {}
};

std::string g_folder;

void RemoveFolder() {
  std::error_code ignored;
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ignored);
}

// A fresh program folder, so that no quoll.ini, agent or font list of the
// folder the fuzzer was started in is read.
void EnterProgramFolder() {
  std::string pattern = TempFolder() + "/quoll-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) std::abort();
  g_folder = pattern;
  std::atexit(RemoveFolder);
  SetProgramFolder(pattern);
  SetTempFolder(pattern);
}

QKernelC* MakeKernel() {
  static SilentUi ui;
  SetUi(&ui);
  EnterProgramFolder();
  g_shared = KernelShared{};
  auto* kernel = new QKernelC;
  InstallKernelHandlers(*kernel);
  static HeadlessView view;
  kernel->InitGdi(0, &view);
  kernel->ConstructHandlers();
  return kernel;
}

}  // namespace

void FuzzKernelReset() {
  static QKernelC* kernel = MakeKernel();
  for (int id = 0; id <= kernel->highestId; ++id) {
    delete kernel->objects[id];
    kernel->objects[id] = nullptr;
  }
  kernel->highestId = 0;
  kernel->selection.count = 0;
  kernel->currentPage = 0;
  g_shared.zoom = 100.0f;
}

void FuzzSetZoom(float zoom) { g_shared.zoom = zoom; }

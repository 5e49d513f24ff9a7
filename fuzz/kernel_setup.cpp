// The shared kernel of the fuzz targets.
#include "fuzz/kernel_setup.h"

#include <memory>

#include "records/record_format.h"
#include "records/record_io.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/handler.h"
#include "kernel/kernel.h"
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
  // Answers the cursor just given, since no previous one is kept: a caller that saves the answer
  // and restores it later sets the same cursor again.
  CursorId SetCursor(CursorId cursor) override { return cursor; }
  void DestroyCursor(CursorId) override {}
};

// Reads the form-wide records the reader hands over.
class RecordReader : public SystemHandler {
 public:
  // p1 is the record's id and p2 the address of its InputRecord; with p2 at 0 the codec reads from
  // NoRecord instead. Unlike CommandHandler::RecordLoaded this only fills the kernel's fields and
  // builds no fonts or brushes.
  Word Receive(Word, Word cmd, Word p1, Word p2, Word) override {
    if (cmd != CM_RECORDLOADED) return RC_UNKNOWN;
    RecordCodec codec =
        RecordCodec::Read(p2 != 0 ? *reinterpret_cast<const InputRecord*>(p2) : RecordCodec::NoRecord());
    switch (p1) {
      case RECORD_ID_FORMSETUP: g_kernel->formSetup.Serialize(codec); return 1;
      case RECORD_ID_FONTCLASS: g_kernel->fontList.Serialize(codec); return 1;
      case RECORD_ID_WORKFLOW: g_kernel->workflow.Serialize(codec); return 1;
      default: return RC_DONE;
    }
  }
};

QKernelC* MakeKernel() {
  // Static, because SetUi is given its address and the kernel is used long after this call
  // returns.
  static SilentUi ui;
  SetUi(&ui);
  auto* kernel = new QKernelC;
  kernel->InstallHandler(SLOT_CMO, std::make_unique<RecordReader>());
  return kernel;
}

}  // namespace

void FuzzKernelReset() {
  static QKernelC* kernel = MakeKernel();
  // The bound is inclusive since highestId is an id, not a count: at 0 the slot 0 is still
  // emptied. This must run before highestId is set back, or the higher slots would keep their
  // objects.
  for (int id = 0; id <= kernel->highestId; ++id) {
    delete kernel->objects[id];
    kernel->objects[id] = nullptr;
  }
  kernel->highestId = 0;
  kernel->selection.count = 0;
  kernel->currentPage = 0;
}

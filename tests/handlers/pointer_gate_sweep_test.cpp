// Every command number, sent from form data with made-up pointers in its
// parameters, to every system handler and to an object of every registered
// kind (and of the default kind) in a loaded form. The pointer gate must
// refuse each command whose receiver would read such a parameter as a
// pointer; a receiver that reads one anyway crashes here, or under ASan
// reports the access. A kind joins the sweep by being registered with the
// factory.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/handler.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "kernel/pointer_gate.h"
#include "objects/object_kinds.h"
#include "platform/view_window.h"
#include "tests/support/kernel_fixture.h"

namespace {

constexpr Word kLastCommand = 1200;
constexpr const char* kForm = "sweep.quo";

// Values no receiver may take for an address.
const Word kBadPointers[] = {
    0x10,
    static_cast<Word>(0xdeadbeefu),
    -8,
    static_cast<Word>(0x7fffffffffff0000ll),
};

struct Params {
  Word p1, p2, p3;
};

// The parameter sets sent with each command: the made-up pointers in every
// position, alone and together, and after each p1 that selects what a
// command does (action codes, view commands) in p2 and p3.
std::vector<Params> ParamSets() {
  std::vector<Params> sets;
  for (const Word bad : kBadPointers) {
    sets.push_back({bad, bad, bad});
    sets.push_back({bad, 0, 0});
    sets.push_back({0, bad, 0});
    sets.push_back({0, 0, bad});
  }
  std::vector<Word> selectors;
  for (Word p1 = 0; p1 <= 8; ++p1) selectors.push_back(p1);
  for (Word p1 = VCMD_FIRST; p1 <= VCMD_LAST; ++p1) selectors.push_back(p1);
  for (std::size_t i = 0; i < selectors.size(); ++i) {
    const Word bad = kBadPointers[i % std::size(kBadPointers)];
    sets.push_back({selectors[i], bad, bad});
  }
  return sets;
}

// A kind number no maker is registered for: the default kind.
int UnregisteredKind() {
  const std::vector<int> kinds = RegisteredObjectKinds();
  int kind = 0;
  for (const int registered : kinds) {
    if (registered != kind) break;
    ++kind;
  }
  return kind;
}

class PointerGateSweep : public KernelFixture {
 protected:
  void SetUp() override {
    RegisterObjectKinds();
    InstallKernelHandlers(kernel());
    StartView();
    // The small form: one object of every registered kind and one of the
    // default kind on the first page, saved and loaded as a form is.
    std::vector<int> kinds = RegisteredObjectKinds();
    kinds.push_back(UnregisteredKind());
    int row = 0;
    for (const int kind : kinds) {
      const Word id = CreateObject(kind, 0);
      ASSERT_GE(id, 0) << "kind " << kind;
      FormObjectC* object = kernel().Object(id);
      object->pageRect = Rect32{20, 20 + 40 * row, 300, 50 + 40 * row};
      object->flags |= OBJF_ENABLED;
      ++row;
    }
    SendCommand(SENDER_SHELL, H_CMO(), CM_SETLPAGE, 0, reinterpret_cast<Word>(kForm), 0);
    ASSERT_EQ(SendCommand(0, H_CMO(), CM_SAVEPAGE, 0, 0, 0), RC_DONE);
    LoadForm();
    for (Word id = 0; id <= kernel().highestId; ++id) {
      if (const FormObjectC* object = kernel().Object(id)) kinds_[id] = object->kind;
    }
    ASSERT_EQ(kinds_.size(), kinds.size());
  }

  void LoadForm() {
    ASSERT_EQ(SendCommand(SENDER_SHELL, H_CMO(), CM_LOADPAGE, 0, reinterpret_cast<Word>(kForm), 0), RC_DONE);
  }

  // True when every object of the loaded form is still in its slot.
  bool FormIntact() {
    for (const auto& [id, kind] : kinds_) {
      const FormObjectC* object = kernel().Object(id);
      if (object == nullptr || object->kind != kind) return false;
    }
    return true;
  }

  std::map<Word, int> kinds_;  // the loaded form's objects by id
};

TEST_F(PointerGateSweep, NoReceiverReadsAMadeUpPointerFromFormData) {
  std::vector<Word> receivers;
  for (int slot = 0; slot < HANDLER_SLOTS; ++slot) receivers.push_back(HandlerId(slot));
  for (const auto& [id, kind] : kinds_) receivers.push_back(id);
  const std::vector<Params> sets = ParamSets();
  long delivered = 0, refused = 0;

  for (Word cmd = 0; cmd <= kLastCommand; ++cmd) {
    for (const Word target : receivers) {
      for (const Params& p : sets) {
        if (PointerGateAllows(target, cmd, p.p1, p.p2, p.p3)) ++delivered; else ++refused;
        SendCommandFromData(0, target, cmd, p.p1, p.p2, p.p3);
      }
      DrainQueue();
    }
    // A command may clear, replace or close the form (or leave the view
    // elsewhere): the next one finds it loaded again.
    if (!FormIntact()) LoadForm();
    platform().ui.Clear();
  }
  // The sweep is not empty: most sends reach their receiver, the gate
  // refuses some.
  EXPECT_GT(delivered, refused);
  EXPECT_GT(refused, 0);
}

}  // namespace

namespace {

class FolderAsForm : public KernelFixture {};

// A form name that names a folder (what an empty or a made-up name from a
// command string can resolve to) is reported as not found, not read.
TEST_F(FolderAsForm, IsReportedAsNotFound) {
  InstallKernelHandlers(kernel());
  StartView();
  ASSERT_TRUE(folder().WriteFile("formulare/sub/x.txt", "x"));
  for (const char* name : {".", "formulare", "formulare/sub"}) {
    EXPECT_NE(SendCommand(SENDER_SHELL, H_CMO(), CM_LOADPAGE, 0, reinterpret_cast<Word>(name), 0), RC_DONE)
        << name;
  }
  EXPECT_EQ(PanicTexts().size(), 3u);
}

}  // namespace

#pragma once
// What a handler test's probes and recording slot saw: one entry per command,
// in order. Kept per test file (an unnamed namespace), so each file prints
// the entries its own way (a PrintTo beside its tests) and no two files share
// the list.
#include <vector>

#include "kernel/handler.h"
#include "kernel/kernel.h"

namespace {

// One command as a probe or the recording slot saw it.
struct Seen {
  Word target = 0;
  Word cmd = 0;
  Word p1 = 0, p2 = 0;
  Word sender = 0;
  friend bool operator==(const Seen&, const Seen&) = default;
};

std::vector<Seen> g_seen;

// A handler slot that records every command and takes it.
class RecordingSlot : public SystemHandler {
 public:
  Word Receive(Word target, Word cmd, Word p1, Word p2, Word) override {
    g_seen.push_back(Seen{target, cmd, p1, p2, g_kernel->lastSender});
    return RC_DONE;
  }
};

}  // namespace

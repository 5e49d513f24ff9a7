#pragma once
// The eight system handlers of the kernel.
//
// Each handler is a SystemHandler in one of the kernel's eight slots;
// SendCommand finds the slot from the target id (MAXOBJECTS-999 .. -992) and
// calls its Receive. The kernel itself implements and installs at
// construction:
//   - H_NMO (names), H_TMO (timers) and H_RMO (named values) in full;
//   - a default H_CMO that handles only CM_TICK, by draining the post queue
//     (DrainQueue in kernel/bus.h), and answers RC_UNKNOWN to everything else;
//   - default H_GMO, H_HMO, H_KMO and H_EMO that answer RC_UNKNOWN.
// The command and graphics handlers live in the library above the form files
// (handlers/), because they read and write forms; that library, and
// later ones for the mouse, keyboard and layout editor, replace the defaults
// with QKernelC::InstallHandler(slot, std::unique_ptr<SystemHandler>), after
// which the kernel owns the handler (nullptr puts the default back). A real
// H_CMO drains the queue on CM_TICK by calling the same DrainQueue.
#include "foundation/words.h"

class SystemHandler {
 public:
  virtual ~SystemHandler() = default;
  // A command addressed to this handler's id; answers the command's value or
  // a result word, RC_UNKNOWN for numbers the handler does not handle.
  virtual Word Receive(Word target, Word cmd, Word p1, Word p2, Word p3) = 0;
};

// Handler slots, in id order: slot s has the id MAXOBJECTS - 999 + s.
enum HandlerSlot : int {
  SLOT_CMO = 0,  // MAXOBJECTS-999 command handler
  SLOT_GMO = 1,  // MAXOBJECTS-998 graphics handler
  SLOT_HMO = 2,  // MAXOBJECTS-997 mouse handler
  SLOT_KMO = 3,  // MAXOBJECTS-996 keyboard handler
  SLOT_NMO = 4,  // MAXOBJECTS-995 name handler
  SLOT_TMO = 5,  // MAXOBJECTS-994 timer handler
  SLOT_EMO = 6,  // MAXOBJECTS-993 layout editor
  SLOT_RMO = 7,  // MAXOBJECTS-992 named-value store
};
inline constexpr int HANDLER_SLOTS = 8;

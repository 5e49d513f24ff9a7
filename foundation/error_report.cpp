/*
 * Brings error codes and messages to the user in one message box. ReportError hands codes with a
 * severity above 0 to ShowErqPanic, which formats them for Panic; Panic shows the box over the
 * window last stored by SetPanicOwner.
 */
#include "foundation/error_report.h"

#include <atomic>
#include <cstdio>

#include "platform/user_interface.h"

namespace {
// Atomic because threads may report while another changes the owner.
std::atomic<const ViewWindow*> g_panicOwner{nullptr};
}  // namespace

void ReportError(std::uint32_t code, int severity, Word value) {
  if (severity > 0) ShowErqPanic(code, severity);
}

void ShowErqPanic(std::uint32_t code, int severity) {
  char text[32];
  std::snprintf(text, sizeof text, "ERQ: %08lx", static_cast<unsigned long>(code));
  Panic(text, PANIC_STOP);
}

void SetPanicOwner(const ViewWindow* window) { g_panicOwner.store(window); }

extern "C" int Panic(const char* text, int kind) {
  const bool stop = kind == PANIC_STOP;
  return Ui().MessageBox(g_panicOwner.load(), text ? text : "",
                         stop ? "QUOLL Panic" : "QUOLL hat ein Problem",
                         MB_OK | (stop ? MB_ICONHAND : MB_ICONINFORMATION));
}

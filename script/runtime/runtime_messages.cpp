// The runtime functions that reach the user or the process: sounds, message
// boxes and the end of the program or of the current run.
#include <cstdio>
#include <cstdlib>

#include "kernel/kernel.h"
#include "platform/user_interface.h"
#include "script/runtime/runtime_functions.h"
#include "script/runtime/script_host_callback.h"
#include "script/runtime_host.h"
#include "script/script_reporter.h"

namespace {

constexpr char kCall[] = "Aufruf einer Laufzeitfunktion: ";

}  // namespace

std::uint32_t RtBeep(RuntimeContext& call, NumArg& frequency, NumArg& duration) {
  Ui().Beep(frequency.value, duration.value);
  TraceRuntimeCall(1, call.reporter, "%sBeep('%d','%d')", kCall, frequency.value, duration.value);
  return 0;
}

std::uint32_t RtMessageAssert(RuntimeContext& call, TextArg& text, NumArg& value) {
  TraceRuntimeCall(1, call.reporter, "%s: %d", text.Get(), value.value);
  // Shown whatever the log flag says.
  if (value.value == 0 && call.reporter != nullptr) {
    call.reporter->Report(SCRIPT_REPORT_MESSAGEBOX, text.Get(), SCRIPT_LEVEL_INFO, nullptr);
  }
  TraceRuntimeCall(1, call.reporter, "%sMessageAssert('%s''%d')", kCall, text.Get(), value.value);
  return 0;
}

std::uint32_t RtMessageBox(RuntimeContext& call, TextArg& text, TextArg& caption, NumArg& style, OutNum& answer) {
  Ui().Beep(440, 100);
  ScriptMessageBoxRequest request;
  request.caption = caption.Get();
  request.style = static_cast<std::uint32_t>(style.value);
  request.answer = static_cast<std::uint32_t>(answer.value);
  if (call.reporter != nullptr) call.reporter->Report(SCRIPT_REPORT_MESSAGEBOX, text.Get(), SCRIPT_LEVEL_INFO, &request);
  answer.value = static_cast<std::int32_t>(request.answer);
  TraceRuntimeCall(1, call.reporter, "%sMessageBox('%s','%s','%d','%d')", kCall, text.Get(), caption.Get(),
                   style.value, answer.value);
  return 0;
}

std::uint32_t RtProcessExit(RuntimeContext& call, NumArg& code) {
  TraceRuntimeCall(1, call.reporter, "%sProcessExit('%d')", kCall, code.value);
  if (code.value == 1) {
    // The program ends at once: the handlers are told, nothing is saved or
    // closed and the kernel is not deleted. Streams the scripts wrote are
    // flushed, as the C runtime does at the end of a process.
    if (call.kernel != nullptr) call.kernel->DestructHandlers();
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (code.value == 2) throw static_cast<int>(SCRIPT_EXIT_REGULAR);
  return 0;
}

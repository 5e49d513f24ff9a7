#pragma once
// ScriptHostCallback: the kernel's ScriptReporter. It decides where the
// script engine's log lines, message boxes and debugger texts go: log lines
// into the trace file "ctlog.asc" only while the log flag is on, debugger
// texts only while the debug flag is on, message boxes to the user over the
// form view. Made by the script command on the first script event that may
// run, kept by the kernel until it is destroyed.
#include <cstdint>

#include "script/script_reporter.h"

class QKernelC;

// The extra data of a SCRIPT_REPORT_MESSAGEBOX report: the box's caption and
// style (Windows message-box style bits); the host stores the answer (IDOK,
// IDCANCEL, IDYES, ...).
struct ScriptMessageBoxRequest {
  const char* caption = nullptr;
  std::uint32_t style = 0;
  std::uint32_t answer = 0;
};

// Caption of a script message box shown without a request.
inline constexpr char SCRIPT_MESSAGEBOX_CAPTION[] = "Skript";

class ScriptHostCallback : public ScriptReporter {
 public:
  // Not owned; the kernel outlives the callback. The flags start at 0.
  explicit ScriptHostCallback(QKernelC* kernel) : kernel(kernel) {}

  // By category:
  //  SCRIPT_REPORT_LOG: with the log flag on, the text becomes a trace line
  //    with an empty key (": text" CR LF in "ctlog.asc"), whatever TRACE says.
  //  SCRIPT_REPORT_MESSAGEBOX: extra a ScriptMessageBoxRequest: a box over
  //    the view with its caption and style; the answer is stored; true only
  //    when it is IDOK. Without extra: the text with caption "Skript", one OK
  //    button, brought to the foreground; false.
  //  SCRIPT_REPORT_DEBUG: "DEBUGGER: '<text>'" as a trace line while the
  //    debug flag is on.
  //  SCRIPT_REPORT_TRACE: the text as a trace line while the trace flag is on.
  //  SCRIPT_REPORT_STAGE_FAILED: nothing.
  // Every other category and every category but the OK box answers false.
  // The level is not looked at.
  bool Report(std::uint32_t category, const char* text, std::uint32_t level, void* extra) override;
  // Debugger texts are written only while the debug flag is on, so the
  // machine need not produce them otherwise.
  bool WantsDebugTexts() const override { return debugFlag != 0; }

  QKernelC* kernel;
  // Set to 1 by the script command while SCRIPTLOG / SCRIPTDEBUG are
  // non-zero at an event; never set back, so once on they stay on.
  std::uint8_t logFlag = 0;
  std::uint8_t debugFlag = 0;
  // Gates SCRIPT_REPORT_TRACE; nothing sets it.
  std::uint8_t traceFlag = 0;
};

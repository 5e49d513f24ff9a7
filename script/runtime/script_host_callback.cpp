/*
 * Handles script reports by category: log, debug and trace texts reach TraceLine only while their
 * own flag is 1, and message boxes open with the kernel's view window as owner. Only a message box
 * with a request in extra can answer true.
 */
#include "script/runtime/script_host_callback.h"

#include <string>

#include "foundation/trace.h"
#include "kernel/kernel.h"
#include "platform/user_interface.h"
#include "script/runtime/runtime_call.h"

namespace {

const ViewWindow* OwnerOf(const QKernelC* kernel) { return kernel != nullptr ? kernel->viewWnd : nullptr; }

}  // namespace

bool ScriptHostCallback::Report(std::uint32_t category, const char* text, std::uint32_t, void* extra) {
  switch (category) {
    case SCRIPT_REPORT_LOG:
      if (logFlag == 1 && text != nullptr) TraceLine(text, "", 1);
      return false;
    case SCRIPT_REPORT_MESSAGEBOX: {
      const char* shown = text != nullptr ? text : "";
      if (extra == nullptr) {
        Ui().MessageBox(OwnerOf(kernel), shown, SCRIPT_MESSAGEBOX_CAPTION, MB_OK | MB_SETFOREGROUND);
        return false;
      }
      // The caller chooses caption and style here, so the button pressed goes back in
      // request->answer. The return value tells only IDOK from the rest: a Yes answers false.
      auto* request = static_cast<ScriptMessageBoxRequest*>(extra);
      const int answer = Ui().MessageBox(OwnerOf(kernel), shown, request->caption != nullptr ? request->caption : "",
                                         request->style);
      request->answer = static_cast<std::uint32_t>(answer);
      return answer == IDOK;
    }
    case SCRIPT_REPORT_DEBUG: {
      if (debugFlag != 1) return false;
      std::string line = "DEBUGGER: '";
      line += text != nullptr ? text : "";
      line += "'";
      if (line.size() > RUNTIME_TRACE_MAX) line.resize(RUNTIME_TRACE_MAX);
      TraceLine(line.c_str(), "", 1);
      return false;
    }
    case SCRIPT_REPORT_TRACE:
      if (traceFlag == 1 && text != nullptr) TraceLine(text, "", 1);
      return false;
    case SCRIPT_REPORT_STAGE_FAILED:
    default:
      return false;
  }
}

/*
 * Formats a trace line, cut to RUNTIME_TRACE_MAX characters, and hands it to the reporter; a
 * ScriptHostCallback gets it only while its logFlag is 1, other reporters regardless.
 */
#include <cstdarg>
#include <cstdio>

#include "script/runtime/runtime_call.h"
#include "script/runtime/script_host_callback.h"

void TraceRuntimeCall(std::uint32_t level, ScriptReporter* reporter, const char* format, ...) {
  if (reporter == nullptr || format == nullptr) return;
  const auto* host = dynamic_cast<const ScriptHostCallback*>(reporter);
  if (host != nullptr && host->logFlag != 1) return;
  char line[RUNTIME_TRACE_MAX + 1];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  reporter->Log(level, line);
}

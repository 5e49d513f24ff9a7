/*
 * Writes trace lines, opening and closing the file for each one so that no handle stays open
 * between calls. TracePoint looks up its setting every time, composes the message and hands it to
 * TraceLine.
 */
#include "foundation/trace.h"

#include <cstdio>
#include <string>

#include "foundation/settings_keys.h"

void TraceLine(const char* text, const char* key, int append) {
  std::FILE* out = std::fopen(TRACE_FILE, append ? "ab" : "wb");
  if (out == nullptr) return;
  // The file is opened in binary mode, so CR LF is written out explicitly.
  std::fprintf(out, "%s: %s\r\n", key ? key : "", text ? text : "");
  std::fclose(out);
}

void TracePoint(const char* message, const char* file, int line) {
  if (ReadIniInt(INI_TRACE) == 0) return;
  std::string name(file ? file : "");
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const std::string text = std::string("Msg:'") + (message ? message : "") + "' FILE:'" + name +
                           "' LINE:'" + std::to_string(line) + "'";
  TraceLine(text.c_str(), "TRACE_POINT", 1);
}

void DeleteTraceFile() { std::remove(TRACE_FILE); }

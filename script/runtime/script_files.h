#pragma once
// The files that scripts open with fopen: each stream has a handle, a
// non-zero number that is valid from its fopen to its fclose (0 names no
// stream; a closed handle is never used again). Streams stay open across
// script runs until fclose or the end of the process.
//
// Paths from scripts are confined to the program folder (relative names only,
// no "..", no drive letters; platform/paths.h), and scripts do not open the
// settings file quoll.ini for writing.
#include <cstddef>
#include <cstdint>
#include <string>

// Why OpenScriptFile refused.
enum class ScriptFileRefusal {
  None,
  Path,         // not a confined relative path
  Mode,         // not "r", "w" or "a" with optional "b", "t" and one "+"
  SettingsFile, // quoll.ini opened for writing
  Open,         // the C library could not open it
};

// Opens the file; answers the new handle, or 0 (and *why) when it was refused.
std::int32_t OpenScriptFile(const char* file, const char* mode, ScriptFileRefusal* why = nullptr);
// Closes the stream of the handle; false when the handle names no open stream
// or the C library reported a failure.
bool CloseScriptFile(std::int32_t handle);
// Number of open streams.
std::size_t OpenScriptFileCount();
// True when path (a translated path) names the program's settings file
// quoll.ini in the program folder or the current folder, which scripts do
// not write.
bool IsProgramSettingsFile(const std::string& path);
// Closes every stream (tests; the end of the process does it otherwise).
void CloseAllScriptFiles();

#pragma once
// The trace file "ctlog.asc" in the current folder and the trace points that
// append to it while the setting TRACE is non-zero.

// The trace file, in the current folder.
inline constexpr char TRACE_FILE[] = "ctlog.asc";

// Removes the trace file; start-up does this, so each run traces afresh.
void DeleteTraceFile();

// Opens "ctlog.asc" ("ab", or "wb" when append is 0; nothing happens when it
// cannot be opened), writes key, ": ", text and CR LF, closes it.
void TraceLine(const char* text, const char* key, int append);

// Reads TRACE from ".\quoll.ini" now; when non-zero appends
// "TRACE_POINT: Msg:'<message>' FILE:'<file name>' LINE:'<line>'".
// file may be a full path (__FILE__); its file name part is written.
void TracePoint(const char* message, const char* file, int line);

// A trace point at the place it stands.
#define QUOLL_TRACE(message) TracePoint((message), __FILE__, __LINE__)

#pragma once
// The functions the program exports by name to the libraries that run inside
// its process (agents, script extension libraries); the program's own code
// calls the same functions. C calling convention, 8-bit NUL-terminated texts.
//
// Export table (name = ordinal): PostCommand 1, SendCommand 2,
// PostNamedCommand 3, SendNamedCommand 4 (kernel/bus.h), StrToGlob 5,
// GlobToStr 6, Panic 7 (foundation), Random 8, FileToHandle 9, QOpenFile 10,
// QSaveFile 11, ParseIntAttr 12, ParseLongAttr 13, ParseStringAttr 14,
// Autoprint 15 (printing), GetMAXCMOOBJECTS 16.
//
// Global text handle: a GlobalHandle (0 = none) of kind HandleKind::Text,
// holding a NUL-terminated text. Blocks made here are allocated with
// GlobAllocCounted (below); whoever receives a handle from a get-data command
// owns it and frees it, e.g. with GlobToStr(..., free = 1, ...).
//
// Attribute string: blank-separated attributes name=value; a number is
// written as digits, a text in double quotes ("x=5 label=\"Ja\"").
#include <cstddef>
#include <cstdint>

#include "platform/global_memory.h"

// Buffers of the file dialogs: the dst of QOpenFile and QSaveFile must hold
// this many bytes (a path of 255 characters and the end mark).
inline constexpr int QFILE_BUFFER_SIZE = 256;

// Pattern buffers of the attribute readers: " " + name + "=" + end mark.
// Longer names are refused (the reader answers 0 with the default).
inline constexpr int ATTR_INT_PATTERN_SIZE = 52;     // names up to 49 characters
inline constexpr int ATTR_STRING_PATTERN_SIZE = 56;  // names up to 53 characters

// Largest file part FileToHandle takes, and the pieces it reads in.
inline constexpr std::uint32_t FILE_TO_HANDLE_MAX = 100000;
inline constexpr std::uint32_t FILE_TO_HANDLE_PIECE = 20000;

extern "C" {

// A new zero-filled text handle of strlen(text) + 1 bytes holding a copy of
// text; 0 when the memory runs out (or text is null).
GlobalHandle StrToGlob(const char* text);

// Copies the handle's text into dst: max 0 the whole text, otherwise at most
// max - 1 characters and the end mark. With free non-zero the handle is freed
// afterwards (counted). Answers 1; a null (or stale) handle answers 0 with dst
// empty (when max allows an end mark).
int GlobToStr(char* dst, GlobalHandle handle, int free, int max);

// A new handle holding at most the first 100000 bytes of the file and a NUL
// (block size = bytes read + 2); 0 when the file cannot be opened or memory
// runs out. Binary read, in pieces of 20000 bytes.
GlobalHandle FileToHandle(const char* path);

// Finds " " + name + "=" in attrs: *out := the decimal number after it (an
// optional sign and digits, 0 when none) and 1. Not found, a null argument or
// a name of more than 49 characters: *out := def and 0. An attribute at the
// very start of attrs (no blank before it) is not found.
int ParseIntAttr(const char* name, int* out, const char* attrs, int def);

// ParseIntAttr for a 32-bit long.
int ParseLongAttr(const char* name, std::int32_t* out, const char* attrs, std::int32_t def);

// Finds name + "=" at the start of attrs, else " " + name + "=" anywhere. When
// found and the value begins with a double quote: out := the characters up to
// the closing quote (or the end of attrs), at most max of them, and the end
// mark; answers 1. Otherwise out := def (at most max characters) and 0. out
// holds max + 1 bytes. A name of more than 53 characters is not found.
int ParseStringAttr(const char* name, char* out, const char* attrs, const char* def, int max);

// The open-file dialog of the view window. filter: parts separated by "|"
// ("Bitmaps|*.bmp||"); a trailing backslash of initialDir is dropped; a
// non-empty defaultExt pre-fills the name with "*." + ext. Flags 0x181C (hide
// read-only, keep the current folder, path and file must exist, help).
// Answers non-zero when a file was chosen: dst := its title (titleOnly) or full
// path; otherwise dst is empty. dst holds QFILE_BUFFER_SIZE bytes.
int QOpenFile(char* dst, const char* initialDir, const char* filter, int titleOnly,
              const char* defaultExt);

// The save-file dialog of the view window: filter and pre-fill as QOpenFile,
// the default extension appended by the dialog, flags 0x1A (overwrite prompt,
// keep the current folder, help). dst := the dialog's file buffer, also when
// the user cancelled (then the pre-filled text). Answers the dialog's result.
int QSaveFile(char* dst, const char* initialDir, const char* filter, const char* defaultExt);

// 0 for n = 0; otherwise (int)(n / 32767.0 * r) with r the next number (0 to
// 32767) of the generator, which is seeded from the clock at the first call.
int Random(int n);

// MAXOBJECTS of the kernel (the size of the id space); 0 without a kernel.
int GetMAXCMOOBJECTS(void);

// Prints the kernel's current page on the printer of that name, without a
// dialog; 1 printed, 0 failed. User-interface thread only. The printing is
// installed by the handlers (SetAutoprintHandler); without it the answer is 0.
int Autoprint(const char* printerName);

}  // extern "C"

// What Autoprint calls; answers the previous one (null: none).
using AutoprintHandler = int (*)(const char* printerName);
AutoprintHandler SetAutoprintHandler(AutoprintHandler handler);

// The random generator: next = seed * 214013 + 2531011, result
// (next >> 16) & 0x7FFF. Seeding it makes Random reproducible (tests); the
// first Random call seeds it from the clock only when nobody did.
void RandomSeed(std::uint32_t seed);
int RandomNext();  // 0 to 32767

// A new handle (allocation flags as given) of the old block's size + extra
// bytes holding a copy of its contents; 0 for a null or stale handle or when
// the memory runs out. Counted like GlobAllocCounted.
GlobalHandle GlobDup(GlobalHandle handle, std::uint32_t flags, std::uint32_t extra);

// A zero-filled global allocation (of kind text unless told otherwise) and
// the process-wide allocation counter + 1 (also when it fails); 0 when memory
// runs out.
GlobalHandle GlobAllocCounted(std::uint32_t flags, std::size_t size,
                              HandleKind kind = HandleKind::Text);

// Frees the handle and counts one free; answers whether it was freed (false
// for 0 or a stale or foreign handle; the counter still counts the call).
bool GlobFreeCounted(GlobalHandle handle, HandleKind kind = HandleKind::Text);

// The two counters of GlobAllocCounted and GlobFreeCounted.
std::uint32_t GlobAllocCount();
std::uint32_t GlobFreeCount();

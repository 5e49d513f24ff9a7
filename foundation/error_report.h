#pragma once
// Error reports by ERQ code and the program's one error message box.
//
// An ERQ code is module << 16 | function << 8 | n (each 8-bit): the source
// unit, the operation in it and the failure within the operation.
#include <cstdint>

#include "foundation/words.h"

class ViewWindow;

inline constexpr std::uint32_t ERQ_FILE_WRITE_OPEN = 0x00120D01;     // severity 2
inline constexpr std::uint32_t ERQ_MEMBLOCK_ALLOC = 0x00150101;      // severity 3
inline constexpr std::uint32_t ERQ_XML_VALUE_ALLOC = 0x00250401;     // severity 0
inline constexpr std::uint32_t ERQ_XML_ATTR_FIRST = 0x00255301;      // severity 0
inline constexpr std::uint32_t ERQ_XML_ATTR_NEXT = 0x00255302;       // severity 0
inline constexpr std::uint32_t ERQ_XML_OPEN = 0x00255501;            // severity 0
inline constexpr std::uint32_t ERQ_XML_CHILD_FIRST = 0x00255701;     // severity 0
inline constexpr std::uint32_t ERQ_XML_CHILD_NEXT = 0x00255702;      // severity 0
inline constexpr std::uint32_t ERQ_XML_TEXT_ALLOC = 0x00255801;      // severity 0
inline constexpr std::uint32_t ERQ_BUFFER_ALLOC = 0x00400301;        // severity 3
inline constexpr std::uint32_t ERQ_BUFFER_FREE_EMPTY = 0x00400401;   // severity 3
inline constexpr std::uint32_t ERQ_BUFFER_TAKE_NULL = 0x00400E01;    // severity 3
inline constexpr std::uint32_t ERQ_RECORD_MAGIC_FILE = 0x00607201;   // severity 0
inline constexpr std::uint32_t ERQ_RECORD_MAGIC_BLOCK = 0x00607401;  // severity 0
inline constexpr std::uint32_t ERQ_NVB_ALLOC_FIRST = 0x00610701;     // severity 0
inline constexpr std::uint32_t ERQ_NVB_ALLOC_APPEND = 0x00610702;    // severity 0
inline constexpr std::uint32_t ERQ_NVB_ALLOC_RESIZE = 0x00610703;    // severity 0

// Panic kinds: 0 caption "QUOLL Panic" with the stop icon; any other kind
// "QUOLL hat ein Problem" with the information icon.
inline constexpr int PANIC_STOP = 0;
inline constexpr int PANIC_INFO = 1;

// With a severity above 0 shows the code through ShowErqPanic; severity 0
// or below is silent. The value (a file name cast to a Word, a count or 0) is
// not shown.
void ReportError(std::uint32_t code, int severity, Word value = 0);

// Shows "ERQ: %08lx" (eight lower-case hex digits) with Panic kind 0. The
// text is formatted in a local buffer, so any thread may report.
void ShowErqPanic(std::uint32_t code, int severity);

// The owner of Panic's message box: the kernel's view window while a kernel
// exists (null = no owner). The caller keeps the window alive while it is set.
void SetPanicOwner(const ViewWindow* window);

// The system's error message box: text with an OK button, owned by the
// window set with SetPanicOwner; answers the box's answer id. Exported with
// C linkage so libraries loaded by name can call it.
extern "C" int Panic(const char* text, int kind);

#pragma once
// Conversions between texts, files and memory blocks; file-name parts, time
// texts, a hexadecimal dump file, a file-exists test and opening a file with
// its associated program. Paths may be written the Windows way (".\a.txt",
// "bmp\LOGO.BMP"); they go through the platform's path translation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memblock.h"

// A block (tags 0, 0) holding a copy of count bytes, or 0.
MemBlock BlockFromBuffer(const void* bytes, std::uint32_t count);
// A block of length + 1 bytes holding the text and its terminator, or 0.
MemBlock BlockFromString(const char* text);

// Block 0: empty destination and 0. Else the block's text (up to its first
// NUL or the block's end) cut to size - 1 characters (size 0: to the block's
// size) and never more than capacity - 1; with freeFlag the block is freed; 1.
int BlockToString(char* destination, std::size_t capacity, MemBlock block, std::size_t size,
                  int freeFlag);

// A new block (tags 0, 0) of the old size + extra bytes starting with the old
// bytes, or 0 (block 0, allocation failure). The old block is kept; the
// caller frees it. newSize (may be null) receives the new size.
MemBlock GrowBlock(MemBlock block, std::uint32_t extra, std::uint32_t* newSize);

// The most bytes a whole-file read takes unless its caller names another
// limit: far beyond any settings, script, picture or data file the program
// reads, and well inside what a memory block can hold.
inline constexpr std::uint64_t WHOLE_FILE_MAX = 256u << 20;

// Reads the whole of a regular file (path already in the platform's spelling)
// into bytes: true, or false with bytes empty when it is not a regular file
// (a folder, a FIFO, a device), cannot be opened or read, or holds more than
// maxBytes. The file is opened without waiting (a FIFO has no writer to wait
// for) and examined on the open descriptor, so a name that changes in
// between cannot slip something else in; what is read counts, not a size
// found before. The one whole-file reader of the program.
bool ReadRegularFile(const std::string& path, std::vector<std::uint8_t>* bytes,
                     std::uint64_t maxBytes = WHOLE_FILE_MAX);

// The file's bytes followed by a NUL in a block (tags 4, 4620) of file size
// + extra + 1 bytes; size (may be null) receives the file size, plus 1 with
// countTerminator. 0 when the file cannot be read (as for ReadRegularFile,
// with WHOLE_FILE_MAX) or the block not allocated.
MemBlock ReadFileToBlock(const char* path, std::uint32_t* size, std::uint32_t extra,
                         int countTerminator);
// The file's bytes in a block (tags 4, 4652) of file size + extra bytes.
MemBlock ReadFileToBlockRaw(const char* path, std::uint32_t extra);

// Writes length bytes (> 0), the block's size (0) or its text up to the
// first NUL (< 0) to the file ("wb"). Block 0: 0. A file that cannot be
// opened: ReportError(ERQ_FILE_WRITE_OPEN, 2, path) and 0. A failed write or
// close: 0. With freeFlag the block is freed in every case but block 0.
int WriteBlockToFile(MemBlock block, const char* path, int freeFlag, std::int64_t length);

// 1 when the file exists.
int FileExists(const char* path);

// Opens the file with the desktop's associated program (the opener named by
// SetShellOpener, "xdg-open" by default, found on PATH). 0 when the file does
// not exist or there is no opener. A program that cannot be started beeps
// (440 Hz, 100 ms). With waitFlag waits for the started process; 1.
int ShellOpenFile(const char* file, int waitFlag);
// The opener program (a path or a name looked up on PATH); tests set a script.
void SetShellOpener(const char* program);

// The part after the last '\', '/' or ':' found at or after the second
// character; the whole path when there is none. Cut to capacity - 1.
void GetFileName(char* destination, std::size_t capacity, const char* path);
// The text after the last '.' when no '\', '/' or ':' follows it; else empty.
void GetFileExt(char* destination, std::size_t capacity, const char* path);

// The local time of time (0 = now, platform clock) as mode 0
// "ddmmyyyy_hhmm", 1 "ddmmyyyy_hhmmss", 2 "yyyymmdd-hhmmss", any other mode
// "dd.mm.yyyy hh:mm". FORMAT_TIME_SIZE holds every mode.
inline constexpr std::size_t FORMAT_TIME_SIZE = 32;
void FormatTimeStamp(char* destination, std::size_t capacity, int mode, std::int64_t time);
// The current time in seconds as lower-case hex, at least eight digits.
void FormatTimeHex(char* destination, std::size_t capacity);

// Writes the file ("wb"; nothing when it cannot be opened): per 16 bytes
// "%02X " each, four blanks, the bytes as characters (below 32 as '.'), CR
// LF; a short last line pads the missing groups and characters with blanks.
// 1 when the file was written whole.
int HexDumpToFile(const char* path, const void* bytes, std::size_t count);

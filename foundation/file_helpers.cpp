/*
 * Moves data between files, memory blocks and strings, and adds helpers for file names, time texts
 * and opening a file with an outside program. Paths go through TranslatePath before the system
 * sees them, except in ReadRegularFile, which takes one already translated. Functions that return
 * a MemBlock give the caller a new block, or 0 on failure. Blocks are reached only between
 * MemBlockLock and MemBlockUnlock, and a free flag is carried out by the unlock.
 */
#include "foundation/file_helpers.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/error_report.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/user_interface.h"

extern char** environ;

namespace {

// The colon counts as well, so the drive in "C:form" is not taken as part of the name.
bool IsPathSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The size of a readable regular file, or -1.
long long RegularFileSize(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

// Reads the whole file into a new block of file size + extra bytes; 0 on
// any failure.
MemBlock ReadIntoBlock(const char* path, std::uint32_t extra, std::uint32_t tag2,
                       std::uint32_t* fileSize) {
  if (path == nullptr) return 0;
  std::vector<std::uint8_t> bytes;
  if (!ReadRegularFile(TranslatePath(path), &bytes)) return 0;
  // Block sizes are 32-bit; a larger sum would be cut by the conversion below.
  if (bytes.size() + extra > UINT32_MAX) return 0;
  const auto count = static_cast<std::uint32_t>(bytes.size());
  MemBlock block = MemBlockAlloc(count + extra, MB_TAG_FILE1, tag2);
  void* data = MemBlockLock(block, MB_LOCK_FILE);
  if (data == nullptr) {
    if (block != 0) MemBlockFree(block);
    return 0;
  }
  // An empty file may leave the vector without storage, and memcpy must not be given a null
  // pointer.
  if (count > 0) std::memcpy(data, bytes.data(), count);
  MemBlockUnlock(block, 0);
  if (fileSize) *fileSize = count;
  return block;
}

// Guards g_opener, which SetShellOpener may replace while another thread opens a file.
std::mutex g_openerMutex;
std::string g_opener = "xdg-open";

// The program's path: as given when it holds a '/', else found on PATH.
std::string FindProgram(const std::string& program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // Less-or-equal lets the empty entry after a trailing colon be visited too: "/bin:" yields
  // "/bin" and then the current folder.
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start);
    candidate = (candidate.empty() ? std::string(".") : candidate) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace

// Reads until end of file instead of relying on the reported size, so a file that grows meanwhile
// is still read whole. On failure the vector is left empty, never partly filled.
bool ReadRegularFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::uint64_t maxBytes) {
  bytes->clear();
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer, before the type can be
  // tested. O_CLOEXEC keeps the descriptor out of programs started by ShellOpenFile.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Asks the open descriptor rather than the path, so the file tested is the one read.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<std::uint64_t>(st.st_size) <= maxBytes;
  if (ok) {
    // The size found is only the first guess; one byte more shows growth.
    const std::uint64_t limit = std::min<std::uint64_t>(maxBytes, SIZE_MAX - 1);
    std::size_t used = 0;
    // For 100 bytes the buffer has 101: the first read fills 100, and the next finds end of file
    // in the spare byte's room. If that byte gets filled the file has grown, and the buffer is
    // doubled.
    bytes->resize(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
      if (used == bytes->size()) {
        // The buffer may reach one byte past the limit, and filling that byte proves the file is
        // too long. The test after the loop turns this into a failure.
        if (used > limit) break;  // more than maxBytes
        bytes->resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit + 1, 2 * static_cast<std::uint64_t>(used))));
      }
      const ssize_t n = read(fd, bytes->data() + used, bytes->size() - used);
      // A signal interrupted the read before it delivered data, so it is simply repeated.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      used += static_cast<std::size_t>(n);
    }
    ok = ok && used <= limit;
    bytes->resize(ok ? used : 0);
  }
  close(fd);
  if (!ok) bytes->clear();
  return ok;
}

MemBlock BlockFromBuffer(const void* bytes, std::uint32_t count) {
  // A null pointer is accepted only together with a count of 0.
  if (bytes == nullptr && count > 0) return 0;
  MemBlock block = MemBlockAlloc(count, MB_TAG_COPY1, MB_TAG_COPY2);
  void* data = MemBlockLock(block, MB_LOCK_PLAIN);
  if (data == nullptr) return 0;
  if (count > 0) std::memcpy(data, bytes, count);
  MemBlockUnlock(block, 0);
  return block;
}

MemBlock BlockFromString(const char* text) {
  if (text == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  // Keeps length + 1, which includes the terminator, within 32 bits.
  if (length >= UINT32_MAX) return 0;
  return BlockFromBuffer(text, static_cast<std::uint32_t>(length + 1));
}

// The text ends at the first zero byte, the block's end, size - 1 or capacity - 1, whichever comes
// first; a size of 0 sets no bound. "Formular" with size 5 and capacity 20 gives "Form", with
// capacity 4 "For". A shortened text still answers 1.
int BlockToString(char* destination, std::size_t capacity, MemBlock block, std::size_t size,
                  int freeFlag) {
  if (capacity > 0) destination[0] = '\0';
  if (block == 0) return 0;
  std::uint32_t blockSize = 0;
  const auto* data = static_cast<const char*>(MemBlockLock(block, MB_LOCK_PLAIN, &blockSize));
  if (data == nullptr) return 0;
  std::size_t length = strnlen(data, blockSize);
  if (size > 0 && length >= size) length = size - 1;
  if (capacity > 0) {
    if (length >= capacity) length = capacity - 1;
    std::memcpy(destination, data, length);
    destination[length] = '\0';
  }
  MemBlockUnlock(block, freeFlag);
  return 1;
}

// Copies into a larger new block. The old one is unlocked without being freed, so after success
// the caller holds both. newSize is set only on success.
MemBlock GrowBlock(MemBlock block, std::uint32_t extra, std::uint32_t* newSize) {
  std::uint32_t oldSize = 0;
  const void* old = MemBlockLock(block, MB_LOCK_GROW, &oldSize);
  if (old == nullptr) return 0;
  MemBlock grown = 0;
  if (static_cast<std::uint64_t>(oldSize) + extra <= UINT32_MAX) {
    grown = MemBlockAlloc(oldSize + extra, MB_TAG_COPY1, MB_TAG_COPY2);
  }
  void* data = MemBlockLock(grown, MB_LOCK_GROW);
  if (data != nullptr) {
    std::memcpy(data, old, oldSize);
    MemBlockUnlock(grown, 0);
    if (newSize) *newSize = oldSize + extra;
  }
  MemBlockUnlock(block, 0);
  return data != nullptr ? grown : 0;
}

MemBlock ReadFileToBlock(const char* path, std::uint32_t* size, std::uint32_t extra,
                         int countTerminator) {
  // The extra + 1 below, which makes room for the terminator, would wrap to 0.
  if (extra == UINT32_MAX) return 0;
  std::uint32_t fileSize = 0;
  const MemBlock block = ReadIntoBlock(path, extra + 1, MB_TAG_FILE_TEXT2, &fileSize);
  // Extra bytes are not part of the reported size: a file of 10 bytes gives 10, or 11 with
  // countTerminator.
  if (block != 0 && size) *size = fileSize + (countTerminator ? 1 : 0);
  return block;  // the block is zero-filled, so the terminator is already there
}

MemBlock ReadFileToBlockRaw(const char* path, std::uint32_t extra) {
  return ReadIntoBlock(path, extra, MB_TAG_FILE_RAW2, nullptr);
}

// A positive length writes at most that many bytes, 0 the whole block, and a negative one the text
// up to its first zero byte. For a block of 200 bytes holding 12 characters, the lengths 50, 0 and
// -1 write 50, 200 and 12 bytes.
int WriteBlockToFile(MemBlock block, const char* path, int freeFlag, std::int64_t length) {
  if (block == 0) return 0;
  std::FILE* out = path ? std::fopen(TranslatePath(path).c_str(), "wb") : nullptr;
  if (out == nullptr) {
    ReportError(ERQ_FILE_WRITE_OPEN, 2, reinterpret_cast<Word>(path));
    // The caller has given the block away with freeFlag, so it is released even though nothing was
    // written.
    if (freeFlag) MemBlockFree(block);
    return 0;
  }
  std::uint32_t blockSize = 0;
  const auto* data = static_cast<const char*>(MemBlockLock(block, MB_LOCK_PLAIN, &blockSize));
  std::size_t count = 0;
  if (data != nullptr) {
    if (length > 0) {
      count = static_cast<std::uint64_t>(length) < blockSize ? static_cast<std::size_t>(length) : blockSize;
    } else if (length == 0) {
      count = blockSize;
    } else {
      count = strnlen(data, blockSize);
    }
  }
  bool ok = data != nullptr && std::fwrite(data, 1, count, out) == count;
  // Buffered data may fail to reach the file only at closing, so that result counts too. fclose
  // stands first so that it runs whatever ok holds.
  ok = std::fclose(out) == 0 && ok;
  MemBlockUnlock(block, freeFlag);
  return ok ? 1 : 0;
}

int FileExists(const char* path) {
  return path != nullptr && RegularFileSize(TranslatePath(path)) >= 0 ? 1 : 0;
}

void SetShellOpener(const char* program) {
  std::lock_guard lock(g_openerMutex);
  g_opener = program ? program : "";
}

int ShellOpenFile(const char* file, int waitFlag) {
  if (file == nullptr) return 0;
  const std::string path = TranslatePath(file);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  std::string opener;
  {
    // Held only for the search, so waiting for the program below does not block SetShellOpener.
    std::lock_guard lock(g_openerMutex);
    opener = FindProgram(g_opener);
  }
  if (opener.empty()) return 0;
  char* argv[] = {opener.data(), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  // Needs a full program path, which FindProgram supplies. No shell is involved, so blanks in the
  // file name need no quoting.
  if (posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, environ) != 0) {
    Ui().Beep(440, 100);
    return 1;
  }
  // Takes the pid by value because the detached thread can outlive this call. The program's exit
  // status is collected but not passed on.
  auto reap = [pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  };
  if (waitFlag) {
    reap();
  } else {
    std::thread(reap).detach();  // collects the process when it ends, leaving no zombie
  }
  return 1;
}

void GetFileName(char* destination, std::size_t capacity, const char* path) {
  const char* name = path;
  // The test of path[0] keeps an empty path from being read beyond its terminator.
  // "C:\forms\a.txt" gives "a.txt".
  for (std::size_t i = 1; path[0] != '\0' && path[i] != '\0'; ++i) {
    if (IsPathSeparator(path[i])) name = path + i + 1;
  }
  StrCopyBounded(destination, name, capacity);
}

void GetFileExt(char* destination, std::size_t capacity, const char* path) {
  const char* ext = nullptr;
  for (const char* p = path; *p; ++p) {
    if (*p == '.') {
      ext = p + 1;
    } else if (IsPathSeparator(*p)) {
      // A dot in a folder name does not count: "v1.2/form" has no extension, while "a.tar.gz"
      // gives "gz".
      ext = nullptr;
    }
  }
  StrCopyBounded(destination, ext ? ext : "", capacity);
}

void FormatTimeStamp(char* destination, std::size_t capacity, int mode, std::int64_t time) {
  Clock& clock = CurrentClock();
  // A time of 0 stands for the present. For 5 March 2024, 14:07:09, mode 0 gives "05032024_1407",
  // 1 "05032024_140709", 2 "20240305-140709" and others "05.03.2024 14:07".
  const LocalTime t = clock.ToLocal(time == 0 ? clock.Now() : time);
  switch (mode) {
    case 0:
      std::snprintf(destination, capacity, "%02d%02d%04d_%02d%02d", t.day, t.month, t.year, t.hour,
                    t.minute);
      break;
    case 1:
      std::snprintf(destination, capacity, "%02d%02d%04d_%02d%02d%02d", t.day, t.month, t.year, t.hour,
                    t.minute, t.second);
      break;
    case 2:
      std::snprintf(destination, capacity, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                    t.minute, t.second);
      break;
    default:
      std::snprintf(destination, capacity, "%02d.%02d.%04d %02d:%02d", t.day, t.month, t.year, t.hour,
                    t.minute);
      break;
  }
}

void FormatTimeHex(char* destination, std::size_t capacity) {
  std::snprintf(destination, capacity, "%08llx", static_cast<unsigned long long>(CurrentClock().Now()));
}

// Writes rows of 16 bytes as hex digits, four blanks, the same bytes as characters, and CR LF.
// With 20 bytes the second row holds 4, and blanks fill the other 12 places so the character
// column stays aligned.
int HexDumpToFile(const char* path, const void* bytes, std::size_t count) {
  if (path == nullptr || (bytes == nullptr && count > 0)) return 0;
  std::FILE* out = std::fopen(TranslatePath(path).c_str(), "wb");
  if (out == nullptr) return 0;
  const auto* data = static_cast<const unsigned char*>(bytes);
  bool ok = true;
  for (std::size_t line = 0; line < count && ok; line += 16) {
    const std::size_t r = count - line < 16 ? count - line : 16;
    char text[16 * 3 + 4 + 16 + 2 + 1];
    char* p = text;
    for (std::size_t i = 0; i < 16; ++i) {
      if (i < r) {
        // Writes three characters and a terminator; the next cell or the gap overwrites the
        // terminator.
        std::snprintf(p, 4, "%02X ", data[line + i]);
      } else {
        std::memcpy(p, "   ", 3);
      }
      p += 3;
    }
    std::memcpy(p, "    ", 4);
    p += 4;
    for (std::size_t i = 0; i < 16; ++i) {
      const unsigned char c = i < r ? data[line + i] : ' ';
      *p++ = static_cast<char>(c < 32 ? '.' : c);
    }
    *p++ = '\r';
    *p++ = '\n';
    // The row has no terminator, so its length comes from the pointer.
    ok = std::fwrite(text, 1, static_cast<std::size_t>(p - text), out) == static_cast<std::size_t>(p - text);
  }
  ok = std::fclose(out) == 0 && ok;
  return ok ? 1 : 0;
}

/*
 * Gives the kernel's callers a set of plain functions: text blocks behind global handles,
 * attribute lookup in strings of name=value pairs, file dialogs, random numbers and the autoprint
 * hook. The text block functions allocate and free through the two counting wrappers, so the
 * counters cover them all. The attribute readers share BuildPattern to form the search text and
 * fall back to the caller's default. State kept between calls is limited to the counters, the
 * random generator and the autoprint handler, and only the counters are atomic.
 */
#include "kernel/exports.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/text_helpers.h"
#include "kernel/kernel.h"
#include "platform/clock.h"
#include "platform/file_dialog.h"
#include "platform/paths.h"

// ---- global text handles ------------------------------------------------------

namespace {
std::atomic<std::uint32_t> g_globAllocs{0};
std::atomic<std::uint32_t> g_globFrees{0};
}  // namespace

GlobalHandle GlobAllocCounted(std::uint32_t flags, std::size_t size, HandleKind kind) {
  // Counts the request before its outcome is known, so a failed allocation is included;
  // GlobFreeCounted does the same.
  ++g_globAllocs;
  return GmAlloc(kind, size, flags);
}

bool GlobFreeCounted(GlobalHandle handle, HandleKind kind) {
  ++g_globFrees;
  return GmFree(handle, kind);
}

std::uint32_t GlobAllocCount() { return g_globAllocs.load(); }
std::uint32_t GlobFreeCount() { return g_globFrees.load(); }

GlobalHandle StrToGlob(const char* text) {
  if (text == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  // The extra byte holds the end mark, so an empty text still gets a block of one byte.
  const GlobalHandle handle = GlobAllocCounted(GMEM_MOVEABLE | GMEM_ZEROINIT, length + 1);
  if (handle == 0) return 0;
  auto* data = static_cast<char*>(GmLock(handle, HandleKind::Text));
  std::memcpy(data, text, length);  // the end mark is there: the block is zero-filled
  GmUnlock(handle, HandleKind::Text);
  return handle;
}

int GlobToStr(char* dst, GlobalHandle handle, int free, int max) {
  const std::size_t size = GmSize(handle, HandleKind::Text);
  const auto* data = static_cast<const char*>(GmLock(handle, HandleKind::Text));
  // An invalid handle ends here with an empty dst and answer 0, and the free request is not
  // carried out.
  if (data == nullptr) {
    if (dst != nullptr && max >= 0) dst[0] = '\0';
    return 0;
  }
  // The text ends at its end mark, and never beyond the block.
  std::size_t length = strnlen(data, size);
  // One byte of max is kept for the end mark: with max 5, "Hello!" becomes "Hell". A max of 0 sets
  // no limit, so dst must then have room for the whole text and its end mark.
  if (max > 0 && length > static_cast<std::size_t>(max - 1)) {
    length = static_cast<std::size_t>(max - 1);
  }
  if (max < 0) length = 0;  // no room to speak of: copy nothing
  // A negative max leaves dst untouched, though a valid handle is still freed on request and
  // answered with 1.
  if (dst != nullptr && max >= 0) {
    std::memcpy(dst, data, length);
    dst[length] = '\0';
  }
  GmUnlock(handle, HandleKind::Text);
  // The block is unlocked before it is freed, and the caller's handle must not be used afterwards.
  if (free != 0) GlobFreeCounted(handle);
  return 1;
}

GlobalHandle GlobDup(GlobalHandle handle, std::uint32_t flags, std::uint32_t extra) {
  if (!GmIsValid(handle, HandleKind::Text)) return 0;
  const std::size_t size = GmSize(handle, HandleKind::Text);
  // The whole block is copied, not just the text up to its end mark. The extra bytes behind it are
  // zero only if flags asks for GMEM_ZEROINIT.
  const GlobalHandle copy = GlobAllocCounted(flags, size + extra);
  if (copy == 0) return 0;
  const void* from = GmLock(handle, HandleKind::Text);
  void* to = GmLock(copy, HandleKind::Text);
  if (size > 0) std::memcpy(to, from, size);
  GmUnlock(copy, HandleKind::Text);
  GmUnlock(handle, HandleKind::Text);
  return copy;
}

GlobalHandle FileToHandle(const char* path) {
  if (path == nullptr) return 0;
  const GlobalHandle handle = GlobAllocCounted(GMEM_MOVEABLE, FILE_TO_HANDLE_MAX + 5);
  if (handle == 0) return 0;
  std::FILE* file = std::fopen(TranslatePath(path).c_str(), "rb");
  if (file == nullptr) {
    // The block was allocated before the file was opened, so it has to be given back when the open
    // fails.
    GlobFreeCounted(handle);
    return 0;
  }
  auto* data = static_cast<char*>(GmLock(handle, HandleKind::Text));
  std::size_t total = 0;
  std::size_t piece = FILE_TO_HANDLE_PIECE;
  // A short read marks the end of the file. Each read asks for a full piece, so the two constants
  // must be chosen so that the last piece and the end mark still fit into the block.
  while (total < FILE_TO_HANDLE_MAX && piece == FILE_TO_HANDLE_PIECE) {
    piece = std::fread(data + total, 1, FILE_TO_HANDLE_PIECE, file);
    total += piece;
  }
  std::fclose(file);
  data[total] = '\0';
  GmUnlock(handle, HandleKind::Text);
  // The block started at its maximum size and is cut down to the bytes read.
  GmReAlloc(handle, HandleKind::Text, total + 2);  // shrinking keeps the text
  return handle;
}

// ---- attribute strings -----------------------------------------------------------

namespace {

// Builds prefix + name + "=" into pattern (capacity bytes); false when it
// does not fit.
bool BuildPattern(char* pattern, std::size_t capacity, const char* prefix, const char* name) {
  const std::size_t prefixLength = std::strlen(prefix);
  const std::size_t nameLength = std::strlen(name);
  // The 2 stands for the equals sign and the end mark: a blank and "width" need 8 bytes. An
  // overlong name is refused rather than cut, since a cut name could match another attribute.
  if (prefixLength + nameLength + 2 > capacity) return false;
  std::memcpy(pattern, prefix, prefixLength);
  std::memcpy(pattern + prefixLength, name, nameLength);
  pattern[prefixLength + nameLength] = '=';
  pattern[prefixLength + nameLength + 1] = '\0';
  return true;
}

// The decimal number at text as the C library reads it: blanks, an
// optional sign, digits; 0 without digits. Out-of-range values saturate.
std::int32_t ReadDecimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = (*p++ == '-');
  std::int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    // Digits beyond this point are read but no longer added, which keeps value far from 64-bit
    // overflow. It is then already above the 32-bit range, so 99999999999 still ends as INT32_MAX.
    if (value <= INT64_C(1) << 32) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

// The text behind " " + name + "=" in attrs, or null.
const char* FindIntValue(const char* name, const char* attrs) {
  if (name == nullptr || attrs == nullptr) return nullptr;
  char pattern[ATTR_INT_PATTERN_SIZE];
  // The leading blank keeps a name from matching the tail of a longer one: looking for "width" in
  // "a=1 maxwidth=5 width=7" finds 7.
  if (!BuildPattern(pattern, sizeof pattern, " ", name)) return nullptr;
  const char* hit = std::strstr(attrs, pattern);
  return hit == nullptr ? nullptr : hit + std::strlen(pattern);
}

}  // namespace

int ParseIntAttr(const char* name, int* out, const char* attrs, int def) {
  const char* value = FindIntValue(name, attrs);
  // Only a missing attribute yields def; one that is present without digits yields 0 and still
  // answers 1.
  if (out != nullptr) *out = value != nullptr ? ReadDecimal(value) : def;
  return value != nullptr ? 1 : 0;
}

int ParseLongAttr(const char* name, std::int32_t* out, const char* attrs, std::int32_t def) {
  const char* value = FindIntValue(name, attrs);
  if (out != nullptr) *out = value != nullptr ? ReadDecimal(value) : def;
  return value != nullptr ? 1 : 0;
}

int ParseStringAttr(const char* name, char* out, const char* attrs, const char* def, int max) {
  if (max < 0) max = 0;
  const char* value = nullptr;
  char pattern[ATTR_STRING_PATTERN_SIZE];
  if (name != nullptr && attrs != nullptr && BuildPattern(pattern, sizeof pattern, " ", name)) {
    const char* atStart = pattern + 1;  // name + "=" without the blank
    // An attribute in first place has no blank before it, so it is compared separately with the
    // same pattern less its blank.
    if (std::strncmp(attrs, atStart, std::strlen(atStart)) == 0) {
      value = attrs + std::strlen(atStart);
    } else if (const char* hit = std::strstr(attrs, pattern)) {
      value = hit + std::strlen(pattern);
    }
  }
  // Only a quoted value counts; an unquoted one is treated like a missing attribute and gives the
  // default.
  if (value != nullptr && *value == '"') {
    const char* text = value + 1;
    int length = 0;
    while (length < max && text[length] != '\0' && text[length] != '"') ++length;
    // length is at most max, so out needs max + 1 bytes. With max 3, "Hello" is stored as "Hel"
    // and the answer is still 1; a missing closing quote lets the value run to the end of attrs.
    if (out != nullptr) {
      std::memcpy(out, text, static_cast<std::size_t>(length));
      out[length] = '\0';
    }
    return 1;
  }
  if (out != nullptr) {
    StrCopyBounded(out, def != nullptr ? def : "", static_cast<std::size_t>(max) + 1);
  }
  return 0;
}

// ---- file dialogs ------------------------------------------------------------------

namespace {

FileDialogRequest DialogRequest(bool save, const char* initialDir, const char* filter,
                                const char* defaultExt, std::uint32_t flags) {
  FileDialogRequest request;
  request.save = save;
  request.owner = g_kernel != nullptr ? g_kernel->viewWnd : nullptr;
  request.initialDir = initialDir != nullptr ? initialDir : "";
  std::string& folder = request.initialDir;
  // One trailing backslash is removed, so a folder may be given with or without it.
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  request.filter = filter != nullptr ? filter : "";
  request.filterIndex = 1;
  // The extension "txt" puts "*.txt" into the name field; it becomes the request's default
  // extension only when saving.
  if (defaultExt != nullptr && defaultExt[0] != '\0') {
    request.fileName = std::string("*.") + defaultExt;
    if (save) request.defaultExt = defaultExt;
  }
  request.flags = flags;
  return request;
}

void CopyAnswer(char* dst, const std::string& text) {
  if (dst != nullptr) StrCopyBounded(dst, text.c_str(), QFILE_BUFFER_SIZE);
}

}  // namespace

int QOpenFile(char* dst, const char* initialDir, const char* filter, int titleOnly,
              const char* defaultExt) {
  const FileDialogResult answer = CurrentFileDialogs().Run(
      DialogRequest(false, initialDir, filter, defaultExt, FD_OPEN_DEFAULT));
  // A result of 0 stores an empty string, so dst does not keep its old content.
  CopyAnswer(dst, answer.result != 0 ? (titleOnly != 0 ? answer.fileTitle : answer.path) : "");
  return answer.result;
}

int QSaveFile(char* dst, const char* initialDir, const char* filter, const char* defaultExt) {
  const FileDialogResult answer = CurrentFileDialogs().Run(
      DialogRequest(true, initialDir, filter, defaultExt, FD_SAVE_DEFAULT));
  CopyAnswer(dst, answer.path);
  return answer.result;
}

// ---- random numbers ------------------------------------------------------------------

namespace {
std::uint32_t g_randomState = 1;
bool g_randomSeeded = false;
}  // namespace

// Seeding sets the flag as well, which stops Random from replacing a chosen seed by the clock;
// equal seeds repeat the same sequence.
void RandomSeed(std::uint32_t seed) {
  g_randomState = seed;
  g_randomSeeded = true;
}

int RandomNext() {
  // Unsigned arithmetic wraps modulo 2^32, as the generator needs. From state 1 the new state is
  // 2745024, and its bits 16 to 30 give 41.
  g_randomState = g_randomState * 214013u + 2531011u;
  return static_cast<int>((g_randomState >> 16) & 0x7FFF);
}

int Random(int n) {
  // Returns before seeding and drawing, so a call with 0 does not advance the sequence.
  if (n == 0) return 0;
  if (!g_randomSeeded) RandomSeed(static_cast<std::uint32_t>(CurrentClock().Now()));
  // Scales the draw in floating point and cuts the fraction: with n 100 a draw of 16384 gives 50.
  return static_cast<int>(n / 32767.0 * RandomNext());
}

int GetMAXCMOOBJECTS(void) { return g_kernel != nullptr ? g_kernel->maxObjects : 0; }

// ---- printing ----------------------------------------------------------------------

namespace {
AutoprintHandler g_autoprint = nullptr;
}  // namespace

AutoprintHandler SetAutoprintHandler(AutoprintHandler handler) {
  // The old handler is returned so that a caller can put it back later; passing null removes the
  // handler, and Autoprint then answers 0.
  const AutoprintHandler previous = g_autoprint;
  g_autoprint = handler;
  return previous;
}

int Autoprint(const char* printerName) { return g_autoprint != nullptr ? g_autoprint(printerName) : 0; }

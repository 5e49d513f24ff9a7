#include "foundation/settings.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/replace_file.h"
#include "foundation/text_helpers.h"
#include "platform/paths.h"

namespace {

constexpr char CTRL_Z = 26;
constexpr const char* TEMP_NAME = "___ini";
constexpr std::size_t MAX_CACHED_FILES = 32;

// A key is at most INI_KEY_MAX characters and holds no line end (CR, LF),
// no Ctrl-Z and no '=': written, such a key would end its line early and
// start another setting's line, and no line's key can hold one.
bool KeyUsable(const char* key) {
  return key != nullptr && std::strlen(key) <= INI_KEY_MAX && std::strpbrk(key, "\r\n\x1a=") == nullptr;
}

// What identifies one state of a file's contents for the cache.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  timespec changed{};

  static FileIdentity Of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

bool NotBefore(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// One settings file as the readers see it: its lines (CR dropped, cut at
// INI_LINE_MAX, up to a Ctrl-Z at a line start) and, per key, the first
// line that begins with key + "=".
struct ParsedFile {
  std::string path;  // the translated path; empty until first used
  bool parsed = false;
  // The file's times were not older than the clock when it was read: a
  // change in the same clock tick would leave the identity unchanged, so
  // the next read parses again.
  bool racy = false;
  FileIdentity identity;
  std::vector<std::string> lines;
  std::unordered_map<std::string, std::size_t> firstLine;  // text before the first '='
};

std::unordered_map<std::string, ParsedFile> g_files;

bool Parse(ParsedFile& file) {
  file.parsed = false;
  file.lines.clear();
  file.firstLine.clear();
  std::FILE* in = std::fopen(file.path.c_str(), "rb");
  if (in == nullptr) return false;
  // File times come from the kernel's coarse clock: a file whose times are
  // not older than that clock's now may still change unnoticed in this tick.
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  struct stat st {};
  if (fstat(fileno(in), &st) != 0) {
    std::fclose(in);
    return false;
  }
  file.identity = FileIdentity::Of(st);
  file.racy = NotBefore(st.st_mtim, now) || NotBefore(st.st_ctim, now);
  char line[INI_LINE_MAX + 1];
  while (ReadTextLine(line, sizeof line, in) != 0) {
    file.lines.emplace_back(line);
    const char* eq = std::strchr(line, '=');
    if (eq != nullptr) {
      file.firstLine.try_emplace(std::string(line, static_cast<std::size_t>(eq - line)), file.lines.size() - 1);
    }
  }
  const bool ok = !std::ferror(in);
  std::fclose(in);
  file.parsed = ok;
  return ok;
}

// The file's current lines, parsed anew when its identity changed; null when
// it cannot be read. One stat() when the cache is valid.
ParsedFile* Current(const char* fileName) {
  if (g_files.size() > MAX_CACHED_FILES && g_files.find(fileName) == g_files.end()) g_files.clear();
  ParsedFile& file = g_files[fileName];
  if (file.path.empty()) file.path = TranslatePath(fileName);
  struct stat st {};
  if (stat(file.path.c_str(), &st) != 0) {
    // The name may now resolve differently (a file created in another case).
    file.path = TranslatePath(fileName);
    if (stat(file.path.c_str(), &st) != 0) {
      file.parsed = false;
      return nullptr;
    }
  }
  if (!file.parsed || file.racy || !(FileIdentity::Of(st) == file.identity)) {
    if (!Parse(file)) return nullptr;
  }
  return &file;
}

// The value of the first line that begins with key + "=", or null; valid
// while g_mutex is held.
const char* Find(const char* key, const char* fileName) {
  if (!KeyUsable(key) || fileName == nullptr) return nullptr;
  ParsedFile* file = Current(fileName);
  if (file == nullptr) return nullptr;
  const std::size_t keyLength = std::strlen(key);
  const auto it = file->firstLine.find(std::string(key, keyLength));
  return it == file->firstLine.end() ? nullptr : file->lines[it->second].c_str() + keyLength + 1;
}

char g_lineBuffer[INI_LINE_MAX + 1];

// Guards the cache, so that a stray read off the user-interface thread
// cannot corrupt it (FindIniKey's shared buffer stays single-threaded).
std::mutex g_mutex;

// Copies the key's value, cut to capacity - 1 characters; false when the key
// is missing or the file cannot be read.
bool Lookup(const char* key, const char* fileName, char* destination, std::size_t capacity) {
  std::lock_guard lock(g_mutex);
  const char* value = Find(key, fileName);
  if (value == nullptr) return false;
  StrCopyBounded(destination, value, capacity);
  return true;
}

// The value as it is written: at most INI_VALUE_MAX characters of its first line.
std::string WritableValue(const char* value) {
  const std::size_t n = std::strcspn(value, "\r\n\x1a");
  return std::string(value, n < INI_VALUE_MAX ? n : INI_VALUE_MAX);
}

bool Put(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// Copies the settings file to out with every line of the key replaced by
// keyLine (appended when there is none). A missing file gives the one line.
bool WriteReplaced(std::FILE* out, const std::string& path, const std::string& keyEq,
                   const std::string& keyLine) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return errno == ENOENT && Put(out, keyLine);
  bool ok = true;
  bool found = false;
  std::string line;
  while (ok && ReadTextLine(line, in) != 0) {
    if (line.compare(0, keyEq.size(), keyEq) == 0) {
      found = true;
      ok = Put(out, keyLine);
    } else {
      line += "\r\n";
      ok = Put(out, line);
    }
  }
  ok = ok && !std::ferror(in);
  std::fclose(in);
  return ok && (found || Put(out, keyLine));
}

int WriteIniValue(const char* key, const std::string& value, const char* fileName) {
  if (!KeyUsable(key) || fileName == nullptr) return 0;
  const std::string keyEq = std::string(key) + "=";
  const std::string keyLine = keyEq + value + "\r\n";
  const std::string path = TranslatePath(fileName);
  ReplaceFile out;
  if (!out.Open(path, TEMP_NAME)) return 0;
  if (!WriteReplaced(out.Stream(), path, keyEq, keyLine)) return 0;  // out removes the temporary file
  return out.Commit() ? 1 : 0;
}

}  // namespace

int FindIniKey(const char* key, const char* fileName) {
  return Lookup(key, fileName, g_lineBuffer, sizeof g_lineBuffer) ? 1 : 0;
}

const char* IniFoundValue() { return g_lineBuffer; }

std::int32_t GetIniInt(const char* key, std::int32_t defaultValue, const char* fileName) {
  char value[INI_LINE_MAX + 1];
  return Lookup(key, fileName, value, sizeof value) ? ParseDecimal(value) : defaultValue;
}

void GetIniString(char* destination, std::size_t capacity, const char* key, const char* defaultValue,
                  const char* fileName) {
  if (destination == nullptr || capacity == 0) return;
  if (!Lookup(key, fileName, destination, capacity)) {
    StrCopyBounded(destination, defaultValue ? defaultValue : "", capacity);
  }
}

int GetIniBool(const char* key, int defaultValue, const char* fileName) {
  char yesNo[INI_YESNO_SIZE];
  GetIniString(yesNo, key, "", fileName);
  if (yesNo[0] == '\0') return defaultValue;
  StrUpper(yesNo);
  for (const char* word : {"1", "JA", "YES", "Y", "OUI"}) {
    if (std::strcmp(yesNo, word) == 0) return 1;
  }
  return 0;
}

int SetIniString(const char* key, const char* value, const char* fileName) {
  if (value == nullptr) return 0;
  return WriteIniValue(key, WritableValue(value), fileName);
}

int SetIniInt(const char* key, std::int32_t value, const char* fileName) {
  return WriteIniValue(key, std::to_string(value), fileName);
}

namespace {

// The text from begin to end without the blanks (spaces and tabs) around it.
std::string_view TrimBlanks(const char* begin, const char* end) {
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
  return {begin, static_cast<std::size_t>(end - begin)};
}

bool EqualIgnoringCase(std::string_view a, const char* b) {
  const std::size_t n = std::strlen(b);
  return a.size() == n && strncasecmp(a.data(), b, n) == 0;
}

}  // namespace

std::int32_t GetProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                           const char* fileName) {
  if (section == nullptr || key == nullptr || fileName == nullptr) return defaultValue;
  std::FILE* in = std::fopen(TranslatePath(fileName).c_str(), "rb");
  if (in == nullptr) return defaultValue;
  std::int32_t result = defaultValue;
  bool inSection = false;
  char line[INI_LINE_MAX + 1];
  while (ReadTextLine(line, sizeof line, in) != 0) {
    const char* end = line + std::strlen(line);
    const std::string_view text = TrimBlanks(line, end);
    if (!text.empty() && text.front() == '[') {
      const std::size_t close = text.find(']');
      inSection = close != std::string_view::npos &&
                  EqualIgnoringCase(TrimBlanks(text.data() + 1, text.data() + close), section);
      continue;
    }
    const char* eq = std::strchr(line, '=');
    if (!inSection || eq == nullptr || !EqualIgnoringCase(TrimBlanks(line, eq), key)) continue;
    const std::string_view value = TrimBlanks(eq + 1, end);
    if (!value.empty()) result = ParseDecimal(std::string(value).c_str());
    break;
  }
  std::fclose(in);
  return result;
}

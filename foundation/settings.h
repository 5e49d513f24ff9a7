#pragma once
// The settings file: flat lines "KEY=value" in ".\quoll.ini" of the current
// folder (a script may name another file). Keys are compared byte for byte
// against the start of a line; the value is the whole rest of the line; when
// a key stands in several lines the readers take the first and the writer
// replaces all. Carriage returns are dropped; a Ctrl-Z ends its line and, at
// the start of a line, the file.
//
// Readers see every change at their next call: the parsed file is cached and
// the cache is checked against the file's identity (device, inode, size,
// modification and change times with nanoseconds) by one stat() per read.
//
// Limits: keys at most 30 characters, without CR, LF, Ctrl-Z or '=' (any
// other key is no key: readers answer the default, writers 0 and change
// nothing, so a key cannot write a second line); lines at most 503 characters (a longer line is cut
// there and the rest of it skipped, so the next line stays aligned); written
// values at most 353 characters and one line (cut at 353 and at the first
// line end, CR or Ctrl-Z).
//
// User-interface thread only: FindIniKey's value buffer is shared.
#include <cstddef>
#include <cstdint>

inline constexpr const char* QUOLL_INI = ".\\quoll.ini";
inline constexpr std::size_t INI_KEY_MAX = 30;
inline constexpr std::size_t INI_LINE_MAX = 503;
inline constexpr std::size_t INI_VALUE_MAX = 353;
inline constexpr std::size_t INI_YESNO_SIZE = 32;
inline constexpr std::size_t INI_TEXT_SIZE = 256;  // the callers' text buffers

// 1 when a line begins with key + "="; its value is then in IniFoundValue().
// 0 when the file cannot be read or holds no such line.
int FindIniKey(const char* key, const char* fileName = QUOLL_INI);
// The value found by the last successful FindIniKey (the shared line buffer).
const char* IniFoundValue();

// The default when the key is missing; else the value as by atoi (leading
// white space, optional sign, digits; empty or non-numeric gives 0; values
// beyond the 32-bit range are clamped).
std::int32_t GetIniInt(const char* key, std::int32_t defaultValue, const char* fileName = QUOLL_INI);

// The value, or the default when the key is missing (an empty value gives an
// empty text), cut to capacity - 1 characters and terminated.
void GetIniString(char* destination, std::size_t capacity, const char* key,
                  const char* defaultValue, const char* fileName = QUOLL_INI);
template <std::size_t N>
void GetIniString(char (&destination)[N], const char* key, const char* defaultValue,
                  const char* fileName = QUOLL_INI) {
  GetIniString(destination, N, key, defaultValue, fileName);
}

// Missing or empty value: the default. Else 1 when the upper-cased value is
// exactly "1", "JA", "YES", "Y" or "OUI", any other text 0.
int GetIniBool(const char* key, int defaultValue, const char* fileName = QUOLL_INI);

// Write key=value: every line of the key is replaced (the line is appended
// when there is none; a missing file is created with that one line); other
// lines are kept, each ending in CR LF afterwards. The new file is written
// to "___ini" in the target's own folder and renamed over the target only
// when every write and the close succeeded; otherwise the answer is 0 and
// the old file is left as it was. 1 on success.
int SetIniString(const char* key, const char* value, const char* fileName = QUOLL_INI);
int SetIniInt(const char* key, std::int32_t value, const char* fileName = QUOLL_INI);

// The sectioned reading of the same file, as the Windows profile reader does
// it (the print zoom is read so, from the section "CONFIG"): the first line
// "key=value" after a line "[section]", section and key compared ignoring
// the case of ASCII letters and blanks around them, the value's leading
// blanks skipped. The default when the file, the section or the key is
// missing or the value is empty; else the value as by atoi. The flat readers
// above see such a line as an ordinary setting line.
std::int32_t GetProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                           const char* fileName = QUOLL_INI);

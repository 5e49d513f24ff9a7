/*
 * Works on NUL-terminated byte strings, either in place or into buffers whose size the caller
 * states. Both line readers run one character loop and differ only in the sink that stores what
 * the loop keeps. ReplaceAll builds its result aside and writes it back through StrCopyBounded,
 * and WildcardMatch asks WildcardSet for a membership table at each bracket set. That table is the
 * one piece of state that outlives a call.
 */
#include "foundation/text_helpers.h"

#include <cstring>

namespace {

constexpr int CTRL_Z = 26;

// The line rules shared by both readers: sink(c) receives each kept
// character. Answers false at the end of the file (nothing before it, or a
// Ctrl-Z at the line's start).
template <typename Sink>
bool ReadLineInto(std::FILE* file, Sink sink) {
  bool any = false;
  for (;;) {
    const int c = std::getc(file);
    if (c == EOF) return any;
    if (c == '\n') return true;
    if (c == CTRL_Z) {
      if (!any) return false;
      // The rest of the line after a Ctrl-Z is not part of it.
      int rest;
      // Consumed here so that the next call starts on a fresh line instead of returning this
      // remainder as a line of its own.
      while ((rest = std::getc(file)) != EOF && rest != '\n') {
      }
      return true;
    }
    // A CR counts as content although it is not stored: a Ctrl-Z after a lone CR ends the line,
    // not the file.
    any = true;
    if (c != '\r') sink(static_cast<char>(c));
  }
}

}  // namespace

void StrCopyBounded(char* destination, const char* source, std::size_t size) {
  if (size == 0) return;
  std::size_t n = 0;
  while (n + 1 < size && source[n] != '\0') {
    destination[n] = source[n];
    ++n;
  }
  destination[n] = '\0';
}

int ReadTextLine(char* destination, std::size_t capacity, std::FILE* file) {
  std::size_t n = 0;
  const bool line = ReadLineInto(file, [&](char c) {
    // Characters beyond the capacity are dropped here while the loop keeps reading, so the file
    // still ends up at the next line.
    if (n + 1 < capacity) destination[n++] = c;
  });
  if (capacity > 0) destination[n] = '\0';
  // The added 1 tells an empty line (1) from the end of the file (0).
  return line ? static_cast<int>(n) + 1 : 0;
}

int ReadTextLine(std::string& line, std::FILE* file) {
  line.clear();
  const bool any = ReadLineInto(file, [&](char c) { line.push_back(c); });
  return any ? static_cast<int>(line.size()) + 1 : 0;
}

std::int32_t ParseDecimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // One above INT32_MAX, the magnitude of the smallest 32-bit number: "2147483648" gives
  // 2147483647, with a minus sign -2147483648. Clamping after each digit also keeps the product
  // far below the long long range.
  constexpr long long LIMIT = static_cast<long long>(INT32_MAX) + 1;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > LIMIT) value = LIMIT;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(value > INT32_MAX ? INT32_MAX : value);
}

char* TrimRight(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  return text;
}

void StrUpper(char* text) {
  // Read as unsigned, since a signed char holding 0x81 would be negative and never equal the
  // constants below.
  for (auto* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    if (*p >= 'a' && *p <= 'z') {
      *p = static_cast<unsigned char>(*p - 'a' + 'A');
    } else if (*p == 0x81) {
      *p = 0x9A;
    } else if (*p == 0x84) {
      *p = 0x8E;
    } else if (*p == 0x94) {
      *p = 0x99;
    }
  }
}

int GetField(char* destination, std::size_t capacity, const char* text, int index, char separator,
             std::size_t max) {
  if (capacity == 0) return 0;
  destination[0] = '\0';
  if (text == nullptr || index < 0) return 0;
  const char* p = text;
  for (int i = 0; i < index; ++i) {
    p = std::strchr(p, separator);
    if (p == nullptr) return 0;
    ++p;
  }
  // An empty field counts only when a separator follows it: index 1 of "a;;b" gives 1 and an empty
  // text, index 1 of "a;" gives 0.
  if (*p == '\0') return 0;
  std::size_t limit = capacity - 1;
  if (max > 0 && max - 1 < limit) limit = max - 1;
  std::size_t n = 0;
  while (p[n] != '\0' && p[n] != separator && n < limit) {
    destination[n] = p[n];
    ++n;
  }
  destination[n] = '\0';
  return 1;
}

void ReplaceAll(char* buffer, std::size_t capacity, const char* oldText, const char* newText) {
  if (buffer == nullptr || capacity == 0 || buffer[0] == '\0' || oldText == nullptr ||
      oldText[0] == '\0') {
    return;
  }
  if (newText == nullptr) newText = "";
  const std::size_t oldLength = std::strlen(oldText);
  // Built apart from the buffer, so newText may be longer than oldText and inserted text is not
  // searched again: "a" to "aa" turns "aba" into "aabaa".
  std::string result;
  for (const char* p = buffer; *p;) {
    if (std::strncmp(p, oldText, oldLength) == 0) {
      result += newText;
      p += oldLength;
    } else {
      result += *p++;
    }
    // Whatever follows would be cut by the copy anyway.
    if (result.size() >= capacity) break;
  }
  StrCopyBounded(buffer, result.c_str(), capacity);
}

void UnescapeString(char* text) {
  // An escape yields at most one character for two read, so out never overtakes p and no unread
  // text is overwritten.
  char* out = text;
  for (const char* p = text; *p; ++p) {
    if (*p != '\\') {
      *out++ = *p;
      continue;
    }
    ++p;
    switch (*p) {
      case '\0':  // a backslash at the very end is dropped
      case '0':
        *out = '\0';
        return;
      case 'a': *out++ = '\a'; break;
      case 'b': *out++ = '\b'; break;
      case 'f': *out++ = '\f'; break;
      case 'n': *out++ = '\n'; break;
      case 'r': *out++ = '\r'; break;
      case 't': *out++ = '\t'; break;
      case 'v': *out++ = '\v'; break;
      default: *out++ = *p; break;  // \" \' \? \\ and any other character
    }
  }
  *out = '\0';
}

const unsigned char* WildcardSet(const char* pattern) {
  static unsigned char table[256];
  const auto* p = reinterpret_cast<const unsigned char*>(pattern);
  if (*p == '[') ++p;
  bool negate = false;
  if (*p == '!') {
    negate = true;
    ++p;
  }
  std::memset(table, 0, sizeof table);
  // Only a range at the very start is recognised, and anything after its third character is
  // ignored: "[a-cx]" holds a, b and c.
  if (p[0] != '\0' && p[1] == '-' && p[2] != '\0') {
    for (unsigned c = p[0]; c <= p[2]; ++c) table[c] = 1;
  } else {
    for (; *p != '\0' && *p != ']'; ++p) table[*p] = 1;
  }
  if (negate) {
    for (unsigned char& member : table) member = !member;
  }
  return table;
}

int WildcardMatch(const char* pattern, const char* text) {
  const char* p = pattern;
  const char* t = text;
  while (*t != '\0' && *p != '\0') {
    switch (*p) {
      case '*': {
        ++p;
        if (*p == '\0') return 1;
        // p stays on the searched character, which the next round compares again. The first hit is
        // final: "*ab" fails on "aab", because the second a then meets b. Without a hit t moves to
        // the end, and the unused pattern makes the result 0.
        const char* found = std::strchr(t, *p);
        t = found ? found : t + std::strlen(t);
        break;
      }
      case '?':
        ++p;
        ++t;
        break;
      case '[': {
        if (!WildcardSet(p)[static_cast<unsigned char>(*t)]) return 0;
        ++t;
        const char* close = std::strchr(p, ']');
        p = close ? close + 1 : p + std::strlen(p);
        break;
      }
      case '\\':
        ++p;
        if (*p == '\0') return 0;  // a trailing backslash: the text is not exhausted
        if (*p != *t) return 0;
        ++p;
        ++t;
        break;
      default:
        if (*p != *t) return 0;
        ++p;
        ++t;
        break;
    }
  }
  return (*p == '\0' && *t == '\0') ? 1 : 0;
}

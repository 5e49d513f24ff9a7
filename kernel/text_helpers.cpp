/*
 * Takes fields, numbers and quoted strings out of text and converts decimal separators, without
 * allocating. The field readers check their arguments and leave the splitting to GetField. The two
 * parsers return the position to go on from, so calls can be chained along a list.
 */
#include "kernel/text_helpers.h"

#include <cstdint>

#include "foundation/text_helpers.h"

int GetSepField(char* dst, std::size_t dstSize, const char* text, int n, char sep) {
  if (dst == nullptr || dstSize == 0) return 0;
  // Emptied before the remaining checks, so a refused call still leaves a terminated string.
  dst[0] = '\0';
  if (text == nullptr || n < 0) return 0;
  return GetField(dst, dstSize, text, n, sep);
}

int GetAtField(char* dst, std::size_t dstSize, const char* text, int n) {
  return GetSepField(dst, dstSize, text, n, '@');
}

const char* ParseIntComma(int* out, const char* text) {
  if (text == nullptr) {
    if (out != nullptr) *out = 0;
    return text;
  }
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = (*p++ == '-');
  // Accumulate unsigned so that an overlong number wraps instead of
  // overflowing a signed value.
  std::uint32_t value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10u + static_cast<std::uint32_t>(*p++ - '0');
  // Negating in unsigned arithmetic also gives the right result for -2147483648, whose positive
  // value does not fit an int.
  if (out != nullptr) *out = static_cast<int>(negative ? 0u - value : value);
  while (*p != '\0' && *p != ',') ++p;
  return *p == ',' ? p + 1 : p;
}

const char* ParseQuotedString(char* dst, std::size_t dstSize, const char* text) {
  std::size_t length = 0;
  // Characters beyond the capacity are dropped while parsing goes on, so the returned position
  // does not depend on dstSize.
  auto put = [&](char c) {
    if (dst != nullptr && length + 1 < dstSize) dst[length++] = c;
  };
  auto finish = [&] {
    if (dst != nullptr && dstSize > 0) dst[length] = '\0';
  };
  if (text == nullptr || text[0] != '\'') {
    finish();
    return nullptr;
  }
  const char* p = text + 1;
  while (*p != '\0' && *p != '\'') {
    if (*p == '\\') {
      if (p[1] == '\0') {  // a backslash as the last character escapes nothing
        ++p;
        break;
      }
      ++p;
    }
    put(*p++);
  }
  finish();
  if (*p == '\'') {
    ++p;                   // the closing quote
    if (*p != '\0') ++p;   // and the separator behind it
  }
  return p;
}

void DecimalCommaToPoint(char* text) {
  if (text == nullptr) return;
  // out never gets ahead of in, so no character is overwritten before it is read.
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in) {
    if (*in == '.') continue;
    *out++ = *in == ',' ? '.' : *in;
  }
  *out = '\0';
}

void PointToComma(char* text) { ReplaceChar(text, '.', ','); }

void ReplaceChar(char* text, char from, char to) {
  if (text == nullptr || from == '\0') return;
  for (char* p = text; *p != '\0'; ++p) {
    if (*p == from) *p = to;
  }
}

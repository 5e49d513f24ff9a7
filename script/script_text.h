#pragma once
// Small helpers for the engine's log lines. Lines are built by concatenation:
// no text that comes from a script is ever used as a format.
#include <cstdint>
#include <string>

inline std::string ScriptDec(std::int64_t value) { return std::to_string(value); }

// Lower-case hexadecimal without a prefix, as "%x" prints an unsigned word.
inline std::string ScriptHex(std::uint32_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text;
}

// The leading decimal number of a text as the C library's atoi reads it
// (leading white space, an optional sign, digits), without its undefined
// behaviour: an out-of-range value saturates at the int32 limits. *end (when
// given) receives the first character after the number.
inline std::int32_t ScriptParseNumber(const char* text, const char** end = nullptr) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value <= 2147483648LL) value = value * 10 + (*p - '0');
  }
  if (end) *end = p;
  if (negative) value = -value;
  if (value > 2147483647LL) return 2147483647;
  if (value < -2147483648LL) return static_cast<std::int32_t>(-2147483647 - 1);
  return static_cast<std::int32_t>(value);
}

// The same reading, but an out-of-range value wraps modulo 2^32 (the value
// of a LIT_x literal).
inline std::uint32_t ScriptParseWrapping(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::uint32_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<std::uint32_t>(*p - '0');
  return negative ? 0u - value : value;
}

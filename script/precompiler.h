#pragma once
// The precompiler, the script engine's first stage. Three passes, each from
// one buffer of `size` bytes into another (a text ends at its first zero byte
// or at the buffer's end):
//  1. include files: every `#include "name"` is replaced by the bytes of the
//     file `name` in the program folder (a ';' right after the closing quote
//     is dropped); included text is not searched again;
//  2. empty lines (CR LF ends a line) and `//` comments (up to the next CR LF
//     or LF, which stays) are removed, a TAB becomes four blanks;
//  3. every string literal of a function body is moved into a declaration
//     `char *__sys_LitNNNNN_text="...";` at the start of the body, between
//     the marker words START_QUICK_INSERT and END_QUICK_INSERT.
// Passes 2 and 3 read strings, character constants and block comments as the
// scanner does: a backslash escapes exactly the next character, a quote or
// brace inside a character constant or a comment counts for nothing.
#include <cstdint>
#include <string>
#include <string_view>

class ScriptReporter;

// Longest include file name.
inline constexpr std::size_t INCLUDE_NAME_MAX = 260;

class PreCompiler {
 public:
  // All three passes from source into result (both size bytes); reports each
  // failed stage with SCRIPT_REPORT_STAGE_FAILED. True on success.
  bool Start(ScriptReporter* reporter, const char* source, char* result, std::uint32_t size);

  bool Pass1(ScriptReporter* reporter, const char* source, char* dest, std::uint32_t size);
  // False only when the output does not fit (nothing is written past it).
  bool Pass2(ScriptReporter* reporter, const char* source, char* dest, std::uint32_t size);
  bool Pass3(ScriptReporter* reporter, const char* source, char* dest, std::uint32_t size);

  // "__sys_Lit", the number in five digits (more from 100000 on), "_", and
  // the first 15 characters of the text with every character but 0-9, A-Z
  // and a-z turned into '_'.
  static std::string MakeLiteralName(std::uint32_t number, std::string_view text);
};

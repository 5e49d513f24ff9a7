#pragma once
// The assembler: turns the compiler's IntermediateCode (mnemonic lines) into
// NumericCode, one line per instruction, each ending in CR LF:
//   class 1        "<opcode> 0 "
//   class 2, 3, 5  "<opcode> <operand length> <operand>"
//   class 4        as class 2, every ',' and ';' of the operand a blank
//   class 6        "<opcode> 0 <number> <function name>"
// IntermediateCode lines end at LF, CR or CR LF; a line that begins with a
// blank or "//" is skipped; a line is cut at SCRIPT_LINE_MAX characters; the
// mnemonic ends at the first ',', ';' or blank.
#include <cstdint>

class ScriptReporter;

class Assembler {
 public:
  // Assembles intermediate (up to its first zero byte, at most
  // SCRIPT_TEXT_MAX bytes) into numeric (capacity bytes, zero-terminated).
  // Unknown mnemonics are reported and dropped. False, with a level-3 line,
  // when the numeric code does not fit: nothing is written past the buffer.
  bool Start(ScriptReporter* reporter, const char* intermediate, char* numeric, std::uint32_t capacity);
};

/*
 * Translates mnemonic lines into numeric instruction lines in a single pass. Start cuts the input
 * into lines, AssembleLine looks up the mnemonic and builds the numeric line in a string that
 * Start reuses, and Start copies that string to the caller's buffer only when it fits whole.
 * Labels are passed on as operand text and are not resolved here.
 */
#include "script/assembler.h"

#include <cstring>
#include <string>
#include <string_view>

#include "script/opcode_table.h"
#include "script/script_reporter.h"
#include "script/script_text.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == ';'; }

// The numeric line of one intermediate line; false for an unknown mnemonic.
bool AssembleLine(std::string_view line, std::string* out) {
  std::size_t mnemonicEnd = 0;
  while (mnemonicEnd < line.size() && !IsSeparator(line[mnemonicEnd])) ++mnemonicEnd;
  const OpcodeRow* row = FindOpcodeByMnemonic(line.substr(0, mnemonicEnd));
  if (row == nullptr) return false;
  // Exactly one separator is dropped; further blanks stay in the operand and count in its length.
  const std::string_view operand = mnemonicEnd < line.size() ? line.substr(mnemonicEnd + 1) : std::string_view();
  *out = ScriptDec(row->opcode);
  switch (row->operandClass) {
    case OPERAND_NONE:
      *out += " 0 ";
      break;
    case OPERAND_TWO_NUMBERS: {
      std::string text(operand);
      // One character replaces one character, so the length written below is also that of the
      // original operand.
      for (char& c : text) {
        if (c == ',' || c == ';') c = ' ';
      }
      *out += " " + ScriptDec(static_cast<std::int64_t>(text.size())) + " " + text;
      break;
    }
    case OPERAND_FUNCTION: {
      std::size_t firstEnd = 0;
      while (firstEnd < operand.size() && !IsSeparator(operand[firstEnd])) ++firstEnd;
      // An operand "0 Main" gives first "0" and second "Main", so the line ends in " 0 0 Main";
      // without a separator the second part is empty.
      const std::string_view first = operand.substr(0, firstEnd);
      const std::string_view second = firstEnd < operand.size() ? operand.substr(firstEnd + 1) : std::string_view();
      *out += " 0 ";
      out->append(first);
      *out += " ";
      out->append(second);
      break;
    }
    default:  // text, number, label
      *out += " " + ScriptDec(static_cast<std::int64_t>(operand.size())) + " ";
      out->append(operand);
      break;
  }
  *out += "\r\n";
  return true;
}

}  // namespace

bool Assembler::Start(ScriptReporter* reporter, const char* intermediate, char* numeric, std::uint32_t capacity) {
  if (reporter) reporter->Log(SCRIPT_LEVEL_INFO, "Assembler::Start");
  if (numeric == nullptr || capacity == 0) return false;
  numeric[0] = '\0';
  const std::size_t length = intermediate ? strnlen(intermediate, SCRIPT_TEXT_MAX) : 0;
  std::size_t used = 0;
  std::string out;
  for (std::size_t at = 0; at < length;) {
    std::size_t end = at;
    while (end < length && intermediate[end] != '\r' && intermediate[end] != '\n') ++end;
    std::string_view line(intermediate + at, end - at);
    at = end;
    while (at < length && (intermediate[at] == '\r' || intermediate[at] == '\n')) ++at;
    // Line breaks are skipped as a run after each line, so an empty line can only occur at the
    // very start of the text.
    if (line.empty() || line[0] == ' ' || line.starts_with("//")) continue;
    if (line.size() > SCRIPT_LINE_MAX) line = line.substr(0, SCRIPT_LINE_MAX);
    if (!AssembleLine(line, &out)) {
      if (reporter) {
        reporter->Log(SCRIPT_LEVEL_ERROR,
                      (std::string("Assembler Error: Unknown Mnemonic encountered: '") + std::string(line) + "'").c_str());
      }
      // Only this line is dropped; Start can still answer true, and the error shows only through
      // the reporter.
      continue;
    }
    // With capacity 10 and 4 bytes used, a 6-byte line is refused because the zero would have no
    // room; a 5-byte line still fits.
    if (used + out.size() >= capacity) {  // the terminating zero needs its byte too
      numeric[used] = '\0';
      if (reporter) {
        reporter->Log(SCRIPT_LEVEL_ERROR,
                      "Assembler Error: Der numerische Code ist zu umfangreich, der Puffer ist voll.");
      }
      return false;
    }
    std::memcpy(numeric + used, out.data(), out.size());
    used += out.size();
  }
  numeric[used] = '\0';
  if (reporter) reporter->Log(SCRIPT_LEVEL_INFO, "Assembler::End");
  return true;
}

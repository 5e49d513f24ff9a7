/*
 * Turns numeric code text into binary records by reading the same text twice. The first pass adds
 * up record lengths to learn where each label and function will lie, and collects the header
 * values; the second writes the records at those same positions. The check between the passes
 * needs the header values and must succeed before any record is written. Both passes share one
 * routine, so a change to how lines are skipped, cut or measured affects them alike, and positions
 * must stay identical in both.
 */
#include "script/loader.h"

#include <cstring>
#include <string>

#include "script/opcode_table.h"
#include "script/runtime_host.h"
#include "script/script_reporter.h"
#include "script/script_text.h"
#include "script/virtual_machine.h"
#include "script/virtual_memory.h"

namespace {

// The text after the n-th blank of the line ("" when it has fewer).
const char* AfterBlank(const char* line, int n) {
  // Each single blank counts, so two in a row enclose an empty field. For "7 X 12 f", n = 2 gives
  // "12 f" and n = 3 gives "f"; the result runs to the end of the line, further blanks included.
  const char* p = line;
  for (int i = 0; i < n; ++i) {
    p = std::strchr(p, ' ');
    if (p == nullptr) return "";
    ++p;
  }
  return p;
}

// Copies bytewise because a record may start at an unaligned position: one with a two-character
// text is 8 + 3 = 11 bytes long, which shifts everything behind it.
void StoreU32(unsigned char* at, std::uint32_t value) { std::memcpy(at, &value, 4); }

void Log(ScriptReporter* reporter, std::uint32_t level, const std::string& text) {
  if (reporter) reporter->Log(level, text.c_str());
}

// A header text directive: the first line sets the text, later ones warn.
void HeaderText(VirtualMemory* image, ScriptReporter* reporter, std::uint32_t opcode, const char* text,
                char* field, const char* warning) {
  // The flag is kept per opcode in the image, so the first value stays and a repeated directive
  // does not fail the load.
  if (image->directiveFlags[opcode]) {
    Log(reporter, SCRIPT_LEVEL_WARNING, warning);
    return;
  }
  std::strncpy(field, text, HEADER_TEXT_MAX);
  // strncpy writes no terminator when the text fills the limit, so it is set here; the field needs
  // HEADER_TEXT_MAX + 1 bytes.
  field[HEADER_TEXT_MAX] = '\0';
  image->directiveFlags[opcode] = 1;
}

void HeaderNumber(VirtualMemory* image, ScriptReporter* reporter, std::uint32_t opcode, std::int32_t value,
                  std::int32_t* field, const char* warning) {
  if (image->directiveFlags[opcode]) {
    Log(reporter, SCRIPT_LEVEL_WARNING, warning);
    return;
  }
  *field = value;
  image->directiveFlags[opcode] = 1;
}

}  // namespace

bool Loader::Load(ScriptReporter* reporter, const char* numericCode, std::uint32_t size, VirtualMemory* image,
                  RuntimeHost* host) {
  if (image == nullptr) return false;
  // Labels, functions and directive flags of an earlier program must not mix with the new one.
  // After a failed load the image may be partly filled, so callers must go by the result.
  image->Reset();
  Log(reporter, SCRIPT_LEVEL_INFO, "Loader::Load() trying to load program into virtual memory");
  int code = LoadProgramPass(1, reporter, numericCode, size, image, host);
  if (code != 0) {
    // Negative codes are only logged as unknown; positive ones are passed to the reporter as error
    // numbers.
    if (code < 0) {
      Log(reporter, SCRIPT_LEVEL_ERROR, "'unknown'-error reported by Loader::LoadProgramFirstPass()");
    } else if (reporter) {
      reporter->ReportError(static_cast<std::uint32_t>(code), "Loader::LoadProgramFirstPass()");
    }
    return false;
  }
  Log(reporter, SCRIPT_LEVEL_INFO, "Loader::Load() first loading phase successful");
  // Has to run between the passes: it works on the header values just collected, and the second
  // pass writes into the code segment, which must exist by then.
  code = HBZVirtualMachine::CheckVirtualMemoryAfterFirstPass(image, reporter);
  if (code != 0) {
    if (reporter) {
      reporter->ReportError(static_cast<std::uint32_t>(code), "HBZVirtualMachine::CheckVirtualMemoryAfterFirstPass()");
    }
    return false;
  }
  Log(reporter, SCRIPT_LEVEL_INFO, "Loader::Load() PrepareVirtualMemoryForSecondLoadPhase successful");
  code = LoadProgramPass(2, reporter, numericCode, size, image, host);
  if (code != 0) {
    if (code < 0) {
      Log(reporter, SCRIPT_LEVEL_ERROR, "'unknown'-error reported by Loader::LoadProgramSecondPass()");
    } else if (reporter) {
      reporter->ReportError(static_cast<std::uint32_t>(code), "Loader::LoadProgramSecondPass()");
    }
    return false;
  }
  Log(reporter, SCRIPT_LEVEL_INFO, "Loader::Load() Second loading phase successful");
  Log(reporter, SCRIPT_LEVEL_INFO, "Loader::Load() program ready for execution !");
  return true;
}

int Loader::LoadProgramPass(int pass, ScriptReporter* reporter, const char* numericCode, std::uint32_t size,
                            VirtualMemory* image, RuntimeHost* host) {
  // Empty input ends the pass without an error and without touching the image.
  if (numericCode == nullptr || size == 0 || numericCode[0] == '\0' || image == nullptr) return 0;
  const std::size_t length = strnlen(numericCode, size);
  std::uint64_t position = 0;
  int error = 0;
  char line[SCRIPT_LINE_MAX + 1];

  for (std::size_t at = 0; at < length;) {
    // One line: the run of characters up to the next CR or LF.
    std::size_t end = at;
    while (end < length && numericCode[end] != '\r' && numericCode[end] != '\n') ++end;
    const std::size_t lineLength = end - at;
    const char* start = numericCode + at;
    at = end;
    while (at < length && (numericCode[at] == '\r' || numericCode[at] == '\n')) ++at;
    // Skipped lines take no space in the code segment. An empty line can only come up at the very
    // start, since a whole run of line ends is consumed after each line.
    if (lineLength == 0 || start[0] == ' ' || (lineLength >= 2 && start[0] == '/' && start[1] == '/')) continue;
    // Longer lines are cut, not refused. Both passes cut them alike, so the record lengths still
    // agree.
    const std::size_t kept = lineLength < SCRIPT_LINE_MAX ? lineLength : SCRIPT_LINE_MAX;
    std::memcpy(line, start, kept);
    line[kept] = '\0';

    const std::int32_t number = ScriptParseNumber(line);
    // Numbers of zero or below are sorted out before the cast, which would turn a negative one
    // into a large unsigned value.
    const OpcodeRow* row = number > 0 ? FindOpcodeByNumber(static_cast<std::uint32_t>(number)) : nullptr;
    if (row == nullptr) {
      Log(reporter, SCRIPT_LEVEL_ERROR, std::string("Loader Error: Unknown OpCode encountered: '") + line + "'");
      // Reading goes on so that one run reports every unknown opcode it reaches. The error is
      // returned at the end, unless another failure returns its own code first.
      error = SCRIPT_ERR_UNKNOWN_OPCODE;
      continue;
    }
    const std::uint32_t opcode = row->opcode;

    // Operands by class.
    const char* text = "";
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    switch (row->operandClass) {
      case OPERAND_TEXT:
      case OPERAND_LABEL:
        text = AfterBlank(line, 2);
        break;
      case OPERAND_NUMBER:
        first = static_cast<std::uint32_t>(ScriptParseNumber(AfterBlank(line, 2)));
        break;
      case OPERAND_TWO_NUMBERS: {
        const char* rest = nullptr;
        first = static_cast<std::uint32_t>(ScriptParseNumber(AfterBlank(line, 2), &rest));
        // The second number is read from where parsing the first one stopped.
        second = static_cast<std::uint32_t>(ScriptParseNumber(rest));
        break;
      }
      case OPERAND_FUNCTION:
        // The number comes first and the function name after it; second is filled below with the
        // function's entry point.
        first = static_cast<std::uint32_t>(ScriptParseNumber(AfterBlank(line, 2)));
        text = AfterBlank(line, 3);
        break;
      default:
        break;
    }

    // Jump and call targets.
    if (row->operandClass == OPERAND_LABEL && pass == 2) {
      // Labels are resolved only in the second pass, because a jump may lead forward to a label
      // the first pass has not met yet.
      if (opcode != OP_GOTO && opcode != OP_GOTO_TRUE && opcode != OP_GOTO_FALSE) return SCRIPT_ERR_LABELED_OPCODE;
      if (!image->FindLabel(text, &first)) {
        Log(reporter, SCRIPT_LEVEL_ERROR,
            std::string("Das referenzierte Sprungziel '") + text + "' konnte nicht gefunden werden.");
        return SCRIPT_ERR_JUMP_TARGET;
      }
    }
    if (row->operandClass == OPERAND_FUNCTION) {
      // This lookup runs in the first pass too, so a function's entry point must stand on an
      // earlier line than any call to it. A function calling itself meets this rule.
      if (!image->FindFunction(text, &second)) {
        Log(reporter, SCRIPT_LEVEL_ERROR,
            std::string("Die referenzierte Funktion '") + text + "' konnte nicht gefunden werden.");
        return SCRIPT_ERR_FUNCTION_ADDRESS;
      }
    }

    const std::size_t textLength = std::strlen(text);
    // Eight bytes hold the opcode and the length, then comes the operand: 12 in all for a number
    // or a label, 16 for two numbers, 13 for the text "main". A label's length does not depend on
    // its name, so it is known before the target is.
    const std::uint32_t recordLength = 8 + OperandRecordBytes(row->operandClass, textLength);
    if (pass == 2) {
      // Checked before anything is written: at position 92 with a maximum of 100, a 12-byte record
      // would end at 104 and is refused. The 64-bit position keeps the sum from wrapping.
      if (position + recordLength > static_cast<std::uint64_t>(image->codeMax) || image->codeSegment == nullptr) {
        return SCRIPT_ERR_CODE_SIZE;
      }
      unsigned char* record = image->codeSegment + position;
      StoreU32(record, opcode);
      StoreU32(record + 4, recordLength);
      switch (row->operandClass) {
        case OPERAND_TEXT:
          std::memcpy(record + 8, text, textLength + 1);
          break;
        case OPERAND_NUMBER:
        case OPERAND_LABEL:
          // For a label, first now holds the target position that FindLabel stored.
          StoreU32(record + 8, first);
          break;
        case OPERAND_TWO_NUMBERS:
        case OPERAND_FUNCTION:
          StoreU32(record + 8, first);
          StoreU32(record + 12, second);
          break;
        default:
          break;
      }
    }
    // Taken before the position advances, so labels and entry points refer to the start of their
    // own record.
    const std::uint32_t here = static_cast<std::uint32_t>(position);
    position += recordLength;
    if (pass == 2) image->codeEnd = static_cast<std::uint32_t>(position);
    if (pass != 1) continue;

    // Header directives, entry points, labels and runtime functions.
    const std::int32_t value = static_cast<std::int32_t>(first);
    switch (opcode) {
      case OP_COMPANY:
        HeaderText(image, reporter, opcode, text, image->company,
                   "Loader warning: multiple company name spezification detected.");
        break;
      case OP_AUTHOR:
        HeaderText(image, reporter, opcode, text, image->author,
                   "Loader warning: multiple author name spezification detected.");
        break;
      case OP_CREDATE:
        HeaderText(image, reporter, opcode, text, image->creationDate,
                   "Loader warning: multiple creation date spezification detected.");
        break;
      case OP_VER:
        HeaderNumber(image, reporter, opcode, value, &image->version,
                     "Loader warning: multiple version spezification detected.");
        break;
      case OP_STACK_MAX:
        HeaderNumber(image, reporter, opcode, value, &image->stackMax,
                     "Loader warning: multiple STACK_SIZE spezification detected.");
        break;
      case OP_DATA_MAX:
        HeaderNumber(image, reporter, opcode, value, &image->dataMax,
                     "Loader warning: multiple DATA_SIZE spezification detected.");
        break;
      case OP_CODE_MAX:
        HeaderNumber(image, reporter, opcode, value, &image->codeMax,
                     "Loader warning: multiple CODE_SIZE spezification detected.");
        break;
      case OP_GLOBALS_SIZE:
        HeaderNumber(image, reporter, opcode, value, &image->globalsSize,
                     "Loader warning: multiple GLOBALS_SIZE spezification detected.");
        break;
      case OP_FUNCENTRYPOINT:
        image->SetFunction(text, here);
        Log(reporter, SCRIPT_LEVEL_INFO,
            std::string("Functionentrypoint of '") + text + "' located in CS at @'0x" + ScriptHex(here) + "'.");
        break;
      case OP_CALL_RTS:
        // Without a host, a program that calls a runtime function cannot be loaded. Unlike an
        // unknown opcode, this ends the pass at once.
        if (host == nullptr || !host->IsRuntimeFunction(text)) {
          Log(reporter, SCRIPT_LEVEL_ERROR,
              std::string("Die referenzierte Laufzeitfunktion '") + text + "' konnte nicht gefunden werden.");
          return SCRIPT_ERR_RUNTIME_FUNCTION;
        }
        break;
      case OP_LABEL:
        image->SetLabel(text, here);
        Log(reporter, SCRIPT_LEVEL_INFO,
            std::string("Label '") + text + "' located in CS at @'0x" + ScriptHex(here) + "'.");
        break;
      default:
        break;
    }
  }
  return error;
}

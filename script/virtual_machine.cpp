#include "script/virtual_machine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "script/opcode_table.h"
#include "script/runtime_host.h"
#include "script/script_memory.h"
#include "script/script_reporter.h"
#include "script/script_text.h"
#include "script/virtual_memory.h"

namespace {

// Kinds of steps beyond the table's rows.
constexpr std::uint16_t KIND_END = ROW_COUNT;          // opcode 0: the zeroed end of the code
constexpr std::uint16_t KIND_BAD = ROW_COUNT + 1;      // outside the segment, or a broken record
constexpr std::uint16_t KIND_UNKNOWN = ROW_COUNT + 2;  // an opcode without a row

constexpr std::uint32_t STEP_END = 0;
constexpr std::uint32_t STEP_BAD = 1;

constexpr const char* INIT_GLOBALS_ENTRY = SCRIPT_INIT_GLOBALS_ENTRY;
constexpr const char* EXECUTE_CONTEXT = "HBZVirtualMachine::Execute()";

std::uint32_t LoadU32(const unsigned char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

template <typename T>
inline T PopValue(VmSegment& stack) {
  T value{};
  stack.Pop(&value, sizeof(T));
  return value;
}

template <typename T>
inline void PushValue(VmSegment& stack, T value) {
  stack.Push(&value, sizeof(T));
}

inline void PushTruth(VmSegment& stack, bool value) { PushValue<std::uint8_t>(stack, value ? 1 : 0); }

std::int32_t FloatToS4(double value) {
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<std::int32_t>(value);
  return static_cast<std::int32_t>(-2147483647 - 1);  // NaN and out of range
}

void LogLine(ScriptReporter* reporter, std::uint32_t level, const char* text) {
  if (reporter) reporter->Log(level, text);
}

// Limit in SEGMENT_MIN_SIZE..SEGMENT_MAX_SIZE, with the warning of its segment.
void ClampLimit(std::int32_t* limit, const char* segmentName, ScriptReporter* reporter) {
  if (*limit < SEGMENT_MIN_SIZE) {
    *limit = SEGMENT_MIN_SIZE;
    LogLine(reporter, SCRIPT_LEVEL_WARNING,
            (std::string("Die Maximalgröße des ") + segmentName + " automatisch a. d. Minimum von " +
             ScriptDec(SEGMENT_MIN_SIZE) + " Bytes gesetzt.")
                .c_str());
  } else if (*limit > SEGMENT_MAX_SIZE) {
    *limit = SEGMENT_MAX_SIZE;
    LogLine(reporter, SCRIPT_LEVEL_WARNING,
            (std::string("Die Maximalgröße des ") + segmentName + " automatisch a. d. Maximum von " +
             ScriptDec(SEGMENT_MAX_SIZE) + " Bytes gesetzt.")
                .c_str());
  }
}

}  // namespace

int HBZVirtualMachine::CheckVirtualMemoryAfterFirstPass(VirtualMemory* image, ScriptReporter* reporter) {
  if (image == nullptr) return SCRIPT_ERR_GENERAL;
  if (!image->directiveFlags[OP_VER]) return SCRIPT_ERR_NO_VER;
  image->reporter = reporter;
  ClampLimit(&image->codeMax, "Codesegments", reporter);
  ClampLimit(&image->dataMax, "Datensegments", reporter);
  ClampLimit(&image->stackMax, "Stacksegments", reporter);
  if (image->globalsSize < 0) {
    image->globalsSize = 0;
    LogLine(reporter, SCRIPT_LEVEL_WARNING,
            "Die Größe des globalen Datenbereichs automatisch a. d. Minimum von 0 Bytes gesetzt.");
  } else if (image->globalsSize > image->stackMax) {
    image->globalsSize = image->stackMax;
    LogLine(reporter, SCRIPT_LEVEL_WARNING,
            ("Die Größe des globalen Datenbereichs automatisch a. d. Maximum von " + ScriptDec(image->stackMax) +
             " Bytes gesetzt.")
                .c_str());
  }
  if (image->version > INTERPRETER_VERSION) return SCRIPT_ERR_VERSION;

  const std::uint32_t codeSize = static_cast<std::uint32_t>(image->codeMax) + CODE_SLACK;
  image->codeSegment = ScriptAllocZeroed(codeSize);
  image->codeSize = image->codeSegment ? codeSize : 0;
  image->dataSegment = new VmSegment(static_cast<std::uint32_t>(image->dataMax));
  image->dataSegment->SetReporter(reporter);
  const bool stackOk = image->ReplaceStackSegment();
  if (image->codeSegment == nullptr || !image->dataSegment->Ok() || !stackOk) {
    ScriptFree(image->codeSegment);
    image->codeSegment = nullptr;
    image->codeSize = 0;
    delete image->dataSegment;
    image->dataSegment = nullptr;
    return SCRIPT_ERR_GENERAL;
  }
  return SCRIPT_OK;
}

bool HBZVirtualMachine::Init(ScriptReporter* reporter, VirtualMemory* image) {
  reporter_ = reporter;
  image_ = image;
  registers_ = Registers();
  try {
    steps_.clear();
    pending_.clear();
    Step end;
    end.kind = KIND_END;
    Step bad;
    bad.kind = KIND_BAD;
    steps_.push_back(end);  // STEP_END
    steps_.push_back(bad);  // STEP_BAD
    const std::uint32_t codeEnd = image && image->codeSegment ? image->codeEnd : 0;
    stepAtPosition_.assign(codeEnd, -1);
    steps_.reserve(2 + codeEnd / 10);
    if (codeEnd > 0) {
      StepAt(0);  // the records follow each other from 0: this decodes them all
      DecodePending();
    }
  } catch (const std::bad_alloc&) {
    steps_.clear();
    stepAtPosition_.clear();
    return false;
  }
  return true;
}

std::uint32_t HBZVirtualMachine::StepAt(std::uint64_t position) {
  const std::uint32_t codeSize = image_ && image_->codeSegment ? image_->codeSize : 0;
  if (position + 8 > codeSize) return STEP_BAD;
  if (position >= stepAtPosition_.size()) return STEP_END;  // zero bytes behind the loaded records
  std::int32_t slot = stepAtPosition_[position];
  if (slot >= 0) return static_cast<std::uint32_t>(slot);
  const auto index = static_cast<std::uint32_t>(steps_.size());
  Step step;
  step.position = static_cast<std::uint32_t>(position);
  steps_.push_back(step);
  stepAtPosition_[position] = static_cast<std::int32_t>(index);
  pending_.push_back(index);
  return index;
}

void HBZVirtualMachine::DecodePending() {
  while (!pending_.empty()) {
    const std::uint32_t index = pending_.back();
    pending_.pop_back();
    DecodeStep(index);
  }
}

void HBZVirtualMachine::DecodeStep(std::uint32_t index) {
  Step step = steps_[index];
  const unsigned char* code = image_->codeSegment;
  const std::uint64_t codeSize = image_->codeSize;
  const std::uint64_t position = step.position;
  const std::uint32_t opcode = LoadU32(code + position);
  const std::uint32_t length = LoadU32(code + position + 4);
  const OpcodeRow* row = FindOpcodeByNumber(opcode);
  if (opcode == 0) {
    step.kind = KIND_END;
  } else if (row == nullptr) {
    step.kind = KIND_UNKNOWN;
    step.operand = opcode;
  } else if (length < 8 || position + length > codeSize) {
    step.kind = KIND_BAD;
  } else {
    const std::uint64_t operands = position + 8;
    bool fits = true;
    if (row->operandClass == OPERAND_TEXT) {
      const std::size_t room = static_cast<std::size_t>(codeSize - operands);
      const std::size_t textLength = strnlen(reinterpret_cast<const char*>(code + operands), room);
      fits = textLength < room;
      step.text = reinterpret_cast<const char*>(code + operands);
      step.textLength = static_cast<std::uint32_t>(textLength);
    } else if (row->operandClass != OPERAND_NONE) {
      fits = operands + OperandRecordBytes(row->operandClass, 0) <= codeSize;
      if (fits) {
        step.operand = LoadU32(code + operands);
        if (row->operandClass == OPERAND_TWO_NUMBERS || row->operandClass == OPERAND_FUNCTION) {
          step.operand2 = LoadU32(code + operands + 4);
        }
      }
    }
    if (!fits) {
      step.kind = KIND_BAD;
    } else {
      step.kind = static_cast<std::uint16_t>(OpcodeRowIndex(row));
      switch (opcode) {
        case OP_LIT_U1:
          step.operand = ScriptParseWrapping(step.text) & 0xFFu;
          break;
        case OP_LIT_U2:
          step.operand = ScriptParseWrapping(step.text) & 0xFFFFu;
          break;
        case OP_LIT_S4:
          step.operand = ScriptParseWrapping(step.text);
          break;
        case OP_LIT_F4:
          step.real = std::strtod(step.text, nullptr);
          break;
        case OP_JUMP:
        case OP_JUMP_TRUE:
        case OP_JUMP_FALSE:
        case OP_GOTO:
        case OP_GOTO_TRUE:
        case OP_GOTO_FALSE:
          step.target = StepAt(step.operand);
          break;
        case OP_CALL:
        case OP_CALL_FUNC:
          step.target = StepAt(step.operand2);
          step.returnPoint = static_cast<std::uint32_t>(position + length);
          break;
        default:
          break;
      }
      step.next = StepAt(position + length);
    }
  }
  steps_[index] = step;
}

void HBZVirtualMachine::Report(std::uint32_t code, const std::string& context) const {
  if (reporter_) reporter_->ReportError(code, context.c_str());
}

bool HBZVirtualMachine::PrepareStack() {
  if (image_ == nullptr) return false;
  if (image_->stackSegment == nullptr) return true;
  return image_->ReplaceStackSegment();
}

std::uint8_t HBZVirtualMachine::Execute(RuntimeHost* host, const char* functionName) {
  LogLine(reporter_, SCRIPT_LEVEL_INFO, "Executer::Start");
  if (image_ == nullptr || image_->stackSegment == nullptr || steps_.empty()) return 0;
  if (functionName == nullptr) functionName = "";
  std::uint32_t position = 0;
  if (!image_->FindFunction(functionName, &position)) {
    LogLine(reporter_, SCRIPT_LEVEL_ERROR,
            (std::string("HBZVirtualMachine::Execute() Fehler: Die StartFunktion '") + functionName +
             "' konnte nicht gefunden werden.")
                .c_str());
    return 1;
  }
  image_->stackSegment->ClearOverflow();
  try {
    std::uint32_t initPosition = 0;
    if (std::strcmp(functionName, INIT_GLOBALS_ENTRY) != 0 && image_->FindFunction(INIT_GLOBALS_ENTRY, &initPosition)) {
      const std::uint32_t sp = image_->stackSegment->GetSP();
      if (RunFunction(host, initPosition) != 1) return 0;
      image_->stackSegment->SetSP(sp);
    }
    return RunFunction(host, position);
  } catch (int code) {
    if (code == SCRIPT_EXIT_REGULAR) {
      LogLine(reporter_, SCRIPT_LEVEL_INFO,
              "Die Skriptausführung wurde skriptgesteuert abgebrochen (reguläre Exception).");
      return 1;
    }
    if (code == SCRIPT_EXIT_USER) {
      LogLine(reporter_, SCRIPT_LEVEL_INFO, "Das Skript wurde auf Anwenderwunsch beendet (Exception).");
      return 1;
    }
    return 0;
  } catch (...) {
    return 0;
  }
}

// The typed operations: pop b, then a; push the result.
#define QUOLL_BINARY(T, expression)  \
  {                                  \
    const T b = PopValue<T>(stack);  \
    const T a = PopValue<T>(stack);  \
    PushValue<T>(stack, expression); \
  }
#define QUOLL_COMPARE(T, expression) \
  {                                  \
    const T b = PopValue<T>(stack);  \
    const T a = PopValue<T>(stack);  \
    PushTruth(stack, expression);    \
  }
#define QUOLL_UNARY(T, expression)   \
  {                                  \
    const T a = PopValue<T>(stack);  \
    PushValue<T>(stack, expression); \
  }
// Loads the value at a popped position into its work register and pushes it.
#define QUOLL_LOAD(T, width)                                  \
  {                                                           \
    const std::int32_t address = PopValue<std::int32_t>(stack); \
    T value{};                                                \
    stack.GetAt(&value, sizeof(T), address);                  \
    registers_.address##width = static_cast<std::uint32_t>(address); \
    registers_.value##width = value;                          \
    PushValue<T>(stack, value);                               \
  }

std::uint8_t HBZVirtualMachine::RunFunction(RuntimeHost* host, std::uint32_t position) {
  VmSegment& stack = *image_->stackSegment;
  using U1 = std::uint8_t;
  using U2 = std::uint16_t;
  using S4 = std::int32_t;
  using W4 = std::uint32_t;  // S4 arithmetic is done on the unsigned word, so it wraps
  using F4 = double;

  // The first frame.
  std::uint32_t fp = static_cast<std::uint32_t>(stack.PushSP());
  PushValue<std::uint32_t>(stack, fp);
  PushValue<std::uint32_t>(stack, position);
  if (stack.Overflowed()) return 0;
  const std::uint32_t firstFp = fp;
  if (position > static_cast<std::uint32_t>(image_->codeMax)) {
    Report(SCRIPT_ERR_CODE_SIZE, EXECUTE_CONTEXT);
    return 0;
  }
  std::uint32_t current = StepAt(position);
  DecodePending();

  for (;;) {
    const Step& step = steps_[current];
    std::uint32_t following = step.next;
    switch (step.kind) {
      case KIND_END:
        LogLine(reporter_, SCRIPT_LEVEL_INFO, "Executer::End");
        return 1;
      case KIND_BAD:
      case KIND_UNKNOWN:
        Report(SCRIPT_ERR_UNKNOWN_OPCODE, EXECUTE_CONTEXT);
        return 0;

      case ROW_NOP:
      case ROW_CVT_U1_U1:
      case ROW_CVT_U2_U2:
      case ROW_CVT_S4_S4:
      case ROW_CVT_F4_F4:
      case ROW_COMPANY:
      case ROW_AUTHOR:
      case ROW_CREDATE:
      case ROW_VER:
      case ROW_FUNCENTRYPOINT:
      case ROW_LABEL:
      case ROW_GLOBALS_SIZE:
        break;
      case ROW_STACK_MAX:
      case ROW_DATA_MAX:
      case ROW_CODE_MAX: {
        const OpcodeRow& row = OPCODE_TABLE[step.kind];
        Report(SCRIPT_ERR_NOT_IMPLEMENTED, "HBZVirtualMachine::Execute() Opcode: " + ScriptDec(row.opcode) + " ('" +
                                               row.mnemonic + "')");
        break;
      }
      case ROW_DBG_INFO:
        if (reporter_) reporter_->Report(SCRIPT_REPORT_DEBUG, step.text, SCRIPT_LEVEL_INFO, nullptr);
        break;

      case ROW_LIT_U1:
        PushValue<U1>(stack, static_cast<U1>(step.operand));
        break;
      case ROW_LIT_U2:
        PushValue<U2>(stack, static_cast<U2>(step.operand));
        break;
      case ROW_LIT_S4:
        PushValue<W4>(stack, step.operand);
        break;
      case ROW_LIT_F4:
        PushValue<F4>(stack, step.real);
        break;
      case ROW_REF_DS_LIT: {
        const std::int32_t at = stack.Push(step.text, step.textLength + 1);
        PushValue<S4>(stack, at);
        break;
      }
      case ROW_ASSIGN_LIT_STR_ADR: {
        const S4 text = PopValue<S4>(stack);
        S4 cell = 0;
        stack.GetAt(&cell, 4, static_cast<std::int64_t>(text) - 4);
        stack.SetAt(&text, 4, cell);
        break;
      }
      case ROW_REF_SS: {
        const S4 n = PopValue<S4>(stack);
        const S4 m = PopValue<S4>(stack);
        const std::int64_t count = static_cast<std::int64_t>(m) * n + 1;
        const std::int32_t at = stack.PushZeros(static_cast<std::uint64_t>(count));
        PushValue<S4>(stack, at);
        break;
      }
      case ROW_PUSH_V_ADDR:
        PushValue<W4>(stack, fp + step.operand);
        break;
      case ROW_PUSH_G_ADDR:
        PushValue<W4>(stack, step.operand);  // the global area starts at position 0
        break;
      case ROW_DEREF_ADDR: {
        const S4 address = PopValue<S4>(stack);
        W4 value = 0;
        stack.GetAt(&value, 4, address);
        PushValue<W4>(stack, value);
        break;
      }
      case ROW_CVT_A2V_U1:
        QUOLL_LOAD(U1, U1)
        break;
      case ROW_CVT_A2V_U2:
        QUOLL_LOAD(U2, U2)
        break;
      case ROW_CVT_A2V_S4:
        QUOLL_LOAD(W4, S4)
        break;
      case ROW_CVT_A2V_F4:
        QUOLL_LOAD(F4, F4)
        break;
      case ROW_MOV_V2A_U1:
        stack.MOV_V2A(1);
        break;
      case ROW_MOV_V2A_U2:
        stack.MOV_V2A(2);
        break;
      case ROW_MOV_V2A_S4:
        stack.MOV_V2A(4);
        break;
      case ROW_MOV_V2A_F4:
        stack.MOV_V2A(8);
        break;

      case ROW_CVT_U1_S4:
        PushValue<W4>(stack, PopValue<U1>(stack));
        break;
      case ROW_CVT_U2_S4:
        PushValue<W4>(stack, PopValue<U2>(stack));
        break;
      case ROW_CVT_S4_U1: {
        const W4 a = PopValue<W4>(stack);
        PushValue<U1>(stack, static_cast<U1>(a));
        break;
      }
      case ROW_CVT_S4_U2: {
        const W4 a = PopValue<W4>(stack);
        PushValue<U2>(stack, static_cast<U2>(a));
        break;
      }
      case ROW_CVT_S4_F4: {
        const S4 a = PopValue<S4>(stack);
        PushValue<F4>(stack, static_cast<F4>(a));
        break;
      }
      case ROW_CVT_F4_S4: {
        const F4 a = PopValue<F4>(stack);
        PushValue<S4>(stack, FloatToS4(a));
        break;
      }

      case ROW_INC_U1: QUOLL_UNARY(U1, static_cast<U1>(a + 1u)) break;
      case ROW_DEC_U1: QUOLL_UNARY(U1, static_cast<U1>(a - 1u)) break;
      case ROW_NEG_U1: QUOLL_UNARY(U1, static_cast<U1>(0u - a)) break;
      case ROW_ADD_U1: QUOLL_BINARY(U1, static_cast<U1>(W4{a} + b)) break;
      case ROW_SUB_U1: QUOLL_BINARY(U1, static_cast<U1>(W4{a} - b)) break;
      case ROW_MUL_U1: QUOLL_BINARY(U1, static_cast<U1>(W4{a} * b)) break;
      case ROW_INC_U2: QUOLL_UNARY(U2, static_cast<U2>(a + 1u)) break;
      case ROW_DEC_U2: QUOLL_UNARY(U2, static_cast<U2>(a - 1u)) break;
      case ROW_NEG_U2: QUOLL_UNARY(U2, static_cast<U2>(0u - a)) break;
      case ROW_ADD_U2: QUOLL_BINARY(U2, static_cast<U2>(W4{a} + b)) break;
      case ROW_SUB_U2: QUOLL_BINARY(U2, static_cast<U2>(W4{a} - b)) break;
      case ROW_MUL_U2: QUOLL_BINARY(U2, static_cast<U2>(W4{a} * b)) break;
      case ROW_INC_S4: QUOLL_UNARY(W4, a + 1u) break;
      case ROW_DEC_S4: QUOLL_UNARY(W4, a - 1u) break;
      case ROW_NEG_S4: QUOLL_UNARY(W4, 0u - a) break;
      case ROW_ADD_S4: QUOLL_BINARY(W4, a + b) break;
      case ROW_SUB_S4: QUOLL_BINARY(W4, a - b) break;
      case ROW_MUL_S4: QUOLL_BINARY(W4, a * b) break;
      case ROW_INC_F4: QUOLL_UNARY(F4, a + 1.0) break;
      case ROW_DEC_F4: QUOLL_UNARY(F4, a - 1.0) break;
      case ROW_NEG_F4: QUOLL_UNARY(F4, -a) break;
      case ROW_ADD_F4: QUOLL_BINARY(F4, a + b) break;
      case ROW_SUB_F4: QUOLL_BINARY(F4, a - b) break;
      case ROW_MUL_F4: QUOLL_BINARY(F4, a * b) break;
      case ROW_DIV_F4: QUOLL_BINARY(F4, a / b) break;

      // Integer division and remainder: a zero divisor (and INT_MIN by -1)
      // ends the run.
      case ROW_DIV_U1:
      case ROW_MOD_U1: {
        const U1 b = PopValue<U1>(stack);
        const U1 a = PopValue<U1>(stack);
        if (b == 0) return 0;
        PushValue<U1>(stack, static_cast<U1>(step.kind == ROW_DIV_U1 ? a / b : a % b));
        break;
      }
      case ROW_DIV_U2:
      case ROW_MOD_U2: {
        const U2 b = PopValue<U2>(stack);
        const U2 a = PopValue<U2>(stack);
        if (b == 0) return 0;
        PushValue<U2>(stack, static_cast<U2>(step.kind == ROW_DIV_U2 ? a / b : a % b));
        break;
      }
      case ROW_DIV_S4:
      case ROW_MOD_S4: {
        const S4 b = PopValue<S4>(stack);
        const S4 a = PopValue<S4>(stack);
        if (b == 0 || (b == -1 && a == static_cast<S4>(-2147483647 - 1))) return 0;
        PushValue<S4>(stack, step.kind == ROW_DIV_S4 ? a / b : a % b);
        break;
      }

      // Shifts: the count is taken modulo the width in bits.
      case ROW_SHL_U1: QUOLL_BINARY(U1, static_cast<U1>(W4{a} << (b & 7u))) break;
      case ROW_SHR_U1: QUOLL_BINARY(U1, static_cast<U1>(a >> (b & 7u))) break;
      case ROW_SHL_U2: QUOLL_BINARY(U2, static_cast<U2>(W4{a} << (b & 15u))) break;
      case ROW_SHR_U2: QUOLL_BINARY(U2, static_cast<U2>(a >> (b & 15u))) break;
      case ROW_SHL_S4: QUOLL_BINARY(W4, a << (b & 31u)) break;
      case ROW_SHR_S4: QUOLL_BINARY(S4, a >> (b & 31)) break;  // arithmetic
      case ROW_BAND_U1: QUOLL_BINARY(U1, static_cast<U1>(a & b)) break;
      case ROW_BAND_U2: QUOLL_BINARY(U2, static_cast<U2>(a & b)) break;
      case ROW_BAND_S4: QUOLL_BINARY(W4, a & b) break;
      case ROW_BOR_U1: QUOLL_BINARY(U1, static_cast<U1>(a | b)) break;
      case ROW_BOR_U2: QUOLL_BINARY(U2, static_cast<U2>(a | b)) break;
      case ROW_BOR_S4: QUOLL_BINARY(W4, a | b) break;
      case ROW_BXOR_U1: QUOLL_BINARY(U1, static_cast<U1>(a ^ b)) break;
      case ROW_BXOR_U2: QUOLL_BINARY(U2, static_cast<U2>(a ^ b)) break;
      case ROW_BXOR_S4: QUOLL_BINARY(W4, a ^ b) break;

      case ROW_CMP_U1: QUOLL_COMPARE(U1, a == b) break;
      case ROW_CMP_NE_U1: QUOLL_COMPARE(U1, a != b) break;
      case ROW_CMP_LT_U1: QUOLL_COMPARE(U1, a < b) break;
      case ROW_CMP_GT_U1: QUOLL_COMPARE(U1, a > b) break;
      case ROW_CMP_LE_U1: QUOLL_COMPARE(U1, a <= b) break;
      case ROW_CMP_GE_U1: QUOLL_COMPARE(U1, a >= b) break;
      case ROW_CMP_U2: QUOLL_COMPARE(U2, a == b) break;
      case ROW_CMP_NE_U2: QUOLL_COMPARE(U2, a != b) break;
      case ROW_CMP_LT_U2: QUOLL_COMPARE(U2, a < b) break;
      case ROW_CMP_GT_U2: QUOLL_COMPARE(U2, a > b) break;
      case ROW_CMP_LE_U2: QUOLL_COMPARE(U2, a <= b) break;
      case ROW_CMP_GE_U2: QUOLL_COMPARE(U2, a >= b) break;
      case ROW_CMP_S4: QUOLL_COMPARE(S4, a == b) break;
      case ROW_CMP_NE_S4: QUOLL_COMPARE(S4, a != b) break;
      case ROW_CMP_LT_S4: QUOLL_COMPARE(S4, a < b) break;
      case ROW_CMP_GT_S4: QUOLL_COMPARE(S4, a > b) break;
      case ROW_CMP_LE_S4: QUOLL_COMPARE(S4, a <= b) break;
      case ROW_CMP_GE_S4: QUOLL_COMPARE(S4, a >= b) break;
      case ROW_CMP_F4: QUOLL_COMPARE(F4, a == b) break;
      case ROW_CMP_NE_F4: QUOLL_COMPARE(F4, a != b) break;
      case ROW_CMP_LT_F4: QUOLL_COMPARE(F4, a < b) break;
      case ROW_CMP_GT_F4: QUOLL_COMPARE(F4, a > b) break;
      case ROW_CMP_LE_F4: QUOLL_COMPARE(F4, a <= b) break;
      case ROW_CMP_GE_F4: QUOLL_COMPARE(F4, a >= b) break;
      case ROW_AND_OP: QUOLL_COMPARE(U1, a != 0 && b != 0) break;
      case ROW_OR_OP: QUOLL_COMPARE(U1, a != 0 || b != 0) break;

      case ROW_INC_SP:
        stack.IncSP(step.operand);
        break;
      case ROW_DEC_SP:
        stack.DecSP(step.operand);
        break;

      case ROW_JUMP:
      case ROW_GOTO:
        following = step.target;
        break;
      case ROW_JUMP_TRUE:
      case ROW_GOTO_TRUE:
        if (PopValue<U1>(stack) != 0) following = step.target;
        break;
      case ROW_JUMP_FALSE:
      case ROW_GOTO_FALSE:
        if (PopValue<U1>(stack) == 0) following = step.target;
        break;

      case ROW_CALL:
      case ROW_CALL_FUNC: {
        const std::uint32_t caller = fp;
        fp = static_cast<std::uint32_t>(stack.PushSP());
        PushValue<std::uint32_t>(stack, caller);
        PushValue<std::uint32_t>(stack, step.returnPoint);
        following = step.target;
        break;
      }
      case ROW_RET: {
        if (fp == firstFp) {
          image_->framePointer = fp;
          image_->instructionPointer = step.position;
          return 1;
        }
        std::uint32_t returnPoint = 0;
        std::uint32_t savedSp = 0;
        std::uint32_t callerFp = 0;
        stack.GetAt(&returnPoint, 4, static_cast<std::int64_t>(fp) + 8);
        stack.GetAt(&savedSp, 4, fp);
        stack.GetAt(&callerFp, 4, static_cast<std::int64_t>(fp) + 4);
        fp = callerFp;
        stack.SetSP(savedSp);
        following = StepAt(returnPoint);  // may decode: the return point is a stack value
        DecodePending();
        break;
      }
      case ROW_RET_EX:
        return 0;  // a failed run, as the exception 23002 would end it

      case ROW_CALL_RTS: {
        const std::uint32_t sp = stack.GetSP();
        image_->instructionPointer = step.position;
        image_->framePointer = fp;
        const char* name = step.text;  // inside the code segment, which nothing changes
        if (host == nullptr || !host->CallRuntimeFunction(reporter_, name, image_)) {
          Report(SCRIPT_ERR_GENERAL, std::string("HBZVirtualMachine::Execute() Calling RuntimeFunction: '") + name + "'");
          return 0;
        }
        if (stack.GetSP() != sp + 4) {
          Report(SCRIPT_ERR_GENERAL, std::string("HBZVirtualMachine::Execute() Calling RuntimeFunction: '") + name +
                                         "' irregular stackpointervalue detected ");
          return 0;
        }
        break;
      }
      default:
        Report(SCRIPT_ERR_NOT_IMPLEMENTED, "HBZVirtualMachine::Execute() Opcode: " +
                                               ScriptDec(OPCODE_TABLE[step.kind].opcode) + " ('" +
                                               OPCODE_TABLE[step.kind].mnemonic + "')");
        break;
    }
    if (stack.Overflowed()) return 0;  // reported by the segment
    current = following;
  }
}

std::string HBZVirtualMachine::Disassemble() const {
  std::vector<const Step*> ordered;
  for (const Step& step : steps_) {
    if (step.kind < ROW_COUNT) ordered.push_back(&step);
  }
  std::sort(ordered.begin(), ordered.end(), [](const Step* a, const Step* b) { return a->position < b->position; });
  std::string text;
  for (const Step* step : ordered) {
    const OpcodeRow& row = OPCODE_TABLE[step->kind];
    text += ScriptDec(step->position) + " " + row.mnemonic;
    switch (row.operandClass) {
      case OPERAND_TEXT:
        text += std::string(" ") + step->text;
        break;
      case OPERAND_NUMBER:
      case OPERAND_LABEL:
        text += " " + ScriptDec(static_cast<std::int32_t>(step->operand));
        break;
      case OPERAND_TWO_NUMBERS:
      case OPERAND_FUNCTION:
        text += " " + ScriptDec(static_cast<std::int32_t>(step->operand)) + " " +
                ScriptDec(static_cast<std::int32_t>(step->operand2));
        break;
      default:
        break;
    }
    text += "\n";
  }
  return text;
}

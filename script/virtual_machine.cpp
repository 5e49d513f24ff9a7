/*
 * Decodes the code segment of a loaded image into an array of steps and interprets them on the
 * image's stack segment. CheckVirtualMemoryAfterFirstPass sizes and allocates the segments, Init
 * decodes, and Execute looks up an entry, has Optimize replace common sequences by fused steps,
 * and runs first the globals' initialiser and then the entry through RunFunction. Steps refer to
 * each other by index, and the decoded originals stay beside the fused ones as their fallback. A
 * fused step must leave the same stack bytes, registers and budget as the instructions it stands
 * for.
 */
#include "script/virtual_machine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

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

// Fused steps: a sequence the compiler emits often, carried out at once
// when every condition its instructions would check holds; otherwise the
// run goes on at the sequence's first instruction, one instruction at a time.
constexpr std::uint16_t KIND_LOADL_U1 = ROW_COUNT + 3;  // PUSH_V_ADDR n, CVT_A2V_x
constexpr std::uint16_t KIND_LOADL_U2 = ROW_COUNT + 4;
constexpr std::uint16_t KIND_LOADL_S4 = ROW_COUNT + 5;
constexpr std::uint16_t KIND_LOADL_F4 = ROW_COUNT + 6;
constexpr std::uint16_t KIND_CHAIN_S4 = ROW_COUNT + 7;  // PUSH_V_ADDR n, source, (LIT_x c, OP_x)*, MOV_V2A_x
constexpr std::uint16_t KIND_CHAIN_F4 = ROW_COUNT + 8;
constexpr std::uint16_t KIND_CMPBR_S4 = ROW_COUNT + 9;  // [source, source,] CMP_*_x, GOTO_FALSE / GOTO_TRUE
constexpr std::uint16_t KIND_CMPBR_F4 = ROW_COUNT + 10;
constexpr std::uint16_t KIND_OPC_S4 = ROW_COUNT + 11;  // LIT_x c, OP_x
constexpr std::uint16_t KIND_OPC_F4 = ROW_COUNT + 12;
constexpr std::uint16_t KIND_RTS_DEC = ROW_COUNT + 13;  // CALL_RTS name, DEC_SP n (, DEC_SP m)
// The commonest shapes on their own: a comparison of two longs or of a long
// with a literal before a conditional jump, and x = y op c of longs.
constexpr std::uint16_t KIND_CMPBR_LL_S4 = ROW_COUNT + 14;
constexpr std::uint16_t KIND_CMPBR_LC_S4 = ROW_COUNT + 15;
constexpr std::uint16_t KIND_CHAIN1_S4 = ROW_COUNT + 16;
// x = y op c of longs followed by a comparison of longs and its jump (a
// loop's step and test): carried out together, writing only the bytes that
// the two leave behind, when no read of either meets the bytes the other
// writes above the stack pointer.
constexpr std::uint16_t KIND_LOOP_LL_S4 = ROW_COUNT + 17;
constexpr std::uint16_t KIND_LOOP_LC_S4 = ROW_COUNT + 18;

// Flags of fused steps.
constexpr std::uint8_t FUSED_A_LIT = 1;    // the (first) source is a literal
constexpr std::uint8_t FUSED_B_LIT = 2;    // the second source is a literal
constexpr std::uint8_t FUSED_ON_TRUE = 4;  // the branch is taken on a true comparison
constexpr std::uint8_t FUSED_PLAIN = 8;    // the comparison takes its operands from the stack

// Marks a step that is not fused: when the budget does not cover such a step, the run ends instead
// of falling back.
constexpr std::uint32_t NO_FALLBACK = 0xFFFFFFFFu;

// Fixed places of the two sentinel steps at the front of steps_; the decoded records begin at
// place 2.
constexpr std::uint32_t STEP_END = 0;
constexpr std::uint32_t STEP_BAD = 1;

constexpr const char* INIT_GLOBALS_ENTRY = SCRIPT_INIT_GLOBALS_ENTRY;
constexpr const char* EXECUTE_CONTEXT = "HBZVirtualMachine::Execute()";

// Copied with memcpy because record lengths are not bound to multiples of four, so a word may lie
// unaligned.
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

// Records without an effect on the program.
bool IsNoOperation(std::uint16_t kind) {
  // DBG_INFO is listed although it can report a text: this list gives a step the weight 0, and
  // Skippable decides separately whether it may be passed over.
  switch (kind) {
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
    case ROW_DBG_INFO:
      return true;
    default:
      return false;
  }
}

bool IsBranch(std::uint16_t kind) {
  return kind == ROW_GOTO_FALSE || kind == ROW_GOTO_TRUE || kind == ROW_JUMP_FALSE || kind == ROW_JUMP_TRUE;
}

// The comparison rows of a width, CMP_x first.
bool IsCompare(std::uint16_t kind, std::uint16_t first) { return kind >= first && kind <= first + 5; }

// A comparison as a mask of its results: bit 0 when a < b, bit 1 when
// a == b, bit 2 when a > b, bit 3 when the two are unordered (a NaN); the
// relations are CMP_x, CMP_NE_x, CMP_LT_x, CMP_GT_x, CMP_LE_x, CMP_GE_x.
constexpr std::uint8_t RELATION_MASK[6] = {0x2, 0xD, 0x1, 0x4, 0x3, 0x6};

// The order of a and b is turned into a bit number and looked up in the mask. For CMP_LE_S4 (0x3)
// with 2 and 5 the order is 0 and bit 0 is set: true; with 5 and 2 it is 2: false. A NaN gives
// order 3, whose bit is set only in the mask of CMP_NE, 0xD.
template <typename T>
bool CompareBy(std::uint8_t mask, T a, T b) {
  unsigned order;
  if constexpr (std::is_integral_v<T>) {
    order = static_cast<unsigned>(a == b) + 2u * static_cast<unsigned>(a > b);  // integers are ordered
  } else {
    order = a < b ? 0u : a == b ? 1u : a > b ? 2u : 3u;
  }
  return ((mask >> order) & 1u) != 0;
}

std::uint32_t ApplyS4(std::uint16_t row, std::uint32_t a, std::uint32_t b) {
  // Unsigned words wrap modulo 2^32 where signed overflow would be undefined. The last case is the
  // multiplication, so only rows accepted by IsChainOpS4 may be passed.
  if (row == ROW_ADD_S4) [[likely]] return a + b;
  return row == ROW_SUB_S4 ? a - b : a * b;
}

double ApplyF4(std::uint16_t row, double a, double b) {
  if (row == ROW_MUL_F4) return a * b;
  if (row == ROW_ADD_F4) return a + b;
  // What is left is DIV_F4. A zero divisor gives infinity or NaN and does not fail, which is why
  // this division can be part of a chain.
  return row == ROW_SUB_F4 ? a - b : a / b;
}

// DIV_S4 and MOD_S4 do not belong here: a zero divisor ends the run, and a chain has no way to
// fail halfway.
bool IsChainOpS4(std::uint16_t kind) { return kind == ROW_ADD_S4 || kind == ROW_SUB_S4 || kind == ROW_MUL_S4; }
bool IsChainOpF4(std::uint16_t kind) {
  return kind == ROW_ADD_F4 || kind == ROW_SUB_F4 || kind == ROW_MUL_F4 || kind == ROW_DIV_F4;
}

// The place of a fused kind in the run loop's table of directly entered
// steps (0: through the dispatch).
std::uint8_t DirectCode(std::uint16_t kind) {
  // The numbers are indexes into the table direct in RunFunction and must keep its order; 8 and 9
  // share the label loop_s4 there.
  switch (kind) {
    case KIND_CMPBR_LL_S4: return 1;
    case KIND_CMPBR_LC_S4: return 2;
    case KIND_CHAIN1_S4: return 3;
    case KIND_CHAIN_S4: return 4;
    case KIND_CHAIN_F4: return 5;
    case KIND_CMPBR_S4: return 6;
    case KIND_CMPBR_F4: return 7;
    case KIND_LOOP_LL_S4: return 8;
    case KIND_LOOP_LC_S4: return 9;
    default: return 0;
  }
}

}  // namespace

// Brings the limits of the image into range, then allocates its code, data and stack segments.
// Answers SCRIPT_OK or an error code; a failed allocation gives back the code and data segments,
// so the image is not left with half of them.
int HBZVirtualMachine::CheckVirtualMemoryAfterFirstPass(VirtualMemory* image, ScriptReporter* reporter) {
  if (image == nullptr) return SCRIPT_ERR_GENERAL;
  if (!image->directiveFlags[OP_VER]) return SCRIPT_ERR_NO_VER;
  image->reporter = reporter;
  ClampLimit(&image->codeMax, "Codesegments", reporter);
  ClampLimit(&image->dataMax, "Datensegments", reporter);
  ClampLimit(&image->stackMax, "Stacksegments", reporter);
  // Compared with stackMax after that has been clamped, because the globals lie at the bottom of
  // the stack segment, from position 0 on.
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
  // Checked before anything is allocated, so this answer leaves nothing to free.
  if (image->version > INTERPRETER_VERSION) return SCRIPT_ERR_VERSION;

  // The block is zeroed, so the slack behind the code limit reads as opcode 0, which ends a run.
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

// Binds the machine to a loaded image and decodes it. Afterwards steps_ holds plain steps only;
// Optimize waits for the first Execute, when it is known whether debugger texts are wanted.
// Running out of memory answers false and leaves steps_ empty, which makes Execute answer 0.
bool HBZVirtualMachine::Init(ScriptReporter* reporter, VirtualMemory* image) {
  reporter_ = reporter;
  image_ = image;
  registers_ = Registers();
  optimized_ = false;
  fusedOf_.clear();
  try {
    steps_.clear();
    pending_.clear();
    Step end;
    end.kind = KIND_END;
    Step bad;
    bad.kind = KIND_BAD;
    steps_.push_back(end);  // STEP_END
    steps_.push_back(bad);  // STEP_BAD
    DecodeAll();
  } catch (const std::bad_alloc&) {
    steps_.clear();
    recordStarts_.clear();
    otherSteps_.clear();
    return false;
  }
  return true;
}

// One step per record, in code order (the records follow each other from
// 0 to the end of the loaded code), then each decoded; a jump into the
// middle of a record, or a return point the stack holds, gets a step of its
// own when it is met.
void HBZVirtualMachine::DecodeAll() {
  // Keeps the two sentinels Init has put in front and drops the rest, fused steps included, so
  // that Optimize can call this again.
  steps_.resize(2);
  pending_.clear();
  recordStarts_.clear();
  otherSteps_.clear();
  codeEnd_ = image_ && image_->codeSegment ? image_->codeEnd : 0;
  // Sizes and positions are 64 bits wide here, so that adding a record length of up to 2^32 - 1
  // cannot wrap past the check.
  const std::uint64_t codeSize = image_ && image_->codeSegment ? image_->codeSize : 0;
  const unsigned char* code = image_ ? image_->codeSegment : nullptr;
  for (std::uint64_t position = 0; position < codeEnd_ && position + 8 <= codeSize;) {
    // Entered before the record is checked: an end mark or a broken record thus gets a step of its
    // own, which DecodeStep turns into an end or error step.
    recordStarts_.push_back(static_cast<std::uint32_t>(position));
    const std::uint32_t length = LoadU32(code + position + 4);
    // A length below 8 would not get past the record's own header; with 0 the loop would stay here
    // for ever.
    if (LoadU32(code + position) == 0 || length < 8) break;
    position += length;
  }
  steps_.reserve(2 + recordStarts_.size() + recordStarts_.size() / 4);
  // The steps of the records are laid down before one is decoded. StepAt counts on record i having
  // the place 2 + i, and decoding can append further steps.
  for (const std::uint32_t position : recordStarts_) {
    Step step;
    step.position = position;
    steps_.push_back(step);
  }
  const auto count = static_cast<std::uint32_t>(recordStarts_.size());
  for (std::uint32_t i = 0; i < count; ++i) DecodeStep(2 + i);
  DecodePending();
}

// Turns a byte position in the code into the index of its step. With records at 0, 12 and 24,
// position 24 is found at place 2 of recordStarts_ and gives step 4. A position inside a record
// gets a new step at the end of steps_, noted in otherSteps_ so that it is made once, and left in
// pending_: the caller must have it decoded before it is run.
std::uint32_t HBZVirtualMachine::StepAt(std::uint64_t position) {
  const std::uint32_t codeSize = image_ && image_->codeSegment ? image_->codeSize : 0;
  // A jump operand that was negative arrives here as a large unsigned value and also becomes the
  // bad step, which is reported when the run reaches it.
  if (position + 8 > codeSize) return STEP_BAD;
  if (position >= codeEnd_) return STEP_END;  // zero bytes behind the loaded records
  const auto found = std::lower_bound(recordStarts_.begin(), recordStarts_.end(), position);
  if (found != recordStarts_.end() && *found == position) {
    return 2 + static_cast<std::uint32_t>(found - recordStarts_.begin());
  }
  const auto other = otherSteps_.find(static_cast<std::uint32_t>(position));
  if (other != otherSteps_.end()) return other->second;
  const auto index = static_cast<std::uint32_t>(steps_.size());
  Step step;
  step.position = static_cast<std::uint32_t>(position);
  steps_.push_back(step);
  otherSteps_.emplace(static_cast<std::uint32_t>(position), index);
  pending_.push_back(index);
  return index;
}

void HBZVirtualMachine::DecodePending() {
  // Decoding a step can append new ones, so this works off a list instead of recursing. It ends
  // because a position gets one step and the code has finitely many.
  while (!pending_.empty()) {
    const std::uint32_t index = pending_.back();
    pending_.pop_back();
    DecodeStep(index);
  }
}

void HBZVirtualMachine::DecodeStep(std::uint32_t index) {
  // A copy, written back at the end: StepAt below can grow steps_ and move the step meanwhile.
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
      // The text must have its zero byte inside the segment: when there is none, strnlen answers
      // room and the record is bad. The step then points into the code segment, which has to
      // outlive it.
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
      // Literals and jump targets are worked out once here, so the run loop does not parse or
      // search for them. A literal is cut to its width: LIT_U1 300 becomes 44 and -1 becomes 255.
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
          // The operand is a byte position. A target outside the code does not fail the decoding;
          // it leads to a sentinel and counts when the jump is taken.
          step.target = StepAt(step.operand);
          break;
        case OP_CALL:
        case OP_CALL_FUNC:
          // operand2 is the position of the called function. The return point stays a byte
          // position, because it goes onto the stack and RET looks it up again.
          step.target = StepAt(step.operand2);
          step.returnPoint = static_cast<std::uint32_t>(position + length);
          break;
        default:
          break;
      }
      step.next = StepAt(position + length);
    }
  }
  // The weight is what the step takes from the budget: 1 for an instruction with an effect, 0 for
  // no-operations and for the end and error steps.
  step.weight = step.kind < ROW_COUNT && !IsNoOperation(step.kind) ? 1 : 0;
  step.fastNext = step.next;
  step.fastTarget = step.target;
  step.fallback = NO_FALLBACK;
  steps_[index] = step;
}

bool HBZVirtualMachine::Skippable(std::uint32_t index) const {
  const std::uint16_t kind = steps_[index].kind;
  // DBG_INFO counts as having an effect only while its texts are wanted, so debugTexts_ must be
  // set before sequences are searched.
  if (kind == ROW_DBG_INFO) return !debugTexts_;
  return IsNoOperation(kind);
}

// The first step from index on that has an effect (a DBG_INFO step has one
// only while its texts are reported).
std::uint32_t HBZVirtualMachine::Effective(std::uint32_t index) const {
  for (std::size_t guard = 0; guard < steps_.size() && Skippable(index); ++guard) index = steps_[index].next;
  return index;
}

std::uint32_t HBZVirtualMachine::Fast(std::uint32_t index) const {
  // Steps appended after Optimize lie beyond fusedOf_ and stand for themselves.
  return index < fusedOf_.size() ? fusedOf_[index] : index;
}

// Whether a fused step carries out the sequence starting at the step index;
// fills it when so.
bool HBZVirtualMachine::FuseAt(std::uint32_t index, Step* fused) const {
  // The longest chain is PUSH_V_ADDR, a source of two steps, CHAIN_MAX pairs and MOV_V2A, together
  // 4 + 2 * CHAIN_MAX; the rest is a margin for looking ahead.
  constexpr int SEQUENCE_MAX = 4 + 2 * CHAIN_MAX + 2;
  std::uint32_t seq[SEQUENCE_MAX];
  int count = 0;
  // Gathers the following steps with an effect; no-operations between them do not hinder a fusion.
  // The walk ends behind a sentinel or an unknown opcode.
  for (std::uint32_t at = index; count < SEQUENCE_MAX; at = Effective(steps_[at].next)) {
    seq[count++] = at;
    if (steps_[at].kind >= ROW_COUNT) break;
  }
  // Places behind the gathered steps read as KIND_BAD, which matches no pattern, so the tests
  // below need no bounds checks.
  auto kind = [&](int k) -> std::uint16_t { return k < count ? steps_[seq[k]].kind : KIND_BAD; };
  auto step = [&](int k) -> const Step& { return steps_[seq[k]]; };
  Step f;
  f.position = step(0).position;
  // Continues behind the sequence's last step k, through an unconditional
  // jump that follows it.
  auto finish = [&](int last, std::uint16_t fusedKind, std::uint32_t weight) {
    f.kind = fusedKind;
    f.weight = weight;
    f.next = step(last).next;
    const std::uint32_t after = Effective(step(last).next);
    if (steps_[after].kind == ROW_GOTO || steps_[after].kind == ROW_JUMP) {
      f.next = steps_[after].target;
      f.weight += 1;
    }
    *fused = f;
    return true;
  };
  // A source at k of the width: a local's value (two steps) or a literal
  // (one); 0 when there is none.
  auto source = [&](int k, std::uint16_t loadRow, std::uint16_t litRow, std::int32_t* offsetOrBits, double* real,
                    bool* literal) -> int {
    if (kind(k) == ROW_PUSH_V_ADDR && kind(k + 1) == loadRow) {
      *offsetOrBits = static_cast<std::int32_t>(step(k).operand);
      *literal = false;
      return 2;
    }
    if (kind(k) == litRow) {
      *offsetOrBits = static_cast<std::int32_t>(step(k).operand);
      *real = step(k).real;
      *literal = true;
      return 1;
    }
    return 0;
  };

  struct Width {
    std::uint16_t load, lit, cmp, mov, chainKind, cmpKind, opcKind;
    bool (*chainOp)(std::uint16_t);
  };
  const Width widths[] = {
      {ROW_CVT_A2V_S4, ROW_LIT_S4, ROW_CMP_S4, ROW_MOV_V2A_S4, KIND_CHAIN_S4, KIND_CMPBR_S4, KIND_OPC_S4,
       IsChainOpS4},
      {ROW_CVT_A2V_F4, ROW_LIT_F4, ROW_CMP_F4, ROW_MOV_V2A_F4, KIND_CHAIN_F4, KIND_CMPBR_F4, KIND_OPC_F4,
       IsChainOpF4},
  };
  for (const Width& w : widths) {
    bool literal = false;
    // x = source (op literal)*: PUSH_V_ADDR n, source, (LIT c, OP)*, MOV_V2A.
    if (kind(0) == ROW_PUSH_V_ADDR) {
      // For x = y + 5 with longs the steps are PUSH_V_ADDR x, PUSH_V_ADDR y, CVT_A2V_S4, LIT_S4 5,
      // ADD_S4, MOV_V2A_S4: the source takes 2 places, one pair follows, k reaches 5 and the
      // weight is 1 + 2 + 2 + 1 = 6.
      int k = 1;
      double real = 0;
      const int taken = source(k, w.load, w.lit, &f.b, &real, &literal);
      if (taken > 0) {
        f.a = static_cast<std::int32_t>(step(0).operand);
        f.realB = real;
        f.flags = literal ? FUSED_A_LIT : 0;
        k += taken;
        int ops = 0;
        // With more pairs than CHAIN_MAX, or an operation that may not be chained, MOV_V2A is not
        // found at k afterwards and the assignment as a whole stays unfused.
        while (ops < CHAIN_MAX && kind(k) == w.lit && w.chainOp(kind(k + 1))) {
          f.chainOp[ops] = kind(k + 1);
          f.chainS4[ops] = step(k).operand;
          f.chainF4[ops] = step(k).real;
          ++ops;
          k += 2;
        }
        if (kind(k) == w.mov) {
          f.chainCount = static_cast<std::uint8_t>(ops);
          return finish(k, w.chainKind, static_cast<std::uint32_t>(1 + taken + 2 * ops + 1));
        }
      }
      // The failed attempt has filled some fields; the next pattern starts from an empty step.
      f = Step();
      f.position = step(0).position;
    }
    // source, source, CMP, conditional jump.
    {
      bool literalB = false;
      // For y < 10 before a jump the first source takes 2 places and the literal 1, so the
      // comparison is at 3, the jump at 4 and the weight is 5.
      const int takenA = source(0, w.load, w.lit, &f.a, &f.realA, &literal);
      const int takenB = takenA > 0 ? source(takenA, w.load, w.lit, &f.b, &f.realB, &literalB) : 0;
      const int cmp = takenA + takenB;
      if (takenB > 0 && IsCompare(kind(cmp), w.cmp) && IsBranch(kind(cmp + 1))) {
        // The distance from the width's first comparison row picks the mask, so the six rows of a
        // width must stay adjacent and in the order of RELATION_MASK.
        f.op = RELATION_MASK[kind(cmp) - w.cmp];
        f.flags = static_cast<std::uint8_t>((literal ? FUSED_A_LIT : 0) | (literalB ? FUSED_B_LIT : 0) |
                                            (kind(cmp + 1) == ROW_GOTO_TRUE || kind(cmp + 1) == ROW_JUMP_TRUE
                                                 ? FUSED_ON_TRUE
                                                 : 0));
        f.kind = w.cmpKind;
        f.weight = static_cast<std::uint32_t>(cmp + 2);
        f.target = step(cmp + 1).target;
        f.next = step(cmp + 1).next;
        *fused = f;
        return true;
      }
      f = Step();
      f.position = step(0).position;
    }
  }
  // A runtime call and the removal of its arguments and result.
  if (kind(0) == ROW_CALL_RTS && kind(1) == ROW_DEC_SP) {
    f.text = step(0).text;
    f.textLength = step(0).textLength;
    f.a = static_cast<std::int32_t>(step(1).operand);
    // chainCount here counts the DEC_SP steps, one or two; it is also the place of the last step
    // in the sequence.
    f.chainCount = 1;
    if (kind(2) == ROW_DEC_SP) {
      f.b = static_cast<std::int32_t>(step(2).operand);
      f.chainCount = 2;
    }
    return finish(f.chainCount, KIND_RTS_DEC, 1u + f.chainCount);
  }
  // Tried after the longer patterns, which can begin with the same load; found first, it would
  // keep them from being fused.
  const std::uint16_t loads[] = {ROW_CVT_A2V_U1, ROW_CVT_A2V_U2, ROW_CVT_A2V_S4, ROW_CVT_A2V_F4};
  const std::uint16_t loadKinds[] = {KIND_LOADL_U1, KIND_LOADL_U2, KIND_LOADL_S4, KIND_LOADL_F4};
  for (int i = 0; i < 4; ++i) {
    if (kind(0) == ROW_PUSH_V_ADDR && kind(1) == loads[i]) {
      f.a = static_cast<std::int32_t>(step(0).operand);
      f.kind = loadKinds[i];
      f.weight = 2;
      f.next = step(1).next;
      *fused = f;
      return true;
    }
  }
  for (const Width& w : widths) {
    if (IsCompare(kind(0), w.cmp) && IsBranch(kind(1))) {
      f.op = RELATION_MASK[kind(0) - w.cmp];
      f.flags = static_cast<std::uint8_t>(
          FUSED_PLAIN | (kind(1) == ROW_GOTO_TRUE || kind(1) == ROW_JUMP_TRUE ? FUSED_ON_TRUE : 0));
      f.kind = w.cmpKind;
      f.weight = 2;
      f.target = step(1).target;
      f.next = step(1).next;
      *fused = f;
      return true;
    }
    if (kind(0) == w.lit && w.chainOp(kind(1))) {
      f.chainOp[0] = kind(1);
      f.chainS4[0] = step(0).operand;
      f.chainF4[0] = step(0).real;
      f.kind = w.opcKind;
      f.weight = 2;
      f.next = step(1).next;
      *fused = f;
      return true;
    }
  }
  return false;
}

// Passes over the steps without an effect and puts fused steps in place of
// the sequences they carry out; debugTexts says whether DBG_INFO reports.
void HBZVirtualMachine::Optimize(bool debugTexts) {
  if (optimized_) {
    // Decoded for the other mode: decode afresh.
    DecodeAll();
  }
  // Set before the search, because Effective and FuseAt pass over DBG_INFO steps according to it.
  debugTexts_ = debugTexts;
  optimizedDebug_ = debugTexts;
  // Steps below this count are instructions; fused steps are appended behind them. The
  // instructions stay in place, so a jump into the middle of a fused sequence still finds its own
  // step.
  originalCount_ = static_cast<std::uint32_t>(steps_.size());
  fusedOf_.resize(originalCount_);
  for (std::uint32_t i = 0; i < originalCount_; ++i) fusedOf_[i] = i;
  if (fusion_) {
    for (std::uint32_t i = 2; i < originalCount_; ++i) {
      if (Skippable(i) || steps_[i].kind >= ROW_COUNT) continue;
      Step fused;
      if (FuseAt(i, &fused)) {
        if (fused.kind == KIND_CMPBR_S4 && (fused.flags & (FUSED_PLAIN | FUSED_A_LIT)) == 0) {
          fused.kind = (fused.flags & FUSED_B_LIT) ? KIND_CMPBR_LC_S4 : KIND_CMPBR_LL_S4;
        } else if (fused.kind == KIND_CHAIN_S4 && (fused.flags & FUSED_A_LIT) == 0 && fused.chainCount == 1) {
          fused.kind = KIND_CHAIN1_S4;
        }
        // The fallback is the sequence's first instruction, where the run goes on when the fused
        // step cannot be carried out or the budget is too small.
        fused.fallback = i;
        fusedOf_[i] = static_cast<std::uint32_t>(steps_.size());
        steps_.push_back(fused);
      }
    }
  }
  const auto resolve = [this] {
    for (Step& step : steps_) {
      // next and target keep naming the original steps; the fast links are derived from them and
      // can therefore be worked out a second time after more steps were fused.
      step.fastNext = Fast(Effective(step.next));
      step.fastTarget = Fast(Effective(step.target));
      step.direct = DirectCode(step.kind);
    }
  };
  // The pass below follows fastNext from an assignment to the comparison behind it, so the links
  // must be in place by now.
  resolve();
  if (fusion_) {
    // An assignment followed by a comparison of longs: both in one step, in
    // place of the assignment's fused step (which stays as its fallback).
    const std::size_t fusedEnd = steps_.size();
    for (std::uint32_t i = originalCount_; i < fusedEnd; ++i) {
      // A copy, because the push_back below can move the array.
      const Step chain = steps_[i];
      if (chain.kind != KIND_CHAIN1_S4) continue;
      const Step& compare = steps_[chain.fastNext];
      if (compare.kind != KIND_CMPBR_LL_S4 && compare.kind != KIND_CMPBR_LC_S4) continue;
      Step loop = chain;
      loop.kind = compare.kind == KIND_CMPBR_LL_S4 ? KIND_LOOP_LL_S4 : KIND_LOOP_LC_S4;
      // An assignment x = x + 1 weighs 6 and a comparison of two locals with its jump 6, so the
      // two together cost 12.
      loop.weight = chain.weight + compare.weight;
      loop.cmpA = compare.a;
      loop.cmpB = compare.b;
      loop.cmpOp = compare.op;
      loop.cmpFlags = compare.flags;
      loop.next = compare.next;
      loop.target = compare.target;
      // Falling back goes in two stages: from here to the fused assignment, and from that to its
      // instructions if it cannot run either.
      loop.fallback = i;
      // chain.fallback is the first instruction of the assignment; whoever goes there now enters
      // the loop step.
      fusedOf_[chain.fallback] = static_cast<std::uint32_t>(steps_.size());
      steps_.push_back(loop);
    }
    resolve();
  }
  optimized_ = true;
}

void HBZVirtualMachine::Report(std::uint32_t code, const std::string& context) const {
  if (reporter_) reporter_->ReportError(code, context.c_str());
}

bool HBZVirtualMachine::PrepareStack() {
  if (image_ == nullptr) return false;
  if (image_->stackSegment == nullptr) return true;
  return image_->ReplaceStackSegment();
}

// Runs one entry function on the stack the caller has filled with its arguments. The answer 1
// covers a normal end, an exit by the script or the user and an unknown function name, which is
// logged; 0 means that the run failed or could not start.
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
  // The mark of an earlier run would otherwise end this one at once.
  image_->stackSegment->ClearOverflow();
  // Asked once per run: whether the debugger texts are wanted at all.
  const bool debugTexts = reporter_ != nullptr && reporter_->WantsDebugTexts();
  try {
    // The steps depend on whether debugger texts are reported, so they are rebuilt when that
    // answer differs from the last run.
    if (!optimized_ || optimizedDebug_ != debugTexts) Optimize(debugTexts);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // A limit of 0 means no limit. The budget is set once here, so the globals' initialiser and the
  // entry share it.
  budget_ = budgetLimit_ != 0 ? budgetLimit_ : ~std::uint64_t{0};
  try {
    std::uint32_t initPosition = 0;
    // Each call sets the globals up again before the entry, unless the initialiser itself is asked
    // for; a program without one goes straight to its entry.
    if (std::strcmp(functionName, INIT_GLOBALS_ENTRY) != 0 && image_->FindFunction(INIT_GLOBALS_ENTRY, &initPosition)) {
      // Put back afterwards: the entry's frame must start directly above its arguments, not above
      // what the initialiser left.
      const std::uint32_t sp = image_->stackSegment->GetSP();
      if ((budgetLimit_ != 0 ? RunFunction<true>(host, initPosition) : RunFunction<false>(host, initPosition)) != 1) {
        return 0;
      }
      image_->stackSegment->SetSP(sp);
    }
    return budgetLimit_ != 0 ? RunFunction<true>(host, position) : RunFunction<false>(host, position);
  } catch (int code) {
    // Leaving by an exception keeps the stack pointer where the script stopped; restoring it is
    // left to the caller.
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

// PUSH_V_ADDR n, CVT_A2V_x: pushes the address word, reads the value at it
// (the address is checked after its own pop, against the old sp) and pushes
// the value over the address word. False when a step would fail.
template <typename T, typename R>
__attribute__((always_inline)) inline bool HBZVirtualMachine::FusedLoad(VmSegment& stack, std::uint32_t addressWord, std::uint32_t* registerAddress,
                                  R* registerValue) {
  constexpr std::uint32_t size = sizeof(T);
  const std::uint32_t sp = stack.sp_;
  const std::int32_t address = static_cast<std::int32_t>(addressWord);
  // The address word takes 4 bytes before the value replaces it, so even a one-byte load needs 4
  // bytes below the limit. All checks come before the first write: after false the instructions
  // start from an untouched stack.
  if (static_cast<std::uint64_t>(sp) + (size > 4 ? size : 4) > stack.limit_ || address < 0 ||
      static_cast<std::uint32_t>(address) > sp || static_cast<std::uint64_t>(address) + size > stack.BufferSize()) {
    return false;
  }
  unsigned char* buffer = stack.buffer_;
  // Written before the read because the address may equal sp: the load then reads its own address
  // word, as the two instructions would.
  std::memcpy(buffer + sp, &addressWord, 4);
  T value;
  std::memcpy(&value, buffer + address, size);
  *registerAddress = addressWord;
  *registerValue = value;
  std::memcpy(buffer + sp, &value, size);
  stack.sp_ = sp + size;
  return true;
}

// PUSH_V_ADDR n, a source (a local's value or a literal), LIT_x c and OP_x
// pairs, MOV_V2A_x: the stored value, with the stack as the steps leave it.
template <typename T, typename R>
__attribute__((always_inline)) inline bool HBZVirtualMachine::FusedChain(VmSegment& stack, const Step& step, std::uint32_t fp,
                                   std::uint32_t* registerAddress, R* registerValue) {
  constexpr std::uint32_t size = sizeof(T);
  // With sp 100 and longs, the target word goes to 100, the value to 104 and the chain's literals
  // to 108. MOV_V2A takes target and value off again, so sp_ itself is not changed.
  const std::uint32_t sp = stack.sp_;
  const std::uint32_t top = sp + 4;  // where the source's value lies
  // The offset may be negative; as an unsigned sum it wraps to the right position: fp 40 and
  // offset -8 give 32.
  const std::uint32_t targetWord = fp + static_cast<std::uint32_t>(step.a);
  const std::int32_t target = static_cast<std::int32_t>(targetWord);
  const bool literal = (step.flags & FUSED_A_LIT) != 0;
  const std::uint32_t sourceWord = fp + static_cast<std::uint32_t>(step.b);
  const std::int32_t source = static_cast<std::int32_t>(sourceWord);
  // A literal of the chain needs a second place above the value; without a chain one place is
  // enough.
  if (static_cast<std::uint64_t>(top) + size * (step.chainCount > 0 ? 2u : 1u) > stack.limit_ || target < 0 ||
      static_cast<std::uint32_t>(target) > stack.limit_) {
    return false;
  }
  if (!literal && (source < 0 || static_cast<std::uint32_t>(source) > top ||
                   static_cast<std::uint64_t>(source) + size > stack.BufferSize())) {
    return false;
  }
  unsigned char* buffer = stack.buffer_;
  std::memcpy(buffer + sp, &targetWord, 4);
  T value;
  if (literal) {
    if constexpr (sizeof(T) == 8) {
      value = step.realB;
    } else {
      value = static_cast<T>(step.b);
    }
  } else {
    std::memcpy(buffer + top, &sourceWord, 4);
    std::memcpy(&value, buffer + source, size);
    *registerAddress = sourceWord;
    *registerValue = value;
  }
  std::memcpy(buffer + top, &value, size);
  for (int i = 0; i < step.chainCount; ++i) {
    T operand;
    if constexpr (sizeof(T) == 8) {
      operand = step.chainF4[i];
      value = ApplyF4(step.chainOp[i], value, operand);
    } else {
      operand = step.chainS4[i];
      value = ApplyS4(step.chainOp[i], value, operand);
    }
    std::memcpy(buffer + top + size, &operand, size);
    std::memcpy(buffer + top, &value, size);
  }
  std::memcpy(buffer + target, &value, size);
  return true;
}

// Two sources and a comparison, then a conditional jump (or, with
// FUSED_PLAIN, the comparison of the two values on the stack): 1 when the
// jump is taken, 0 when not, -1 when a step would fail.
template <typename T, typename R>
__attribute__((always_inline)) inline int HBZVirtualMachine::FusedCompare(VmSegment& stack, const Step& step, std::uint32_t fp,
                                    std::uint32_t* registerAddress, R* registerValue) {
  constexpr std::uint32_t size = sizeof(T);
  unsigned char* buffer = stack.buffer_;
  T a, b;
  std::uint32_t base;  // where the truth byte is written
  if (step.flags & FUSED_PLAIN) {
    if (stack.sp_ < 2 * size) return -1;
    base = stack.sp_ - 2 * size;
    std::memcpy(&a, buffer + base, size);
    std::memcpy(&b, buffer + base + size, size);
    // The values lay at base and base + size. The truth byte would be pushed at base and popped
    // again by the jump, so the stack pointer ends at base.
    stack.sp_ = base;
  } else {
    base = stack.sp_;
    if (static_cast<std::uint64_t>(base) + 2 * size > stack.limit_) return -1;
    const std::uint32_t wordA = fp + static_cast<std::uint32_t>(step.a);
    const std::uint32_t wordB = fp + static_cast<std::uint32_t>(step.b);
    const auto addressA = static_cast<std::int32_t>(wordA);
    const auto addressB = static_cast<std::int32_t>(wordB);
    const bool literalA = (step.flags & FUSED_A_LIT) != 0;
    const bool literalB = (step.flags & FUSED_B_LIT) != 0;
    if (!literalA && (addressA < 0 || static_cast<std::uint32_t>(addressA) > base ||
                      static_cast<std::uint64_t>(addressA) + size > stack.BufferSize())) {
      return -1;
    }
    // The second load happens while the first value is on the stack, so its address may reach one
    // value further: with doubles and base 200, up to 208.
    if (!literalB && (addressB < 0 || static_cast<std::uint32_t>(addressB) > base + size ||
                      static_cast<std::uint64_t>(addressB) + size > stack.BufferSize())) {
      return -1;
    }
    if (literalA) {
      if constexpr (sizeof(T) == 8) {
        a = step.realA;
      } else {
        a = static_cast<T>(step.a);
      }
    } else {
      std::memcpy(buffer + base, &wordA, 4);
      std::memcpy(&a, buffer + addressA, size);
      *registerAddress = wordA;
      *registerValue = static_cast<R>(a);
    }
    std::memcpy(buffer + base, &a, size);
    if (literalB) {
      if constexpr (sizeof(T) == 8) {
        b = step.realB;
      } else {
        b = static_cast<T>(step.b);
      }
    } else {
      // The first value is already stored at base here, so a second source that overlaps it reads
      // the new bytes.
      std::memcpy(buffer + base + size, &wordB, 4);
      std::memcpy(&b, buffer + addressB, size);
      *registerAddress = wordB;
      *registerValue = static_cast<R>(b);
    }
    std::memcpy(buffer + base + size, &b, size);
  }
  const std::uint8_t truth = CompareBy<T>(step.op, a, b) ? 1 : 0;
  buffer[base] = truth;
  // Taken when the truth matches the kind of jump: a false comparison before GOTO_FALSE compares
  // false with false and gives 1.
  return (truth != 0) == ((step.flags & FUSED_ON_TRUE) != 0) ? 1 : 0;
}

// LIT_x c, OP_x on the value on top of the stack.
template <typename T>
__attribute__((always_inline)) inline bool HBZVirtualMachine::FusedOperation(VmSegment& stack, const Step& step) {
  constexpr std::uint32_t size = sizeof(T);
  // The operand on the stack ends at sp and the literal goes above it; the result replaces the
  // operand, so sp_ keeps its value.
  const std::uint32_t sp = stack.sp_;
  if (sp < size || static_cast<std::uint64_t>(sp) + size > stack.limit_) return false;
  unsigned char* buffer = stack.buffer_;
  T a, operand;
  std::memcpy(&a, buffer + sp - size, size);
  if constexpr (sizeof(T) == 8) {
    operand = step.chainF4[0];
    a = ApplyF4(step.chainOp[0], a, operand);
  } else {
    operand = step.chainS4[0];
    a = ApplyS4(step.chainOp[0], a, operand);
  }
  std::memcpy(buffer + sp, &operand, size);
  std::memcpy(buffer + sp - size, &a, size);
  return true;
}

// The typed operations: pop b, then a; push the result.
#define QUOLL_BINARY(T, expression)  \
  {                                  \
    const T b = PopValue<T>(stack);  \
    const T a = PopValue<T>(stack);  \
    PushValue<T>(stack, expression); \
  }
// Both operands have the type T, but the result is one truth byte: comparing two doubles takes 16
// bytes off and puts 1 back.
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

// Interprets from a code position until the first frame returns or the code ends; answers 1 for
// such an end and 0 for a failure. A frame is three words: the saved stack pointer at fp, the
// caller's fp at fp + 4 and the return point at fp + 8. What the function pushes lies above them,
// its arguments below.
template <bool Budgeted>
std::uint8_t HBZVirtualMachine::RunFunction(RuntimeHost* host, std::uint32_t position) {
  VmSegment& stack = *image_->stackSegment;
  using U1 = std::uint8_t;
  using U2 = std::uint16_t;
  using S4 = std::int32_t;
  using W4 = std::uint32_t;  // S4 arithmetic is done on the unsigned word, so it wraps
  using F4 = double;

  // The first frame.
  std::uint32_t fp = static_cast<std::uint32_t>(stack.PushSP());
  // The first frame names itself as its caller. RET recognises it by firstFp and does not read
  // these words.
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
  current = Fast(Effective(current));
  // The budget and the steps in locals; what is left of the budget is
  // written back when the function ends normally (the entry that follows
  // the globals' initialisation goes on with it), and the steps are looked
  // up again when decoding adds some.
  std::uint64_t budget = budget_;
  // Fetched after the decoding above, which may have moved the array.
  const Step* steps = steps_.data();
  // The segment's buffer and limit stay as they are for the whole run.
  unsigned char* const buffer = stack.buffer_;
  const std::uint32_t limit = stack.limit_;

  // The fused steps that a fused step enters directly, each through a jump
  // of its own (which the processor predicts per place), not the dispatch.
  static const void* const direct[] = {&&dispatch, &&cmpbr_ll_s4, &&cmpbr_lc_s4, &&chain1_s4, &&chain_s4,
                                       &&chain_f4, &&cmpbr_s4,    &&cmpbr_f4,    &&loop_s4,   &&loop_s4};
  // Declared outside the loop because the direct jumps land inside the switch, where step must
  // already be set. following is set only at dispatch: a step with a label of its own has to use
  // step->fastNext.
  const Step* step;
  std::uint32_t following;
  for (;;) {
    step = &steps[current];
    // With 3 instructions left, a fused step of weight 6 is not refused but split: its first 3
    // instructions still run, and the fourth ends the run.
    if (Budgeted && step->weight > budget) {
      if (step->fallback != NO_FALLBACK) {
        current = step->fallback;  // one instruction at a time up to the end of the budget
        continue;
      }
      LogLine(reporter_, SCRIPT_LEVEL_ERROR,
              ("HBZVirtualMachine::Execute() step budget of " + ScriptDec(static_cast<std::int64_t>(budgetLimit_)) +
               " instructions spent")
                  .c_str());
      return 0;
    }
    if (Budgeted) budget -= step->weight;
  dispatch:
    following = step->fastNext;
// A fused step whose conditions do not hold: its instructions one by one.
#define QUOLL_UNFUSED                     \
  {                                       \
    if (Budgeted) budget += step->weight; \
    current = step->fallback;             \
    continue;                             \
  }
// After a fused step: the next step, a fused one entered directly.
#define QUOLL_CONTINUE_AT(index)                   \
  {                                                \
    current = (index);                             \
    step = &steps[current];                        \
    if (!Budgeted || step->weight <= budget) {     \
      if (Budgeted) budget -= step->weight;        \
      goto* direct[step->direct];                  \
    }                                              \
    continue;                                      \
  }
    switch (step->kind) {
      // Running into the end of the code is a normal end, the same as RET in the first frame.
      case KIND_END:
        if (Budgeted) budget_ = budget;
        LogLine(reporter_, SCRIPT_LEVEL_INFO, "Executer::End");
        return 1;
      // Reported here and not when decoding, so code that is not reached does not disturb a run.
      case KIND_BAD:
      case KIND_UNKNOWN:
        Report(SCRIPT_ERR_UNKNOWN_OPCODE, EXECUTE_CONTEXT);
        return 0;

      // The fast links lead past these, but a step decoded during the run has plain links and can
      // still come here.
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
        const OpcodeRow& row = OPCODE_TABLE[step->kind];
        Report(SCRIPT_ERR_NOT_IMPLEMENTED, "HBZVirtualMachine::Execute() Opcode: " + ScriptDec(row.opcode) + " ('" +
                                               row.mnemonic + "')");
        break;
      }
      case ROW_DBG_INFO:
        if (debugTexts_ && reporter_) reporter_->Report(SCRIPT_REPORT_DEBUG, step->text, SCRIPT_LEVEL_INFO, nullptr);
        break;

      // Fused steps. Each checks up front that none of its instructions
      // would fail, then writes every byte they would write, in their order.
      case KIND_LOADL_U1:
        if (!FusedLoad<U1>(stack, fp + static_cast<std::uint32_t>(step->a), &registers_.addressU1,
                           &registers_.valueU1))
          QUOLL_UNFUSED
        current = following;
        continue;
      case KIND_LOADL_U2:
        if (!FusedLoad<U2>(stack, fp + static_cast<std::uint32_t>(step->a), &registers_.addressU2,
                           &registers_.valueU2))
          QUOLL_UNFUSED
        current = following;
        continue;
      case KIND_LOADL_S4:
        if (!FusedLoad<W4>(stack, fp + static_cast<std::uint32_t>(step->a), &registers_.addressS4,
                           &registers_.valueS4))
          QUOLL_UNFUSED
        current = following;
        continue;
      case KIND_LOADL_F4:
        if (!FusedLoad<F4>(stack, fp + static_cast<std::uint32_t>(step->a), &registers_.addressF4,
                           &registers_.valueF4))
          QUOLL_UNFUSED
        current = following;
        continue;
      case KIND_CMPBR_LL_S4:
      cmpbr_ll_s4: {
        // PUSH_V_ADDR a, CVT_A2V_S4, PUSH_V_ADDR b, CVT_A2V_S4, CMP_*_S4, GOTO_x.
        // A position read as unsigned is above base when negative too.
        const std::uint32_t base = stack.sp_;
        const std::uint32_t wordA = fp + static_cast<std::uint32_t>(step->a);
        const std::uint32_t wordB = fp + static_cast<std::uint32_t>(step->b);
        // Both reads end at or below the limit without a further check: wordB is at most base + 4,
        // so its 4 bytes end at base + 8.
        if (static_cast<std::uint64_t>(base) + 8 > limit || wordA > base || wordB > base + 4) QUOLL_UNFUSED
                S4 a, b;
        // The writes and reads keep the order of the instructions, because a source may lie at
        // base, where its own address word has just been put.
        std::memcpy(buffer + base, &wordA, 4);
        std::memcpy(&a, buffer + wordA, 4);
        std::memcpy(buffer + base, &a, 4);
        std::memcpy(buffer + base + 4, &wordB, 4);
        std::memcpy(&b, buffer + wordB, 4);
        std::memcpy(buffer + base + 4, &b, 4);
        registers_.addressS4 = wordB;
        registers_.valueS4 = static_cast<W4>(b);
        const bool truth = CompareBy<S4>(step->op, a, b);
        buffer[base] = truth ? 1 : 0;
        // Two branches rather than a selected index, so that the processor
        // runs ahead along the predicted one.
        if (truth == ((step->flags & FUSED_ON_TRUE) != 0)) QUOLL_CONTINUE_AT(step->fastTarget)
        QUOLL_CONTINUE_AT(step->fastNext)
      }
      case KIND_CMPBR_LC_S4:
      cmpbr_lc_s4: {
        // PUSH_V_ADDR a, CVT_A2V_S4, LIT_S4 b, CMP_*_S4, GOTO_x.
        const std::uint32_t base = stack.sp_;
        const std::uint32_t wordA = fp + static_cast<std::uint32_t>(step->a);
        if (static_cast<std::uint64_t>(base) + 8 > limit || wordA > base) QUOLL_UNFUSED
                S4 a;
        const S4 b = step->b;
        std::memcpy(buffer + base, &wordA, 4);
        std::memcpy(&a, buffer + wordA, 4);
        std::memcpy(buffer + base, &a, 4);
        std::memcpy(buffer + base + 4, &b, 4);
        registers_.addressS4 = wordA;
        registers_.valueS4 = static_cast<W4>(a);
        const bool truth = CompareBy<S4>(step->op, a, b);
        buffer[base] = truth ? 1 : 0;
        // Two branches rather than a selected index, so that the processor
        // runs ahead along the predicted one.
        if (truth == ((step->flags & FUSED_ON_TRUE) != 0)) QUOLL_CONTINUE_AT(step->fastTarget)
        QUOLL_CONTINUE_AT(step->fastNext)
      }
      case KIND_CHAIN1_S4:
      chain1_s4: {
        // PUSH_V_ADDR a, PUSH_V_ADDR b, CVT_A2V_S4, LIT_S4 c, OP_S4, MOV_V2A_S4.
        const std::uint32_t sp = stack.sp_;
        const std::uint32_t top = sp + 4;
        const std::uint32_t targetWord = fp + static_cast<std::uint32_t>(step->a);
        const std::uint32_t sourceWord = fp + static_cast<std::uint32_t>(step->b);
        // Target word, value and literal take 12 bytes from sp, which is top + 8. A read that
        // starts at top or below therefore stays within the limit.
        if (static_cast<std::uint64_t>(top) + 8 > limit || targetWord > limit || sourceWord > top) {
          QUOLL_UNFUSED
        }
                W4 value;
        const W4 operand = step->chainS4[0];
        std::memcpy(buffer + sp, &targetWord, 4);
        std::memcpy(buffer + top, &sourceWord, 4);
        std::memcpy(&value, buffer + sourceWord, 4);
        registers_.addressS4 = sourceWord;
        registers_.valueS4 = value;
        std::memcpy(buffer + top + 4, &operand, 4);
        value = ApplyS4(step->chainOp[0], value, operand);
        std::memcpy(buffer + top, &value, 4);
        std::memcpy(buffer + targetWord, &value, 4);
        QUOLL_CONTINUE_AT(step->fastNext)
      }
      case KIND_LOOP_LL_S4:
      case KIND_LOOP_LC_S4:
      loop_s4: {
        // The assignment's bytes at sp (target word, value, literal), then the
        // comparison's over them (its first value with the truth byte in its
        // first byte, its second value); the reads all lie below sp.
        const std::uint32_t sp = stack.sp_;
        const std::uint32_t targetWord = fp + static_cast<std::uint32_t>(step->a);
        const std::uint32_t sourceWord = fp + static_cast<std::uint32_t>(step->b);
        const std::uint32_t wordA = fp + static_cast<std::uint32_t>(step->cmpA);
        const bool literalB = step->kind == KIND_LOOP_LC_S4;
        const std::uint32_t wordB = literalB ? 0u : fp + static_cast<std::uint32_t>(step->cmpB);
        // Stricter than for the two steps on their own: reads must end at or below sp. They then
        // cannot meet the words that the single instructions would have put above sp for a time,
        // so those words need not be written.
        if (static_cast<std::uint64_t>(sp) + 12 > limit || targetWord > limit ||
            static_cast<std::uint64_t>(sourceWord) + 4 > sp || static_cast<std::uint64_t>(wordA) + 4 > sp ||
            static_cast<std::uint64_t>(wordB) + 4 > sp) {
          QUOLL_UNFUSED
        }
        W4 value;
        std::memcpy(&value, buffer + sourceWord, 4);
        const W4 operand = step->chainS4[0];
        value = ApplyS4(step->chainOp[0], value, operand);
        std::memcpy(buffer + sp + 8, &operand, 4);  // before the store: the target may lie above sp
        std::memcpy(buffer + targetWord, &value, 4);
        S4 a, b;
        // Read after the store, because the comparison may test the variable just assigned.
        std::memcpy(&a, buffer + wordA, 4);
        if (literalB) {
          b = step->cmpB;
          registers_.addressS4 = wordA;
          registers_.valueS4 = static_cast<W4>(a);
        } else {
          std::memcpy(&b, buffer + wordB, 4);
          registers_.addressS4 = wordB;
          registers_.valueS4 = static_cast<W4>(b);
        }
        const bool truth = CompareBy<S4>(step->cmpOp, a, b);
        // The truth byte replaces the lowest byte of the first value: 0x105 with a true comparison
        // leaves 0x101 at sp.
        const W4 first = (static_cast<W4>(a) & ~W4{0xFF}) | (truth ? 1u : 0u);
        std::memcpy(buffer + sp, &first, 4);
        std::memcpy(buffer + sp + 4, &b, 4);
        if (truth == ((step->cmpFlags & FUSED_ON_TRUE) != 0)) QUOLL_CONTINUE_AT(step->fastTarget)
        QUOLL_CONTINUE_AT(step->fastNext)
      }
      case KIND_CHAIN_S4:
      chain_s4:
        if (!FusedChain<W4>(stack, *step, fp, &registers_.addressS4, &registers_.valueS4)) QUOLL_UNFUSED
        QUOLL_CONTINUE_AT(step->fastNext)
      case KIND_CHAIN_F4:
      chain_f4: {
        // PUSH_V_ADDR a, PUSH_V_ADDR b (, CVT_A2V_F4) or LIT_F4, (LIT_F4 c, OP_F4)*, MOV_V2A_F4.
        const std::uint32_t sp = stack.sp_;
        const std::uint32_t top = sp + 4;
        const std::uint32_t targetWord = fp + static_cast<std::uint32_t>(step->a);
        const std::uint32_t sourceWord = fp + static_cast<std::uint32_t>(step->b);
        const bool literal = (step->flags & FUSED_A_LIT) != 0;
        // Asks for room for a literal even when the chain has none. Near the limit such a step
        // falls back to its instructions, with the same result.
        if (static_cast<std::uint64_t>(top) + 16 > limit || targetWord > limit || (!literal && sourceWord > top)) {
          QUOLL_UNFUSED
        }
        F4 value;
        std::memcpy(buffer + sp, &targetWord, 4);
        if (literal) {
          value = step->realB;
        } else {
          std::memcpy(buffer + top, &sourceWord, 4);
          std::memcpy(&value, buffer + sourceWord, 8);
          registers_.addressF4 = sourceWord;
          registers_.valueF4 = value;
        }
        std::memcpy(buffer + top, &value, 8);
        // The value is kept in a local and written once behind the loop; no read happens in
        // between, so the final bytes are the same.
        for (int i = 0; i < step->chainCount; ++i) {
          const F4 operand = step->chainF4[i];
          value = ApplyF4(step->chainOp[i], value, operand);
          std::memcpy(buffer + top + 8, &operand, 8);
        }
        std::memcpy(buffer + top, &value, 8);
        std::memcpy(buffer + targetWord, &value, 8);
        QUOLL_CONTINUE_AT(step->fastNext)
      }
      case KIND_CMPBR_S4:
      cmpbr_s4: {
        const int taken = FusedCompare<S4>(stack, *step, fp, &registers_.addressS4, &registers_.valueS4);
        if (taken < 0) QUOLL_UNFUSED
        if (taken > 0) QUOLL_CONTINUE_AT(step->fastTarget)
        QUOLL_CONTINUE_AT(step->fastNext)
      }
      case KIND_CMPBR_F4:
      cmpbr_f4: {
        const int taken = FusedCompare<F4>(stack, *step, fp, &registers_.addressF4, &registers_.valueF4);
        if (taken < 0) QUOLL_UNFUSED
        if (taken > 0) QUOLL_CONTINUE_AT(step->fastTarget)
        QUOLL_CONTINUE_AT(step->fastNext)
      }
      case KIND_OPC_S4:
        if (!FusedOperation<W4>(stack, *step)) QUOLL_UNFUSED
        current = following;
        continue;
      case KIND_OPC_F4:
        if (!FusedOperation<F4>(stack, *step)) QUOLL_UNFUSED
        current = following;
        continue;

      case ROW_LIT_U1:
        PushValue<U1>(stack, static_cast<U1>(step->operand));
        break;
      case ROW_LIT_U2:
        PushValue<U2>(stack, static_cast<U2>(step->operand));
        break;
      case ROW_LIT_S4:
        PushValue<W4>(stack, step->operand);
        break;
      case ROW_LIT_F4:
        PushValue<F4>(stack, step->real);
        break;
      case ROW_REF_DS_LIT: {
        // The text goes onto the stack with its zero byte, and its position on top of it: "abc"
        // takes 4 bytes and then 4 for the position.
        const std::int32_t at = stack.Push(step->text, step->textLength + 1);
        PushValue<S4>(stack, at);
        break;
      }
      case ROW_ASSIGN_LIT_STR_ADR: {
        // The word directly below the text is the address of the variable that is to point to it:
        // with the text at 120, the word at 116 names the cell that receives 120.
        const S4 text = PopValue<S4>(stack);
        S4 cell = 0;
        stack.GetAt(&cell, 4, static_cast<std::int64_t>(text) - 4);
        stack.SetAt(&text, 4, cell);
        break;
      }
      case ROW_REF_SS: {
        const S4 n = PopValue<S4>(stack);
        const S4 m = PopValue<S4>(stack);
        // Computed in 64 bits so that the product of two longs cannot overflow. One zero byte more
        // than the product is pushed: 10 times 4 makes 41.
        const std::int64_t count = static_cast<std::int64_t>(m) * n + 1;
        const std::int32_t at = stack.PushZeros(static_cast<std::uint64_t>(count));
        PushValue<S4>(stack, at);
        break;
      }
      case ROW_PUSH_V_ADDR:
        PushValue<W4>(stack, fp + step->operand);
        break;
      case ROW_PUSH_G_ADDR:
        PushValue<W4>(stack, step->operand);  // the global area starts at position 0
        break;
      case ROW_DEREF_ADDR: {
        const S4 address = PopValue<S4>(stack);
        W4 value = 0;
        stack.GetAt(&value, 4, address);
        PushValue<W4>(stack, value);
        break;
      }
      case ROW_CVT_A2V_U1:
        // Loads also leave address and value in the registers of their width; the fused loads have
        // to do the same.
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

      // Small types are computed in a wider type and cut back, so they wrap: 255 + 1 gives 0 for
      // U1 and 0 - 1 gives 65535 for U2.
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
      // Through the unsigned word because a product of two U2 values such as 65535 * 65535 does
      // not fit a signed int, to which they would otherwise be promoted.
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
        PushValue<U1>(stack, static_cast<U1>(step->kind == ROW_DIV_U1 ? a / b : a % b));
        break;
      }
      case ROW_DIV_U2:
      case ROW_MOD_U2: {
        const U2 b = PopValue<U2>(stack);
        const U2 a = PopValue<U2>(stack);
        if (b == 0) return 0;
        PushValue<U2>(stack, static_cast<U2>(step->kind == ROW_DIV_U2 ? a / b : a % b));
        break;
      }
      case ROW_DIV_S4:
      case ROW_MOD_S4: {
        const S4 b = PopValue<S4>(stack);
        const S4 a = PopValue<S4>(stack);
        // INT_MIN / -1 has no 32-bit result and is undefined in C++, for the remainder as well.
        if (b == 0 || (b == -1 && a == static_cast<S4>(-2147483647 - 1))) return 0;
        PushValue<S4>(stack, step->kind == ROW_DIV_S4 ? a / b : a % b);
        break;
      }

      // Shifts: the count is taken modulo the width in bits.
      case ROW_SHL_U1: QUOLL_BINARY(U1, static_cast<U1>(W4{a} << (b & 7u))) break;
      case ROW_SHR_U1: QUOLL_BINARY(U1, static_cast<U1>(a >> (b & 7u))) break;
      case ROW_SHL_U2: QUOLL_BINARY(U2, static_cast<U2>(W4{a} << (b & 15u))) break;
      case ROW_SHR_U2: QUOLL_BINARY(U2, static_cast<U2>(a >> (b & 15u))) break;
      // Counts of 32 and more would be undefined in C++: 1 shifted by 33 is carried out as a shift
      // by 1 and gives 2.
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
        stack.IncSP(step->operand);
        break;
      case ROW_DEC_SP:
        stack.DecSP(step->operand);
        break;

      case ROW_JUMP:
      case ROW_GOTO:
        following = step->fastTarget;
        break;
      case ROW_JUMP_TRUE:
      case ROW_GOTO_TRUE:
        if (PopValue<U1>(stack) != 0) following = step->fastTarget;
        break;
      case ROW_JUMP_FALSE:
      case ROW_GOTO_FALSE:
        if (PopValue<U1>(stack) == 0) following = step->fastTarget;
        break;

      case ROW_CALL:
      case ROW_CALL_FUNC: {
        // Saved first, because fp is overwritten before the caller's value is pushed. The order of
        // the three pushes makes the layout that RET reads at fp, fp + 4 and fp + 8.
        const std::uint32_t caller = fp;
        fp = static_cast<std::uint32_t>(stack.PushSP());
        PushValue<std::uint32_t>(stack, caller);
        PushValue<std::uint32_t>(stack, step->returnPoint);
        following = step->fastTarget;
        break;
      }
      case ROW_RET: {
        // The end of the function that was asked for. The stack is left as it is, so its caller
        // can read results before restoring the stack pointer.
        if (fp == firstFp) {
          if (Budgeted) budget_ = budget;
          image_->framePointer = fp;
          image_->instructionPointer = step->position;
          return 1;
        }
        std::uint32_t returnPoint = 0;
        std::uint32_t savedSp = 0;
        std::uint32_t callerFp = 0;
        // The three words are read before SetSP, which puts the stack pointer below them. That
        // takes the frame away but leaves the arguments; removing them is left to the code behind
        // the call.
        stack.GetAt(&returnPoint, 4, static_cast<std::int64_t>(fp) + 8);
        stack.GetAt(&savedSp, 4, fp);
        stack.GetAt(&callerFp, 4, static_cast<std::int64_t>(fp) + 4);
        fp = callerFp;
        stack.SetSP(savedSp);
        following = StepAt(returnPoint);  // may decode: the return point is a stack value
        DecodePending();
        following = Fast(Effective(following));
        // Decoding may have moved the array; step is not used again before it is fetched anew.
        steps = steps_.data();
        break;
      }
      case ROW_RET_EX:
        return 0;  // a failed run, as the exception 23002 would end it

      case ROW_CALL_RTS:
      case KIND_RTS_DEC: {
        const std::uint32_t sp = stack.GetSP();
        image_->instructionPointer = step->position;
        image_->framePointer = fp;
        const char* name = step->text;  // inside the code segment, which nothing changes
        if (host == nullptr || !host->CallRuntimeFunction(reporter_, name, image_)) {
          Report(SCRIPT_ERR_GENERAL, std::string("HBZVirtualMachine::Execute() Calling RuntimeFunction: '") + name + "'");
          return 0;
        }
        // The function must have put its arguments back and pushed one 4-byte result; another
        // difference would shift the positions of what the script pushes next.
        if (stack.GetSP() != sp + 4) {
          Report(SCRIPT_ERR_GENERAL, std::string("HBZVirtualMachine::Execute() Calling RuntimeFunction: '") + name +
                                         "' irregular stackpointervalue detected ");
          return 0;
        }
        if (step->kind == KIND_RTS_DEC) {
          // The single instructions would test for an overflow between the call and the first
          // DEC_SP, so the fused step does too.
          if (stack.Overflowed()) return 0;
          stack.DecSP(static_cast<std::uint32_t>(step->a));
          if (step->chainCount > 1) stack.DecSP(static_cast<std::uint32_t>(step->b));
        }
        break;
      }
      default:
        // A row without a case of its own is reported, but the run goes on with the next step.
        Report(SCRIPT_ERR_NOT_IMPLEMENTED, "HBZVirtualMachine::Execute() Opcode: " +
                                               ScriptDec(OPCODE_TABLE[step->kind].opcode) + " ('" +
                                               OPCODE_TABLE[step->kind].mnemonic + "')");
        break;
    }
    // Single instructions come here when they are done. Fused steps that leave with continue have
    // checked their bounds before writing and need no test.
    if (stack.Overflowed()) return 0;  // reported by the segment
    current = following;
  }
#undef QUOLL_UNFUSED
#undef QUOLL_CONTINUE_AT
}

// Lists the instructions in code order. Fused steps have kinds from ROW_COUNT on and are left out,
// so the listing does not show what Optimize added; sorting brings steps made for jumps into
// records to their place.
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

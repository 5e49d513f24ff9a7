#pragma once
// The script machine: runs the entry functions of a loaded program (see
// script/virtual_memory.h) one at a time on the image's stack segment.
//
// Frames: at FP the saved stack pointer (equal to FP), at FP+4 the caller's
// FP, at FP+8 the return point (a code position); parameters lie below FP,
// the last one nearest; locals from FP+12 upward. Truth values are one byte.
// A text argument is the position of a 4-byte cell holding the text's
// position.
//
// The code segment keeps its packed records, whose positions the program
// uses; Init decodes them once into steps that the run loop dispatches on
// directly, with every static jump and call target resolved to a step.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class RuntimeHost;
class ScriptReporter;
class VirtualMemory;
class VmSegment;

class HBZVirtualMachine {
 public:
  HBZVirtualMachine() = default;
  HBZVirtualMachine(const HBZVirtualMachine&) = delete;
  HBZVirtualMachine& operator=(const HBZVirtualMachine&) = delete;

  // Takes the reporter and the loaded image and decodes the code segment.
  // False when the memory for the decoded steps cannot be had.
  bool Init(ScriptReporter* reporter, VirtualMemory* image);

  // Replaces the image's stack segment by a fresh, zeroed one of STACK_MAX
  // bytes (GLOBALS_SIZE bytes reserved at its bottom). False without an image
  // or when the new segment cannot be allocated; true when there is no stack
  // segment to replace.
  bool PrepareStack();

  // Runs the entry function (after "__sys_init_globals" when the program has
  // it): 1 when the run ended normally (or the program has no such entry),
  // 0 when it failed.
  std::uint8_t Execute(RuntimeHost* host, const char* functionName);

  // Between the loader's passes: checks the header (5 without VER, 3 for a
  // VER above the interpreter's), brings each limit into
  // SEGMENT_MIN_SIZE..SEGMENT_MAX_SIZE with a warning, and allocates the
  // segments (11 when they cannot be had). 0 on success.
  static int CheckVirtualMemoryAfterFirstPass(VirtualMemory* image, ScriptReporter* reporter);

  // Scratch registers of the CVT_A2V loads: the address and the value last
  // loaded in each width. They have no effect on the program.
  struct Registers {
    std::uint32_t addressU1 = 0, addressU2 = 0, addressS4 = 0, addressF4 = 0;
    std::uint8_t valueU1 = 0;
    std::uint16_t valueU2 = 0;
    std::uint32_t valueS4 = 0;
    double valueF4 = 0;
  };
  const Registers& WorkRegisters() const { return registers_; }

  // Tests and the fuzzer only: at most `instructions` instructions with an
  // effect per Execute (the no-operation records, labels, entry markers and
  // debugger texts do not count); when the budget is spent the run ends with
  // result 0 and a level-3 line. 0 (the default) sets no budget.
  void SetStepBudget(std::uint64_t instructions) { budgetLimit_ = instructions; }
  // Tests only: whether sequences of instructions run as fused steps (the
  // default) or each instruction on its own.
  void SetFusion(bool on) {
    fusion_ = on;
    optimized_ = false;
  }

  // The decoded program as text, one step per line ("56 FUNCENTRYPOINT f"),
  // in code order: for tests and diagnostics.
  std::string Disassemble() const;

  // Most literal-and-operation pairs one fused assignment carries.
  static constexpr int CHAIN_MAX = 4;

  // One decoded instruction, or a fused sequence of them.
  struct Step {
    std::uint16_t kind = 0;       // row of OPCODE_TABLE, or a special kind
    std::uint8_t op = 0;          // fused: the comparison's mask of results
    std::uint8_t flags = 0;       // fused: FUSED_* bits
    std::uint8_t direct = 0;      // how a fused step before it enters it (0: the dispatch)
    std::uint32_t weight = 0;     // instructions with an effect it carries out
    std::uint32_t position = 0;   // code position of the (first) record
    std::uint32_t next = 0;       // step of the following record
    std::uint32_t target = 0;     // step of the jump or call target
    std::uint32_t fastNext = 0;   // next and target as the run loop follows them:
    std::uint32_t fastTarget = 0; //   no-operation steps passed over, fused steps taken
    std::uint32_t fallback = 0;   // fused: the first instruction's own step
    std::uint32_t operand = 0;    // number, first number, literal value
    std::uint32_t operand2 = 0;   // second number
    std::uint32_t returnPoint = 0;  // CALL, CALL_FUNC: the position after the record
    double real = 0;              // LIT_F4
    const char* text = nullptr;   // text operand, inside the code segment
    std::uint32_t textLength = 0;
    // Fused: frame offsets or literal values of the operands.
    std::int32_t a = 0, b = 0;
    double realA = 0, realB = 0;
    // A fused assignment with the comparison that follows it: the comparison's
    // frame offset or literal, its other operand and its mask.
    std::int32_t cmpA = 0, cmpB = 0;
    std::uint8_t cmpOp = 0, cmpFlags = 0;
    std::uint8_t chainCount = 0;
    std::uint16_t chainOp[CHAIN_MAX] = {};
    std::uint32_t chainS4[CHAIN_MAX] = {};
    double chainF4[CHAIN_MAX] = {};
  };

 private:
  template <bool Budgeted>
  std::uint8_t RunFunction(RuntimeHost* host, std::uint32_t position);
  void Optimize(bool debugTexts);
  template <typename T, typename R>
  static bool FusedLoad(VmSegment& stack, std::uint32_t addressWord, std::uint32_t* registerAddress,
                        R* registerValue);
  template <typename T, typename R>
  static bool FusedChain(VmSegment& stack, const Step& step, std::uint32_t fp, std::uint32_t* registerAddress,
                         R* registerValue);
  template <typename T, typename R>
  static int FusedCompare(VmSegment& stack, const Step& step, std::uint32_t fp, std::uint32_t* registerAddress,
                          R* registerValue);
  template <typename T>
  static bool FusedOperation(VmSegment& stack, const Step& step);
  bool Skippable(std::uint32_t index) const;
  std::uint32_t Effective(std::uint32_t index) const;
  std::uint32_t Fast(std::uint32_t index) const;
  bool FuseAt(std::uint32_t index, Step* fused) const;
  std::uint32_t StepAt(std::uint64_t position);
  void DecodeAll();
  void DecodePending();
  void DecodeStep(std::uint32_t index);
  void Report(std::uint32_t code, const std::string& context) const;

  ScriptReporter* reporter_ = nullptr;
  VirtualMemory* image_ = nullptr;
  Registers registers_;
  std::vector<Step> steps_;
  std::vector<std::uint32_t> recordStarts_;  // record i (step 2 + i) starts here, ascending
  std::unordered_map<std::uint32_t, std::uint32_t> otherSteps_;  // steps at other positions
  std::uint32_t codeEnd_ = 0;
  std::vector<std::uint32_t> pending_;
  std::vector<std::uint32_t> fusedOf_;  // step -> its fused form (or itself)
  std::uint32_t originalCount_ = 0;     // steps before the fused ones
  bool optimized_ = false;
  bool optimizedDebug_ = false;
  bool debugTexts_ = true;  // this run reports DBG_INFO texts
  bool fusion_ = true;
  std::uint64_t budgetLimit_ = 0;
  std::uint64_t budget_ = 0;
};

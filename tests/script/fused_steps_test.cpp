// The machine's fused steps against the same programs run one instruction at
// a time: the result, every log line and debugger text, the stack pointer,
// the work registers and every byte of the stack segment must be the same,
// also when a fault or the end of a step budget falls in the middle of a
// fused sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "script/script_engine.h"
#include "script_test_support.h"

namespace {

class QuietRecordingReporter : public RecordingReporter {
 public:
  bool WantsDebugTexts() const override { return false; }
};

struct Outcome {
  int result = -1;
  std::vector<std::string> logs;
  std::vector<std::string> debugTexts;
  std::uint32_t sp = 0;
  std::string registers;
  std::string stack;  // the whole buffer of the stack segment
};

// Pushes the entry's arguments on the fresh stack.
using Arguments = std::function<void(VmSegment&)>;

// f(long n, long *r): a result cell, n, the cell's position.
Arguments CellAndNumber(std::int32_t n) {
  return [n](VmSegment& stack) {
    const std::int32_t zero = 0;
    const std::int32_t cell = stack.Push(&zero, 4);
    stack.Push(&n, 4);
    stack.Push(&cell, 4);
  };
}

Outcome RunOnce(const std::string& intermediate, const Arguments& arguments, bool fusion, bool debugTexts,
                std::uint64_t budget = 0) {
  QuietRecordingReporter quiet;
  RecordingReporter talkative;
  RecordingReporter& reporter = debugTexts ? talkative : quiet;
  TestHost host;
  VirtualMemory image;
  HBZVirtualMachine machine;
  std::string numeric(SCRIPT_TEXT_MAX, '\0');
  Outcome outcome;
  Assembler().Start(&reporter, intermediate.c_str(), numeric.data(), static_cast<std::uint32_t>(numeric.size()));
  if (!Loader().Load(&reporter, numeric.c_str(), static_cast<std::uint32_t>(numeric.size()), &image, &host) ||
      !machine.Init(&reporter, &image) || !machine.PrepareStack()) {
    ADD_FAILURE() << "not loaded: " << intermediate;
    return outcome;
  }
  machine.SetFusion(fusion);
  machine.SetStepBudget(budget);
  VmSegment& stack = *image.StackSegment();
  if (arguments) arguments(stack);
  reporter.Clear();
  outcome.result = machine.Execute(&host, "f");
  outcome.logs = reporter.Texts(SCRIPT_REPORT_LOG);
  outcome.debugTexts = reporter.Texts(SCRIPT_REPORT_DEBUG);
  outcome.sp = stack.GetSP();
  const HBZVirtualMachine::Registers& r = machine.WorkRegisters();
  outcome.registers.append(reinterpret_cast<const char*>(&r.addressU1), 16);
  outcome.registers.append(reinterpret_cast<const char*>(&r.valueU1), 1);
  outcome.registers.append(reinterpret_cast<const char*>(&r.valueU2), 2);
  outcome.registers.append(reinterpret_cast<const char*>(&r.valueS4), 4);
  outcome.registers.append(reinterpret_cast<const char*>(&r.valueF4), 8);
  const unsigned char* bytes = stack.AddressAt(0);
  if (bytes != nullptr) outcome.stack.assign(reinterpret_cast<const char*>(bytes), stack.BufferSize());
  return outcome;
}

void ExpectSame(const Outcome& fused, const Outcome& single, const std::string& what) {
  EXPECT_EQ(fused.result, single.result) << what;
  EXPECT_EQ(fused.logs, single.logs) << what;
  EXPECT_EQ(fused.debugTexts, single.debugTexts) << what;
  EXPECT_EQ(fused.sp, single.sp) << what;
  EXPECT_TRUE(fused.registers == single.registers) << "work registers differ: " << what;
  EXPECT_TRUE(fused.stack == single.stack) << "stack bytes differ: " << what;
}

// Runs fused and one at a time, with and without debugger texts.
void ExpectFusedAsSingle(const std::string& intermediate, const Arguments& arguments, std::uint64_t budget = 0) {
  for (bool debugTexts : {false, true}) {
    const Outcome fused = RunOnce(intermediate, arguments, true, debugTexts, budget);
    const Outcome single = RunOnce(intermediate, arguments, false, debugTexts, budget);
    ExpectSame(fused, single,
               intermediate + (debugTexts ? " (debugger texts)" : "") + " budget " + std::to_string(budget));
  }
}

// The IntermediateCode the engine's compiler makes of a script text.
std::string Compiled(const char* source) {
  RecordingReporter reporter;
  TestHost host;
  ScriptEngineFacade facade(&host, &reporter);
  facade.SetSource(source);
  EXPECT_TRUE(facade.Prepare()) << source;
  return facade.Engine()->IntermediateCode();
}

const char* const SCRIPTS[] = {
    // Long loops, comparisons of every kind, assignments of locals and literals.
    "void f(long n, long *r) { long i = 0; long s = 1; long t = 0;\r\n"
    " while (i < n) { i = i + 1; s = s * 3 - i; t = 7; }\r\n"
    " if (s >= 5) t = t + 1; else t = t - 1; if (s <= i) t = t + 2; else t = t - 1;\r\n"
    " if (i == n) t = t + 4; else t = t - 1; if (i != 3) t = t + 8; else t = t - 1;\r\n"
    " if (3 < n) t = t + 16; else t = t - 1; if (n > i) t = t + 32; else t = t - 1; r = s + t; }",
    // Floats, NaN in every comparison, a chain with a division.
    "void f(long n, long *r) { float x = 0.0; float z = 0.0; float q = 0.0; long k = 0;\r\n"
    " q = z / z; x = x + 1.5 * 2.0 / 4.0 - 0.25;\r\n"
    " if (q < 1.0) k = k + 1; else k = k - 1; if (q == q) k = k + 2; else k = k - 1;\r\n"
    " if (q != q) k = k + 4; else k = k - 1; if (q >= x) k = k + 8; else k = k - 1;\r\n"
    " if (x <= 0.5) k = k + 16; else k = k - 1; if (x > -1.0) k = k + 32; else k = k - 1;\r\n"
    " if (x < z) k = k + 64; else k = k - 1; r = k; }",
    // One- and two-byte values.
    "void f(long n, long *r) { char c = 200; short s = 60000; long t = 0;\r\n"
    " t = c + s; if (c > 100) t = t + 1; else t = 0; s = s + 1; c = c * 2; r = t + s + c; }",
    // Runtime calls in a loop.
    "runtime TestSum(long a, long b, long *out);\r\n"
    "void f(long n, long *r) { long i = 0; while (i < n) { TestSum(i, 7, r); i = i + 1; } }",
    // Calls and recursion.
    "void g(long *r, long k) { long j = 0; j = k - 1; if (k > 0) { r = r + k; g(r, j); } else r = r * 2; }\r\n"
    "void f(long n, long *r) { g(r, n); }",
};

TEST(FusedStepsTest, CompiledScriptsRunAsTheirInstructions) {
  for (const char* source : SCRIPTS) {
    const std::string intermediate = Compiled(source);
    for (std::int32_t n : {0, 1, 5}) ExpectFusedAsSingle(intermediate, CellAndNumber(n));
  }
}

TEST(FusedStepsTest, EveryStepBudgetEndsAtTheSameInstruction) {
  const std::string intermediate = Compiled(SCRIPTS[0]);
  const Outcome unlimited = RunOnce(intermediate, CellAndNumber(3), true, false);
  EXPECT_EQ(unlimited.result, 1);
  for (std::uint64_t budget = 1; budget < 200; ++budget) {
    const Outcome fused = RunOnce(intermediate, CellAndNumber(3), true, false, budget);
    const Outcome single = RunOnce(intermediate, CellAndNumber(3), false, false, budget);
    ExpectSame(fused, single, "budget " + std::to_string(budget));
    if (fused.result == 0) {
      EXPECT_EQ(fused.logs.back(),
                "HBZVirtualMachine::Execute() step budget of " + std::to_string(budget) + " instructions spent");
    }
  }
  // An endless loop ends with the budget.
  const Outcome endless = RunOnce(Compiled("void f(long n, long *r) { while (1) { n = n + 1; } }"),
                                  CellAndNumber(0), true, false, 100000);
  EXPECT_EQ(endless.result, 0);
}

std::string Program(const std::string& body, const char* stackMax = "") {
  return std::string(SCRIPT_HEADER) + stackMax + "FUNCENTRYPOINT f\n" + body + "RET\n";
}

// The fused sequences one after the other on a stack so small that one of
// their pushes fails, at every depth.
TEST(FusedStepsTest, StackOverflowInsideAFusedSequence) {
  const std::string sequences =
      "PUSH_V_ADDR 12\nPUSH_V_ADDR 12\nCVT_A2V_S4\nLIT_S4 1\nADD_S4\nMOV_V2A_S4\n"
      "PUSH_V_ADDR 12\nCVT_A2V_S4\nLIT_S4 5\nCMP_LT_S4\nGOTO_FALSE E1\nLABEL E1\n"
      "PUSH_V_ADDR 12\nCVT_A2V_S4\nPUSH_V_ADDR 16\nCVT_A2V_S4\nCMP_GE_S4\nGOTO_TRUE E2\nLABEL E2\n"
      "PUSH_V_ADDR 16\nPUSH_V_ADDR 16\nCVT_A2V_F4\nLIT_F4 2.5\nMUL_F4\nLIT_F4 1\nSUB_F4\nMOV_V2A_F4\n"
      "PUSH_V_ADDR 16\nCVT_A2V_F4\nLIT_F4 0.5\nADD_F4\nLIT_F4 9\nCMP_GT_F4\nGOTO_FALSE E3\nLABEL E3\n"
      "PUSH_V_ADDR 12\nCVT_A2V_U1\nPUSH_V_ADDR 12\nCVT_A2V_U2\nPUSH_V_ADDR 12\nCVT_A2V_S4\nLIT_S4 3\nMUL_S4\n";
  for (int fill = 940; fill <= 990; ++fill) {
    ExpectFusedAsSingle(Program("INC_SP " + std::to_string(fill) + "\n" + sequences, "STACK_MAX 1000\n"), nullptr);
  }
}

// Positions that the single instructions refuse (negative, above the stack
// pointer, beyond the limit) and positions at the stack pointer itself,
// where a load reads the address word just pushed.
TEST(FusedStepsTest, RefusedAndEdgePositionsInsideAFusedSequence) {
  const char* const bodies[] = {
      "PUSH_V_ADDR -100\nCVT_A2V_S4\nLIT_S4 1\nCMP_LT_S4\nGOTO_FALSE E\nLABEL E\n",
      "INC_SP 4\nPUSH_V_ADDR 5000\nCVT_A2V_S4\nPUSH_V_ADDR 12\nCVT_A2V_S4\nCMP_S4\nGOTO_TRUE E\nLABEL E\n",
      "INC_SP 4\nPUSH_V_ADDR 12\nCVT_A2V_S4\nPUSH_V_ADDR 5000\nCVT_A2V_S4\nCMP_S4\nGOTO_TRUE E\nLABEL E\n",
      "INC_SP 4\nPUSH_V_ADDR 12\nPUSH_V_ADDR 5000\nCVT_A2V_S4\nLIT_S4 2\nADD_S4\nMOV_V2A_S4\n",
      "INC_SP 4\nPUSH_V_ADDR 3000000\nPUSH_V_ADDR 12\nCVT_A2V_S4\nLIT_S4 2\nADD_S4\nMOV_V2A_S4\n",
      "INC_SP 8\nPUSH_V_ADDR -2000\nLIT_F4 2\nMOV_V2A_F4\nPUSH_V_ADDR 9000\nCVT_A2V_F4\nLIT_F4 1\nADD_F4\n",
      "PUSH_V_ADDR 12\nCVT_A2V_S4\nPUSH_V_ADDR 16\nCVT_A2V_S4\nCMP_LT_S4\nGOTO_FALSE E\nLABEL E\n",
      "PUSH_V_ADDR 12\nPUSH_V_ADDR 16\nCVT_A2V_S4\nLIT_S4 1\nADD_S4\nMOV_V2A_S4\n",
      "PUSH_V_ADDR 12\nPUSH_V_ADDR 16\nCVT_A2V_F4\nLIT_F4 1\nADD_F4\nMOV_V2A_F4\n",
      "PUSH_V_ADDR 12\nCVT_A2V_F4\nPUSH_V_ADDR 20\nCVT_A2V_F4\nCMP_NE_F4\nGOTO_FALSE E\nLABEL E\n",
      "PUSH_V_ADDR 12\nCVT_A2V_U1\nPUSH_V_ADDR 12\nCVT_A2V_U2\n",
      "LIT_S4 4\nADD_S4\nLIT_F4 2\nMUL_F4\nCMP_LT_S4\nGOTO_FALSE E\nLABEL E\n",  // an empty stack
      "CALL_RTS TestSum\nDEC_SP 12\nDEC_SP 4\n",
      // An assignment and the comparison after it, with the target above the
      // stack pointer (where the pair leaves its own bytes) and below it.
      "PUSH_V_ADDR 20\nPUSH_V_ADDR 0\nCVT_A2V_S4\nLIT_S4 1\nADD_S4\nMOV_V2A_S4\n"
      "PUSH_V_ADDR 0\nCVT_A2V_S4\nLIT_S4 5\nCMP_LT_S4\nGOTO_FALSE E\nLABEL E\n",
      "PUSH_V_ADDR 16\nPUSH_V_ADDR 0\nCVT_A2V_S4\nLIT_S4 1\nSUB_S4\nMOV_V2A_S4\n"
      "PUSH_V_ADDR 4\nCVT_A2V_S4\nPUSH_V_ADDR 0\nCVT_A2V_S4\nCMP_GT_S4\nGOTO_TRUE E\nLABEL E\n",
      "PUSH_V_ADDR 4\nPUSH_V_ADDR 0\nCVT_A2V_S4\nLIT_S4 1\nMUL_S4\nMOV_V2A_S4\n"
      "PUSH_V_ADDR 4\nCVT_A2V_S4\nPUSH_V_ADDR 12\nCVT_A2V_S4\nCMP_NE_S4\nGOTO_TRUE E\nLABEL E\n",
  };
  for (const char* body : bodies) ExpectFusedAsSingle(Program(body), CellAndNumber(4));
}

}  // namespace

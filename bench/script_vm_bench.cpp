// The script machine on three hand-written loops (IntermediateCode as the
// compiler writes it): counting, floating-point arithmetic, and a runtime
// call per iteration. Items are loop iterations.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/counting_host.h"
#include "script/assembler.h"
#include "script/loader.h"
#include "script/runtime_host.h"
#include "script/script_reporter.h"
#include "script/virtual_machine.h"
#include "script/virtual_memory.h"
#include "script/vm_segment.h"

namespace {

// Runs hand-assembled script loops on the virtual machine to show its cost per loop iteration.
// Loop() writes the text of one function, and Program assembles all three functions into numeric
// code, loads that into an image and attaches the machine to it. RunLoop() then calls Program::Run
// with a function name and a count, and each run needs a freshly prepared stack before its
// argument is pushed. The reporter refuses every message, so reporting adds almost nothing to the
// time.
class QuietReporter : public ScriptReporter {
 public:
  bool Report(std::uint32_t, const char*, std::uint32_t, void*) override { return false; }
};

const char* const HEADER =
    "VER 20011230   //version control string\nDATA_MAX 10000 \nAUTHOR unknown\nCOMPANY unknown\n";

// loop(long n): long i = 0; while (i < n) { <body> i = i + 1; }. Labels are
// program-wide, so each loop's carry its function's name.
std::string Loop(const char* name, const char* setup, const char* body) {
  const std::string loop = std::string("LOOP_") + name;
  const std::string exit = std::string("EXIT_") + name;
  // The argument n is addressed at -4 and the local i at 12. The setup runs once before the label,
  // and the test comes before the body, so n = 0 skips the body. In the increment the first
  // PUSH_V_ADDR 12 stays as the target of the store and the second is turned into the value: i = 4
  // becomes 4 + 1 and 5 is written back.
  return std::string("FUNCENTRYPOINT ") + name + "\nINC_SP 4\nPUSH_V_ADDR 12\nLIT_S4 0\nMOV_V2A_S4\n" + setup +
         "LABEL " + loop + "\nPUSH_V_ADDR 12\nCVT_A2V_S4\nPUSH_V_ADDR -4\nCVT_A2V_S4\nCMP_LT_S4\nGOTO_FALSE " + exit +
         "\n" + body + "PUSH_V_ADDR 12\nPUSH_V_ADDR 12\nCVT_A2V_S4\nLIT_S4 1\nADD_S4\nMOV_V2A_S4\nGOTO " + loop +
         "\nLABEL " + exit + "\nRET\n";
}

class Program {
 public:
  explicit Program(const std::string& intermediate) : numeric_(SCRIPT_TEXT_MAX, '\0') {
    Assembler().Start(&reporter_, intermediate.c_str(), numeric_.data(), static_cast<std::uint32_t>(numeric_.size()));
    // The && order matters: the machine is initialised only on an image that loaded, and ok_ keeps
    // the joint result for Run.
    ok_ = Loader().Load(&reporter_, numeric_.c_str(), static_cast<std::uint32_t>(numeric_.size()), &image_, &host_) &&
          machine_.Init(&reporter_, &image_);
  }
  // The stack is prepared first and n pushed after it, as the four-byte argument of the entry
  // function. Only a result of 1 from Execute counts as success.
  bool Run(const char* entry, std::int32_t n) {
    if (!ok_ || !machine_.PrepareStack()) return false;
    image_.StackSegment()->Push(&n, 4);
    return machine_.Execute(&host_, entry) == 1;
  }
  CountingHost& Host() { return host_; }

 private:
  // The reporter, host and image are declared before the machine, so they outlive it on
  // destruction.
  QuietReporter reporter_;
  CountingHost host_;
  VirtualMemory image_;
  HBZVirtualMachine machine_;
  std::string numeric_;
  bool ok_ = false;
};

// Built on first use and shared by the three benchmarks.
Program& Programs() {
  static Program program(std::string(HEADER) + Loop("count", "", "") +
                         // float x at 16: x = x * 1.000001 + 0.5
                         Loop("floats", "INC_SP 8\nPUSH_V_ADDR 16\nLIT_F4 1.0\nMOV_V2A_F4\n",
                              "PUSH_V_ADDR 16\nPUSH_V_ADDR 16\nCVT_A2V_F4\nLIT_F4 1.000001\nMUL_F4\nLIT_F4 0.5\n"
                              "ADD_F4\nMOV_V2A_F4\n") +
                         Loop("calls", "", "CALL_RTS Count\nDEC_SP 4\n"));
  return program;
}

void RunLoop(benchmark::State& state, const char* entry) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    if (!Programs().Run(entry, n)) state.SkipWithError("the script run failed");
  }
  // Each pass counts as n items, so 3 passes with n = 1000000 report 3000000 loop iterations.
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_ScriptCountingLoop(benchmark::State& state) { RunLoop(state, "count"); }
void BM_ScriptFloatLoop(benchmark::State& state) { RunLoop(state, "floats"); }
void BM_ScriptRuntimeCallLoop(benchmark::State& state) { RunLoop(state, "calls"); }

BENCHMARK(BM_ScriptCountingLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptFloatLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptRuntimeCallLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

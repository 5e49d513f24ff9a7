// The whole script engine on a script text: precompiler (with an include
// file in the program folder), compiler, assembler, loader and a run of a
// few entries through a small runtime host, each run bounded by a step
// budget so that endless loops end.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/program_folder.h"
#include "script/runtime_host.h"
#include "script/script_engine.h"
#include "script/script_reporter.h"
#include "script/virtual_machine.h"
#include "script/virtual_memory.h"
#include "script/vm_segment.h"

namespace {

// Takes every report. Wants the debugger texts or not (as the kernel's
// reporter with script debugging on or off), by the input: the machine then
// passes over DBG_INFO records or not, and fuses other sequences.
class FuzzReporter : public ScriptReporter {
 public:
  bool Report(std::uint32_t, const char* text, std::uint32_t, void*) override {
    if (text != nullptr) volume += std::strlen(text);
    return false;
  }
  bool WantsDebugTexts() const override { return debugTexts; }
  std::size_t volume = 0;
  bool debugTexts = true;
};

// Sum(long a, long b, long *out), Text(char *text), Count(): runtime
// functions that follow the calling convention, reading what they are given.
class FuzzHost : public RuntimeHost {
 public:
  bool IsRuntimeFunction(const char* name) override {
    return std::strcmp(name, "Sum") == 0 || std::strcmp(name, "Text") == 0 || std::strcmp(name, "Count") == 0;
  }
  bool CallRuntimeFunction(ScriptReporter*, const char* name, VirtualMemory* image) override {
    VmSegment* stack = image->StackSegment();
    if (stack == nullptr) return false;
    if (std::strcmp(name, "Sum") == 0) {
      std::int32_t out = 0, b = 0, a = 0;
      stack->Pop(&out, 4);
      stack->Pop(&b, 4);
      stack->Pop(&a, 4);
      std::int32_t value = 0;
      stack->GetAt(&value, 4, out);
      value = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
      stack->SetAt(&value, 4, out);
      stack->Push(&a, 4);
      stack->Push(&b, 4);
      stack->Push(&out, 4);
    } else if (std::strcmp(name, "Text") == 0) {
      ScriptStringArg text;
      text.Pop(stack);
      if (text.text != nullptr) length += strnlen(text.text, text.room);
      text.PushBack(stack);
    } else if (std::strcmp(name, "Count") != 0) {
      return false;
    }
    const std::uint32_t result = 0;
    stack->Push(&result, 4);
    return true;
  }
  std::size_t length = 0;
};

struct Engine {
  Engine() : facade(&host, &reporter) {
    char pattern[] = "/tmp/quoll-fuzz-script-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
      SetProgramFolder(pattern);
      const std::string include = std::string(pattern) + "/inc.c";
      if (std::FILE* out = std::fopen(include.c_str(), "wb")) {
        std::fputs("long g = 3;\r\nvoid inc(long *r) { r = r + g; }\r\n", out);
        std::fclose(out);
      }
    }
  }
  FuzzReporter reporter;
  FuzzHost host;
  ScriptEngineFacade facade;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  static Engine engine;
  engine.reporter.debugTexts = (size & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine.facade.SetSource(text.c_str());
  if (!engine.facade.Prepare()) return 0;
  for (const char* entry : {"f", "g", "SysOnFormLoad"}) {
    if (!engine.facade.Prepare()) return 0;
    engine.facade.Engine()->Machine()->SetStepBudget(100000);
    VmSegment* stack = engine.facade.GetStackSegment();
    const std::int32_t zero = 0;
    const std::int32_t cell = stack->Push(&zero, 4);
    const std::int32_t n = 3;
    stack->Push(&n, 4);
    stack->Push(&cell, 4);
    stack->PushStringArg("Feld1");
    engine.facade.Run(entry);
    std::int32_t result = 0;
    stack->GetAt(&result, 4, cell);
  }
  return 0;
}

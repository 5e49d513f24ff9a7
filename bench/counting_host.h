#pragma once
// The runtime host of the script benchmarks: one runtime function, Count(),
// that counts its calls and returns 0.
#include <cstdint>
#include <cstring>

#include "script/runtime_host.h"
#include "script/script_reporter.h"
#include "script/virtual_memory.h"
#include "script/vm_segment.h"

class CountingHost : public RuntimeHost {
 public:
  bool IsRuntimeFunction(const char* name) override { return std::strcmp(name, "Count") == 0; }
  bool CallRuntimeFunction(ScriptReporter*, const char* name, VirtualMemory* image) override {
    if (std::strcmp(name, "Count") != 0) return false;
    ++calls;
    const std::uint32_t result = 0;
    image->StackSegment()->Push(&result, 4);
    return true;
  }
  long calls = 0;
};

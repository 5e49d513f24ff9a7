/*
 * Serves zeroed heap blocks from calloc, with a process-wide countdown that tests set to make one
 * allocation fail.
 */
#include "script/script_memory.h"

#include <cstdlib>

namespace {
int allocationsBeforeFailure = -1;
}  // namespace

unsigned char* ScriptAllocZeroed(std::size_t size) {
  if (allocationsBeforeFailure == 0) {
    // Switched off again, so one failure is simulated per request.
    allocationsBeforeFailure = -1;
    return nullptr;
  }
  if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
  return static_cast<unsigned char*>(std::calloc(size == 0 ? 1 : size, 1));
}

void ScriptFree(void* block) { std::free(block); }

void ScriptFailAllocationAfter(int count) { allocationsBeforeFailure = count; }

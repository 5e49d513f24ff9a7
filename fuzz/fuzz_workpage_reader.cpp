// A form file as the form reader, the add-a-file reader and the subset reader
// see it: every record is created (as an object of its registered kind) or
// handed to the form-wide records.
#include <cstddef>
#include <cstdint>

#include "files/workpage.h"
#include "fuzz/kernel_setup.h"
#include "kernel/kernel.h"
#include "objects/object_kinds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Every registered kind reads its records here.
  static const bool registered = (RegisterObjectKinds(), true);
  (void)registered;
  FuzzKernelReset();
  ReviveWorkpageBytes(data, size, 0);
  FuzzKernelReset();
  g_kernel->currentPage = 1;
  ReviveWorkpageBytes(data, size, 1);
  FuzzKernelReset();
  InsertSubsetBytes(data, size);
  // What was read is written again, as a save would.
  for (int i = 0; i < g_kernel->selection.count; ++i) {
    const MemBlock copy = WriteObjectToBlock(g_kernel->Object(g_kernel->selection.entries[i].id));
    if (copy) MemBlockFree(copy);
  }
  FuzzKernelReset();
  return 0;
}

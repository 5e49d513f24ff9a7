// Command strings "target@cmd@p1@p2@p3" as form objects, MENUCMD settings
// and scripts carry them: parsed, then sent and posted through the pointer
// gate to the kernel with its real handlers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/kernel_setup.h"
#include "kernel/bus.h"
#include "kernel/kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 512) return 0;
  FuzzKernelReset();
  // The first byte: how much room the text has beyond its terminator, for
  // the rewrite of old handler ids in place.
  const std::size_t spare = data[0] % 16;
  std::vector<char> text(size - 1 + 1 + spare, '\0');
  std::memcpy(text.data(), data + 1, size - 1);
  CommandRec rec;
  if (!ParseCommandString(text.data(), text.size(), &rec)) return 0;
  SendCommandFromData(0, rec.target, rec.cmd, rec.p1, rec.p2, rec.p3);
  PostCommandFromData(0, rec.target, rec.cmd, rec.p1, rec.p2, rec.p3);
  DrainQueue();
  FuzzKernelReset();
  return 0;
}

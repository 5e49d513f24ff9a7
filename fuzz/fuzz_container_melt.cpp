// The container melt as outside data reaches it (key files, a form's key, a
// received carrier): the input is the frozen block. A block that melts must
// read, freeze and melt again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/memblock.h"
#include "transmit/container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const MemBlock block = MemBlockAlloc(static_cast<std::uint32_t>(size), 0, 0);
  if (block == 0) return 0;
  if (size > 0) std::memcpy(MemBlockLock(block, 0), data, size);
  MemBlockUnlock(block, 0);

  ContainerC container("fuzz", "CONTAINER");
  if (container.Melt(block, 1) == 0) return 0;
  char text[64];
  std::uint32_t kind = 0;
  container.GetString("HBZTEU.INFO.TYPE", text, sizeof text, &kind);
  MemBlock value = 0;
  if (container.GetBlock("HBZTEU.CERTS.CERT1.N", &value, &kind) != 0) MemBlockFree(value);
  container.SetString("HBZTEU.FUZZ.KEY", "value");

  std::uint32_t total = 0;
  const MemBlock frozen = container.Freeze(&total);
  if (frozen == 0) return 0;
  ContainerC again("fuzz", "CONTAINER");
  if (again.Melt(frozen, 1) == 0) __builtin_trap();  // our own freeze must melt
  return 0;
}

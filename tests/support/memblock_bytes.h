#pragma once
// Memory blocks to and from plain bytes, for tests that hand blocks in or
// look at what came back.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/memblock.h"

// A new block holding bytes; 0 when none could be allocated.
inline MemBlock BlockOf(std::string_view bytes) {
  const MemBlock block = MemBlockAlloc(static_cast<std::uint32_t>(bytes.size()), 0, 0);
  if (block == 0) return 0;
  if (!bytes.empty()) std::memcpy(MemBlockLock(block, 0), bytes.data(), bytes.size());
  MemBlockUnlock(block, 0);
  return block;
}

inline MemBlock BlockOf(const std::vector<std::uint8_t>& bytes) {
  return BlockOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The bytes a block holds; empty for a block that does not lock.
inline std::string BlockBytes(MemBlock block) {
  std::uint32_t size = 0;
  const auto* data = static_cast<const char*>(MemBlockLock(block, 0, &size));
  std::string bytes = data != nullptr ? std::string(data, size) : std::string();
  MemBlockUnlock(block, 0);
  return bytes;
}

#include "transmit/container_crc.h"

#include <array>

namespace {

constexpr std::uint32_t kGenerator = 0x01864CFB;

// Entry 1 is the generator; each power of two is the one before shifted left
// and reduced at bit 24, and entry i + j = entry i XOR entry j below it.
std::array<std::uint32_t, 256> BuildTable() {
  std::array<std::uint32_t, 256> table{};
  table[1] = kGenerator;
  std::uint32_t h = kGenerator;
  for (int i = 2; i < 256; i <<= 1) {
    h <<= 1;
    if ((h & (1u << 24)) != 0) h ^= kGenerator;
    for (int j = 0; j < i; ++j) table[i + j] = table[j] ^ h;
  }
  return table;
}

const std::array<std::uint32_t, 256>& Table() {
  static const std::array<std::uint32_t, 256> table = BuildTable();
  return table;
}

}  // namespace

std::uint32_t ContainerCrc(std::uint32_t start, const void* bytes, std::size_t count) {
  const std::array<std::uint32_t, 256>& table = Table();
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::uint32_t crc = start;
  for (std::size_t i = 0; i < count; ++i) crc = (crc << 8) ^ table[((crc >> 16) & 0xFF) ^ p[i]];
  return crc;
}

std::uint32_t ContainerCrcTableEntry(int i) { return Table()[static_cast<std::size_t>(i) & 0xFF]; }

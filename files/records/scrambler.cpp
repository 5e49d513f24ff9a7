#include "files/records/scrambler.h"

#include <array>

namespace {

// The table is generated at compile time from a fixed seed by xorshift32;
// a known-answer test pins its content, because every scrambled record ever
// written depends on it.
constexpr std::array<std::uint8_t, SCRAMBLE_TABLE_SIZE> MakeTable() {
  std::array<std::uint8_t, SCRAMBLE_TABLE_SIZE> table{};
  std::uint32_t x = 0x51A7C0DEu;
  for (auto& entry : table) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    entry = static_cast<std::uint8_t>(x >> 24);
  }
  return table;
}

constexpr std::array<std::uint8_t, SCRAMBLE_TABLE_SIZE> kTable = MakeTable();

// Five different strides below 1024, the same in both directions.
constexpr std::size_t kStrides[5] = {997, 211, 37, 13, 5};

void Apply(std::uint8_t* bytes, std::size_t length) {
  std::size_t pos[5] = {0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] ^= static_cast<std::uint8_t>(kTable[pos[0]] ^ kTable[pos[1]] ^ kTable[pos[2]] ^
                                          kTable[pos[3]] ^ kTable[pos[4]]);
    for (int k = 0; k < 5; ++k) {
      pos[k] += kStrides[k];
      // After a wrap a position restarts at 0 (not reduced modulo 1024).
      if (pos[k] >= SCRAMBLE_TABLE_SIZE) pos[k] = 0;
    }
  }
}

}  // namespace

int Scrambler::Scramble(std::uint8_t* bytes, std::size_t length) const {
  if (length > 0) Apply(bytes, length);
  return 1;
}

int Scrambler::Unscramble(std::uint8_t* bytes, std::size_t length) const {
  // Exclusive or with the same five entries undoes the scrambling (their
  // order does not matter).
  if (length > 0) Apply(bytes, length);
  return 1;
}

std::uint8_t Scrambler::TableEntry(std::size_t index) {
  return index < SCRAMBLE_TABLE_SIZE ? kTable[index] : 0;
}

#include "records/scrambler.h"

#include <array>
#include <cstring>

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

// The five table positions of one body position. A position advances by its
// stride and restarts at 0 (not reduced modulo 1024) once it reaches 1024, so
// it repeats every (1023 / stride + 1) bytes: at body position i it stands at
// (i mod that period) * stride.
struct Positions {
  std::size_t pos[5] = {0, 0, 0, 0, 0};

  constexpr explicit Positions(std::size_t start) {
    for (int k = 0; k < 5; ++k) pos[k] = (start % ((SCRAMBLE_TABLE_SIZE - 1) / kStrides[k] + 1)) * kStrides[k];
  }
  constexpr std::uint8_t Key() const {
    return static_cast<std::uint8_t>(kTable[pos[0]] ^ kTable[pos[1]] ^ kTable[pos[2]] ^ kTable[pos[3]] ^
                                     kTable[pos[4]]);
  }
  constexpr void Advance() {
    for (int k = 0; k < 5; ++k) {
      pos[k] += kStrides[k];
      if (pos[k] >= SCRAMBLE_TABLE_SIZE) pos[k] = 0;
    }
  }
};

// The keystream of the first SCRAMBLE_KEYSTREAM_SIZE body positions, built
// once, at the first use (thread-safe local static).
std::array<std::uint8_t, SCRAMBLE_KEYSTREAM_SIZE> MakeKeystream() {
  std::array<std::uint8_t, SCRAMBLE_KEYSTREAM_SIZE> keys{};
  Positions at(0);
  for (auto& key : keys) {
    key = at.Key();
    at.Advance();
  }
  return keys;
}

const std::uint8_t* Keystream() {
  static const std::array<std::uint8_t, SCRAMBLE_KEYSTREAM_SIZE> keys = MakeKeystream();
  return keys.data();
}

// to[i] = from[i] ^ key[i] for i < length, eight bytes at a time; to may be from.
void XorBytes(const std::uint8_t* from, std::uint8_t* to, const std::uint8_t* key, std::size_t length) {
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word = 0, mask = 0;
    std::memcpy(&word, from + i, 8);
    std::memcpy(&mask, key + i, 8);
    word ^= mask;
    std::memcpy(to + i, &word, 8);
  }
  for (; i < length; ++i) to[i] = static_cast<std::uint8_t>(from[i] ^ key[i]);
}

// Bytes at body positions position .. position + length - 1.
void Apply(const std::uint8_t* from, std::uint8_t* to, std::size_t length, std::size_t position) {
  std::size_t done = 0;
  if (position < SCRAMBLE_KEYSTREAM_SIZE) {
    done = length < SCRAMBLE_KEYSTREAM_SIZE - position ? length : SCRAMBLE_KEYSTREAM_SIZE - position;
    XorBytes(from, to, Keystream() + position, done);
  }
  if (done == length) return;
  // Positions past the precomputed keystream step the five positions.
  Positions at(position + done);
  for (std::size_t i = done; i < length; ++i) {
    to[i] = static_cast<std::uint8_t>(from[i] ^ at.Key());
    at.Advance();
  }
}

}  // namespace

int Scrambler::Scramble(std::uint8_t* bytes, std::size_t length) const {
  if (length > 0) Apply(bytes, bytes, length, 0);
  return 1;
}

int Scrambler::Unscramble(std::uint8_t* bytes, std::size_t length) const {
  // Exclusive or with the same five entries undoes the scrambling (their
  // order does not matter).
  if (length > 0) Apply(bytes, bytes, length, 0);
  return 1;
}

int Scrambler::ScrambleCopy(const std::uint8_t* from, std::uint8_t* to, std::size_t length,
                            std::size_t position) const {
  if (length > 0) Apply(from, to, length, position);
  return 1;
}

std::uint8_t Scrambler::TableEntry(std::size_t index) {
  return index < SCRAMBLE_TABLE_SIZE ? kTable[index] : 0;
}

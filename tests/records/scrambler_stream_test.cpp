// The scrambler's precomputed keystream against the format's own definition:
// five table positions stepping by their strides, byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "records/scrambler.h"

namespace {

// The stored form as the format defines it, one position after the other.
void ScrambleByDefinition(std::uint8_t* bytes, std::size_t length) {
  const std::size_t strides[5] = {997, 211, 37, 13, 5};
  std::size_t pos[5] = {0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t key = 0;
    for (int k = 0; k < 5; ++k) key ^= Scrambler::TableEntry(pos[k]);
    bytes[i] ^= key;
    for (int k = 0; k < 5; ++k) {
      pos[k] += strides[k];
      if (pos[k] >= SCRAMBLE_TABLE_SIZE) pos[k] = 0;
    }
  }
}

std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
  return bytes;
}

// Lengths around the word size, the table size, the end of the precomputed
// keystream and the period of the whole keystream (453,460 bytes).
const std::size_t kLengths[] = {1,     7,     8,     9,     63,    1024,  1025,  4097,
                                SCRAMBLE_KEYSTREAM_SIZE - 1,       SCRAMBLE_KEYSTREAM_SIZE,
                                SCRAMBLE_KEYSTREAM_SIZE + 1,       SCRAMBLE_KEYSTREAM_SIZE + 13,
                                3 * SCRAMBLE_KEYSTREAM_SIZE + 5,   453460 + 100};
// Start addresses off the word boundary by each amount.
const std::size_t kOffsets[] = {0, 1, 3, 7};

}  // namespace

TEST(ScramblerStream, TheFastPathGivesTheBytesOfTheDefinitionForEveryLengthAndOffset) {
  for (std::size_t length : kLengths) {
    for (std::size_t offset : kOffsets) {
      SCOPED_TRACE(::testing::Message() << "length " << length << ", offset " << offset);
      const std::vector<std::uint8_t> plain = Pattern(length);
      std::vector<std::uint8_t> expected = plain;
      ScrambleByDefinition(expected.data(), length);

      std::vector<std::uint8_t> buffer(offset + length + 3, 0xEE);
      std::copy(plain.begin(), plain.end(), buffer.begin() + offset);
      Scrambler().Scramble(buffer.data() + offset, length);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin() + offset));
      // Nothing around the bytes is touched.
      for (std::size_t i = 0; i < offset; ++i) ASSERT_EQ(buffer[i], 0xEE);
      for (std::size_t i = offset + length; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE);

      Scrambler().Unscramble(buffer.data() + offset, length);
      ASSERT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin() + offset));
    }
  }
}

TEST(ScramblerStream, ABodyScrambledInPiecesAtTheirPositionsGivesTheBytesOfTheDefinition) {
  for (std::size_t length : kLengths) {
    const std::vector<std::uint8_t> plain = Pattern(length);
    std::vector<std::uint8_t> expected = plain;
    ScrambleByDefinition(expected.data(), length);
    // Pieces that end and start before, at and past the precomputed keystream.
    const std::size_t splits[] = {1, 7, length / 3, SCRAMBLE_KEYSTREAM_SIZE - 3, SCRAMBLE_KEYSTREAM_SIZE,
                                  SCRAMBLE_KEYSTREAM_SIZE + 9, length - 1};
    for (std::size_t split : splits) {
      if (split == 0 || split >= length) continue;
      SCOPED_TRACE(::testing::Message() << "length " << length << ", split at " << split);
      // Source and target off the word boundary by different amounts.
      std::vector<std::uint8_t> source(length + 1), target(length + 5);
      std::copy(plain.begin(), plain.end(), source.begin() + 1);
      Scrambler().ScrambleCopy(source.data() + 1, target.data() + 5, split, 0);
      Scrambler().ScrambleCopy(source.data() + 1 + split, target.data() + 5 + split, length - split, split);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), target.begin() + 5));
      ASSERT_TRUE(std::equal(plain.begin(), plain.end(), source.begin() + 1));  // the source stays
    }
  }
}

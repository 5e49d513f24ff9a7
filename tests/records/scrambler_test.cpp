// The record scrambler: its stored form is part of the file format, so the
// keystream is pinned; scrambling twice restores the bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "records/scrambler.h"

namespace {

std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  return bytes;
}

// FNV-1a over the bytes, to pin a long keystream in one number.
std::uint32_t Fnv(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t h = 2166136261u;
  for (std::uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

}  // namespace

TEST(Scrambler, ScramblingAndUnscramblingRestoresTheBytes) {
  // Lengths around the table size and its multiples, where the positions wrap.
  for (std::size_t n : {1u, 2u, 5u, 1023u, 1024u, 1025u, 3000u, 70001u}) {
    SCOPED_TRACE(n);
    const std::vector<std::uint8_t> plain = Pattern(n);
    std::vector<std::uint8_t> bytes = plain;
    EXPECT_EQ(Scrambler().Scramble(bytes.data(), bytes.size()), 1);
    EXPECT_NE(bytes, plain);
    EXPECT_EQ(Scrambler().Unscramble(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(bytes, plain);
    // Exclusive or is its own inverse: scrambling twice restores as well.
    Scrambler().Scramble(bytes.data(), bytes.size());
    Scrambler().Scramble(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, plain);
  }
}

TEST(Scrambler, ABufferOfLengthZeroIsUntouched) {
  std::uint8_t byte = 0x5A;
  EXPECT_EQ(Scrambler().Scramble(&byte, 0), 1);
  EXPECT_EQ(Scrambler().Unscramble(&byte, 0), 1);
  EXPECT_EQ(byte, 0x5A);
}

TEST(Scrambler, EveryBufferStartsTheKeystreamAfresh) {
  std::vector<std::uint8_t> a(100, 0), b(100, 0);
  Scrambler().Scramble(a.data(), 60);
  Scrambler().Scramble(a.data() + 60, 40);
  Scrambler().Scramble(b.data(), 40);
  EXPECT_EQ(std::vector<std::uint8_t>(a.begin() + 60, a.end()), std::vector<std::uint8_t>(b.begin(), b.begin() + 40));
}

// Files scrambled by any installation must read everywhere: the table and
// the strides never change. These values were taken from the scrambler once
// and pin its output.
TEST(Scrambler, TheKeystreamIsTheFixedOneOfTheFileFormat) {
  std::vector<std::uint8_t> zeros(16, 0);
  Scrambler().Scramble(zeros.data(), zeros.size());
  const std::vector<std::uint8_t> expected = {0x9E, 0x94, 0xC0, 0x21, 0x9D, 0x84, 0x17, 0xD4,
                                              0xE9, 0x95, 0xFB, 0x68, 0x3C, 0x1E, 0x49, 0x49};
  EXPECT_EQ(zeros, expected);
  // Long enough for every position to wrap (and restart at 0) many times.
  std::vector<std::uint8_t> longer(5000, 0);
  Scrambler().Scramble(longer.data(), longer.size());
  EXPECT_EQ(Fnv(longer), 0x4DE700D9u);
  EXPECT_EQ(Scrambler::TableEntry(0), 0x9E);
  EXPECT_EQ(Scrambler::TableEntry(1023), 0x71);
}

#pragma once
// Turns a record body into its stored scrambled form and back. Each byte is
// combined by exclusive or with five entries of a fixed 1024-byte table, the
// five positions advancing by strides of their own and restarting at 0 when
// they reach 1024. The table and strides are part of the file format: files
// written by one installation are read by every other, so they never change.
// Exclusive or is its own inverse: scrambling twice restores the bytes.
// Only bodies are scrambled, never the 32-byte header.
//
// The five entries depend on nothing but the byte's position in the body, so
// their exclusive or (the keystream) is computed once for the first
// SCRAMBLE_KEYSTREAM_SIZE positions, which cover every ordinary record, and
// applied eight bytes at a time; bytes past it step the five positions as the
// format defines them.
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t SCRAMBLE_TABLE_SIZE = 1024;
inline constexpr std::size_t SCRAMBLE_KEYSTREAM_SIZE = 65536;

class Scrambler {
 public:
  // Scrambles length bytes in place; length 0 does nothing. Answers 1.
  int Scramble(std::uint8_t* bytes, std::size_t length) const;
  // Restores scrambled bytes in place; length 0 does nothing. Answers 1.
  int Unscramble(std::uint8_t* bytes, std::size_t length) const;
  // Writes the scrambled (or, the same, unscrambled) form of length bytes at
  // from to to, leaving from as it is; from[0] stands at body position
  // `position`, so that a body can be done in pieces. to == from scrambles
  // in place; other overlaps are not allowed. Answers 1.
  int ScrambleCopy(const std::uint8_t* from, std::uint8_t* to, std::size_t length,
                   std::size_t position = 0) const;

  // The built-in table entry at index (0 to 1023); for tests of the format.
  static std::uint8_t TableEntry(std::size_t index);
};

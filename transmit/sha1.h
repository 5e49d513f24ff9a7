#pragma once
// SHA-1 (FIPS 180-1): the fingerprint of form snapshots, containers and
// carriers, and the digest that the diskette key signs. Streaming
// (Init, Update, Final) or in one call (HashBytes, HashBlock); the result is
// read as the 20 digest bytes, a block of them, or upper-case hexadecimal.
//
//   Sha1C sha;
//   sha.HashBlock(block, 0);
//   char text[SHA1_TEXT_SIZE];
//   sha.GetDigestText(text, sizeof text, 0);   // "DA39A3EE 5E6B4B0D ..."
#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/memblock.h"

inline constexpr std::size_t SHA1_DIGEST_SIZE = 20;
inline constexpr std::size_t SHA1_BLOCK_SIZE = 64;
// "%08X %08X %08X %08X %08X" (44 characters) and its terminator.
inline constexpr std::size_t SHA1_TEXT_SIZE = 45;
// "%08X%08X%08X%08X%08X" (40 characters) and its terminator.
inline constexpr std::size_t SHA1_COMPACT_TEXT_SIZE = 41;

class Sha1C {
 public:
  Sha1C() { Init(); }

  // The standard initial chaining values; empties the block buffer and the
  // length count.
  void Init();
  // Adds count bytes to the message.
  void Update(const void* bytes, std::size_t count);
  // Pads the message (0x80, zero bytes, its length in bits as a 64-bit
  // big-endian number) and compresses the last block or two; the chaining
  // words then hold the digest. Call Init before hashing anew.
  void Final();
  // Init, Update, Final.
  void HashBytes(const void* bytes, std::size_t count);
  // 0 for block 0 or a block that does not lock (the state is left as it
  // was). Otherwise the digest of all of the block's bytes from a fresh
  // Init, then the block is unlocked and, with freeFlag, freed; 1.
  int HashBlock(MemBlock block, int freeFlag);

  // The five chaining words as upper-case hexadecimal: with compact 0
  // "%08X %08X %08X %08X %08X" (44 characters), else without the blanks
  // (40). Never writes more than capacity - 1 characters and a terminator
  // (nothing for capacity 0).
  void GetDigestText(char* destination, std::size_t capacity, int compact) const;
  // The 20 digest bytes, each word most significant byte first.
  void GetDigest(std::span<std::uint8_t, SHA1_DIGEST_SIZE> destination) const;
  // A new 20-byte block holding the digest bytes (the caller frees it), or 0.
  MemBlock GetDigestBlock() const;

  // The compression function on one 64-byte block (big-endian words): the
  // chaining words are updated; the length count is not.
  void Transform(const std::uint8_t* block);

 private:
  std::uint32_t state_[5];
  std::uint8_t buffer_[SHA1_BLOCK_SIZE];
  // Bytes added since Init. 64 bits, so that the bit count of a message of
  // 512 MB or more is still right.
  std::uint64_t length_;
};

/*
 * Turns a byte stream into a SHA-1 digest by cutting it into 64-byte blocks for Sha1Compress and
 * keeping the remainder in a buffer between calls. The fill level of that buffer is not stored but
 * derived from the total length, so the two must change together. The digest readers only format
 * the chaining words, so they give a finished digest only after Final.
 */
#include "transmit/sha1.h"

#include <cstdio>
#include <cstring>

#include "transmit/sha1_compress.h"

void Sha1C::Init() {
  state_[0] = 0x67452301;
  state_[1] = 0xEFCDAB89;
  state_[2] = 0x98BADCFE;
  state_[3] = 0x10325476;
  state_[4] = 0xC3D2E1F0;
  std::memset(buffer_, 0, sizeof buffer_);
  length_ = 0;
}

void Sha1C::Update(const void* bytes, std::size_t count) {
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  std::size_t fill = static_cast<std::size_t>(length_ % SHA1_BLOCK_SIZE);
  length_ += count;
  if (fill > 0) {
    // Tops up a partly filled block first. With 60 bytes waiting and 10 arriving, take is 4, the
    // block is compressed, and the other 6 end up at the start of the buffer.
    const std::size_t take = count < SHA1_BLOCK_SIZE - fill ? count : SHA1_BLOCK_SIZE - fill;
    std::memcpy(buffer_ + fill, in, take);
    in += take;
    count -= take;
    fill += take;
    if (fill < SHA1_BLOCK_SIZE) return;
    Sha1Compress(state_, buffer_, 1);
  }
  const std::size_t whole = count / SHA1_BLOCK_SIZE;
  // Whole blocks are compressed straight from the caller's memory, without passing through the
  // buffer.
  if (whole > 0) Sha1Compress(state_, in, whole);
  in += whole * SHA1_BLOCK_SIZE;
  count -= whole * SHA1_BLOCK_SIZE;
  if (count > 0) std::memcpy(buffer_, in, count);
}

void Sha1C::Final() {
  // The padding below is written directly into the buffer, not through Update, so length_ still
  // counts message bytes only.
  const std::uint64_t bits = length_ * 8;
  std::size_t fill = static_cast<std::size_t>(length_ % SHA1_BLOCK_SIZE);
  buffer_[fill++] = 0x80;
  // The last 8 bytes are reserved for the length. A 55-byte tail gives fill 56 and fits one block;
  // a 56-byte tail gives 57, so the length moves to a second block.
  if (fill > SHA1_BLOCK_SIZE - 8) {
    std::memset(buffer_ + fill, 0, SHA1_BLOCK_SIZE - fill);
    Sha1Compress(state_, buffer_, 1);
    fill = 0;
  }
  std::memset(buffer_ + fill, 0, SHA1_BLOCK_SIZE - 8 - fill);
  for (int i = 0; i < 8; ++i) {
    buffer_[SHA1_BLOCK_SIZE - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  Sha1Compress(state_, buffer_, 1);
  std::memset(buffer_, 0, sizeof buffer_);
}

void Sha1C::HashBytes(const void* bytes, std::size_t count) {
  Init();
  Update(bytes, count);
  Final();
}

int Sha1C::HashBlock(MemBlock block, int freeFlag) {
  if (block == 0) return 0;
  std::uint32_t size = 0;
  const void* data = MemBlockLock(block, MB_LOCK_PLAIN, &size);
  // Both early returns come before the unlock, so freeFlag has no effect on them.
  if (data == nullptr) return 0;
  HashBytes(data, size);
  MemBlockUnlock(block, freeFlag);
  return 1;
}

void Sha1C::GetDigestText(char* destination, std::size_t capacity, int compact) const {
  if (destination == nullptr || capacity == 0) return;
  const char* format = compact != 0 ? "%08X%08X%08X%08X%08X" : "%08X %08X %08X %08X %08X";
  std::snprintf(destination, capacity, format, state_[0], state_[1], state_[2], state_[3],
                state_[4]);
}

void Sha1C::GetDigest(std::span<std::uint8_t, SHA1_DIGEST_SIZE> destination) const {
  for (int word = 0; word < 5; ++word) {
    for (int i = 0; i < 4; ++i) {
      destination[4 * word + i] = static_cast<std::uint8_t>(state_[word] >> (24 - 8 * i));
    }
  }
}

MemBlock Sha1C::GetDigestBlock() const {
  const MemBlock block = MemBlockAlloc(SHA1_DIGEST_SIZE, MB_TAG_COPY1, MB_TAG_COPY2);
  if (block == 0) return 0;
  auto* data = static_cast<std::uint8_t*>(MemBlockLock(block, MB_LOCK_PLAIN));
  GetDigest(std::span<std::uint8_t, SHA1_DIGEST_SIZE>(data, SHA1_DIGEST_SIZE));
  MemBlockUnlock(block, 0);
  return block;
}

void Sha1C::Transform(const std::uint8_t* block) { Sha1Compress(state_, block, 1); }

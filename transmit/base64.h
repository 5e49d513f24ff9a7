#pragma once
// Base64 (RFC 4648, the standard alphabet with '=' padding, no line breaks)
// of a memory block, for the carrier data of the HTTP body.
//
// The encoder keeps an input and an output buffer that grow in steps of
// BASE64_CAPACITY_STEP bytes: a request for n bytes gives
// (n / 4096 + 1) * 4096 zero-filled bytes; a buffer that is large enough is
// reused and zero-filled again.
#include <cstddef>
#include <cstdint>

#include "foundation/memblock.h"

inline constexpr std::uint32_t BASE64_CAPACITY_STEP = 4096;

class Base64C {
 public:
  Base64C() = default;
  ~Base64C();
  Base64C(const Base64C&) = delete;
  Base64C& operator=(const Base64C&) = delete;

  // Copies the count input bytes into the input buffer and encodes them
  // into the output buffer (capacity for 2 * count, and never less than the
  // text and its terminator need): every 3 bytes give 4 characters, a last
  // byte 2 characters and "==", a last pair 3 characters and "=". False when
  // a buffer cannot be allocated (then the text is empty).
  bool Encode(const void* bytes, std::uint32_t count);
  // The text of the last Encode, NUL-terminated ("" before the first).
  const char* GetText() const { return output_ != nullptr ? output_ : ""; }
  // Its length in characters.
  std::uint32_t TextLength() const { return outputLength_; }
  // A new block holding exactly the Base64 characters of the block's bytes
  // (no terminator), or 0 (block 0, a block that does not lock, no memory).
  // The input block is unlocked and, with freeFlag, freed (except block 0).
  MemBlock EncodeBlock(MemBlock block, int freeFlag);

  std::uint32_t InputCapacity() const { return inputCapacity_; }
  std::uint32_t OutputCapacity() const { return outputCapacity_; }

 private:
  // Makes buffer hold at least request bytes, zero-filled.
  static bool Reserve(char*& buffer, std::uint32_t& capacity, std::uint64_t request);

  char* input_ = nullptr;
  char* output_ = nullptr;
  std::uint32_t inputCapacity_ = 0;
  std::uint32_t outputCapacity_ = 0;
  std::uint32_t inputLength_ = 0;
  std::uint32_t outputLength_ = 0;  // the output write position
};

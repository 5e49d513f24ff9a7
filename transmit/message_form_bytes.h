#pragma once
// The form bytes of one container build: the second snapshot of the form
// file with its terminating zero byte, and their SHA-1 digest as text and
// bytes. Shared by the container and the signature parts of
// MessageBuilderC; the block is freed with the holder.
#include <array>
#include <cstdint>

#include "foundation/memblock.h"
#include "transmit/message_builder.h"
#include "transmit/sha1.h"

struct MessageBuilderC::FormBytes {
  MemBlock block = 0;
  char digestText[SHA1_TEXT_SIZE] = {};
  std::array<std::uint8_t, SHA1_DIGEST_SIZE> digest{};

  FormBytes() = default;
  FormBytes(const FormBytes&) = delete;
  FormBytes& operator=(const FormBytes&) = delete;
  ~FormBytes() { Free(); }
  void Free() { MemBlockFreeAndClear(block); }
};

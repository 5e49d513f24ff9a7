#pragma once
// The transmission's send and receive buffer: one fixed allocation with three
// cursors for its users. A buffer belongs to one thread at a time.
#include <cstdint>

#include "foundation/memblock.h"

class TransferBufferC {
 public:
  // All fields 0; a size above 0 allocates at once (Alloc).
  explicit TransferBufferC(std::uint32_t size = 0);
  ~TransferBufferC();
  TransferBufferC(const TransferBufferC&) = delete;
  TransferBufferC& operator=(const TransferBufferC&) = delete;

  // Frees an existing allocation first, allocates size usable bytes
  // (zero-filled), sets data and the three cursors to the data start; 1.
  // Failure: ReportError(ERQ_BUFFER_ALLOC, 3) and 0 (the buffer is then empty).
  int Alloc(std::uint32_t size);

  // Frees the allocation and sets all fields to 0. Nothing allocated:
  // ReportError(ERQ_BUFFER_FREE_EMPTY, 3).
  void Free();

  // Takes a memory block's bytes over: block 0 gives ReportError(
  // ERQ_BUFFER_TAKE_NULL, 3) and 0. Else Alloc(its size), copies its data,
  // frees the block and sets block := 0; 1. When Alloc fails the block is
  // kept (the caller still owns it) and the answer is 0.
  int TakeBlock(MemBlock& block);

  unsigned char* data = nullptr;     // start of the usable bytes, or null
  unsigned char* cursor1 = nullptr;  // free cursors for the buffer's users
  unsigned char* cursor2 = nullptr;
  unsigned char* cursor3 = nullptr;
  std::uint32_t size = 0;            // usable size in bytes

 private:
  unsigned char* allocation_ = nullptr;  // 16-byte header (u32 size) + data
};

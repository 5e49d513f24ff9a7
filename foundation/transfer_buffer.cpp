/*
 * Manages one zero-filled heap block whose header stores the size and whose remaining bytes are
 * exposed through data and the cursors. TakeBlock fills it from a memory block by way of Alloc,
 * which discards earlier contents through Free.
 */
#include "foundation/transfer_buffer.h"

#include <cstdlib>
#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/error_report.h"

TransferBufferC::TransferBufferC(std::uint32_t size) {
  if (size > 0) Alloc(size);
}

TransferBufferC::~TransferBufferC() { std::free(allocation_); }

int TransferBufferC::Alloc(std::uint32_t newSize) {
  // Checked first because Free reports an error when nothing is allocated.
  if (allocation_ != nullptr) Free();
  auto* allocation =
      static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(newSize) + MEMBLOCK_HEADER_SIZE, 1));
  if (allocation == nullptr) {
    ReportError(ERQ_BUFFER_ALLOC, 3, 0);
    return 0;
  }
  StoreU32Le(allocation, newSize);
  allocation_ = allocation;
  data = cursor1 = cursor2 = cursor3 = allocation + MEMBLOCK_HEADER_SIZE;
  size = newSize;
  return 1;
}

void TransferBufferC::Free() {
  if (allocation_ == nullptr) {
    ReportError(ERQ_BUFFER_FREE_EMPTY, 3, 0);
    return;
  }
  std::free(allocation_);
  allocation_ = nullptr;
  data = cursor1 = cursor2 = cursor3 = nullptr;
  size = 0;
}

int TransferBufferC::TakeBlock(MemBlock& block) {
  if (block == 0) {
    ReportError(ERQ_BUFFER_TAKE_NULL, 3, 0);
    return 0;
  }
  std::uint32_t blockSize = 0;
  const void* bytes = MemBlockLock(block, MB_LOCK_TRANSFER, &blockSize);
  // A failed lock skips Alloc and leaves the old contents in place; a failed Alloc has already
  // discarded them.
  if (bytes == nullptr || !Alloc(blockSize)) {
    MemBlockUnlock(block, 0);
    return 0;
  }
  std::memcpy(data, bytes, blockSize);
  MemBlockUnlockAndClear(block, 1);
  return 1;
}

/*
 * Puts a small header in front of each platform allocation and hands out only the handle, so
 * callers must lock a block to reach its data. Allocation and locking both go through LockHeader,
 * which turns a missing block into null. A successful lock lasts until the matching unlock, and
 * two process-wide counters record attempts and successful frees.
 */
#include "foundation/memblock.h"

#include <atomic>

#include "foundation/byte_order.h"
#include "foundation/error_report.h"
#include "platform/global_memory.h"

namespace {

// Relaxed ordering is enough, as the counters order no other memory.
std::atomic<std::uint32_t> g_allocCount{0};
std::atomic<std::uint32_t> g_freeCount{0};

unsigned char* LockHeader(MemBlock block) {
  if (block == 0) return nullptr;
  return static_cast<unsigned char*>(GmLock(block, HandleKind::MemBlock));
}

}  // namespace

MemBlock MemBlockAlloc(std::uint32_t size, std::uint32_t tag1, std::uint32_t tag2) {
  g_allocCount.fetch_add(1, std::memory_order_relaxed);
  // The size is widened before the header is added; in 32 bits 0xFFFFFFF8 + 16 would wrap to 8.
  const GlobalHandle handle = GmAlloc(HandleKind::MemBlock,
                                      static_cast<std::size_t>(size) + MEMBLOCK_HEADER_SIZE,
                                      GMEM_MOVEABLE | GMEM_ZEROINIT);
  unsigned char* header = LockHeader(handle);
  if (header == nullptr) {
    // A handle that cannot be locked is given back here, without raising the free counter.
    if (handle != 0) GmFree(handle, HandleKind::MemBlock);
    ReportError(ERQ_MEMBLOCK_ALLOC, 3, 0);
    return 0;
  }
  StoreU32Le(header, size);
  StoreU32Le(header + 4, tag1);
  StoreU32Le(header + 8, tag2);
  StoreU32Le(header + 12, 0);
  GmUnlock(handle, HandleKind::MemBlock);
  return handle;
}

void* MemBlockLock(MemBlock block, std::uint32_t lockTag, std::uint32_t* size, std::uint32_t* tag1,
                   std::uint32_t* tag2) {
  unsigned char* header = LockHeader(block);
  if (header == nullptr) return nullptr;
  StoreU32Le(header + 12, lockTag);
  if (size) *size = LoadU32Le(header);
  if (tag1) *tag1 = LoadU32Le(header + 4);
  if (tag2) *tag2 = LoadU32Le(header + 8);
  return header + MEMBLOCK_HEADER_SIZE;
}

void MemBlockUnlock(MemBlock block, int freeFlag) {
  if (block == 0) return;
  GmUnlock(block, HandleKind::MemBlock);
  if (freeFlag) MemBlockFree(block);
}

void MemBlockFree(MemBlock block) {
  // Counts only a free the platform accepted, so freeing a stale id twice does not distort the
  // counter.
  if (block != 0 && GmFree(block, HandleKind::MemBlock)) {
    g_freeCount.fetch_add(1, std::memory_order_relaxed);
  }
}

void MemBlockFreeAndClear(MemBlock& block) {
  MemBlockFree(block);
  block = 0;
}

void MemBlockUnlockAndClear(MemBlock& block, int freeFlag) {
  MemBlockUnlock(block, freeFlag);
  if (freeFlag) block = 0;
}

std::uint32_t MemBlockSize(MemBlock block) {
  // Locks through LockHeader rather than MemBlockLock, so the lock tag in the header stays as it
  // was.
  unsigned char* header = LockHeader(block);
  if (header == nullptr) return 0;
  const std::uint32_t size = LoadU32Le(header);
  GmUnlock(block, HandleKind::MemBlock);
  return size;
}

std::uint32_t MemBlockAllocCount() { return g_allocCount.load(std::memory_order_relaxed); }
std::uint32_t MemBlockFreeCount() { return g_freeCount.load(std::memory_order_relaxed); }

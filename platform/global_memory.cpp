/*
 * Keeps movable, zero-filled blocks in one process-wide table and hands out ids instead of
 * pointers. The free functions at the end forward to that table, whose methods pass an id through
 * one lookup under the mutex before they touch its slot. Freed slots wait in a queue and come back
 * with a new generation, so old ids are refused. A separate permit counter lets allocations fail
 * on demand.
 */
#include "platform/global_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

// An id is generation << 20 | index: index 5 in generation 3 gives 0x00300005, and shifting that
// right by 20 gives back 3.
constexpr std::uint32_t kIndexBits = 20;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;  // 12 bits

struct Slot {
  void* data = nullptr;      // malloc'd, at least one byte
  std::size_t size = 0;
  std::uint32_t generation = 0;  // 1..4095 once used; 0 never appears in an id
  std::uint32_t locks = 0;
  HandleKind kind{};         // meaningful only while live
  bool live = false;
};

class HandleTable {
 public:
  GlobalHandle Alloc(HandleKind kind, std::size_t size) {
    // The allocation happens outside the lock; only the slot is taken under it.
    if (size > GM_MAX_BLOCK_SIZE || !TakeAllocationPermit()) return 0;
    void* data = std::calloc(size == 0 ? 1 : size, 1);
    if (data == nullptr) return 0;
    std::lock_guard<std::mutex> guard(mutex_);
    std::uint32_t index;
    // Freed slots go first, so the vector grows only when none is waiting. At the limit of 1048575
    // slots the block allocated above has to be given back.
    if (!free_.empty()) {
      index = free_.front();
      free_.pop_front();
    } else {
      if (slots_.size() >= GM_MAX_HANDLES) {
        std::free(data);
        return 0;
      }
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    // Generation 4094 becomes 4095, and 4095 % 4095 + 1 wraps to 1. With generation 0, the id of
    // slot 0 would be 0, which means no block.
    slot.generation = (slot.generation % kGenerationMask) + 1;  // 1..4095, never 0
    slot.data = data;
    slot.size = size;
    slot.locks = 0;
    slot.kind = kind;
    slot.live = true;
    Count(allocs_);
    return (slot.generation << kIndexBits) | index;
  }

  void* Lock(GlobalHandle handle, HandleKind kind) {
    std::lock_guard<std::mutex> guard(mutex_);
    Slot* slot = Find(handle, kind);
    if (slot == nullptr) return nullptr;
    ++slot->locks;
    return slot->data;
  }

  bool Unlock(GlobalHandle handle, HandleKind kind) {
    std::lock_guard<std::mutex> guard(mutex_);
    Slot* slot = Find(handle, kind);
    if (slot == nullptr || slot->locks == 0) return false;
    --slot->locks;
    return true;
  }

  bool ReAlloc(GlobalHandle handle, HandleKind kind, std::size_t newSize) {
    std::lock_guard<std::mutex> guard(mutex_);
    Slot* slot = Find(handle, kind);
    if (slot == nullptr || newSize > GM_MAX_BLOCK_SIZE) return false;
    // Only growth spends a permit; a shrink goes through even while failures are simulated.
    if (newSize > slot->size && !TakeAllocationPermit()) return false;
    // A size of 0 asks for one byte, because realloc with 0 may free the block. On failure the old
    // block and the slot stay as they were.
    void* data = std::realloc(slot->data, newSize == 0 ? 1 : newSize);
    if (data == nullptr) return false;
    // slot->size still holds the old size here: growing from 4 to 10 clears bytes 4 to 9,
    // including what an earlier shrink left behind.
    if (newSize > slot->size) {
      std::memset(static_cast<char*>(data) + slot->size, 0, newSize - slot->size);
    }
    slot->data = data;
    slot->size = newSize;
    return true;
  }

  // An empty live block answers 0 just as a refused handle does; IsValid tells them apart.
  std::size_t Size(GlobalHandle handle, HandleKind kind) {
    std::lock_guard<std::mutex> guard(mutex_);
    Slot* slot = Find(handle, kind);
    return slot == nullptr ? 0 : slot->size;
  }

  bool Free(GlobalHandle handle, HandleKind kind) {
    void* data;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      Slot* slot = Find(handle, kind);
      if (slot == nullptr) return false;
      data = slot->data;
      // The generation stays, for the next Alloc of this slot to raise. Until then live == false
      // is what makes Find refuse the old id, so a second Free returns false.
      slot->data = nullptr;
      slot->size = 0;
      slot->locks = 0;
      slot->live = false;
      free_.push_back(handle & kIndexMask);
      Count(frees_);
    }
    std::free(data);
    return true;
  }

  bool IsValid(GlobalHandle handle, HandleKind kind) {
    std::lock_guard<std::mutex> guard(mutex_);
    return Find(handle, kind) != nullptr;
  }

  std::uint64_t Allocs() const { return allocs_.load(std::memory_order_relaxed); }
  std::uint64_t Frees() const { return frees_.load(std::memory_order_relaxed); }

  void FailAfter(long n) { failAfter_.store(n < 0 ? -1 : n, std::memory_order_relaxed); }

 private:
  // The slot of a live handle of that kind, or null. Caller holds mutex_.
  Slot* Find(GlobalHandle handle, HandleKind kind) {
    std::uint32_t index = handle & kIndexMask;
    std::uint32_t generation = handle >> kIndexBits;
    if (generation == 0 || index >= slots_.size()) return nullptr;
    Slot& slot = slots_[index];
    if (!slot.live || slot.generation != generation || slot.kind != kind) return nullptr;
    return &slot;
  }

  // One more on a counter. Only code holding mutex_ changes the counters, so
  // a plain load and store do (no locked read-modify-write per block); the
  // atomics let the readers go without the mutex.
  static void Count(std::atomic<std::uint64_t>& counter) {
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }

  // false when a simulated failure is due; counts permits down otherwise.
  bool TakeAllocationPermit() {
    // Alloc calls this without mutex_, so the count goes down by compare-exchange and two threads
    // cannot both take the last permit. After FailAfter(2) it goes 2, 1, 0 and then stays at 0,
    // refusing until FailAfter is called again. A failed exchange reloads left, and the loop
    // decides anew.
    long left = failAfter_.load(std::memory_order_relaxed);
    while (left >= 0) {
      if (left == 0) return false;
      if (failAfter_.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
    }
    return true;
  }

  std::mutex mutex_;
  std::vector<Slot> slots_;
  std::deque<std::uint32_t> free_;  // freed slot indexes, oldest first
  std::atomic<std::uint64_t> allocs_{0};
  std::atomic<std::uint64_t> frees_{0};
  std::atomic<long> failAfter_{-1};
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable();  // never destroyed: used until exit
  return *table;
}

}  // namespace

GlobalHandle GmAlloc(HandleKind kind, std::size_t size, std::uint32_t flags) {
  return Table().Alloc(kind, size);  // the flags change nothing: every block is movable and zeroed
}
void* GmLock(GlobalHandle handle, HandleKind kind) { return Table().Lock(handle, kind); }
bool GmUnlock(GlobalHandle handle, HandleKind kind) { return Table().Unlock(handle, kind); }
bool GmReAlloc(GlobalHandle handle, HandleKind kind, std::size_t newSize) {
  return Table().ReAlloc(handle, kind, newSize);
}
std::size_t GmSize(GlobalHandle handle, HandleKind kind) { return Table().Size(handle, kind); }
bool GmFree(GlobalHandle handle, HandleKind kind) { return Table().Free(handle, kind); }
bool GmIsValid(GlobalHandle handle, HandleKind kind) { return Table().IsValid(handle, kind); }
std::uint64_t GmAllocCount() { return Table().Allocs(); }
std::uint64_t GmFreeCount() { return Table().Frees(); }
std::uint64_t GmLiveCount() { return Table().Allocs() - Table().Frees(); }
void GmFailAllocationsAfter(long n) { Table().FailAfter(n); }

std::string HandleText(GlobalHandle handle) {
  if (handle == 0) return {};
  const std::size_t size = GmSize(handle, HandleKind::Text);
  const char* p = static_cast<const char*>(GmLock(handle, HandleKind::Text));
  if (p == nullptr) return {};
  // The block's size bounds the search for the NUL: 5 bytes without one give 5 characters, and an
  // empty block gives an empty text.
  std::string text(p, strnlen(p, size));
  GmUnlock(handle, HandleKind::Text);
  return text;
}

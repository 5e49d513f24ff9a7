/*
 * Checks the rules of the global memory blocks: a block is known by an integer handle plus a kind,
 * and the bytes are reached only through a lock. The same life cycle runs through the tests:
 * allocate, lock, use, unlock, free, with wrong handles, surplus unlocks, oversized requests and
 * simulated shortage mixed in. The counters belong to the whole process, so the tests note them
 * first and compare differences instead of absolute numbers.
 */
#include "platform/global_memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The low 20 bits of a handle name the slot in the table, and the bits above them hold the slot's
// generation. Adding 1u << 20 therefore keeps the slot and moves the generation on by one.
constexpr std::uint32_t kIndexMask = (1u << 20) - 1;

TEST(GlobalMemory, NewBlockIsZeroFilledAndKeepsItsSize) {
  GlobalHandle h = GmAlloc(HandleKind::Text, 64, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(GmSize(h, HandleKind::Text), 64u);
  auto* bytes = static_cast<unsigned char*>(GmLock(h, HandleKind::Text));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_TRUE(GmUnlock(h, HandleKind::Text));
  EXPECT_TRUE(GmFree(h, HandleKind::Text));
}

TEST(GlobalMemory, FixedAndEmptyAllocationsStillLockToMemory) {
  GlobalHandle fixed = GmAlloc(HandleKind::Generic, 8, GMEM_FIXED);
  // Size 0 is a valid request: it yields a real handle and a lock that is not null.
  GlobalHandle empty = GmAlloc(HandleKind::Generic, 0);
  ASSERT_NE(fixed, 0u);
  ASSERT_NE(empty, 0u);
  EXPECT_NE(GmLock(fixed, HandleKind::Generic), nullptr);
  EXPECT_NE(GmLock(empty, HandleKind::Generic), nullptr);
  // GmSize also answers 0 for a refused handle, so a size of 0 alone does not tell an empty block
  // from a bad handle.
  EXPECT_EQ(GmSize(empty, HandleKind::Generic), 0u);
  // Both blocks are still locked here; an outstanding lock does not stop a free.
  EXPECT_TRUE(GmFree(fixed, HandleKind::Generic));
  EXPECT_TRUE(GmFree(empty, HandleKind::Generic));
}

TEST(GlobalMemory, ZeroStaleAndForeignHandlesAreRefusedEverywhere) {
  GlobalHandle text = GmAlloc(HandleKind::Text, 16);
  // Both blocks are live at the same time, so they hold different slots, and nothing is allocated
  // after the free that could take the stale slot again.
  GlobalHandle stale = GmAlloc(HandleKind::Text, 16);
  ASSERT_TRUE(GmFree(stale, HandleKind::Text));
  // A handle is accepted only when slot, generation and kind all match. 0xFFFFFFFF splits into
  // slot 1048575 and generation 4095, while text + (1u << 20) points at a live slot and is wrong
  // only in its generation.
  const struct {
    const char* what;
    GlobalHandle handle;
    HandleKind kind;
  } cases[] = {
      {"zero", 0, HandleKind::Text},
      {"freed", stale, HandleKind::Text},
      {"text handle presented as memory block", text, HandleKind::MemBlock},
      {"text handle presented as generic", text, HandleKind::Generic},
      {"id that never came from the table", 0xFFFFFFFFu, HandleKind::Text},
      {"live slot with another generation", text + (1u << 20), HandleKind::Text},
  };
  // Taken after the one successful free above, so any difference after the loop would come from a
  // free that should have been refused.
  std::uint64_t frees = GmFreeCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(GmIsValid(c.handle, c.kind));
    EXPECT_EQ(GmLock(c.handle, c.kind), nullptr);
    EXPECT_FALSE(GmUnlock(c.handle, c.kind));
    // A refused resize answers false and does not create a block in place of the bad handle.
    EXPECT_FALSE(GmReAlloc(c.handle, c.kind, 32));
    EXPECT_EQ(GmSize(c.handle, c.kind), 0u);
    EXPECT_FALSE(GmFree(c.handle, c.kind));
  }
  EXPECT_EQ(GmFreeCount(), frees) << "a refused free is not counted";
  EXPECT_TRUE(GmIsValid(text, HandleKind::Text)) << "the refusals left the real block alone";
  EXPECT_TRUE(GmFree(text, HandleKind::Text));
}

TEST(GlobalMemory, ReusedSlotGetsANewGenerationSoTheOldHandleStaysRefused) {
  GlobalHandle old = GmAlloc(HandleKind::MemBlock, 4);
  ASSERT_TRUE(GmFree(old, HandleKind::MemBlock));
  std::vector<GlobalHandle> made;
  GlobalHandle reuse = 0;
  // The new blocks are held instead of freed, so each round must take another slot and the search
  // has to come round to the freed one. The limit keeps the test finite if slots were never
  // reused.
  for (int i = 0; i < 100000 && reuse == 0; ++i) {
    GlobalHandle h = GmAlloc(HandleKind::MemBlock, 4);
    ASSERT_NE(h, 0u);
    made.push_back(h);
    // Comparing only the low 20 bits finds the same slot whatever its generation is.
    if ((h & kIndexMask) == (old & kIndexMask)) reuse = h;
  }
  ASSERT_NE(reuse, 0u) << "the freed slot was never reused";
  // The slots are equal at this point, so different handles mean different generations; that is
  // what keeps the old handle refused while the new one locks.
  EXPECT_NE(reuse, old);
  EXPECT_EQ(GmLock(old, HandleKind::MemBlock), nullptr);
  EXPECT_NE(GmLock(reuse, HandleKind::MemBlock), nullptr);
  // The reused handle was put into the list before the loop ended, so this frees it as well.
  for (GlobalHandle h : made) EXPECT_TRUE(GmFree(h, HandleKind::MemBlock));
}

TEST(GlobalMemory, UnlockBeyondTheLocksIsRefused) {
  GlobalHandle h = GmAlloc(HandleKind::Text, 4);
  // A fresh block has no locks, so the first unlock is already one too many.
  EXPECT_FALSE(GmUnlock(h, HandleKind::Text));
  // Locks are counted: two locks bring the count to 2, two unlocks bring it back to 0, and the
  // third unlock is refused without harming the block.
  GmLock(h, HandleKind::Text);
  GmLock(h, HandleKind::Text);
  EXPECT_TRUE(GmUnlock(h, HandleKind::Text));
  EXPECT_TRUE(GmUnlock(h, HandleKind::Text));
  EXPECT_FALSE(GmUnlock(h, HandleKind::Text));
  EXPECT_TRUE(GmFree(h, HandleKind::Text));
}

TEST(GlobalMemory, ReAllocKeepsTheContentAndZeroesTheGrowth) {
  GlobalHandle h = GmAlloc(HandleKind::Text, 4);
  // Four bytes include the terminating NUL, so the text fills the block exactly.
  std::memcpy(GmLock(h, HandleKind::Text), "abc", 4);
  GmUnlock(h, HandleKind::Text);
  ASSERT_TRUE(GmReAlloc(h, HandleKind::Text, 100000));
  // The block is locked anew after the resize, because a pointer from before it may no longer be
  // valid.
  auto* grown = static_cast<char*>(GmLock(h, HandleKind::Text));
  EXPECT_STREQ(grown, "abc");
  // Bytes 0 to 3 hold "abc" and its NUL, so the growth begins at 4. ASSERT stops at the first
  // wrong byte instead of reporting up to 99996 of them.
  for (int i = 4; i < 100000; ++i) ASSERT_EQ(grown[i], 0) << i;
  GmUnlock(h, HandleKind::Text);
  ASSERT_TRUE(GmReAlloc(h, HandleKind::Text, 2));
  EXPECT_EQ(GmSize(h, HandleKind::Text), 2u);
  // Shrinking to 2 cuts off the NUL, so the rest is compared by length and not as a string.
  EXPECT_EQ(std::memcmp(GmLock(h, HandleKind::Text), "ab", 2), 0);
  EXPECT_TRUE(GmFree(h, HandleKind::Text));
}

TEST(GlobalMemory, CountersFollowAllocationsAndFrees) {
  std::uint64_t allocs = GmAllocCount(), frees = GmFreeCount(), live = GmLiveCount();
  GlobalHandle a = GmAlloc(HandleKind::Generic, 1);
  GlobalHandle b = GmAlloc(HandleKind::Generic, 1);
  EXPECT_EQ(GmAllocCount(), allocs + 2);
  EXPECT_EQ(GmLiveCount(), live + 2);
  GmFree(a, HandleKind::Generic);
  GmFree(a, HandleKind::Generic);  // a second free is refused and not counted
  // Two calls to free the same handle add just one to the count.
  EXPECT_EQ(GmFreeCount(), frees + 1);
  GmFree(b, HandleKind::Generic);
  EXPECT_EQ(GmLiveCount(), live);
}

TEST(GlobalMemory, SimulatedFailureRefusesAllocationAndGrowthCleanly) {
  GlobalHandle keep = GmAlloc(HandleKind::Generic, 8);
  // Taken after the first block is made, so only allocations under the simulated shortage count
  // towards the difference.
  std::uint64_t allocs = GmAllocCount();
  // One more allocation succeeds, then requests for memory fail until the limit is lifted.
  GmFailAllocationsAfter(1);
  GlobalHandle first = GmAlloc(HandleKind::Generic, 8);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(GmAlloc(HandleKind::Generic, 8), 0u);
  EXPECT_FALSE(GmReAlloc(keep, HandleKind::Generic, 64));
  EXPECT_EQ(GmSize(keep, HandleKind::Generic), 8u) << "a failed growth leaves the block";
  EXPECT_TRUE(GmReAlloc(keep, HandleKind::Generic, 4)) << "shrinking needs no memory";
  // A negative number lifts the limit. The setting is global, so leaving it on would make
  // allocations in later tests fail.
  GmFailAllocationsAfter(-1);
  // Checked before the next allocation, so the one counted is the block that was still allowed.
  EXPECT_EQ(GmAllocCount(), allocs + 1) << "failed allocations are not counted";
  GlobalHandle after = GmAlloc(HandleKind::Generic, 8);
  EXPECT_NE(after, 0u);
  GmFree(first, HandleKind::Generic);
  GmFree(after, HandleKind::Generic);
  GmFree(keep, HandleKind::Generic);
}

TEST(GlobalMemory, SizeBeyondTheLimitIsRefusedWithoutAnAllocation) {
  std::uint64_t allocs = GmAllocCount();
  EXPECT_EQ(GmAlloc(HandleKind::Generic, GM_MAX_BLOCK_SIZE + 1), 0u);
  GlobalHandle h = GmAlloc(HandleKind::Generic, 1);
  EXPECT_FALSE(GmReAlloc(h, HandleKind::Generic, GM_MAX_BLOCK_SIZE + 1));
  EXPECT_EQ(GmSize(h, HandleKind::Generic), 1u);
  GmFree(h, HandleKind::Generic);
  // The one counted allocation is the 1-byte block; neither the refused request nor the refused
  // growth adds to it.
  EXPECT_EQ(GmAllocCount(), allocs + 1);
}

TEST(GlobalMemory, WorkerThreadsAllocateLockAndFreeWithoutLosingCounts) {
  std::uint64_t allocs = GmAllocCount(), frees = GmFreeCount();
  constexpr int kThreads = 8, kRounds = 2000;
  // The threads only add up faults, and the main thread checks the sum once after they have ended.
  std::atomic<int> faults{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop variable changes while the threads
    // run.
    threads.emplace_back([t, &faults] {
      for (int i = 0; i < kRounds; ++i) {
        GlobalHandle h = GmAlloc(HandleKind::MemBlock, 32);
        auto* p = static_cast<int*>(GmLock(h, HandleKind::MemBlock));
        if (p == nullptr) {
          ++faults;
          continue;
        }
        // The value is unique to thread and round: thread 3 in round 5 writes 3 * 2000 + 5 = 6005.
        // A block given to two threads at once could thus show a foreign number at the second
        // lock.
        p[0] = t * kRounds + i;
        GmUnlock(h, HandleKind::MemBlock);
        if (static_cast<int*>(GmLock(h, HandleKind::MemBlock))[0] != t * kRounds + i) ++faults;
        if (!GmFree(h, HandleKind::MemBlock)) ++faults;
        // Another thread may already have taken the slot, so this also relies on the new
        // generation to refuse the old handle.
        if (GmLock(h, HandleKind::MemBlock) != nullptr) ++faults;  // freed: refused at once
      }
    });
  }
  // All threads must have ended before the counters are read, or the differences of 8 * 2000 =
  // 16000 would not be final.
  for (auto& th : threads) th.join();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(GmAllocCount() - allocs, std::uint64_t{kThreads} * kRounds);
  EXPECT_EQ(GmFreeCount() - frees, std::uint64_t{kThreads} * kRounds);
}

}  // namespace

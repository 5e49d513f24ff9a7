#pragma once
// Memory blocks: movable, zero-filled allocations with a 16-byte header in
// front of the data, the unit in which bulk data passes between components.
// A block is a 32-bit id of the platform's typed global-memory handle table,
// so a stale or foreign id is refused, never dereferenced. Whoever receives a
// block from another component frees it.
//
// Header, little-endian: u32 size (data bytes), u32 tag1, u32 tag2, u32 lock
// tag (written by each lock, 0 after allocation); the data follows at +16.
// The tags are labels, written and never interpreted.
//
// All functions are thread-safe (the transmission's worker threads use them).
#include <cstdint>

using MemBlock = std::uint32_t;  // 0 = no block

inline constexpr std::uint32_t MEMBLOCK_HEADER_SIZE = 16;

// Tag pairs and lock tags in use.
inline constexpr std::uint32_t MB_TAG_COPY1 = 0, MB_TAG_COPY2 = 0;            // copies of buffers
inline constexpr std::uint32_t MB_TAG_ENTRY1 = 2, MB_TAG_ENTRY2 = 8707;       // named entry values
inline constexpr std::uint32_t MB_TAG_FILE1 = 4, MB_TAG_FILE_TEXT2 = 4620;    // file + terminator
inline constexpr std::uint32_t MB_TAG_FILE_RAW2 = 4652;                       // raw file contents
inline constexpr std::uint32_t MB_LOCK_PLAIN = 0, MB_LOCK_FILE = 4620, MB_LOCK_GROW = 4621,
                               MB_LOCK_TRANSFER = 4646, MB_LOCK_ENTRY = 8707;

// Counts the attempt, allocates size + 16 zero-filled bytes and writes the
// header {size, tag1, tag2, 0}; answers the unlocked block. Failure:
// ReportError(ERQ_MEMBLOCK_ALLOC, 3) and 0 (the attempt is still counted).
MemBlock MemBlockAlloc(std::uint32_t size, std::uint32_t tag1, std::uint32_t tag2);

// Locks the block, stores lockTag in its header and answers its data (header
// + 16). Each out pointer may be null. Block 0, a freed or a foreign handle
// answers null and leaves the outs untouched.
void* MemBlockLock(MemBlock block, std::uint32_t lockTag, std::uint32_t* size = nullptr,
                   std::uint32_t* tag1 = nullptr, std::uint32_t* tag2 = nullptr);

// Unlocks one lock; with freeFlag non-zero also frees the block (free counter + 1).
void MemBlockUnlock(MemBlock block, int freeFlag);

// Frees the block (free counter + 1); block 0 or a stale id does nothing.
void MemBlockFree(MemBlock block);

// MemBlockFree, then block := 0.
void MemBlockFreeAndClear(MemBlock& block);

// Unlocks; with freeFlag frees the block and sets block := 0.
void MemBlockUnlockAndClear(MemBlock& block, int freeFlag);

// The data size recorded in the header, or 0 for block 0 / a stale id.
std::uint32_t MemBlockSize(MemBlock block);

// Process-wide counters shown by the status dialog: allocations attempted
// (failed ones included) and blocks freed. Both threads' calls are counted.
std::uint32_t MemBlockAllocCount();
std::uint32_t MemBlockFreeCount();

#pragma once
// Global memory: movable, zero-filled allocations reached through 32-bit
// handles, the stand-in for the Windows global heap. Texts that carry object
// data, memory blocks and other bulk allocations live here.
//
// A handle is a non-zero id of one process-wide table: 20 bits of slot index
// and 12 bits of generation. Each slot remembers the kind it was allocated
// for, so a handle presented for another kind (foreign), a handle whose block
// was freed (stale: its generation no longer matches), an id that never came
// from the table, or 0 is refused: the call answers null / 0 / false and no
// memory is touched. Freed slots are reused oldest first, so a stale id meets
// its slot's generation again only after 4095 further reuses of that slot.
//
// Every function is thread-safe (the transmission's worker threads allocate
// memory blocks); one mutex guards the table, the counters are atomic.
//
// The data pointer answered by GmLock stays valid until the block is
// re-allocated or freed; the lock count is kept as on Windows but does not
// pin the block.
#include <cstddef>
#include <cstdint>
#include <string>

using GlobalHandle = std::uint32_t;  // 0 = no block

// What a block was allocated for; a handle is accepted only for its own kind.
enum class HandleKind : std::uint8_t {
  Generic = 1,   // any other global allocation (record buffers, file contents)
  Text = 2,      // global text handles: a NUL-terminated text (StrToGlob and friends)
  MemBlock = 3,  // memory blocks of the foundation library
};

// Allocation flags, accepted with the Windows values. Every allocation is
// zero-filled and answered as an id whatever the flags say.
inline constexpr std::uint32_t GMEM_FIXED = 0x0000;
inline constexpr std::uint32_t GMEM_MOVEABLE = 0x0002;
inline constexpr std::uint32_t GMEM_ZEROINIT = 0x0040;

// Most blocks alive at once (slot index range).
inline constexpr std::uint32_t GM_MAX_HANDLES = (1u << 20) - 1;
// Largest block: sizes travel as 32-bit values (memory-block headers, scripts).
inline constexpr std::size_t GM_MAX_BLOCK_SIZE = 0xFFFFFFFFu;

// A new zero-filled block of size bytes (0 is allowed; it still locks to a
// valid pointer). Counts one allocation when it succeeds. 0 when memory or
// slots run out, for a size above GM_MAX_BLOCK_SIZE, or when a failure is
// simulated (GmFailAllocationsAfter).
GlobalHandle GmAlloc(HandleKind kind, std::size_t size, std::uint32_t flags = GMEM_MOVEABLE);

// The block's data, lock count + 1; null for a refused handle.
void* GmLock(GlobalHandle handle, HandleKind kind);

// Lock count - 1; false for a refused handle or a block that is not locked.
bool GmUnlock(GlobalHandle handle, HandleKind kind);

// Changes the block's size, keeping its first min(old, new) bytes; new bytes
// are zero. The handle stays the same; the data may move (lock it again).
// false for a refused handle, a size above GM_MAX_BLOCK_SIZE or when memory
// runs out (the block is then unchanged).
bool GmReAlloc(GlobalHandle handle, HandleKind kind, std::size_t newSize);

// The block's size in bytes; 0 for a refused handle.
std::size_t GmSize(GlobalHandle handle, HandleKind kind);

// The text a text block holds, bounded by the block ("" for 0 or a refused
// handle).
std::string HandleText(GlobalHandle handle);

// Frees the block (also while locked) and counts one free; false for a
// refused handle (nothing counted).
bool GmFree(GlobalHandle handle, HandleKind kind);

// true when the handle names a live block of that kind.
bool GmIsValid(GlobalHandle handle, HandleKind kind);

// Process-wide counters: successful allocations, frees, blocks alive now.
std::uint64_t GmAllocCount();
std::uint64_t GmFreeCount();
std::uint64_t GmLiveCount();

// Failure simulation for tests: after n more successful allocations every
// GmAlloc and growing GmReAlloc fails until called again; n < 0 switches it off.
void GmFailAllocationsAfter(long n);

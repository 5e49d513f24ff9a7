#pragma once
// The large allocations of the script engine (text buffers, segments, the
// code segment, the machine) go through one function, so that a failed
// allocation is an answer (null) rather than an exception, and so that tests
// can make the Nth allocation fail.
#include <cstddef>

// size zero bytes from the heap, or null when they cannot be had (or when a
// test asked for this allocation to fail). Free with ScriptFree.
unsigned char* ScriptAllocZeroed(std::size_t size);
void ScriptFree(void* block);

// Tests: the allocation after `count` more successful ones fails (0: the very
// next one); a negative count switches failing off. Not thread-safe.
void ScriptFailAllocationAfter(int count);

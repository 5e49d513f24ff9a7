#pragma once
// The SHA-1 compression function over whole 64-byte blocks, in a portable
// form and, where the processor has them, with the x86 SHA instructions.
// Sha1Compress picks the fast one once and for all at first use.
#include <cstddef>
#include <cstdint>

// Compresses count consecutive 64-byte blocks into the chaining words.
void Sha1Compress(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count);

// The two forms, for tests that hold them against each other.
void Sha1CompressPortable(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count);
// True when the processor runs Sha1CompressShaExt (SHA, SSSE3, SSE4.1).
bool Sha1ShaExtAvailable();
// Only when Sha1ShaExtAvailable(); otherwise the portable form runs.
void Sha1CompressShaExt(std::uint32_t state[5], const std::uint8_t* blocks, std::size_t count);

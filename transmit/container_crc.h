#pragma once
// The container's damage-detecting checksum: a CRC with the generator
// 0x01864CFB (the CRC-24 of RFC 4880, but started from the caller's value
// and with nothing masked, so the upper 8 bits stay in the result and are
// part of every stored checksum). With start 0, "abc" gives 0x639FF359.
#include <cstddef>
#include <cstdint>

// The checksum of count bytes continuing from start (start for no bytes).
std::uint32_t ContainerCrc(std::uint32_t start, const void* bytes, std::size_t count);

// Entry i (0..255) of the byte table, built once on first use.
std::uint32_t ContainerCrcTableEntry(int i);

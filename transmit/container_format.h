#pragma once
// The frozen container (".hbzteu" files, key containers, carriers), shared
// by the writer and the reader. All numbers u32, least significant byte
// first.
//
//   header  0  16  magic "HBZCONTAINER TEU" (no terminator)
//          16   4  total size: body size + 32
//          20   4  version 1
//          24   4  ContainerCrc (start 0) of every byte from 32 to the end
//          28   4  0
//   body   32      the node records in pre-order (a node, its children's
//                  subtrees from the first child on, then its next
//                  sibling's subtree)
//
//   record  0  64  name, NUL-terminated, zero-filled
//          64   4  node id (1 for the root, then counting up in record order)
//          68   4  id of the first child, 0 for none
//          72   4  id of the next sibling, 0 for none
//          76   4  kind
//          80   4  value length n
//          84   4  value checksum (ContainerCrc of the value, start 0)
//          88   n  value bytes
#include <cstdint>

inline constexpr char CONTAINER_MAGIC[] = "HBZCONTAINER TEU";
inline constexpr std::uint32_t CONTAINER_MAGIC_SIZE = 16;
inline constexpr std::uint32_t CONTAINER_HEADER_SIZE = 32;
inline constexpr std::uint32_t CONTAINER_VERSION = 1;
inline constexpr std::uint32_t CONTAINER_OFFSET_TOTAL = 16;
inline constexpr std::uint32_t CONTAINER_OFFSET_VERSION = 20;
inline constexpr std::uint32_t CONTAINER_OFFSET_CRC = 24;

inline constexpr std::uint32_t CONTAINER_NAME_SIZE = 64;  // 63 characters and the NUL
inline constexpr std::uint32_t CONTAINER_RECORD_SIZE = 88;  // without the value
inline constexpr std::uint32_t RECORD_OFFSET_ID = 64;
inline constexpr std::uint32_t RECORD_OFFSET_FIRST_CHILD = 68;
inline constexpr std::uint32_t RECORD_OFFSET_NEXT_SIBLING = 72;
inline constexpr std::uint32_t RECORD_OFFSET_KIND = 76;
inline constexpr std::uint32_t RECORD_OFFSET_LENGTH = 80;
inline constexpr std::uint32_t RECORD_OFFSET_CRC = 84;

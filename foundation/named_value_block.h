#pragma once
// Two small in-memory containers of named text values (the kernel holds one
// of each): NamedValueBlockC keeps all names and values packed in one memory
// block; NamedEntryListC is a chain of names with a value block each.
//
// Packed data of a NamedValueBlockC, little-endian:
//   0 "HBZB", 4 u32 total size (header included), 8 u32 reserved word,
//   12 u32 0, 16 u32 record count, 20 u32 0, 24 the records, no padding.
// Record: u32 record size (= name length + value length + 8), u32 value
// length, the name's bytes, the value's bytes (no terminators).
// Names are compared by length and bytes (case-sensitive).
#include <cstddef>
#include <cstdint>

#include "foundation/memblock.h"

inline constexpr std::uint32_t NVB_HEADER_SIZE = 24;
inline constexpr std::uint32_t NVB_RECORD_HEADER_SIZE = 8;

class NamedValueBlockC {
 public:
  explicit NamedValueBlockC(std::uint32_t reserved = 0);
  ~NamedValueBlockC();
  NamedValueBlockC(const NamedValueBlockC&) = delete;
  NamedValueBlockC& operator=(const NamedValueBlockC&) = delete;

  // The record of the name in the locked data (data must be set), or null;
  // recordSize and valueLength (may be null) receive its words.
  unsigned char* Find(const char* name, std::uint32_t* recordSize, std::uint32_t* valueLength);

  // Empties the destination; 0 with no block, no records or an unknown name.
  // Else the value's bytes, at most max when max > 0, never more than
  // capacity - 1, and a terminator; 1.
  int GetValue(char* destination, std::size_t capacity, const char* name, std::size_t max = 0);

  // Stores length bytes of value (0: its text length) under the name: a new
  // name appends a record, the same length overwrites in place, another
  // length rebuilds the block with the record in its place. 1, or 0 when a
  // block cannot be allocated (silent reports ERQ_NVB_ALLOC_*; the old data
  // stays) or the data would pass 4 GiB.
  int SetValue(const char* name, const char* value, std::uint32_t length = 0);
  // SetValue of the number formatted "%d".
  int SetInt(const char* name, std::int32_t number);

  // Frees the block; count 0.
  void Clear();

  MemBlock Block() const { return block_; }
  std::uint32_t TotalSize() const { return totalSize_; }
  std::uint32_t Count() const { return count_; }
  unsigned char* Data() const { return data_; }  // while locked by Find's callers

 private:
  void WriteHeader(unsigned char* data) const;

  MemBlock block_ = 0;
  unsigned char* data_ = nullptr;
  std::uint32_t totalSize_ = 0;
  std::uint32_t reserved_ = 0;
  std::uint32_t count_ = 0;
};

inline constexpr std::size_t NEL_NAME_SIZE = 132;  // names of at most 131 characters

class NamedEntryListC {
 public:
  struct Node {
    Node* next = nullptr;       // owned
    char name[NEL_NAME_SIZE] = {};  // empty: a free node
    MemBlock value = 0;         // tags 2, 8707: the text with its terminator
  };

  NamedEntryListC() = default;
  ~NamedEntryListC();
  NamedEntryListC(const NamedEntryListC&) = delete;
  NamedEntryListC& operator=(const NamedEntryListC&) = delete;

  // Stores the text under the name: the node of that name, else the first
  // free node, else a new node at the end; its old value block is freed and
  // replaced. 0 for a null or empty name, a name longer than 131
  // characters, a null text or an allocation failure; 1.
  int Set(const char* name, const char* text);

  // The value block of the first node with exactly that name, or 0; the
  // block stays owned by the list.
  MemBlock Get(const char* name) const;

  // Deletes every node after the head, frees the head's value, empties its
  // name; 1.
  int Clear();

  const Node& Head() const { return head_; }

 private:
  Node head_;
};

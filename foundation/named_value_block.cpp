/*
 * Stores named texts in two ways: packed into one memory block that is rebuilt when sizes change,
 * or as a chain of nodes that each own a value block. In the packed form the members mirror the
 * block's header, and the data pointer is set only while a method holds the lock. Find walks the
 * records for both reading and writing. The chain's first node is part of the list object itself
 * and is emptied, not deleted.
 */
#include "foundation/named_value_block.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/byte_order.h"
#include "foundation/error_report.h"

namespace {

constexpr std::uint32_t MAX_TOTAL = UINT32_MAX;

// The caller provides room for 8 + nameLength + valueLength bytes. Name "Lang" with value "de"
// gives a record size of 14 and a value length of 2.
void WriteRecord(unsigned char* at, const char* name, std::uint32_t nameLength, const char* value,
                 std::uint32_t valueLength) {
  StoreU32Le(at, nameLength + valueLength + NVB_RECORD_HEADER_SIZE);
  StoreU32Le(at + 4, valueLength);
  std::memcpy(at + NVB_RECORD_HEADER_SIZE, name, nameLength);
  std::memcpy(at + NVB_RECORD_HEADER_SIZE + nameLength, value, valueLength);
}

}  // namespace

NamedValueBlockC::NamedValueBlockC(std::uint32_t reserved) : reserved_(reserved) {}

NamedValueBlockC::~NamedValueBlockC() { Clear(); }

// Takes the sizes from the members, so totalSize_ and count_ must be updated before the call.
void NamedValueBlockC::WriteHeader(unsigned char* data) const {
  std::memcpy(data, "HBZB", 4);
  StoreU32Le(data + 4, totalSize_);
  StoreU32Le(data + 8, reserved_);
  StoreU32Le(data + 12, 0);
  StoreU32Le(data + 16, count_);
  StoreU32Le(data + 20, 0);
}

unsigned char* NamedValueBlockC::Find(const char* name, std::uint32_t* recordSize,
                                      std::uint32_t* valueLength) {
  if (data_ == nullptr || name == nullptr) return nullptr;
  const std::size_t nameLength = std::strlen(name);
  std::uint32_t offset = NVB_HEADER_SIZE;
  // The remaining size is checked before a record's two words are read, so the walk stops at the
  // end of the data even if the count says more.
  for (std::uint32_t i = 0; i < count_ && totalSize_ - offset >= NVB_RECORD_HEADER_SIZE; ++i) {
    unsigned char* record = data_ + offset;
    const std::uint32_t size = LoadU32Le(record);
    const std::uint32_t length = LoadU32Le(record + 4);
    if (size < NVB_RECORD_HEADER_SIZE + length || size > totalSize_ - offset) return nullptr;
    // The name length is not stored but derived: 14 - 8 - 2 = 4 for "Lang" with "de". Comparing
    // lengths first keeps "Lan" from matching "Lang".
    if (size - NVB_RECORD_HEADER_SIZE - length == nameLength &&
        std::memcmp(record + NVB_RECORD_HEADER_SIZE, name, nameLength) == 0) {
      if (recordSize) *recordSize = size;
      if (valueLength) *valueLength = length;
      return record;
    }
    offset += size;
  }
  return nullptr;
}

int NamedValueBlockC::GetValue(char* destination, std::size_t capacity, const char* name,
                               std::size_t max) {
  if (destination == nullptr || capacity == 0) return 0;
  destination[0] = '\0';
  if (block_ == 0 || count_ == 0 || name == nullptr) return 0;
  data_ = static_cast<unsigned char*>(MemBlockLock(block_, MB_LOCK_PLAIN));
  std::uint32_t recordSize = 0;
  std::uint32_t valueLength = 0;
  // A failed lock needs no test of its own, since Find answers null while data_ is null.
  const unsigned char* record = Find(name, &recordSize, &valueLength);
  if (record != nullptr) {
    std::size_t n = valueLength;
    if (max > 0 && n > max) n = max;
    // The tighter limit wins: a value of 10 bytes with max 4 and capacity 4 is cut to 3, leaving a
    // byte for the terminator.
    if (n > capacity - 1) n = capacity - 1;
    // The value is the last part of the record, so it starts at record size minus value length, 14
    // - 2 = 12 in the example above.
    std::memcpy(destination, record + recordSize - valueLength, n);
    destination[n] = '\0';
  }
  MemBlockUnlock(block_, 0);
  data_ = nullptr;
  return record != nullptr ? 1 : 0;
}

int NamedValueBlockC::SetValue(const char* name, const char* value, std::uint32_t length) {
  if (name == nullptr || value == nullptr) return 0;
  const std::size_t nameLength = std::strlen(name);
  const std::size_t valueLength = length > 0 ? length : std::strlen(value);
  // Summed in 64 bits so that an oversized total shows up against MAX_TOTAL instead of wrapping
  // round.
  const std::uint64_t recordSize = std::uint64_t{NVB_RECORD_HEADER_SIZE} + nameLength + valueLength;
  const auto n = static_cast<std::uint32_t>(nameLength);
  const auto v = static_cast<std::uint32_t>(valueLength);

  if (block_ == 0) {
    if (NVB_HEADER_SIZE + recordSize > MAX_TOTAL) return 0;
    const auto total = static_cast<std::uint32_t>(NVB_HEADER_SIZE + recordSize);
    const MemBlock block = MemBlockAlloc(total, MB_TAG_COPY1, MB_TAG_COPY2);
    auto* data = static_cast<unsigned char*>(MemBlockLock(block, MB_LOCK_PLAIN));
    // Covers both failures, because locking block 0 also answers null. The members are still unset
    // here, so the object stays empty.
    if (data == nullptr) {
      ReportError(ERQ_NVB_ALLOC_FIRST, 0, 0);
      return 0;
    }
    block_ = block;
    totalSize_ = total;
    count_ = 1;
    WriteHeader(data);
    WriteRecord(data + NVB_HEADER_SIZE, name, n, value, v);
    MemBlockUnlock(block_, 0);
    return 1;
  }

  data_ = static_cast<unsigned char*>(MemBlockLock(block_, MB_LOCK_PLAIN));
  if (data_ == nullptr) return 0;
  std::uint32_t oldRecordSize = 0;
  std::uint32_t oldValueLength = 0;
  unsigned char* record = Find(name, &oldRecordSize, &oldValueLength);
  int result = 1;
  if (record != nullptr && oldValueLength == v) {
    std::memcpy(record + oldRecordSize - oldValueLength, value, v);
  } else {
    // Append a record, or rebuild the block with the record at its place.
    const std::uint32_t before = record ? static_cast<std::uint32_t>(record - data_) : totalSize_;
    // With total 70 and a 14-byte record at 38, 18 bytes follow it; a 17-byte replacement gives 38
    // + 17 + 18 = 73. For a new name before is the whole old size and after is 0.
    const std::uint32_t after = record ? totalSize_ - before - oldRecordSize : 0;
    const std::uint64_t total = std::uint64_t{before} + recordSize + after;
    const MemBlock block = total <= MAX_TOTAL
                               ? MemBlockAlloc(static_cast<std::uint32_t>(total), MB_TAG_COPY1, MB_TAG_COPY2)
                               : 0;
    auto* data = static_cast<unsigned char*>(MemBlockLock(block, MB_LOCK_PLAIN));
    if (data == nullptr) {
      // A total beyond the limit was never tried as an allocation, so it is refused without a
      // report.
      if (total <= MAX_TOTAL) ReportError(record ? ERQ_NVB_ALLOC_RESIZE : ERQ_NVB_ALLOC_APPEND, 0, 0);
      result = 0;
    } else {
      std::memcpy(data, data_, before);
      WriteRecord(data + before, name, n, value, v);
      std::memcpy(data + before + recordSize, data_ + before + (record ? oldRecordSize : 0), after);
      // The old block is freed only once everything has been copied out of it, so a failed
      // allocation leaves the old data intact.
      MemBlockUnlock(block_, 1);
      block_ = block;
      data_ = data;
      totalSize_ = static_cast<std::uint32_t>(total);
      if (record == nullptr) ++count_;
      WriteHeader(data_);
    }
  }
  // block_ is the old block after an overwrite or a failure and the new one after a rebuild;
  // either way exactly one lock is open on it.
  MemBlockUnlock(block_, 0);
  data_ = nullptr;
  return result;
}

int NamedValueBlockC::SetInt(const char* name, std::int32_t number) {
  char text[16];
  // The longest number, -2147483648, needs 12 bytes with its terminator.
  std::snprintf(text, sizeof text, "%d", number);
  return SetValue(name, text);
}

// reserved_ is kept, so the next SetValue writes the same reserved word into its new block.
void NamedValueBlockC::Clear() {
  MemBlockFree(block_);
  block_ = 0;
  data_ = nullptr;
  totalSize_ = 0;
  count_ = 0;
}

NamedEntryListC::~NamedEntryListC() {
  Clear();
}

int NamedEntryListC::Set(const char* name, const char* text) {
  if (name == nullptr || name[0] == '\0' || text == nullptr) return 0;
  const std::size_t nameLength = std::strlen(name);
  if (nameLength >= NEL_NAME_SIZE) return 0;
  const std::size_t textLength = std::strlen(text);
  // Leaves room for the terminator: textLength + 1 must still fit in 32 bits.
  if (textLength >= UINT32_MAX) return 0;

  Node* node = &head_;
  // An empty name marks a free node. Only the head can be free, and only when no nodes follow it,
  // so stopping there cannot miss a later node of the same name.
  while (node->name[0] != '\0' && std::strcmp(node->name, name) != 0) {
    if (node->next == nullptr) {
      node->next = new (std::nothrow) Node;
      if (node->next == nullptr) return 0;
    }
    node = node->next;
  }
  if (node->name[0] == '\0') std::memcpy(node->name, name, nameLength + 1);

  // Frees the old value first, so a block id obtained earlier from Get is stale after this;
  // callers must fetch it again. If the new allocation fails, the name stays in the list with
  // value 0.
  MemBlockFreeAndClear(node->value);
  const MemBlock block = MemBlockAlloc(static_cast<std::uint32_t>(textLength + 1), MB_TAG_ENTRY1, MB_TAG_ENTRY2);
  void* data = MemBlockLock(block, MB_LOCK_ENTRY);
  if (data == nullptr) return 0;
  std::memcpy(data, text, textLength + 1);
  MemBlockUnlock(block, 0);
  node->value = block;
  return 1;
}

MemBlock NamedEntryListC::Get(const char* name) const {
  // An empty name is refused up front because it would match a free head.
  if (name == nullptr || name[0] == '\0') return 0;
  for (const Node* node = &head_; node != nullptr; node = node->next) {
    if (std::strcmp(node->name, name) == 0) return node->value;
  }
  return 0;
}

int NamedEntryListC::Clear() {
  Node* node = head_.next;
  while (node != nullptr) {
    // The link must be read before the node holding it is deleted.
    Node* next = node->next;
    MemBlockFree(node->value);
    delete node;
    node = next;
  }
  head_.next = nullptr;
  MemBlockFreeAndClear(head_.value);
  head_.name[0] = '\0';
  return 1;
}

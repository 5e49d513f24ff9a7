/*
 * Keeps values in a tree of named nodes, addressed by dotted paths such as HBZTEU.INFO.TYPE. For
 * keyed access BuildPath writes the path into the shared member keyPath_ and FindNode then walks
 * it, so the two calls must follow each other undisturbed. Setters let FindNode create nodes and
 * have StoreValue copy the bytes into a block with a checksum; getters copy them out and compare
 * that checksum unless verify_ is 0. Nodes own their blocks, and the destructor frees the tree.
 */
#include "transmit/container.h"

#include <cstring>
#include <new>
#include <vector>

#include "foundation/file_helpers.h"
#include "transmit/container_crc.h"

namespace {

// The name needs no terminator, as length bounds the copy; FindNode checks that length beforehand.
// Null when memory runs out.
ContainerNodeC* NewNode(const char* name, std::size_t length) {
  auto* node = new (std::nothrow) ContainerNodeC();
  if (node != nullptr) std::memcpy(node->name, name, length);  // zero-filled behind
  return node;
}

// The element may end at a dot instead of a NUL, so the lengths must agree first: INFO does not
// match INF.
bool NameIs(const ContainerNodeC* node, const char* name, std::size_t length) {
  return std::strlen(node->name) == length && std::memcmp(node->name, name, length) == 0;
}

}  // namespace

// Frees the node, its later siblings and everything below them. An explicit stack replaces
// recursion, so long chains cannot exhaust the call stack; both links are read before the node is
// deleted.
void FreeContainerNodes(ContainerNodeC* node) {
  std::vector<ContainerNodeC*> pending;
  if (node != nullptr) pending.push_back(node);
  while (!pending.empty()) {
    ContainerNodeC* current = pending.back();
    pending.pop_back();
    if (current->firstChild != nullptr) pending.push_back(current->firstChild);
    if (current->nextSibling != nullptr) pending.push_back(current->nextSibling);
    MemBlockFree(current->value);
    delete current;
  }
}

ContainerC::ContainerC(const char* creatingProcess, const char* type) {
  SetLogicalName("ContainerC");
  root_ = NewNode(CONTAINER_ROOT_NAME, std::strlen(CONTAINER_ROOT_NAME));
  char now[FORMAT_TIME_SIZE];
  FormatTimeStamp(now, sizeof now, 0, 0);
  SetString("HBZTEU.INFO.TYPE", type != nullptr ? type : "");
  SetString("HBZTEU.INFO.CRETIME", now);
  SetString("HBZTEU.INFO.CREPROC", creatingProcess != nullptr ? creatingProcess : "");
  verify_ = 1;
}

ContainerC::~ContainerC() { FreeContainerNodes(root_); }

// Prefix A.B and key C give A.B.C, length 3 + 1 + 1 = 5. A null or empty prefix adds no dot.
bool ContainerC::BuildPath(const char* key, const char* prefix) {
  if (key == nullptr) return false;
  const std::size_t keyLength = std::strlen(key);
  const std::size_t prefixLength = prefix != nullptr ? std::strlen(prefix) : 0;
  const std::size_t length = prefixLength > 0 ? prefixLength + 1 + keyLength : keyLength;
  if (length > CONTAINER_PATH_MAX) return false;
  char* out = keyPath_;
  if (prefixLength > 0) {
    std::memcpy(out, prefix, prefixLength);
    out += prefixLength;
    *out++ = '.';
  }
  std::memcpy(out, key, keyLength);
  out[keyLength] = 0;
  return true;
}

// For A.B.C it looks for A in the chain at root_, B among A's children and C among B's. With
// create, a missing element is appended to its chain, so a first element that differs from the
// root's name becomes a sibling of the root.
ContainerNodeC* ContainerC::FindNode(bool create) {
  // The elements are checked for their length before anything is created,
  // so a refused path leaves the tree as it was.
  for (const char* p = keyPath_;;) {
    const char* dot = std::strchr(p, '.');
    const std::size_t length = dot != nullptr ? static_cast<std::size_t>(dot - p) : std::strlen(p);
    if (length > CONTAINER_ELEMENT_MAX) return nullptr;
    if (dot == nullptr) break;
    p = dot + 1;
  }
  ContainerNodeC* parent = nullptr;
  ContainerNodeC** chain = &root_;  // the sibling chain the element is looked up in
  const char* element = keyPath_;
  for (;;) {
    const char* dot = std::strchr(element, '.');
    const std::size_t length =
        dot != nullptr ? static_cast<std::size_t>(dot - element) : std::strlen(element);
    ContainerNodeC* previous = nullptr;
    ContainerNodeC* node = *chain;
    while (node != nullptr && !NameIs(node, element, length)) {
      previous = node;
      node = node->nextSibling;
    }
    if (node == nullptr) {
      if (!create) return nullptr;
      node = NewNode(element, length);
      if (node == nullptr) return nullptr;
      node->parent = parent;
      node->previousSibling = previous;
      // previous is the chain's last node; if it is null the chain was empty, and its head, root_
      // or the parent's firstChild, must be set.
      if (previous != nullptr) {
        previous->nextSibling = node;
      } else {
        *chain = node;
      }
    }
    if (dot == nullptr) return node;
    parent = node;
    chain = &node->firstChild;
    element = dot + 1;
  }
}

bool ContainerC::StoreValue(ContainerNodeC* node, const void* bytes, std::uint32_t count,
                            std::uint32_t kind) {
  // The copy is made before the old block is freed, so a failed allocation leaves the old value in
  // place. The checksum reads bytes after that free, so they must not lie in the old block. A
  // count of 0 stores no block.
  MemBlock value = 0;
  if (count > 0) {
    value = MemBlockAlloc(count, MB_TAG_COPY1, MB_TAG_COPY2);
    if (value == 0) return false;
    std::memcpy(MemBlockLock(value, MB_LOCK_PLAIN), bytes, count);
    MemBlockUnlock(value, 0);
  }
  MemBlockFree(node->value);
  node->value = value;
  node->valueLength = count;
  node->kind = kind;
  node->valueCrc = ContainerCrc(0, bytes, count);
  return true;
}

int ContainerC::SetString(const char* key, const char* text, std::uint32_t kind,
                          const char* prefix) {
  if (text == nullptr || !BuildPath(key, prefix)) return 0;
  // The terminator is stored too: "AB" takes 3 bytes, and an empty text takes 1 and so still
  // counts for HasValue.
  const std::size_t length = std::strlen(text) + 1;
  if (length > UINT32_MAX) return 0;
  ContainerNodeC* node = FindNode(true);
  if (node == nullptr) return 0;
  return StoreValue(node, text, static_cast<std::uint32_t>(length), kind) ? 1 : 0;
}

int ContainerC::SetBlock(const char* key, MemBlock block, std::uint32_t kind, const char* prefix) {
  if (!BuildPath(key, prefix)) return 0;
  std::uint32_t size = 0;
  // Locked before FindNode, so a block that cannot be locked creates no nodes, and held until
  // StoreValue has read the data.
  const void* data = MemBlockLock(block, MB_LOCK_PLAIN, &size);
  if (data == nullptr) return 0;
  ContainerNodeC* node = FindNode(true);
  const bool stored = node != nullptr && StoreValue(node, data, size, kind);
  MemBlockUnlock(block, 0);
  return stored ? 1 : 0;
}

int ContainerC::GetString(const char* key, char* buffer, std::size_t capacity,
                          std::uint32_t* kind, const char* prefix) {
  if (kind != nullptr) *kind = CONTAINER_KIND_NONE;
  if (buffer == nullptr || capacity == 0) return 0;
  buffer[0] = 0;
  if (!BuildPath(key, prefix)) return 0;
  const ContainerNodeC* node = FindNode(false);
  if (node == nullptr) return 0;
  if (kind != nullptr) *kind = node->kind;
  // A node without a block, such as one made only as a step in a path, gives success with an empty
  // text; GetBlock answers 0 for it.
  if (node->value == 0) return 1;
  std::uint32_t size = 0;
  const auto* data = static_cast<const char*>(MemBlockLock(node->value, MB_LOCK_PLAIN, &size));
  if (data == nullptr) return 0;
  if (size > node->valueLength) size = node->valueLength;
  // With "AB" stored and capacity 2, one character is copied, giving "A" and still success. The
  // checksum covers the whole stored value, not the cut text; on a mismatch the buffer keeps the
  // text and only the result tells.
  const std::size_t copy = size < capacity - 1 ? size : capacity - 1;
  std::memcpy(buffer, data, copy);
  buffer[copy] = 0;
  const bool intact = verify_ == 0 || ContainerCrc(0, data, size) == node->valueCrc;
  MemBlockUnlock(node->value, 0);
  return intact ? 1 : 0;
}

int ContainerC::GetBlock(const char* key, MemBlock* block, std::uint32_t* kind,
                         const char* prefix) {
  if (block != nullptr) *block = 0;
  if (kind != nullptr) *kind = CONTAINER_KIND_NONE;
  if (block == nullptr || !BuildPath(key, prefix)) return 0;
  const ContainerNodeC* node = FindNode(false);
  if (node == nullptr) return 0;
  if (kind != nullptr) *kind = node->kind;
  if (node->value == 0) return 0;
  std::uint32_t size = 0;
  const void* data = MemBlockLock(node->value, MB_LOCK_PLAIN, &size);
  if (data == nullptr) return 0;
  if (size > node->valueLength) size = node->valueLength;
  const MemBlock copy = MemBlockAlloc(size, MB_TAG_COPY1, MB_TAG_COPY2);
  bool intact = false;
  if (copy != 0) {
    void* target = MemBlockLock(copy, MB_LOCK_PLAIN);
    std::memcpy(target, data, size);
    // Taken over the copy, so the bytes the caller receives are the ones checked.
    intact = verify_ == 0 || ContainerCrc(0, target, size) == node->valueCrc;
    MemBlockUnlock(copy, intact ? 0 : 1);
  }
  MemBlockUnlock(node->value, 0);
  // On failure *block is still 0; on success the caller owns a block separate from the node's.
  if (!intact) return 0;
  *block = copy;
  return 1;
}

int ContainerC::HasValue(const char* key, const char* prefix) {
  if (!BuildPath(key, prefix)) return 0;
  const ContainerNodeC* node = FindNode(false);
  return node != nullptr && node->value != 0 ? 1 : 0;
}

// Zeroes the whole blocks but keeps nodes, lengths and checksums, so a later read compares zeros
// with the old checksum.
void ContainerC::WipeValues() {
  std::vector<ContainerNodeC*> pending;
  if (root_ != nullptr) pending.push_back(root_);
  while (!pending.empty()) {
    ContainerNodeC* node = pending.back();
    pending.pop_back();
    if (node->firstChild != nullptr) pending.push_back(node->firstChild);
    if (node->nextSibling != nullptr) pending.push_back(node->nextSibling);
    std::uint32_t size = 0;
    void* data = MemBlockLock(node->value, MB_LOCK_PLAIN, &size);
    if (data != nullptr) {
      // Writes through volatile must be carried out, even though nothing here reads the bytes
      // again.
      volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
      for (std::uint32_t i = 0; i < size; ++i) p[i] = 0;
      MemBlockUnlock(node->value, 0);
    }
  }
}

#pragma once
// The container: a tree of named nodes addressed by dotted keys
// ("HBZTEU.INFO.TYPE"), whose leaves hold texts or byte strings with a
// checksum each; frozen into a self-checking block (container_format.h) and
// melted back. The message container, the carrier and the RSA key
// containers are containers.
//
// A key path is prefix + "." + key, or the key alone when the prefix is null
// or empty: at most CONTAINER_PATH_MAX characters, each '.'-separated
// element at most CONTAINER_ELEMENT_MAX characters, names compared byte for
// byte. A new node goes to the end of its parent's children, so the records
// of a freeze stand in the order in which the keys were first created,
// grouped under their common prefixes.
//
// Not thread-safe; one container belongs to one thread at a time.
#include <cstddef>
#include <cstdint>

#include "foundation/log.h"
#include "foundation/memblock.h"
#include "transmit/container_format.h"

// Value kinds, written by the container's users; the container only stores them.
inline constexpr std::uint32_t CONTAINER_KIND_NONE = 0;
inline constexpr std::uint32_t CONTAINER_KIND_TEXT = 1;       // with its terminating zero
inline constexpr std::uint32_t CONTAINER_KIND_BINARY = 2;     // signatures, digests, keys, certificates
inline constexpr std::uint32_t CONTAINER_KIND_FILE = 5;       // a file's bytes
inline constexpr std::uint32_t CONTAINER_KIND_CONTAINER = 9;  // a frozen container

inline constexpr std::size_t CONTAINER_ELEMENT_MAX = CONTAINER_NAME_SIZE - 1;  // 63
inline constexpr std::size_t CONTAINER_PATH_MAX = 1023;

inline constexpr char CONTAINER_ROOT_NAME[] = "HBZTEU";

// One node. The tree owns its nodes through the first-child and
// next-sibling links; the other links are views.
struct ContainerNodeC {
  ContainerNodeC* firstChild = nullptr;
  ContainerNodeC* nextSibling = nullptr;
  ContainerNodeC* nextLoaded = nullptr;  // load order, while melting only
  ContainerNodeC* parent = nullptr;
  ContainerNodeC* previousSibling = nullptr;
  char name[CONTAINER_NAME_SIZE] = {};  // NUL-terminated, zero-filled
  std::uint32_t kind = CONTAINER_KIND_NONE;
  std::uint32_t valueLength = 0;
  std::uint32_t id = 0;             // set when freezing, read when melting
  std::uint32_t firstChildId = 0;   // 0: none
  std::uint32_t nextSiblingId = 0;  // 0: none
  std::uint32_t valueCrc = 0;       // ContainerCrc of the value, start 0
  MemBlock value = 0;               // valueLength bytes, or 0 for none
};

class ContainerC : public StrixClientC {
 public:
  // Creates the root "HBZTEU" and writes HBZTEU.INFO.TYPE (type),
  // HBZTEU.INFO.CRETIME (local time "ddmmyyyy_hhmm") and HBZTEU.INFO.CREPROC
  // (creatingProcess), all texts.
  ContainerC(const char* creatingProcess, const char* type);
  // Frees the whole tree with all values.
  ~ContainerC() override;
  ContainerC(const ContainerC&) = delete;
  ContainerC& operator=(const ContainerC&) = delete;

  // Finds or creates the node and stores the text with its terminating zero
  // (length = characters + 1), its checksum and kind; a previous value is
  // freed. 0 for a key path or element that is too long, a null text, or no
  // memory (the nodes made so far stay).
  int SetString(const char* key, const char* text, std::uint32_t kind = CONTAINER_KIND_TEXT,
                const char* prefix = nullptr);
  // The same with a copy of the block's bytes; the caller keeps its block.
  // An empty block stores no value. 0 also for a block that does not lock.
  int SetBlock(const char* key, MemBlock block, std::uint32_t kind = CONTAINER_KIND_BINARY,
               const char* prefix = nullptr);

  // Empties the buffer first. A missing key: 0. A node without value: "" and
  // 1. Otherwise the stored bytes up to capacity - 1 of them, always
  // terminated, and 1; 0 when the stored checksum does not match (the text
  // is copied all the same). capacity 0: nothing is written and 0. The kind
  // goes to *kind when kind is not null (0 for a missing key).
  int GetString(const char* key, char* buffer, std::size_t capacity, std::uint32_t* kind = nullptr,
                const char* prefix = nullptr);
  // *block := a new block with a copy of the value (the caller frees it) and
  // 1. A missing key, a node without value, or a value whose copy does not
  // match the stored checksum: *block := 0 and 0 (a damaged copy is freed at
  // once). The kind goes to *kind when kind is not null.
  int GetBlock(const char* key, MemBlock* block, std::uint32_t* kind = nullptr,
               const char* prefix = nullptr);

  // 1 when the key names a node that holds a value.
  int HasValue(const char* key, const char* prefix = nullptr);
  // Overwrites every value with zeros (key material, before the container
  // goes); the checksums then no longer match.
  void WipeValues();

  // Sets HBZTEU.INFO.FRZTIME, numbers the nodes in pre-order from 1, sets
  // the link ids and writes the frozen block (the caller frees it); *total
  // (when not null) := its size. 0 when it cannot be allocated.
  MemBlock Freeze(std::uint32_t* total = nullptr);
  // Rebuilds the tree from a frozen block: 1, or 0 with the tree as it was
  // for a bad header, a bad body checksum, a record or value that runs past
  // the block, a name without terminator, links that are not the records'
  // own pre-order (a cycle, a node reached twice, a record reached never),
  // or no memory. A body without records gives a container without root.
  // With freeFlag the block is freed whatever the outcome.
  int Melt(MemBlock block, int freeFlag);
  // Freezes and replaces the file (through a temporary file in its folder,
  // renamed over the old one only when written whole): 1/0.
  int FreezeToFile(const char* path);
  // Reads the whole file and melts it: 1/0 (0 when it cannot be read).
  int MeltFromFile(const char* path);

  // The first root; null after melting a body without records.
  const ContainerNodeC* Root() const { return root_; }
  // The body size of the last freeze.
  std::uint32_t BodySize() const { return bodySize_; }

 private:
  // Builds the key path in keyPath_; false when it is too long.
  bool BuildPath(const char* key, const char* prefix);
  // The node of keyPath_, created with its missing elements when create is
  // set; null when it is missing (or cannot be created).
  ContainerNodeC* FindNode(bool create);
  // Stores count bytes as the node's value (count 0: no value).
  bool StoreValue(ContainerNodeC* node, const void* bytes, std::uint32_t count, std::uint32_t kind);

  ContainerNodeC* root_ = nullptr;
  std::uint32_t bodySize_ = 0;
  std::uint32_t verify_ = 1;
  char keyPath_[CONTAINER_PATH_MAX + 1] = {};
};

// Frees a tree of nodes (the node, its children and its next siblings)
// with their values, without recursion.
void FreeContainerNodes(ContainerNodeC* node);

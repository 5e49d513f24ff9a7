// Freezing a container into its block and melting a block back (the layout
// is in container_format.h). A frozen block is outside data: the melt checks
// every length against the block before it reads, and builds the new tree
// aside, so a refused block leaves the container as it was.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/file_helpers.h"
#include "foundation/replace_file.h"
#include "platform/paths.h"
#include "transmit/container.h"
#include "transmit/container_crc.h"

namespace {

// The nodes of the tree (the root, its children's subtrees, then the root's
// siblings' subtrees) in pre-order.
std::vector<ContainerNodeC*> PreOrder(ContainerNodeC* root) {
  // The walk keeps its own stack instead of recursing, so a long sibling chain or a deep tree
  // costs heap memory and not call stack.
  std::vector<ContainerNodeC*> order;
  std::vector<ContainerNodeC*> pending;
  if (root != nullptr) pending.push_back(root);
  while (!pending.empty()) {
    ContainerNodeC* node = pending.back();
    pending.pop_back();
    order.push_back(node);
    // The sibling is pushed first, so the child is popped first and its whole subtree comes out
    // before the sibling. A new container at its first freeze gives HBZTEU, INFO, TYPE, CRETIME,
    // CREPROC, FRZTIME.
    if (node->nextSibling != nullptr) pending.push_back(node->nextSibling);
    if (node->firstChild != nullptr) pending.push_back(node->firstChild);
  }
  return order;
}

// Frees the nodes of a load-order chain that were never linked into a tree.
void FreeLoaded(ContainerNodeC* first) {
  // The chain runs through nextLoaded, which is filled before any tree link exists, so it reaches
  // half-built nodes too. The successor is read before the node is deleted.
  while (first != nullptr) {
    ContainerNodeC* next = first->nextLoaded;
    MemBlockFree(first->value);
    delete first;
    first = next;
  }
}

}  // namespace

// Works in passes over one pre-order list: number the nodes and sum the sizes, resolve the links
// to ids, then write the records. The tree's shape must not change between the passes.
MemBlock ContainerC::Freeze(std::uint32_t* total) {
  if (total != nullptr) *total = 0;
  char now[FORMAT_TIME_SIZE];
  FormatTimeStamp(now, sizeof now, 0, 0);
  // Stamped before the walk, because the first freeze may create this node and it then needs an id
  // and a record of its own.
  SetString("HBZTEU.INFO.FRZTIME", now);

  const std::vector<ContainerNodeC*> order = PreOrder(root_);
  // Summed in 64 bits, so that many large values cannot wrap the total before it is compared with
  // the 32-bit limit below.
  std::uint64_t body = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i]->id = static_cast<std::uint32_t>(i + 1);
    body += CONTAINER_RECORD_SIZE + static_cast<std::uint64_t>(order[i]->valueLength);
  }
  // Needs a second pass: links point to nodes later in the order, whose ids are known only once
  // the numbering is complete. In the six-node example INFO has id 2, first child 3 and next
  // sibling 0, and TYPE has next sibling 4.
  for (ContainerNodeC* node : order) {
    node->firstChildId = node->firstChild != nullptr ? node->firstChild->id : 0;
    node->nextSiblingId = node->nextSibling != nullptr ? node->nextSibling->id : 0;
  }
  // The total including the header must fit the u32 size field, so the body may have at most
  // 4294967263 bytes.
  if (body > UINT32_MAX - CONTAINER_HEADER_SIZE) return 0;
  bodySize_ = static_cast<std::uint32_t>(body);
  const std::uint32_t size = bodySize_ + CONTAINER_HEADER_SIZE;
  const MemBlock block = MemBlockAlloc(size, MB_TAG_COPY1, MB_TAG_COPY2);
  if (block == 0) return 0;
  auto* out = static_cast<unsigned char*>(MemBlockLock(block, MB_LOCK_PLAIN));
  std::memcpy(out, CONTAINER_MAGIC, CONTAINER_MAGIC_SIZE);
  StoreU32Le(out + CONTAINER_OFFSET_TOTAL, size);
  StoreU32Le(out + CONTAINER_OFFSET_VERSION, CONTAINER_VERSION);
  unsigned char* record = out + CONTAINER_HEADER_SIZE;
  for (const ContainerNodeC* node : order) {
    // All 64 bytes are copied, which relies on the name being zero-filled behind its terminator.
    std::memcpy(record, node->name, CONTAINER_NAME_SIZE);
    StoreU32Le(record + RECORD_OFFSET_ID, node->id);
    StoreU32Le(record + RECORD_OFFSET_FIRST_CHILD, node->firstChildId);
    StoreU32Le(record + RECORD_OFFSET_NEXT_SIBLING, node->nextSiblingId);
    StoreU32Le(record + RECORD_OFFSET_KIND, node->kind);
    StoreU32Le(record + RECORD_OFFSET_LENGTH, node->valueLength);
    // The checksum kept since the value was stored is written, not a new one. A value wiped or
    // damaged since then therefore still fails its check after a melt.
    StoreU32Le(record + RECORD_OFFSET_CRC, node->valueCrc);
    record += CONTAINER_RECORD_SIZE;
    if (node->valueLength > 0) {
      const void* value = MemBlockLock(node->value, MB_LOCK_PLAIN);
      if (value != nullptr) std::memcpy(record, value, node->valueLength);
      MemBlockUnlock(node->value, 0);
      record += node->valueLength;
    }
  }
  // Comes last, since it covers every record and value byte written above.
  StoreU32Le(out + CONTAINER_OFFSET_CRC,
             ContainerCrc(0, out + CONTAINER_HEADER_SIZE, bodySize_));
  MemBlockUnlock(block, 0);
  if (total != nullptr) *total = size;
  return block;
}

// Loads the records into a flat chain, proves that their links form a tree in record order, and
// only then sets the pointers and swaps the trees. Each refusal happens before root_ is touched.
int ContainerC::Melt(MemBlock block, int freeFlag) {
  std::uint32_t size = 0;
  const auto* data = static_cast<const unsigned char*>(MemBlockLock(block, MB_LOCK_PLAIN, &size));
  if (data == nullptr) {
    MemBlockFree(freeFlag != 0 ? block : 0);
    return 0;
  }
  // Whatever happens below, the block is unlocked (and freed) on the way out.
  struct Release {
    MemBlock block;
    int freeFlag;
    ~Release() { MemBlockUnlock(block, freeFlag); }
  } release{block, freeFlag};

  // The size test must come first: it keeps the reads of the magic and the checksum inside the
  // block and the subtraction below from wrapping. A block of exactly 32 bytes has an empty body,
  // whose checksum is 0.
  if (size < CONTAINER_HEADER_SIZE ||
      std::memcmp(data, CONTAINER_MAGIC, CONTAINER_MAGIC_SIZE) != 0) {
    Log("Container has a bad header. Cannot melt", 2);
    return 0;
  }
  const unsigned char* body = data + CONTAINER_HEADER_SIZE;
  const std::uint32_t bodySize = size - CONTAINER_HEADER_SIZE;
  if (ContainerCrc(0, body, bodySize) != LoadU32Le(data + CONTAINER_OFFSET_CRC)) {
    Log("Container has a bad crc. Cannot melt", 2);
    return 0;
  }

  // The records, one after the other, each checked to lie inside the body.
  std::vector<ContainerNodeC*> loaded;
  ContainerNodeC* firstLoaded = nullptr;
  ContainerNodeC* lastLoaded = nullptr;
  // Frees what was loaded so far through the chain, not the vector, because a node whose value
  // could not be allocated is in the chain only.
  const auto refuse = [&](const char* text) {
    FreeLoaded(firstLoaded);
    Log(text, 2);
    return 0;
  };
  for (std::uint32_t at = 0; at < bodySize;) {
    if (bodySize - at < CONTAINER_RECORD_SIZE) {
      return refuse("Container has a truncated record. Cannot melt");
    }
    const unsigned char* record = body + at;
    const std::uint32_t length = LoadU32Le(record + RECORD_OFFSET_LENGTH);
    // Compared by subtraction, since a sum could wrap. With a body of 100 bytes and at = 0, a
    // length of 12 fits and 13 is refused; a length of 0xFFFFFFFF would make at + 88 + length come
    // out as 87 and pass.
    if (length > bodySize - at - CONTAINER_RECORD_SIZE) {
      return refuse("Container has a value beyond its end. Cannot melt");
    }
    if (std::memchr(record, 0, CONTAINER_NAME_SIZE) == nullptr) {
      return refuse("Container has a name without end. Cannot melt");
    }
    auto* node = new (std::nothrow) ContainerNodeC();
    if (node == nullptr) return refuse("Container is out of memory. Cannot melt");
    // Copies up to the terminator only. The rest of the new node's name is already zero, so stray
    // bytes behind the terminator in the block do not reach the next freeze.
    std::memcpy(node->name, record,
                std::strlen(reinterpret_cast<const char*>(record)));  // terminated, checked above
    node->id = LoadU32Le(record + RECORD_OFFSET_ID);
    node->firstChildId = LoadU32Le(record + RECORD_OFFSET_FIRST_CHILD);
    node->nextSiblingId = LoadU32Le(record + RECORD_OFFSET_NEXT_SIBLING);
    node->kind = LoadU32Le(record + RECORD_OFFSET_KIND);
    node->valueLength = length;
    // Taken over without comparing it to the value here; GetString and GetBlock do that when the
    // value is read.
    node->valueCrc = LoadU32Le(record + RECORD_OFFSET_CRC);
    // Chained before the value is allocated, so that a failure there still frees this node.
    if (lastLoaded != nullptr) {
      lastLoaded->nextLoaded = node;
    } else {
      firstLoaded = node;
    }
    lastLoaded = node;
    if (length > 0) {
      node->value = MemBlockAlloc(length, MB_TAG_COPY1, MB_TAG_COPY2);
      if (node->value == 0) return refuse("Container is out of memory. Cannot melt");
      std::memcpy(MemBlockLock(node->value, MB_LOCK_PLAIN), record + CONTAINER_RECORD_SIZE,
                  length);
      MemBlockUnlock(node->value, 0);
    }
    loaded.push_back(node);
    at += CONTAINER_RECORD_SIZE + length;
  }

  // Links by id: the first node in load order with that id. Only a tree
  // whose pre-order walk meets the records in their own order is taken:
  // that rules out cycles, nodes reached twice and records reached never.
  std::unordered_map<std::uint32_t, std::size_t> byId;
  // emplace keeps the first entry for a repeated id. The later record can then never be reached by
  // a link, and the count after the walk refuses the block.
  for (std::size_t i = 0; i < loaded.size(); ++i) byId.emplace(loaded[i]->id, i);
  // Gives an index into loaded, loaded.size() for "no link" (id 0), or loaded.size() + 1 for an id
  // that no record has.
  const auto target = [&](std::uint32_t id) -> std::size_t {
    if (id == 0) return loaded.size();
    const auto found = byId.find(id);
    return found != byId.end() ? found->second : loaded.size() + 1;
  };
  std::vector<std::size_t> pending;
  if (!loaded.empty()) pending.push_back(0);
  std::size_t expected = 0;
  while (!pending.empty()) {
    const std::size_t index = pending.back();
    pending.pop_back();
    // The walk pops nodes in pre-order, so each must be the next record. If record 0 names record
    // 2 as its first child, index 2 meets expected 1 and is refused; a cycle leads back to an
    // index below expected. The walk thus ends after at most one step per record.
    if (index != expected) return refuse("Container has a bad tree. Cannot melt");
    ++expected;
    const std::size_t child = target(loaded[index]->firstChildId);
    const std::size_t sibling = target(loaded[index]->nextSiblingId);
    if (child > loaded.size() || sibling > loaded.size()) {
      return refuse("Container has a bad tree. Cannot melt");
    }
    if (sibling < loaded.size()) pending.push_back(sibling);
    if (child < loaded.size()) pending.push_back(child);
  }
  if (expected != loaded.size()) return refuse("Container has a bad tree. Cannot melt");

  // The walk proved the links a tree: set them, with parents and previous
  // siblings.
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    ContainerNodeC* node = loaded[i];
    const std::size_t child = target(node->firstChildId);
    const std::size_t sibling = target(node->nextSiblingId);
    if (child < loaded.size()) {
      node->firstChild = loaded[child];
      loaded[child]->parent = node;
    }
    if (sibling < loaded.size()) {
      node->nextSibling = loaded[sibling];
      // The node's own parent is already set here: it came from its parent or its previous
      // sibling, and both stand earlier in record order.
      loaded[sibling]->parent = node->parent;
      loaded[sibling]->previousSibling = node;
    }
    node->nextLoaded = nullptr;
  }
  // The old tree goes only now, when no step that can fail is left.
  FreeContainerNodes(root_);
  root_ = loaded.empty() ? nullptr : loaded[0];
  bodySize_ = bodySize;
  return 1;
}

int ContainerC::FreezeToFile(const char* path) {
  if (path == nullptr) return 0;
  std::uint32_t size = 0;
  const MemBlock block = Freeze(&size);
  if (block == 0) return 0;
  const void* data = MemBlockLock(block, MB_LOCK_PLAIN);
  ReplaceFile file;
  // Each step runs only if the one before succeeded, so a short write is never committed over the
  // old file.
  const bool written = file.Open(TranslatePath(path)) && file.Write(data, size) && file.Commit();
  MemBlockUnlock(block, 1);
  return written ? 1 : 0;
}

int ContainerC::MeltFromFile(const char* path) {
  if (path == nullptr) return 0;
  std::vector<std::uint8_t> bytes;
  if (!ReadRegularFile(TranslatePath(path), &bytes)) return 0;
  const MemBlock block = BlockFromBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (block == 0) return 0;
  // Melt frees the block on success and on refusal, so it must not be freed here.
  return Melt(block, 1);
}

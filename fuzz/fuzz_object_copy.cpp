// An object copy in a memory block as the layout editor reads it back, and
// as the record blobs of the duplicate command read it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "records/record_blob.h"
#include "files/workpage.h"
#include "foundation/memblock.h"
#include "fuzz/kernel_setup.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"

namespace {

// The block is locked only while the bytes are copied, so the reader gets it unlocked. An empty
// input skips the copy, and a failed allocation is passed on as the null block.
MemBlock BlockOf(const std::uint8_t* data, std::size_t size) {
  const MemBlock block = MemBlockAlloc(static_cast<std::uint32_t>(size), 0, 0);
  if (block && size > 0) std::memcpy(MemBlockLock(block, 0), data, size);
  if (block) MemBlockUnlock(block, 0);
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The cap of 1 MiB also keeps the cast to 32 bits in BlockOf exact.
  if (size > (1u << 20)) return 0;
  FuzzKernelReset();
  const Word id = CreateObject(21, 0);
  if (FormObjectC* object = g_kernel->Object(id)) {
    LoadObjectFromBlock(object, static_cast<int>(id), BlockOf(data, size), 1);
    const MemBlock copy = WriteObjectToBlock(object);
    auto* blob = new RecordBlob;
    // A blob that has read the copy is handed on to the object's creation and not deleted here;
    // without a copy, or when reading fails, it is deleted at once.
    if (copy && blob->ReadFromBlock(copy, 1)) CreateObjectFromRecord(blob->header.kind, 0, blob, 1);
    else delete blob;
  }
  RecordBlob blob;
  if (blob.ReadFromBlock(BlockOf(data, size), 1)) {
    char text[64];
    blob.GetString(3, text, sizeof text);
    RecordRect rect;
    blob.GetRect(1, &rect);
    blob.SetRect(1, rect.left + 1, rect.top, rect.right, rect.bottom);
    blob.SetString(3, "Kopie");
  }
  FuzzKernelReset();
  return 0;
}

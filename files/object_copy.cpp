// Object copies in memory blocks and objects made from kept records.
#include <cstring>
#include <vector>

#include "records/record_blob.h"
#include "records/record_io.h"
#include "records/scrambler.h"
#include "files/workpage.h"
#include "foundation/error_report.h"
#include "kernel/default_object.h"
#include "kernel/form_object.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"

namespace {

// A new block (tags 0, 0) holding size bytes from fill; 0 when it cannot be made.
template <typename Fill>
MemBlock MakeBlock(std::uint32_t size, Fill fill) {
  const MemBlock block = MemBlockAlloc(size, MB_TAG_COPY1, MB_TAG_COPY2);
  if (!block) return 0;
  auto* data = static_cast<std::uint8_t*>(MemBlockLock(block, MB_LOCK_PLAIN));
  const bool filled = data && fill(data);
  MemBlockUnlock(block, filled ? 0 : 1);
  return filled ? block : 0;
}

// The kept record of an OBJF_RAW object as it goes to a file: flags 1 and a
// scrambled body.
MemBlock CopyKeptRecord(const RecordBlob& record) {
  const std::size_t size = record.TotalSize();
  return MakeBlock(static_cast<std::uint32_t>(size), [&record, size](std::uint8_t* data) {
    if (record.EncodeTo(data, size) != size) return false;
    ObjectRecordHeader header = DecodeHeader(data);
    header.size = static_cast<std::uint32_t>(size);
    header.flags = RECORD_FLAG_SCRAMBLED;
    EncodeHeader(header, data);
    Scrambler().Scramble(data + RECORD_HEADER_SIZE, size - RECORD_HEADER_SIZE);
    return true;
  });
}

}  // namespace

MemBlock WriteObjectToBlock(FormObjectC* object) {
  if (!object) return 0;
  if (object->flags & OBJF_RAW) {
    if (const auto* raw = dynamic_cast<const AnyObjectC*>(object)) return CopyKeptRecord(raw->Record());
  }
  const SerializeFn serialize = [object](RecordCodec& codec) { object->Serialize(codec); };
  std::uint32_t count = 0;
  const std::uint32_t size = MeasureRecord(serialize, &count);
  const std::uint32_t flags = g_kernel->formSetup.scramble != 0 ? RECORD_FLAG_SCRAMBLED : 0;
  return MakeBlock(size, [&](std::uint8_t* data) {
    return EncodeRecord(static_cast<std::uint32_t>(object->kind), flags, serialize, data, size) == size;
  });
}

int LoadObjectFromBlock(FormObjectC* object, int id, MemBlock block, int freeFlag) {
  if (!block) return 0;
  std::uint32_t blockSize = 0;
  const auto* data = static_cast<const std::uint8_t*>(MemBlockLock(block, MB_LOCK_PLAIN, &blockSize));
  // The copy is read from a plain duplicate, so the block itself keeps its
  // stored (possibly scrambled) form and can be read again.
  std::vector<std::uint8_t> record;
  bool valid = data && blockSize >= RECORD_HEADER_SIZE &&
               CheckHeader(DecodeHeader(data), blockSize) == HeaderCheck::Ok;
  if (valid) {
    record.assign(data, data + DecodeHeader(data).size);
    valid = UnscrambleRecordInPlace(record.data(), record.size());
  }
  MemBlockUnlock(block, freeFlag);
  if (!valid || !object) {
    if (!valid) Panic(MSG_OBJECT_CORRUPT, PANIC_STOP);
    return 0;
  }
  const InputRecord input(record.data(), record.size());
  if (!input.HasRecord()) return 0;
  // Init reads the properties into the live object (its contract: a second
  // Init replaces what the first one set up); the object stays on its page
  // (the default kind's Init would otherwise move it to page 0).
  const std::int32_t page = object->page;
  object->Init(id, input);
  object->page = page;
  return 1;
}

StagedRecord::~StagedRecord() { FreeStagedRecord(*this); }

int StageRecordFromBlob(RecordBlob& blob, StagedRecord& staged) {
  FreeStagedRecord(staged);
  const std::size_t size = blob.TotalSize();
  const MemBlock block = MemBlockAlloc(static_cast<std::uint32_t>(size), MB_TAG_COPY1, MB_TAG_COPY2);
  if (!block) return 0;
  auto* data = static_cast<std::uint8_t*>(MemBlockLock(block, MB_LOCK_PLAIN));
  if (!data || blob.EncodeTo(data, size) != size) {
    MemBlockUnlock(block, 1);
    return 0;
  }
  staged.record_.emplace(data, size);
  if (!staged.record_->HasRecord()) {
    staged.record_.reset();
    MemBlockUnlock(block, 1);
    return 0;
  }
  staged.block_ = block;
  return 1;
}

int FreeStagedRecord(StagedRecord& staged) {
  staged.record_.reset();
  if (staged.block_) MemBlockUnlockAndClear(staged.block_, 1);
  return 0;
}

const InputRecord& StagedRecord::Record() const {
  return record_ ? *record_ : RecordCodec::NoRecord();
}

int CreateObjectFromRecord(int kind, int page, RecordBlob* blob, int deleteFlag) {
  StagedRecord staged;
  if (blob) StageRecordFromBlob(*blob, staged);
  const Word id = CreateObject(kind, page, staged.Record());
  FreeStagedRecord(staged);
  if (blob && deleteFlag) delete blob;
  return static_cast<int>(id);
}

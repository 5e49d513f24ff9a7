#include "kernel/default_object.h"

#include "records/record_io.h"
#include "foundation/memblock.h"
#include "kernel/commands.h"
#include "platform/global_memory.h"

namespace {

// The data property every kind keeps its data in.
constexpr std::uint16_t kTagData = 6;

}  // namespace

AnyObjectC::AnyObjectC() = default;

AnyObjectC::~AnyObjectC() = default;

void AnyObjectC::Init(Word, const InputRecord& record) {
  name[0] = '\0';
  RecordCodec codec = RecordCodec::Read(record);
  Serialize(codec);
  flags = OBJF_RAW;
  page = 0;
}

Word AnyObjectC::Serialize(RecordCodec& codec) {
  if (codec.Writing() && codec.Stream() != nullptr) {
    // The workpage writer's own path for OBJF_RAW objects. A record that
    // could not be written fails the save instead of leaving a file that
    // silently lacks it.
    return record_.WriteChain(codec.Stream());
  }
  if (codec.Measuring()) {
    // Written as an ordinary record (a copy in memory, or OBJF_RAW cleared by
    // CM_SETFLAGS): the kept properties go into it whole and unchanged.
    codec.MeasureRaw(record_.bodySize, record_.header.count);
    return 1;
  }
  if (codec.Writing()) {
    if (record_.bodySize == 0) return 1;
    std::uint32_t size = 0;
    const void* body = MemBlockLock(record_.body, MB_LOCK_PLAIN, &size);
    const bool written = body != nullptr && size >= record_.bodySize && codec.WriteBytes(body, record_.bodySize);
    if (body != nullptr) MemBlockUnlock(record_.body, 0);
    return written ? 1 : 0;
  }
  if (codec.Reading()) {
    // Only a record being read is taken; without one (or when it cannot be
    // copied) the object keeps an empty record of its own kind.
    if (ReadRawRecord(codec.Input(), record_) != 1) {
      record_.Clear();
      record_.header = ObjectRecordHeader{};
      record_.header.kind = static_cast<std::uint32_t>(kind);
    }
  }
  return 1;
}

Word AnyObjectC::Receive(Word, Word cmd, Word p1, Word, Word) {
  switch (cmd) {
    case CM_GETDATA: {
      MemBlock block = 0;
      return record_.GetBlock(kTagData, &block) == 1 ? static_cast<Word>(block) : 0;
    }
    case CM_SETDATA: {
      if (p1 <= 0 || p1 > static_cast<Word>(UINT32_MAX)) return 0;
      const MemBlock block = static_cast<MemBlock>(p1);
      if (!GmIsValid(block, HandleKind::MemBlock)) return 0;
      if (record_.SetBlock(kTagData, block, 1) == 1) return 1;
      MemBlockFree(block);  // handed over: freed also when it cannot be kept
      return 0;
    }
    case CM_CANFOCUS:
      return 0;
    case CM_GETFLAGS:
      return static_cast<Word>(flags);
    case CM_SETFLAGS:
      flags = static_cast<std::uint32_t>(p1);
      return 0;
    case CM_GETKIND:
      return kind;
    default:
      return RC_DONE;
  }
}

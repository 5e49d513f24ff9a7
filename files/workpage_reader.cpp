// The readers of workpage and subset files: the whole file is read into
// memory and walked record by record, every record checked against the bytes
// that remain before any of it is used.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "records/form_setup.h"
#include "records/record_format.h"
#include "records/record_io.h"
#include "records/scrambler.h"
#include "files/workpage.h"
#include "foundation/error_report.h"
#include "foundation/file_helpers.h"
#include "foundation/settings.h"
#include "foundation/trace.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/form_object.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "platform/paths.h"

namespace {

// The largest form or subset file read: forms with many embedded pictures
// stay far below it, and the whole file is held in memory while it is read.
constexpr std::uint64_t FORM_FILE_MAX = 256u << 20;

// Reads a whole form or subset file; false when it is no regular file (a
// folder, a FIFO), cannot be opened or read, or is larger than FORM_FILE_MAX.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  return ReadRegularFile(path, bytes, FORM_FILE_MAX);
}

// Where the records of a file begin: after an optional "QUOLL NRT" file
// header. False when the file starts with neither a record nor that header.
bool FindFirstRecord(const std::vector<std::uint8_t>& bytes, std::size_t* start) {
  if (bytes.size() < RECORD_HEADER_SIZE) return false;
  if (HasRecordMagic(bytes.data())) {
    *start = 0;
    return true;
  }
  if (std::memcmp(bytes.data(), WORKPAGE_FILE_MAGIC, std::strlen(WORKPAGE_FILE_MAGIC)) != 0) return false;
  *start = WORKPAGE_FILE_HEADER_SIZE;
  return true;
}

// One record of the walk: its header and its bytes (header and body).
struct RecordAt {
  ObjectRecordHeader header;
  std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
};

enum class Step { Record, End, Corrupt };

// The next record at *pos: End when fewer than 32 bytes remain (a file that
// ends inside a header ends like the file itself); Corrupt for a header
// without "HBZO", a size below 32 or a record that runs past the file. The
// body is unscrambled in place when its flag bit 0 is set.
Step NextRecord(std::vector<std::uint8_t>& bytes, std::size_t* pos, RecordAt* out) {
  const std::size_t remaining = bytes.size() - *pos;
  if (remaining < RECORD_HEADER_SIZE) return Step::End;
  std::uint8_t* at = bytes.data() + *pos;
  out->header = DecodeHeader(at);
  if (CheckHeader(out->header, remaining) != HeaderCheck::Ok) return Step::Corrupt;
  out->bytes = at;
  out->size = out->header.size;
  if (out->header.flags & RECORD_FLAG_SCRAMBLED)
    Scrambler().Unscramble(at + RECORD_HEADER_SIZE, out->size - RECORD_HEADER_SIZE);
  *pos += out->size;
  return Step::Record;
}

// Creates an object from the record, which its Init reads; the record is
// marked as one of the old format when the file is. -1 when no object could
// be made.
Word CreateFromRecord(const RecordAt& record, int page, bool oldFormat) {
  InputRecord input(record.bytes, record.size);
  if (!input.HasRecord()) return -1;
  if (oldFormat) input.MarkOldFormat();
  return CreateObject(static_cast<int>(record.header.kind), page, input);
}

// True when the record is a form setup of the old format (version 0, or no
// version at all): the object records after it in the same file are then
// read as old ones. Other records leave *oldFormat as it is.
void NoteFileFormat(const RecordAt& record, bool* oldFormat) {
  if (record.header.kind != RECORD_ID_FORMSETUP) return;
  const InputRecord input(record.bytes, record.size);
  if (!input.HasRecord()) return;
  FORMSETUP setup;
  RecordCodec codec = RecordCodec::Read(input);
  setup.Serialize(codec);
  *oldFormat = setup.formatversion == 0;
}

// The trace points of the form reader. TRACE is read once per file (not at
// every record) so that a form of many records loads at the speed of its
// bytes; while it is on, every point writes its line.
class ReaderTrace {
 public:
  ReaderTrace() : on_(GetIniInt("TRACE", 0) != 0) {}
  void Point(const char* message, int line) const {
    if (on_) TracePoint(message, "INCARNAT", line);
  }
  void HeaderId(std::uint32_t kind, int line) const {
    if (!on_) return;
    char text[64];
    std::snprintf(text, sizeof text, "IcReviveWorkpage Header ID = %d", static_cast<int>(kind));
    TracePoint(text, "INCARNAT", line);
  }

 private:
  bool on_;
};

int ReviveRecords(std::vector<std::uint8_t>& bytes, int add, const ReaderTrace& trace) {
  std::size_t pos = 0;
  if (!FindFirstRecord(bytes, &pos)) {
    trace.Point("IcReviveWorkpage 5", __LINE__);
    Panic(MSG_NOT_A_WORKPAGE, PANIC_STOP);
    return 0;
  }
  trace.Point(pos == 0 ? "IcReviveWorkpage 4" : "IcReviveWorkpage 5", __LINE__);
  trace.Point("IcReviveWorkpage 6", __LINE__);
  const ObjectCreationRun run;  // one object after the other: no search from id 0 each time
  Word carryOn = 1;
  bool oldFormat = false;  // set by the file's form setup record
  RecordAt record;
  while (carryOn != 0) {
    const Step step = NextRecord(bytes, &pos, &record);
    if (step == Step::End) break;
    if (step == Step::Corrupt) {
      Panic(MSG_WORKPAGE_CORRUPT, PANIC_STOP);
      return 0;
    }
    trace.Point("IcReviveWorkpage 7", __LINE__);
    trace.Point("IcReviveWorkpage 8", __LINE__);
    trace.Point("IcReviveWorkpage 9", __LINE__);
    // A scrambled record makes the form save scrambled from now on.
    if (record.header.flags & RECORD_FLAG_SCRAMBLED) g_kernel->formSetup.scramble = 1;
    trace.Point("IcReviveWorkpage 10", __LINE__);
    if (record.header.kind < RECORD_ID_FORMWIDE) {
      trace.Point("IcReviveWorkpage 10a", __LINE__);
      CreateFromRecord(record, add ? g_kernel->currentPage : -1, oldFormat);
    } else {
      trace.Point("IcReviveWorkpage 10b", __LINE__);
      NoteFileFormat(record, &oldFormat);
      const InputRecord input(record.bytes, record.size);
      if (!add && input.HasRecord()) {
        carryOn = SendCommand(0, H_CMO(), CM_RECORDLOADED, static_cast<Word>(record.header.kind),
                              reinterpret_cast<Word>(&input), 0);
      }
    }
    trace.HeaderId(record.header.kind, __LINE__);
    trace.Point("IcReviveWorkpage 11", __LINE__);
    trace.Point("IcReviveWorkpage 12", __LINE__);
  }
  return carryOn != 0 ? 1 : 0;
}

int InsertRecords(std::vector<std::uint8_t>& bytes) {
  EditorSelection& selection = g_kernel->selection;
  selection.count = 0;
  std::size_t pos = 0;
  if (!FindFirstRecord(bytes, &pos)) {
    Panic(MSG_NOT_A_WORKPAGE, PANIC_STOP);
    return 0;
  }
  const ObjectCreationRun run;
  bool oldFormat = false;  // set by the file's form setup record, if it has one
  RecordAt record;
  while (selection.count < SUBSET_MAX_OBJECTS) {
    const Step step = NextRecord(bytes, &pos, &record);
    if (step == Step::End) break;
    if (step == Step::Corrupt) {
      Panic(MSG_SUBSET_CORRUPT, PANIC_STOP);
      return 0;
    }
    // Form-wide records belong to the form being inserted from, not to objects.
    if (record.header.kind >= RECORD_ID_FORMWIDE) {
      NoteFileFormat(record, &oldFormat);
      continue;
    }
    const Word id = CreateFromRecord(record, g_kernel->currentPage, oldFormat);
    if (id < 0) continue;
    EditorSelection::Entry& entry = selection.entries[selection.count++];
    entry.id = static_cast<std::int32_t>(id);
    entry.rect = g_kernel->objects[id]->viewRect;
  }
  return 1;
}

}  // namespace

int ReviveWorkpageBytes(const std::uint8_t* data, std::size_t size, int add) {
  std::vector<std::uint8_t> bytes(data, data + size);
  return ReviveRecords(bytes, add, ReaderTrace());
}

int IcReviveWorkpage(const char* path, int add) {
  const ReaderTrace trace;
  trace.Point("IcReviveWorkpage 1", __LINE__);
  char name[1024];
  ResolveFormPath(path, name, sizeof name);
  trace.Point("IcReviveWorkpage 2", __LINE__);
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(TranslatePath(name), &bytes)) {
    const std::string message = std::string(name) + MSG_PAGE_NOT_FOUND;
    Panic(message.c_str(), PANIC_STOP);
    return 0;
  }
  trace.Point("IcReviveWorkpage 3", __LINE__);
  const int result = ReviveRecords(bytes, add, trace);
  trace.Point("IcReviveWorkpage 13", __LINE__);
  trace.Point("IcReviveWorkpage 14", __LINE__);
  return result;
}

int InsertSubsetBytes(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  return InsertRecords(bytes);
}

int InsertSubset(const char* path) {
  std::vector<std::uint8_t> bytes;
  if (!path || !ReadWholeFile(TranslatePath(path), &bytes)) {
    g_kernel->selection.count = 0;
    const std::string message = std::string(path ? path : "") + MSG_SUBSET_NOT_FOUND;
    Panic(message.c_str(), PANIC_STOP);
    return 0;
  }
  return InsertRecords(bytes);
}

// The writers of workpage and subset files. Each record is measured, built in
// one buffer and appended to the record layer's output file, which goes to a
// temporary file that replaces the old one only when the whole save worked.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "records/record_io.h"
#include "files/workpage.h"
#include "foundation/error_report.h"
#include "kernel/form_object.h"
#include "kernel/kernel.h"

namespace {

// The record buffer, kept between records so that a form of many records
// does not allocate once per record.
std::vector<std::uint8_t>& RecordBuffer() {
  static std::vector<std::uint8_t> buffer;
  return buffer;
}

std::uint32_t FormScrambleFlags() {
  return g_kernel->formSetup.scramble != 0 ? RECORD_FLAG_SCRAMBLED : 0;
}

// Measures, builds and appends one record; false when it could not be built
// or written.
bool WriteRecord(std::uint32_t kind, std::uint32_t flags, const SerializeFn& serialize) {
  // The buffer is shared by every record: no Serialize may write another
  // record through here while this one is built.
  const SharedRecordStateGuard guard;
  if (!guard.Acquired()) return false;
  std::uint32_t count = 0;
  const std::uint32_t size = MeasureRecord(serialize, &count);
  std::vector<std::uint8_t>& buffer = RecordBuffer();
  try {
    if (buffer.size() < size) buffer.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::uint32_t built = EncodeRecord(kind, flags, serialize, buffer.data(), buffer.size());
  if (built == 0) return false;
  return WriteOutputBytes(buffer.data(), built);
}

// One object into the output file: an OBJF_RAW object writes its kept record
// itself; any other object as a record of its kind with the given flags.
bool WriteObject(FormObjectC* object, std::uint32_t flags) {
  if (object->flags & OBJF_RAW) {
    std::FILE* stream = OutputFileStream();
    if (!stream) return false;
    const SharedRecordStateGuard guard;  // the object writes into the shared output file
    if (!guard.Acquired()) return false;
    RecordCodec codec = RecordCodec::WriteToStream(stream);
    return object->Serialize(codec) != 0 && std::ferror(stream) == 0;
  }
  return WriteRecord(static_cast<std::uint32_t>(object->kind), flags,
                     [object](RecordCodec& codec) { object->Serialize(codec); });
}

// Closes a save: commits the output file when everything was written, else
// drops it; the user hears of a failed write.
int FinishSave(bool written) {
  if (!written) {
    AbortOutputFile();
    Panic(MSG_OUTPUT_WRITE_FAILED, PANIC_STOP);
    return 0;
  }
  if (!CloseOutputFile()) {
    Panic(MSG_OUTPUT_WRITE_FAILED, PANIC_STOP);
    return 0;
  }
  return 1;
}

}  // namespace

int WriteFormRecord(std::uint32_t recordId, FormRecordC& record) {
  if (!HasOutputFile()) return 0;
  return WriteRecord(recordId, FormScrambleFlags(), [&record](RecordCodec& codec) { record.Serialize(codec); }) ? 1 : 0;
}

int WriteAllObjects() {
  if (!HasOutputFile()) return 0;
  // Page by page, each page in id order: the objects on pages 0..4095 sorted
  // by page, ties kept in id order.
  std::vector<std::pair<std::int32_t, FormObjectC*>> order;
  for (int id = 0; id <= g_kernel->highestId; ++id) {
    FormObjectC* object = g_kernel->objects[id];
    if (object && object->page >= WORKPAGE_FIRST_PAGE && object->page <= WORKPAGE_LAST_PAGE)
      order.emplace_back(object->page, object);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::uint32_t flags = FormScrambleFlags();
  for (const auto& entry : order)
    if (!WriteObject(entry.second, flags)) return 0;
  return 1;
}

int WriteSubset() {
  if (!HasOutputFile()) return 0;
  const EditorSelection& selection = g_kernel->selection;
  for (int i = 0; i < selection.count && i < EDITOR_SELECTION_MAX; ++i) {
    FormObjectC* object = g_kernel->Object(selection.entries[i].id);
    if (object && !WriteObject(object, 0)) return 0;
  }
  return 1;
}

int SaveWorkpage(const char* name) {
  char path[1024];
  if (!ResolveFormPath(name, path, sizeof path)) {
    Panic(MSG_OUTPUT_OPEN_FAILED, PANIC_STOP);
    return 0;
  }
  if (!OpenOutputFile(path)) return 0;
  QKernelC& kernel = *g_kernel;
  const bool written = WriteFormRecord(RECORD_ID_FORMSETUP, kernel.formSetup) &&
                       WriteFormRecord(RECORD_ID_FONTCLASS, kernel.fontList) &&
                       WriteFormRecord(RECORD_ID_WORKFLOW, kernel.workflow) && WriteAllObjects();
  return FinishSave(written);
}

int SaveSubset(const char* path) {
  if (!path || !*path) {
    Panic(MSG_OUTPUT_OPEN_FAILED, PANIC_STOP);
    return 0;
  }
  if (!OpenOutputFile(path)) return 0;
  return FinishSave(WriteSubset() != 0);
}

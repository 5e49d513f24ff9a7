#include "kernel/object_factory.h"

#include <new>

#include "records/record_io.h"
#include "foundation/error_report.h"
#include "kernel/default_object.h"
#include "kernel/kernel.h"

namespace {

// Makers of the kind numbers that have a class of their own (0 .. 27 and a
// few to spare); every other number makes the default kind.
constexpr int kMakerSlots = 32;
ObjectMaker g_makers[kMakerSlots] = {};

FormObjectC* MakeObject(int kind) {
  try {
    ObjectMaker maker = (kind >= 0 && kind < kMakerSlots) ? g_makers[kind] : nullptr;
    return maker != nullptr ? maker() : new AnyObjectC();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Where the search for a free slot starts: 0 outside a run; inside one the
// hint, unless it is plainly stale (a clear emptied the table behind it).
Word SearchStart(const QKernelC& k) {
  if (k.creationRuns <= 0) return 0;
  const Word hint = k.freeSlotHint;
  if (hint <= 0 || hint > Word{k.highestId} + 1 || k.objects[hint - 1] == nullptr) return 0;
  return hint;
}

}  // namespace

void RegisterObjectKind(int kind, ObjectMaker maker) {
  if (kind >= 0 && kind < kMakerSlots) g_makers[kind] = maker;
}

std::vector<int> RegisteredObjectKinds() {
  std::vector<int> kinds;
  for (int kind = 0; kind < kMakerSlots; ++kind) {
    if (g_makers[kind] != nullptr) kinds.push_back(kind);
  }
  return kinds;
}

Word CreateObject(int kind, int page) { return CreateObject(kind, page, RecordCodec::NoRecord()); }

Word CreateObject(int kind, int page, const InputRecord& record) {
  QKernelC* k = g_kernel;
  if (k == nullptr) return -1;
  const Word last = Word{k->maxObjects} - 1001;
  Word id = SearchStart(*k);
  while (id <= last && k->objects[id] != nullptr) ++id;
  // Every slot below id is taken: the next search may start here.
  k->freeSlotHint = static_cast<std::int32_t>(id);
  if (id > last) {
    Panic("Maximale Objektanzahl erreicht", PANIC_STOP);
    return -1;
  }
  FormObjectC* object = MakeObject(kind);
  if (object == nullptr) {
    Panic("Objekt konte nicht angelegt werden. Speicher voll !", PANIC_STOP);
    return -1;
  }
  k->objects[id] = object;
  object->repaintFlags = 0;
  object->mouseWord = 0;
  object->kind = kind;
  object->viewWnd = k->viewWnd;
  if (page >= 0) object->page = page;
  object->Init(id, record);
  if (page >= 0) object->page = page;
  if (id > k->highestId) k->highestId = static_cast<std::int32_t>(id);
  // Init may have made or released objects itself; the hint only moves up
  // past a slot that is still taken.
  if (k->freeSlotHint == id && k->objects[id] != nullptr) k->freeSlotHint = static_cast<std::int32_t>(id + 1);
  return id;
}

ObjectCreationRun::ObjectCreationRun() : kernel_(g_kernel) {
  if (kernel_ == nullptr) return;
  if (kernel_->creationRuns++ == 0) kernel_->freeSlotHint = 0;
}

ObjectCreationRun::~ObjectCreationRun() {
  if (kernel_ == nullptr || kernel_ != g_kernel || kernel_->creationRuns <= 0) return;
  if (--kernel_->creationRuns == 0) kernel_->freeSlotHint = 0;
}

void ReleaseObjectSlot(Word id) {
  QKernelC* k = g_kernel;
  if (k == nullptr || id < 0 || id > k->maxObjects) return;
  FormObjectC* object = k->objects[id];
  if (object == nullptr) return;
  k->objects[id] = nullptr;
  if (id < k->freeSlotHint) k->freeSlotHint = static_cast<std::int32_t>(id);
  delete object;
}

#include "kernel/object_factory.h"

#include <new>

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

}  // namespace

void RegisterObjectKind(int kind, ObjectMaker maker) {
  if (kind >= 0 && kind < kMakerSlots) g_makers[kind] = maker;
}

Word CreateObject(int kind, int page) {
  QKernelC* k = g_kernel;
  if (k == nullptr) return -1;
  const Word last = Word{k->maxObjects} - 1001;
  Word id = 0;
  while (id <= last && k->objects[id] != nullptr) ++id;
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
  object->Init(id);
  if (page >= 0) object->page = page;
  if (id > k->highestId) k->highestId = static_cast<std::int32_t>(id);
  return id;
}

/*
 * Finds form objects by name, either by asking the kernel through a command or by walking its
 * slots, checks id ranges before slots are read, and makes bounded upper-case copies.
 */
#include "script/runtime/runtime_support.h"

#include <cstring>

#include "foundation/text_helpers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"

Word FindObjectByName(const char* name) {
  if (g_kernel == nullptr) return ID_NONE;
  return SendCommand(0, H_NMO(), CM_FINDNAME, 0, reinterpret_cast<Word>(name != nullptr ? name : ""), 0);
}

Word ScanObjectByName(const QKernelC& kernel, const char* name) {
  if (name == nullptr) return -1;
  for (Word id = 0; id < kernel.maxObjects; ++id) {
    const FormObjectC* object = kernel.Object(id);
    if (object != nullptr && std::strcmp(object->name, name) == 0) return id;
  }
  return -1;
}

// With maxObjects 5000 the last form object id is 3999; with 1000 or fewer no id passes.
bool IsFormObjectId(const QKernelC& kernel, Word id) { return id >= 0 && id <= Word{kernel.maxObjects} - 1001; }

FormObjectC* FormObjectAt(const QKernelC& kernel, Word id) {
  return IsFormObjectId(kernel, id) ? kernel.Object(id) : nullptr;
}

std::string UpperCopy(const char* text, std::size_t max) {
  // strnlen stops at max, so the text needs no zero byte within that length.
  std::string copy(text != nullptr ? text : "", text != nullptr ? strnlen(text, max) : 0);
  for (char& c : copy) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 32);
  }
  return copy;
}

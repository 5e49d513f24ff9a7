/*
 * Turns stored values into global text handles, keeps the date entry and maps bus commands onto
 * the kernel's single store. A handle is made when a value is first asked for and then cached in
 * its entry, so repeated reads share one block. The handler keeps nothing itself.
 */
#include "kernel/named_values.h"

#include <cstdio>
#include <cstring>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "platform/clock.h"

// Clearing has to happen here: once this destructor ends, virtual calls no longer reach this
// class's FreeValueHandle.
GlobVarStoreC::~GlobVarStoreC() { Clear(); }

std::uint32_t GlobVarStoreC::GetValueHandle(const char* key) {
  Entry* entry = Find(key);
  if (entry == nullptr) return 0;
  if (entry->cachedHandle == 0) {
    // Room for the terminator: a value of 5 characters takes 6 bytes.
    const std::size_t size = entry->value.size() + 1;
    GlobalHandle handle = GlobAllocCounted(GMEM_MOVEABLE | GMEM_ZEROINIT, size, HandleKind::Text);
    // A failed allocation is not cached, so the next request tries again.
    if (handle == 0) return 0;
    if (void* data = GmLock(handle, HandleKind::Text)) {
      std::memcpy(data, entry->value.c_str(), size);
      GmUnlock(handle, HandleKind::Text);
    }
    entry->cachedHandle = handle;
  }
  return entry->cachedHandle;
}

void GlobVarStoreC::FreeValueHandle(std::uint32_t handle) {
  GlobFreeCounted(handle, HandleKind::Text);
}

void GlobVarStoreC::SetToday() {
  const LocalTime now = CurrentClock().LocalNow();
  char date[32];
  // 5 March 2024 becomes "05.03.2024".
  std::snprintf(date, sizeof date, "%02d.%02d.%4d", now.day, now.month, now.year);
  Set("SYSDAT", date);
}

namespace {

class NamedValueHandler : public SystemHandler {
 public:
  Word Receive(Word, Word cmd, Word p1, Word p2, Word p3) override {
    GlobVarStoreC& store = g_kernel->globVars;
    const char* first = reinterpret_cast<const char*>(p1);
    const char* second = reinterpret_cast<const char*>(p2);
    switch (cmd) {
      case CM_CONSTRUCT:
        store.SetToday();
        return RC_HANDLED;
      case CM_DESTRUCT:
        return RC_HANDLED;
      case CM_CLEARVARS:
        store.Clear();
        // Clear drops the date entry too, so it is set again.
        store.SetToday();
        return RC_HANDLED;
      case CM_SETVAR:
        return store.Set(first, second);
      case CM_GETVAR:
        return first != nullptr ? store.GetValueHandleOf(first) : 0;
      case CM_EXPANDVARS: {
        char* destination = reinterpret_cast<char*>(p2);
        if (destination == nullptr) return 1;
        // A zero or negative p3 selects the default, which keeps a negative number from turning
        // into a huge size.
        const std::size_t capacity =
            static_cast<std::size_t>(p3 > 0 ? p3 : EXPANDVARS_DEFAULT_CAPACITY);
        store.Expand(first != nullptr ? first : "", destination, capacity, 0);
        return 1;
      }
      case CM_PUSHVAR:
        return store.Add(first, second, 0);
      default:
        return RC_UNKNOWN;
    }
  }
};

}  // namespace

std::unique_ptr<SystemHandler> MakeNamedValueHandler() {
  return std::make_unique<NamedValueHandler>();
}

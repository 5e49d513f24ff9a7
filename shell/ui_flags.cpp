/*
 * Keeps the shell's command locks and changes them by name on request. A lock of 0 leaves the
 * command free; requests write only 0 or 1 into the shared g_uiFlags.
 */
#include "shell/ui_flags.h"

#include <cstdlib>
#include <cstring>

#include "kernel/draw_helpers.h"
#include "kernel/kernel.h"

UiFlags g_uiFlags;

namespace {
// The lock names in the order a request compares them.
constexpr struct {
  const char* name;
  UiLock lock;
} kLockNames[] = {
    {"UI_FILE_SAVEAS", LOCK_FILE_SAVEAS},       {"UI_FILE_SAVE", LOCK_FILE_SAVE},
    {"UI_FILE_PRINT", LOCK_FILE_PRINT},         {"UI_FILE_MAIL", LOCK_FILE_MAIL},
    {"UI_FILE_SEND", LOCK_FILE_SEND},           {"UI_VIEW_ZOOMOUT", LOCK_VIEW_ZOOMOUT},
    {"UI_VIEW_ZOOMRESET", LOCK_VIEW_ZOOMRESET}, {"UI_VIEW_ZOOMIN", LOCK_VIEW_ZOOMIN},
    {"UI_PAGE_PREVIOUS", LOCK_PAGE_PREVIOUS},   {"UI_PAGE_NEXT", LOCK_PAGE_NEXT},
};
}  // namespace

const char* UiLockName(UiLock lock) {
  for (const auto& entry : kLockNames) {
    if (entry.lock == lock) return entry.name;
  }
  return "";
}

void UiFlags::ResetLocks() {
  for (std::int32_t& lock : locks) lock = 0;
  // Mail starts at -1, a value no request can restore; only another reset does.
  locks[LOCK_FILE_MAIL] = -1;
}

int ApplyUiFlagRequest(const char* name, const char* value, int mode) {
  if (name == nullptr || value == nullptr || mode != 1) return 0;
  for (const auto& entry : kLockNames) {
    if (std::strcmp(entry.name, name) == 0) {
      // The value says whether the command is enabled, so it is inverted: "1" stores 0, while "0"
      // or text without a leading number stores 1.
      g_uiFlags.locks[entry.lock] = std::atoi(value) == 0 ? 1 : 0;
      break;
    }
  }
  // An unknown name changes no lock but still returns 1.
  return 1;
}

std::int32_t HighestPage() { return g_kernel != nullptr ? GetHighestPage() : 0; }

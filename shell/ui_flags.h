#pragma once
// UiFlags: the process-wide user-interface flags through which the frame's
// update handlers enable and disable commands. The view, the document, the
// start settings, the send procedure and the form's script (VCMD_SETUIFLAG)
// write them; user-interface thread only.
#include <cstdint>

// The ten lock flags, one per lock name; 1 disables the command.
enum UiLock : int {
  LOCK_FILE_SAVE,
  LOCK_FILE_SAVEAS,
  LOCK_FILE_PRINT,
  LOCK_FILE_MAIL,  // only the value 1 disables; -1 means not set
  LOCK_FILE_SEND,
  LOCK_VIEW_ZOOMOUT,
  LOCK_VIEW_ZOOMRESET,
  LOCK_VIEW_ZOOMIN,
  LOCK_PAGE_PREVIOUS,
  LOCK_PAGE_NEXT,
  LOCK_COUNT
};

// The lock's name as a script gives it ("UI_FILE_SAVE" ...).
const char* UiLockName(UiLock lock);

struct UiFlags {
  // Enable flags: 1 enables the command.
  std::int32_t canClearFields = 0;
  std::int32_t canZoomReset = 0;
  std::int32_t canZoomIn = 1;
  std::int32_t canZoomOut = 1;
  std::int32_t canOpen = 1;
  std::int32_t canNew = 1;
  std::int32_t canShowLeftPane = 0;
  std::int32_t focusCanCut = 0, focusCanPaste = 0, focusCanCopy = 0;
  std::int32_t canSend = 0;
  std::int32_t canExpandTree = 0;
  std::int32_t canRefreshTree = 0;
  // Lock flags, indexed by UiLock.
  std::int32_t locks[LOCK_COUNT] = {0, 0, 0, -1, 0, 0, 0, 0, 0, 0};
  // Page-menu flags.
  std::int32_t hasPrevPage = 0, hasNextPage = 0, notAtOrigin = 0;
  std::int32_t pageItemEnabled[4] = {};
  // State flags.
  std::int32_t leftPaneShown = 0;
  std::int32_t sendStampPresent = 0;
  std::int32_t formJustOpened = 0;

  // What open and new do to the locks: all 0, the mail lock -1 (not set).
  void ResetLocks();
  bool Locked(UiLock lock) const { return locks[lock] == 1; }
};

extern UiFlags g_uiFlags;

// VCMD_SETUIFLAG: a script's request to lock or free a command. Answers 0
// unless name and value are given and mode is 1; otherwise 1. The name is
// compared exactly with the lock names; the matching lock becomes 1 (locked)
// when the value reads as the integer 0 (also any text that is no number),
// else 0. An unknown name changes nothing.
int ApplyUiFlagRequest(const char* name, const char* value, int mode);

// The largest page number of all existing objects of the kernel (0 when none).
std::int32_t HighestPage();

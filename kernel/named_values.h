#pragma once
// The named-value store (the global variables): text values by name that
// live across forms, handed out as global text handles. H_RMO is its
// command interface:
//
//   CM_CONSTRUCT                  "SYSDAT" := today's date          RC_HANDLED
//   CM_DESTRUCT                                                     RC_HANDLED
//   CM_CLEARVARS                  every value deleted, "SYSDAT" set RC_HANDLED
//   CM_SETVAR    p1 name, p2 text replace or add at the head        1, 0 for null
//   CM_GETVAR    p1 name          the value's text handle (owned by the store), 0
//   CM_EXPANDVARS p1 text, p2 buffer, p3 its capacity (0: EXPANDVARS_DEFAULT_CAPACITY)
//                                 p1 copied with "@name@" replaced by the value,
//                                 unknown names dropped; cut to the capacity   1
//   CM_PUSHVAR   p1 name, p2 text add at the head, shadowing an older one 1, 0 for null
// Other numbers: RC_UNKNOWN.
#include <cstdint>
#include <memory>

#include "foundation/string_dictionary.h"
#include "platform/global_memory.h"

class SystemHandler;

class GlobVarStoreC : public StringDictionary {
 public:
  GlobVarStoreC() = default;
  ~GlobVarStoreC() override;  // frees every cached handle

  // The value's global text handle (kind Text), made on first use and kept by
  // the entry; 0 for an unknown name. The store owns it: it stays valid until
  // the value is replaced or the store is cleared.
  GlobalHandle GetValueHandleOf(const char* name) { return GetValueHandle(name); }

  // "SYSDAT" := the local date of now, "%02d.%02d.%4d" (platform clock).
  void SetToday();

  Entry* GetHead() const { return Head(); }

 protected:
  std::uint32_t GetValueHandle(const char* key) override;
  void FreeValueHandle(std::uint32_t handle) override;
};

// The kernel's named-value handler (installed at construction).
std::unique_ptr<SystemHandler> MakeNamedValueHandler();

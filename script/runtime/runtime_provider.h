#pragma once
// RuntimeFunctionProvider: the kernel's RuntimeHost. It answers whether a
// name is one of the 72 runtime functions (the loader asks) and carries out
// a runtime call at each CALL_RTS of a run (script/runtime_call.h has the
// calling convention). It also keeps the two extension-library slots and the
// work list of the object-copy function. Made by the script command on the
// first script event that may run, kept by the kernel until it is destroyed.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "foundation/memblock.h"
#include "foundation/words.h"
#include "platform/library.h"
#include "script/runtime/runtime_call.h"
#include "script/runtime_host.h"

class FormObjectC;
class QKernelC;
class RecordBlob;

// Number of runtime functions.
inline constexpr std::size_t RUNTIME_FUNCTION_COUNT = 72;

// One row of the table: the name (exact, case-sensitive), the argument kinds
// in call order (RuntimeBinding's letters: T text, N number, D double, n
// number variable, d double variable) and the implementing operation. A row
// without an operation is a function this program does not provide yet: the
// call traces that it is not available, changes nothing and returns 0.
struct RuntimeFunctionRow {
  const char* name;
  const char* signature;
  RuntimeFunction function;
};

// The table in lookup order.
extern const RuntimeFunctionRow RUNTIME_FUNCTIONS[RUNTIME_FUNCTION_COUNT];
// The row of name, or null.
const RuntimeFunctionRow* FindRuntimeFunction(const char* name);

// One library named by a script (ExtensionSetServer). The provider frees a
// library it loaded itself (loaded = 1) when it is destroyed; the entry slots
// are function addresses, null until first resolved.
inline constexpr std::size_t EXTENSION_FILE_NAME_SIZE = 200;
inline constexpr std::size_t EXTENSION_ENTRY_MAX = 9;
struct ExtensionDll {
  std::uint8_t loadFailed = 0;  // once set, the library is not tried again
  std::uint8_t loaded = 0;      // the provider loaded it and frees it
  Library module;
  char fileName[EXTENSION_FILE_NAME_SIZE] = {};
  void* entries[EXTENSION_ENTRY_MAX] = {};
};

// Entry slots of the database extension, in slot order, with their ordinals.
enum OdbcEntry : std::size_t {
  ODBC_LOGON = 0,        // ordinal 2
  ODBC_OPEN_CURSOR,      // ordinal 9
  ODBC_CLOSE_CURSOR,     // ordinal 10
  ODBC_EXECUTE,          // ordinal 3
  ODBC_SELECT,           // ordinal 4
  ODBC_FETCH,            // ordinal 5
  ODBC_FETCH_RESULTS,    // ordinal 6
  ODBC_LOGOFF,           // ordinal 7
  ODBC_FREE_RESULTS,     // ordinal 11
  ODBC_ENTRY_COUNT,
};
inline constexpr int ODBC_ENTRY_ORDINALS[ODBC_ENTRY_COUNT] = {2, 9, 10, 3, 4, 5, 6, 7, 11};
// The one entry slot of the regular-expression extension.
inline constexpr std::size_t REGEXP_REFORMAT = 0;  // ordinal 8
inline constexpr int REGEXP_REFORMAT_ORDINAL = 8;

// One member of the object-copy work list: a member of the open form (a
// record in a memory block) or of a form file (a record blob).
inline constexpr std::size_t COPY_MEMBER_NAME_SIZE = 260;
inline constexpr std::size_t COPY_MEMBERS_MAX = 2000;
struct CopyMemberRec {
  MemBlock block = 0;
  RecordBlob* record = nullptr;
  char name[COPY_MEMBER_NAME_SIZE] = {};
  std::uint32_t kind = 0;
};

class RuntimeFunctionProvider : public RuntimeHost {
 public:
  // Not owned; the kernel outlives the provider.
  explicit RuntimeFunctionProvider(QKernelC* kernel);
  ~RuntimeFunctionProvider() override;
  RuntimeFunctionProvider(const RuntimeFunctionProvider&) = delete;
  RuntimeFunctionProvider& operator=(const RuntimeFunctionProvider&) = delete;

  // True when the name is one of the 72 of the table (exact comparison).
  bool IsRuntimeFunction(const char* name) override;
  // Runs the function of that name on the image's stack segment and pushes
  // its 4-byte result; false (nothing run, nothing pushed, nothing traced)
  // for a name that is not in the table or an image without a stack.
  bool CallRuntimeFunction(ScriptReporter* reporter, const char* name, VirtualMemory* image) override;
  // Does nothing; the constructor calls it.
  virtual void Initialize() {}

  // Bit 0 of flags: every form object takes the named value of its name as
  // its data (when the store holds a non-empty one). Then, in any case,
  // CM_GLOBVARREPLACE is broadcast so that objects bound to named values
  // refresh themselves.
  void SyncGlobalVarsToObjects(std::uint32_t flags);

  QKernelC* Kernel() const { return kernel_; }

  // Loads the library of dll on first use: when its file name is not empty,
  // no load failed before and no module is held. Only a plain file name in
  // the program folder is loaded (Library::LoadFromProgramFolder); a library
  // the process holds already is shared through the loader's count. Success
  // sets loaded; failure sets loadFailed, which is never cleared.
  void LoadExtension(ExtensionDll& dll);

  // ---- texts that travel with posted commands --------------------------------
  // Posts cmd (sender 0) to target with p1 and p2 = a copy of text that the
  // provider owns, and right behind it a release mark (CM_EXEC_SKRIPT to
  // H_CMO whose p2 is the copy's address) that frees the copy once the
  // command was delivered, also when the target is gone by then. Answers
  // PostCommand's answer for the command; when the queue did not take it the
  // copy is freed at once.
  Word PostWithOwnedText(Word target, Word cmd, Word p1, const char* text);
  // True (and the copy is freed) when marker is the release mark of a copy
  // the provider holds; the script command asks before anything else.
  bool ReleasePostedText(Word marker);
  std::size_t PostedTextCount() const { return postedTexts_.size(); }

  // ---- objects deleted after the run -------------------------------------------
  // Takes object (already out of its slot) and deletes it on the next tick,
  // through the delete mark posted to H_CMO, so that no code that is still
  // running for it (the object that raised the event) resumes on freed memory.
  void DeleteLater(FormObjectC* object);
  // True when marker is the delete mark; then every object waiting is
  // deleted when mayDelete (no script is running; one that is may have been
  // raised by an object that waits), else the mark is posted again after
  // the run (RepostDeleteMark).
  bool DeleteMarkDelivered(Word marker, bool mayDelete);
  // Posts the delete mark again when objects wait and the mark was lost (the
  // queue was full or emptied); the script command calls it after each event.
  void RepostDeleteMark();
  std::size_t ObjectsWaitingForDelete() const { return pendingDeletes_.size(); }

  CopyMemberRec copyMembers[COPY_MEMBERS_MAX] = {};
  std::int32_t copyCount = 0;
  ExtensionDll odbc;
  ExtensionDll regexp;

 private:
  void DeletePending();

  QKernelC* kernel_;
  std::list<std::string> postedTexts_;
  std::vector<FormObjectC*> pendingDeletes_;
  bool deleteMarkQueued_ = false;
  char deleteMark_ = 0;  // its address is the delete mark
};

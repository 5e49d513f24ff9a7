#pragma once
// RuntimeFunctionProvider: the kernel's RuntimeHost. It answers whether a
// name is one of the 72 runtime functions (the loader asks) and carries out
// a runtime call at each CALL_RTS of a run (script/runtime_call.h has the
// calling convention). It also keeps the two extension-library slots and the
// work list of the object-copy function. Made by the script command on the
// first script event that may run, kept by the kernel until it is destroyed.
#include <cstddef>
#include <cstdint>

#include "foundation/memblock.h"
#include "platform/library.h"
#include "script/runtime/runtime_call.h"
#include "script/runtime_host.h"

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

  CopyMemberRec copyMembers[COPY_MEMBERS_MAX] = {};
  std::int32_t copyCount = 0;
  ExtensionDll odbc;
  ExtensionDll regexp;

 private:
  QKernelC* kernel_;
};

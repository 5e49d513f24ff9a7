/*
 * Resolves script function names through one fixed table and runs the matching operation on the
 * calling image's stack segment, where a 4-byte result is left. It also owns what must outlive a
 * single call: text copies that travel with posted commands, and form objects whose deletion has
 * to wait. Both use the message queue: a CM_EXEC_SKRIPT command carries an address as a marker,
 * and the memory behind it is freed once that marker is handed back. The methods that post or
 * broadcast first check that g_kernel is still the kernel given at construction.
 */
#include "script/runtime/runtime_provider.h"

#include <cstring>
#include <iterator>
#include <string>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/form_object.h"
#include "kernel/kernel.h"
#include "platform/global_memory.h"
#include "script/runtime/runtime_functions.h"
#include "script/virtual_memory.h"

namespace {

// A row of a function this program provides.
template <auto F>
constexpr RuntimeFunctionRow Provided(const char* name) {
  // Signature and call wrapper both come from the same F, so the argument letters cannot drift
  // from the function that reads the arguments. The name is the one part written by hand.
  return RuntimeFunctionRow{name, RuntimeBinding<F>::signature, &RuntimeBinding<F>::Call};
}

// Longest text SyncGlobalVarsToObjects copies out of the store.
constexpr int kSyncTextMax = 16383;

}  // namespace

// RUNTIME_FUNCTION_COUNT and the rows must change together. With fewer rows than the count, the
// rest would be zero-filled and FindRuntimeFunction would pass a null name to strcmp. The first
// match wins, so a repeated name would hide the later row.
const RuntimeFunctionRow RUNTIME_FUNCTIONS[RUNTIME_FUNCTION_COUNT] = {
    Provided<&RtObjectSetData>("ObjectSetData"),
    Provided<&RtObjectGetData>("ObjectGetData"),
    Provided<&RtObjectSetAttribute>("ObjectSetAttribute"),
    Provided<&RtObjectGetAttribute>("ObjectGetAttribute"),
    Provided<&RtObjectCopy>("ObjectCopy"),
    Provided<&RtAttributeGetData>("AttributeGetData"),
    Provided<&RtAttributeSetData>("AttributeSetData"),
    Provided<&RtCharGetAt>("CharGetAt"),
    Provided<&RtCharSetAt>("CharSetAt"),
    Provided<&RtStringGetAt>("StringGetAt"),
    Provided<&RtStringSetAt>("StringSetAt"),
    Provided<&RtStringReverse>("StringReverse"),
    Provided<&RtStringModify>("StringModify"),
    Provided<&RtObjectGetDimension>("ObjectGetDimension"),
    Provided<&RtObjectGetPosition>("ObjectGetPosition"),
    Provided<&RtObjectSetPosition>("ObjectSetPosition"),
    Provided<&RtObjectGetPageNum>("ObjectGetPageNum"),
    Provided<&RtObjectGetFlag>("ObjectGetFlag"),
    Provided<&RtObjectSetFlag>("ObjectSetFlag"),
    Provided<&RtObjectEvaluate>("ObjectEvaluate"),
    Provided<&RtObjectGetID>("ObjectGetID"),
    Provided<&RtGlobVarSetData>("GlobVarSetData"),
    Provided<&RtGlobVarGetData>("GlobVarGetData"),
    Provided<&RtGlobVarReplace>("GlobVarReplace"),
    Provided<&RtConfigGetValue>("ConfigGetValue"),
    Provided<&RtConfigSetValue>("ConfigSetValue"),
    Provided<&RtBrowserLoadURL>("BrowserLoadURL"),
    Provided<&RtPostCommand>("PostCommand"),
    Provided<&RtSendCommand>("SendCommand"),
    Provided<&RtFormSaveAs>("FormSaveAs"),
    Provided<&RtPageInsert>("PageInsert"),
    Provided<&RtPageRemove>("PageRemove"),
    Provided<&RtPageInc>("PageInc"),
    Provided<&RtPageDec>("PageDec"),
    Provided<&RtPageSet>("PageSet"),
    Provided<&RtPageClearData>("PageClearData"),
    Provided<&RtStackPush>("StackPush"),
    Provided<&RtStackPop>("StackPop"),
    Provided<&RtStackFlush>("StackFlush"),
    Provided<&RtMessageAssert>("MessageAssert"),
    Provided<&RtMessageBox>("MessageBox"),
    Provided<&RtFormatAmount>("FormatAmount"),
    Provided<&RtExtensionSetServer>("ExtensionSetServer"),
    Provided<&RtProcessExit>("ProcessExit"),
    Provided<&RtPow>("pow"),
    Provided<&RtFtoa>("ftoa"),
    Provided<&RtItoa>("itoa"),
    Provided<&RtAtoi>("atoi"),
    Provided<&RtStrcpy>("strcpy"),
    Provided<&RtStrcat>("strcat"),
    Provided<&RtStrcmp>("strcmp"),
    Provided<&RtStrncmp>("strncmp"),
    Provided<&RtStrlen>("strlen"),
    Provided<&RtGcvt>("_gcvt"),
    Provided<&RtAtof>("atof"),
    Provided<&RtReplace>("replace"),
    Provided<&RtBeep>("Beep"),
    Provided<&RtTimeGetStamp>("TimeGetStamp"),
    Provided<&RtTimeCompare>("TimeCompare"),
    Provided<&RtFopen>("fopen"),
    Provided<&RtFclose>("fclose"),
    Provided<&RtParseEntry>("ParseEntry"),
    Provided<&RtFgets>("fgets"),
    Provided<&RtFputs>("fputs"),
    Provided<&RtOdbcLogon>("ODBCLogon"),
    Provided<&RtOdbcOpenCursor>("ODBCOpenCursor"),
    Provided<&RtOdbcCloseCursor>("ODBCCloseCursor"),
    Provided<&RtOdbcExecute>("ODBCExecute"),
    Provided<&RtOdbcSelect>("ODBCSelect"),
    Provided<&RtOdbcFetch>("ODBCFetch"),
    Provided<&RtOdbcLogoff>("ODBCLogoff"),
    Provided<&RtRegExpReformat>("RegExpReformat"),
};

// The answer points into the static table, so it stays valid and is not the caller's to free. Case
// counts: "pow" finds a row, "Pow" does not.
const RuntimeFunctionRow* FindRuntimeFunction(const char* name) {
  if (name == nullptr) return nullptr;
  for (const RuntimeFunctionRow& row : RUNTIME_FUNCTIONS) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

RuntimeFunctionProvider::RuntimeFunctionProvider(QKernelC* kernel) : kernel_(nullptr) {
  // A virtual call from a constructor runs this class's own Initialize, even when a derived object
  // is being built, and kernel_ is still null while it runs.
  Initialize();
  kernel_ = kernel;
}

// The body runs before the members are destroyed, so the destructors of waiting objects still find
// the provider's lists intact. Text copies not yet released go afterwards, with postedTexts_.
RuntimeFunctionProvider::~RuntimeFunctionProvider() {
  // The kernel is still there: objects waiting for their delete go now.
  DeletePending();
  // A library the provider loaded itself is freed; one that was found
  // already in the process is left to its owner.
  for (ExtensionDll* dll : {&odbc, &regexp}) {
    if (dll->loaded == 1) dll->module.Free();
  }
}

bool RuntimeFunctionProvider::IsRuntimeFunction(const char* name) { return FindRuntimeFunction(name) != nullptr; }

// On false nothing was pushed, so the caller must not take a result off the stack. On true there
// are always 4 bytes, pushed after the function ran; a row without an operation pushes the initial
// 0.
bool RuntimeFunctionProvider::CallRuntimeFunction(ScriptReporter* reporter, const char* name,
                                                  VirtualMemory* image) {
  const RuntimeFunctionRow* row = FindRuntimeFunction(name);
  if (row == nullptr || image == nullptr || image->StackSegment() == nullptr) return false;
  RuntimeContext call{*this, reporter, image, image->StackSegment(), kernel_};
  std::uint32_t result = 0;
  if (row->function != nullptr) result = row->function(call);
  call.stack->Push(&result, 4);
  return true;
}

void RuntimeFunctionProvider::SyncGlobalVarsToObjects(std::uint32_t flags) {
  if (kernel_ == nullptr || g_kernel != kernel_) return;
  if ((flags & 1u) != 0) {
    // The id range stops short of the maximum: with maxObjects at 3000 the last id visited is
    // 1999.
    const Word lastFormId = Word{kernel_->maxObjects} - 1001;
    std::string text;
    for (Word id = 0; id <= lastFormId; ++id) {
      // Looked up anew in each round, because the CM_SETDATA of an earlier round may have emptied
      // this slot.
      const FormObjectC* object = kernel_->Object(id);
      if (object == nullptr) continue;
      // Copied first: the commands below may change or delete the object.
      char name[OBJECT_NAME_SIZE];
      std::memcpy(name, object->name, sizeof name);
      // The whole name field is copied, whether or not it holds a terminator, so one is forced
      // here.
      name[sizeof name - 1] = '\0';
      const auto handle = static_cast<GlobalHandle>(
          SendCommand(H_CMO(), H_RMO(), CM_GETVAR, reinterpret_cast<Word>(name), 0, 0));
      if (handle == 0) continue;
      const char* value = static_cast<const char*>(GmLock(handle, HandleKind::Text));
      if (value == nullptr) continue;
      // The length is bounded by the block size as well as by kSyncTextMax, so a block without a
      // terminator is not read past its end: 20 unterminated bytes give 20 characters, "abc" with
      // its terminator gives 3. The text is copied because the lock ends before CM_SETDATA is
      // sent.
      text.assign(value, strnlen(value, std::min<std::size_t>(GmSize(handle, HandleKind::Text), kSyncTextMax)));
      GmUnlock(handle, HandleKind::Text);  // the handle stays with the store
      if (text.empty()) continue;
      // Addressed by id: every object of a shared name takes its value.
      SendCommand(H_CMO(), id, CM_SETDATA, 0, reinterpret_cast<Word>(text.c_str()), 0);
    }
  }
  BroadcastCommand(H_CMO(), CM_GLOBVARREPLACE, 0, 0, 0);
}

Word RuntimeFunctionProvider::PostWithOwnedText(Word target, Word cmd, Word p1, const char* text) {
  if (kernel_ == nullptr || g_kernel != kernel_) return 0;
  // A list keeps its nodes in place when others are added or erased. Both the string's address and
  // its characters therefore stay valid while commands carry them; a vector would move short
  // strings when it grows.
  postedTexts_.emplace_back(text != nullptr ? text : "");
  auto copy = std::prev(postedTexts_.end());
  const Word address = reinterpret_cast<Word>(copy->c_str());
  const Word posted = PostCommand(0, target, cmd, p1, address, 0);
  // Any answer but 1 means that no queued command refers to the copy, so it can go at once.
  if (posted != 1) {
    postedTexts_.erase(copy);
    return posted;
  }
  // When the queue has no room left for the mark, the copy stays until the
  // provider goes (it may still be read on delivery).
  PostCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 0, reinterpret_cast<Word>(&*copy), 0);
  return posted;
}

// The mark is the address of the string object, not of its characters, which is what the command
// itself carried. A marker that matches no copy changes nothing and gives false, so the caller can
// go on to treat it as something else.
bool RuntimeFunctionProvider::ReleasePostedText(Word marker) {
  for (auto it = postedTexts_.begin(); it != postedTexts_.end(); ++it) {
    if (reinterpret_cast<Word>(&*it) == marker) {
      postedTexts_.erase(it);
      return true;
    }
  }
  return false;
}

// The provider takes ownership. An object must be handed in only once, since each entry of the
// list is deleted.
void RuntimeFunctionProvider::DeleteLater(FormObjectC* object) {
  if (object == nullptr) return;
  pendingDeletes_.push_back(object);
  RepostDeleteMark();
}

void RuntimeFunctionProvider::RepostDeleteMark() {
  if (pendingDeletes_.empty() || kernel_ == nullptr || g_kernel != kernel_) return;
  // A mark that is no longer queued was lost (queue emptied): post it again.
  if (deleteMarkQueued_ && kernel_->queueCount != 0) return;
  // One mark serves however many objects are waiting. If the post fails the flag stays false, so
  // the next call tries again.
  deleteMarkQueued_ =
      PostCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 0, reinterpret_cast<Word>(&deleteMark_), 0) == 1;
}

bool RuntimeFunctionProvider::DeleteMarkDelivered(Word marker, bool mayDelete) {
  if (marker != reinterpret_cast<Word>(&deleteMark_)) return false;
  // The mark has left the queue whether or not deletion is allowed now. Clearing the flag lets
  // RepostDeleteMark post a new one for objects that have to wait longer.
  deleteMarkQueued_ = false;
  if (mayDelete) DeletePending();
  return true;
}

void RuntimeFunctionProvider::DeletePending() {
  std::vector<FormObjectC*> objects;
  // The list is emptied before the first delete, so a destructor that calls DeleteLater adds to a
  // fresh list and does not disturb the loop.
  objects.swap(pendingDeletes_);
  for (FormObjectC* object : objects) delete object;
}

void RuntimeFunctionProvider::LoadExtension(ExtensionDll& dll) {
  // After a success or a failure further calls return here, so it can be called before each use.
  // It reports nothing itself; the outcome is in dll.module and loadFailed.
  if (dll.fileName[0] == '\0' || dll.loadFailed != 0 || dll.module.IsLoaded()) return;
  if (dll.module.LoadFromProgramFolder(dll.fileName)) {
    dll.loaded = 1;
  } else {
    dll.loadFailed = 1;
  }
}

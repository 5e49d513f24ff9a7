#include "script/runtime/runtime_provider.h"

#include <cstring>
#include <string>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "platform/global_memory.h"
#include "script/runtime/runtime_functions.h"
#include "script/virtual_memory.h"

namespace {

// A row of a function this program provides.
template <auto F>
constexpr RuntimeFunctionRow Provided(const char* name) {
  return RuntimeFunctionRow{name, RuntimeBinding<F>::signature, &RuntimeBinding<F>::Call};
}

// A row of a function that is not provided yet (objects, attributes and
// pages; object geometry and copies; commands and extensions): registered
// with its signature so that the loader accepts scripts that call it.
constexpr RuntimeFunctionRow NotYetProvided(const char* name, const char* signature) {
  return RuntimeFunctionRow{name, signature, nullptr};
}

// Longest text SyncGlobalVarsToObjects copies out of the store.
constexpr int kSyncTextMax = 16383;

}  // namespace

const RuntimeFunctionRow RUNTIME_FUNCTIONS[RUNTIME_FUNCTION_COUNT] = {
    NotYetProvided("ObjectSetData", "TT"),
    NotYetProvided("ObjectGetData", "TTN"),
    NotYetProvided("ObjectSetAttribute", "TTT"),
    NotYetProvided("ObjectGetAttribute", "TTTN"),
    NotYetProvided("ObjectCopy", "TTNNNDD"),
    NotYetProvided("AttributeGetData", "TTN"),
    NotYetProvided("AttributeSetData", "TT"),
    Provided<&RtCharGetAt>("CharGetAt"),
    Provided<&RtCharSetAt>("CharSetAt"),
    Provided<&RtStringGetAt>("StringGetAt"),
    Provided<&RtStringSetAt>("StringSetAt"),
    Provided<&RtStringReverse>("StringReverse"),
    Provided<&RtStringModify>("StringModify"),
    NotYetProvided("ObjectGetDimension", "TTdd"),
    NotYetProvided("ObjectGetPosition", "TTdd"),
    NotYetProvided("ObjectSetPosition", "TNNDD"),
    NotYetProvided("ObjectGetPageNum", "Tn"),
    NotYetProvided("ObjectGetFlag", "TNn"),
    NotYetProvided("ObjectSetFlag", "TNN"),
    NotYetProvided("ObjectEvaluate", "TNn"),
    NotYetProvided("ObjectGetID", "Tn"),
    NotYetProvided("GlobVarSetData", "TT"),
    NotYetProvided("GlobVarGetData", "TTN"),
    NotYetProvided("GlobVarReplace", ""),
    NotYetProvided("ConfigGetValue", "TTTT"),
    NotYetProvided("ConfigSetValue", "TTT"),
    NotYetProvided("BrowserLoadURL", "TTn"),
    NotYetProvided("PostCommand", "TNNNNn"),
    NotYetProvided("SendCommand", "TNNNNn"),
    NotYetProvided("FormSaveAs", "TN"),
    NotYetProvided("PageInsert", "N"),
    NotYetProvided("PageRemove", "N"),
    NotYetProvided("PageInc", ""),
    NotYetProvided("PageDec", ""),
    NotYetProvided("PageSet", "N"),
    NotYetProvided("PageClearData", "NN"),
    Provided<&RtStackPush>("StackPush"),
    Provided<&RtStackPop>("StackPop"),
    Provided<&RtStackFlush>("StackFlush"),
    Provided<&RtMessageAssert>("MessageAssert"),
    Provided<&RtMessageBox>("MessageBox"),
    Provided<&RtFormatAmount>("FormatAmount"),
    NotYetProvided("ExtensionSetServer", "TT"),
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
    NotYetProvided("ODBCLogon", "TTTn"),
    NotYetProvided("ODBCOpenCursor", "Nn"),
    NotYetProvided("ODBCCloseCursor", "Nn"),
    NotYetProvided("ODBCExecute", "NTn"),
    NotYetProvided("ODBCSelect", "NTn"),
    NotYetProvided("ODBCFetch", "NNn"),
    NotYetProvided("ODBCLogoff", "N"),
    NotYetProvided("RegExpReformat", "TTTTNn"),
};

const RuntimeFunctionRow* FindRuntimeFunction(const char* name) {
  if (name == nullptr) return nullptr;
  for (const RuntimeFunctionRow& row : RUNTIME_FUNCTIONS) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

RuntimeFunctionProvider::RuntimeFunctionProvider(QKernelC* kernel) : kernel_(nullptr) {
  Initialize();
  kernel_ = kernel;
}

RuntimeFunctionProvider::~RuntimeFunctionProvider() {
  // A library the provider loaded itself is freed; one that was found
  // already in the process is left to its owner.
  for (ExtensionDll* dll : {&odbc, &regexp}) {
    if (dll->loaded == 1) dll->module.Free();
  }
}

bool RuntimeFunctionProvider::IsRuntimeFunction(const char* name) { return FindRuntimeFunction(name) != nullptr; }

bool RuntimeFunctionProvider::CallRuntimeFunction(ScriptReporter* reporter, const char* name,
                                                  VirtualMemory* image) {
  const RuntimeFunctionRow* row = FindRuntimeFunction(name);
  if (row == nullptr || image == nullptr || image->StackSegment() == nullptr) return false;
  RuntimeContext call{*this, reporter, image, image->StackSegment(), kernel_};
  std::uint32_t result = 0;
  if (row->function != nullptr) {
    result = row->function(call);
  } else {
    TraceRuntimeCall(3, reporter, "Die Laufzeitfunktion '%s' ist nicht verfügbar (not available).", row->name);
  }
  call.stack->Push(&result, 4);
  return true;
}

void RuntimeFunctionProvider::SyncGlobalVarsToObjects(std::uint32_t flags) {
  if (kernel_ == nullptr || g_kernel != kernel_) return;
  if ((flags & 1u) != 0) {
    const Word lastFormId = Word{kernel_->maxObjects} - 1001;
    std::string text;
    for (Word id = 0; id <= lastFormId; ++id) {
      const FormObjectC* object = kernel_->Object(id);
      if (object == nullptr) continue;
      // Copied first: the commands below may change or delete the object.
      char name[OBJECT_NAME_SIZE];
      std::memcpy(name, object->name, sizeof name);
      name[sizeof name - 1] = '\0';
      const auto handle = static_cast<GlobalHandle>(
          SendCommand(H_CMO(), H_RMO(), CM_GETVAR, reinterpret_cast<Word>(name), 0, 0));
      if (handle == 0) continue;
      const char* value = static_cast<const char*>(GmLock(handle, HandleKind::Text));
      if (value == nullptr) continue;
      text.assign(value, strnlen(value, std::min<std::size_t>(GmSize(handle, HandleKind::Text), kSyncTextMax)));
      GmUnlock(handle, HandleKind::Text);  // the handle stays with the store
      if (text.empty()) continue;
      SendNamedCommand(H_CMO(), name, CM_SETDATA, 0, reinterpret_cast<Word>(text.c_str()), 0);
    }
  }
  BroadcastCommand(H_CMO(), CM_GLOBVARREPLACE, 0, 0, 0);
}

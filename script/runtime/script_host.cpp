// CM_EXEC_SKRIPT: the form's script object "SYS_SCRIPT" holds the source;
// each event prepares the engine (compiling only the first time), pushes the
// entry's arguments on a fresh stack, runs the entry and reads the result
// cell back. The engine is made anew whenever the script object's text
// differs from the one it was made from.
#include "script/runtime/script_host.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/settings_keys.h"
#include "foundation/trace.h"
#include "handlers/command_handler.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "platform/global_memory.h"
#include "platform/user_interface.h"
#include "script/runtime/runtime_provider.h"
#include "script/runtime/script_host_callback.h"
#include "script/script_engine.h"
#include "script/vm_segment.h"

namespace {

// The script guard: non-zero while a script event is being handled.
int g_scriptGuard = 0;

// The text the kernel's engine was made from: an event whose script object
// holds another text (another form, an import, new data) gets a new engine.
struct CompiledScript {
  const ScriptEngineFacade* engine = nullptr;
  std::string source;
};
CompiledScript g_compiled;

// Longest entry text taken from p2, and longest object name pushed.
constexpr std::size_t kEntryTextMax = 1024;
// Longest script text handed to the engine.
constexpr std::size_t kScriptSourceMax = 1999999;

constexpr std::uint32_t kInfoBox = MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND;

// Entries whose one argument is a result cell; 0 left in it vetoes.
constexpr std::string_view kVetoEntries[] = {"SysOnSend", "SysOnFormSend", "SysOnFormSave", "SysOnFormPrint"};
constexpr std::string_view kKillFocus = "SysOnKillFocus";
// Entries that take the object's name.
constexpr std::string_view kNameEntries[] = {"SysOnClicked", "SysOnChanged", "SysOnOutOfSpace"};

class GuardScope {
 public:
  GuardScope() { ++g_scriptGuard; }
  ~GuardScope() { g_scriptGuard = 0; }
};

// The entry text "<entry> <name>" when text begins with one of the entries
// and a blank: the entry, and the rest in *name.
bool SplitEntry(const std::string& text, std::string_view entry, std::string* name) {
  if (text.size() <= entry.size() || text.compare(0, entry.size(), entry) != 0 || text[entry.size()] != ' ') {
    return false;
  }
  *name = text.substr(entry.size() + 1, kEntryTextMax);
  return true;
}

// The script's text from the object's CM_GETDATA (the handle is freed).
std::string ScriptSource(Word objectId) {
  const auto handle = static_cast<GlobalHandle>(SendCommand(H_CMO(), objectId, CM_GETDATA, 0, 0, 0));
  std::string text;
  if (handle == 0) return text;
  if (const char* data = static_cast<const char*>(GmLock(handle, HandleKind::Text)); data != nullptr) {
    const std::size_t size = GmSize(handle, HandleKind::Text);
    text.assign(data, strnlen(data, size < kScriptSourceMax ? size : kScriptSourceMax));
    GmUnlock(handle, HandleKind::Text);
  }
  GlobFreeCounted(handle);
  return text;
}

// A 4-byte cell holding 1 on the stack; its position, or -1.
std::int32_t PushResultCell(VmSegment* stack) {
  const std::int32_t one = 1;
  return stack->Push(&one, 4);
}

// True when the run succeeded and left 0 in the result cell.
bool Vetoed(bool ran, VmSegment* stack, std::int32_t cell) {
  if (!ran || cell < 0) return false;
  std::int32_t value = 1;
  return stack->GetAt(&value, 4, cell) && value == 0;
}

// Steps after the checks: host objects, engine, prepare, arguments, run.
// Answers the command's answer; leaves the stack pointer to the caller.
Word RunPrepared(QKernelC& kernel, const std::string& entryText, Word scriptObject, VmSegment** stackOut,
                 std::uint32_t* sp0) {
  if (kernel.scriptProvider == nullptr) kernel.scriptProvider = new RuntimeFunctionProvider(&kernel);
  if (kernel.scriptCallback == nullptr) kernel.scriptCallback = new ScriptHostCallback(&kernel);
  kernel.releaseScriptHost = &ReleaseScriptHost;
  if (ReadIniInt(INI_SCRIPTLOG) != 0) kernel.scriptCallback->logFlag = 1;
  if (ReadIniInt(INI_SCRIPTDEBUG) != 0) kernel.scriptCallback->debugFlag = 1;

  // The engine runs the text the script object holds now: when it holds
  // another text than the engine was made from (another form was opened,
  // the script was imported or given new data), the engine is made anew,
  // so one form's script never runs against another form.
  std::string source = ScriptSource(scriptObject);
  if (kernel.scriptEngine != nullptr && (g_compiled.engine != kernel.scriptEngine || g_compiled.source != source)) {
    delete kernel.scriptEngine;
    kernel.scriptEngine = nullptr;
  }
  if (kernel.scriptEngine == nullptr) {
    kernel.scriptEngine = new ScriptEngineFacade(kernel.scriptProvider, kernel.scriptCallback);
    kernel.scriptEngine->SetSource(source.c_str());
    kernel.scriptEngine->SetOption(SCRIPT_OPTION_ERRORFILE, kernel.scriptCallback->logFlag);
    g_compiled.engine = kernel.scriptEngine;
    g_compiled.source = std::move(source);
  }
  ScriptEngineFacade& engine = *kernel.scriptEngine;

  // A failed Prepare leaves no stack to push on: nothing is pushed and
  // nothing runs.
  VmSegment* stack = engine.Prepare() ? engine.GetStackSegment() : nullptr;
  if (stack == nullptr) {
    Ui().MessageBox(kernel.viewWnd, MSG_PREPARE_FAILED, CAPTION_SCRIPT_ERROR, kInfoBox);
    return RC_DONE;
  }
  *stackOut = stack;
  *sp0 = stack->GetSP();

  for (std::string_view entry : kVetoEntries) {
    if (entryText != entry) continue;
    const std::int32_t cell = PushResultCell(stack);
    stack->Push(&cell, 4);
    const bool ran = engine.Run(entryText.c_str());
    return Vetoed(ran, stack, cell) ? Word{-1} : RC_DONE;
  }
  std::string name;
  if (SplitEntry(entryText, kKillFocus, &name)) {
    const std::int32_t cell = PushResultCell(stack);
    stack->PushStringArg(name.c_str());
    stack->Push(&cell, 4);
    const bool ran = engine.Run(std::string(kKillFocus).c_str());
    return Vetoed(ran, stack, cell) ? RC_VETO : RC_DONE;
  }
  for (std::string_view entry : kNameEntries) {
    if (!SplitEntry(entryText, entry, &name)) continue;
    stack->PushStringArg(name.c_str());
    engine.Run(std::string(entry).c_str());
    return RC_DONE;
  }
  if (!engine.Run(entryText.c_str())) Ui().MessageBox(kernel.viewWnd, MSG_RUN_FAILED, CAPTION_SCRIPT_ERROR, kInfoBox);
  return RC_DONE;
}

}  // namespace

void InstallScriptHost() { SetScriptEventRunner(&RunScriptEvent); }

void UninstallScriptHost() {
  const ScriptEventRunner previous = SetScriptEventRunner(nullptr);
  if (previous != &RunScriptEvent) SetScriptEventRunner(previous);  // another runner stays
}

void ReleaseScriptHost(QKernelC& kernel) {
  if (g_compiled.engine == kernel.scriptEngine) g_compiled = CompiledScript{};
  delete kernel.scriptEngine;
  kernel.scriptEngine = nullptr;
  delete kernel.scriptProvider;
  kernel.scriptProvider = nullptr;
  delete kernel.scriptCallback;
  kernel.scriptCallback = nullptr;
}

Word RunScriptEvent(QKernelC& kernel, Word p1, Word p2) {
  // The provider's marks come back through the queue after the command they
  // follow was delivered: a posted command's text is freed, objects a script
  // took off a page are deleted. Nothing else reaches them (scripts cannot
  // post a pointer), so they are looked at before anything else.
  if (p1 == 0 && p2 != 0 && kernel.scriptProvider != nullptr &&
      (kernel.scriptProvider->ReleasePostedText(p2) || kernel.scriptProvider->DeleteMarkDelivered(p2, g_scriptGuard == 0))) {
    return RC_DONE;
  }
  if (g_scriptGuard != 0) return RC_DONE;
  GuardScope guard;

  std::string entryText;
  if (p1 != 0) {
    entryText = "SysOn" + std::to_string(p1);
  } else {
    const char* text = reinterpret_cast<const char*>(p2);
    if (text == nullptr || text[0] == '\0') return RC_DONE;
    entryText.assign(text, strnlen(text, kEntryTextMax));
  }

  int count = 0;
  Word scriptObject = -1;
  for (Word id = 0; id < kernel.maxObjects; ++id) {
    const FormObjectC* object = kernel.Object(id);
    if (object != nullptr && std::strcmp(object->name, SCRIPT_OBJECT_NAME) == 0) {
      ++count;
      scriptObject = id;
    }
  }
  if (count == 0) {
    QUOLL_TRACE(MSG_NO_SCRIPT_OBJECT);
    return RC_DONE;
  }
  if (count > 1) {
    Ui().MessageBox(kernel.viewWnd, MSG_MANY_SCRIPT_OBJECTS, CAPTION_SCRIPT_PROTOTYPE, MB_OK | MB_SETFOREGROUND);
    return RC_DONE;
  }

  const std::int32_t setting = ReadIniInt(INI_SCRIPT);
  if (setting == 0) return RC_DONE;
  if (setting != 1) {
    const std::string question = ASK_RUN_SCRIPT_BEFORE + entryText + ASK_RUN_SCRIPT_AFTER;
    if (Ui().MessageBox(kernel.viewWnd, question, CAPTION_SCRIPT_PROTOTYPE, MB_YESNO | MB_SETFOREGROUND) != IDYES) {
      return RC_DONE;
    }
  }

  // The cursor shows the busy state while the script runs and is the one
  // from before the event afterwards.
  const CursorId cursorBefore = Ui().SetCursor(kernel.busyCursor);
  VmSegment* stack = nullptr;
  std::uint32_t sp0 = 0;
  Word answer = RC_DONE;
  try {
    answer = RunPrepared(kernel, entryText, scriptObject, &stack, &sp0);
  } catch (...) {
    Ui().Beep(440, 100);
    Ui().MessageBox(kernel.viewWnd, MSG_SCRIPT_EXCEPTION, CAPTION_SCRIPT_EXCEPTION, kInfoBox);
    answer = RC_DONE;
  }
  // The engine's stack is the same segment until the next Prepare.
  if (stack != nullptr && kernel.scriptEngine != nullptr && kernel.scriptEngine->GetStackSegment() == stack) {
    stack->SetSP(sp0);
  }
  if (kernel.scriptProvider != nullptr) kernel.scriptProvider->RepostDeleteMark();
  Ui().SetCursor(cursorBefore);
  return answer;
}

// The runtime functions over the form's objects, its named values, settings
// files, user-interface switches and pages.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/settings.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "objects/field.h"
#include "objects/input_check.h"
#include "objects/object_common.h"
#include "platform/global_memory.h"
#include "platform/paths.h"
#include "platform/view_window.h"
#include "script/runtime/runtime_functions.h"
#include "script/runtime/runtime_provider.h"
#include "script/runtime/runtime_support.h"
#include "script/runtime/script_files.h"
#include "script/runtime/script_host_callback.h"
#include "platform/view_window.h"
#include "script/script_reporter.h"

namespace {

constexpr char kNotFoundSet[] =
    "Fehler: Das Objekt konnte nicht gefunden werden. Aufruf einer Laufzeitfunktion: "
    "ObjectSetAttributname('%s','%s','%s')";
// Takes the attribute twice, once for the sentence and once for the quoted call, so it needs four
// arguments where kNotFoundSet needs three.
constexpr char kUnknownSet[] =
    "Attribut '%s' ist unbekannt, oder falsch geschrieben-.  Aufruf einer Laufzeitfunktion: "
    "ObjectSetAttributname('%s','%s','%s')";
constexpr char kNotFoundGet[] =
    "Fehler: Das Objekt konnte nicht gefunden werden. Aufruf einer Laufzeitfunktion: "
    "ObjectGetAttributname('%s','%s','%s','%d')";
// Refusals of the settings-file functions (a file outside the program
// folder tree, or the program's own settings file for writing).
constexpr char kConfigOutside[] =
    "Fehler beim Aufruf der Laufzeitfunktion: %s('%s')\nFehlerbeschreibung: Die Datei liegt nicht im "
    "Programmordner.";
constexpr char kConfigProgramSettings[] =
    "Fehler beim Aufruf der Laufzeitfunktion: ConfigSetValue('%s','%s','%s')\nFehlerbeschreibung: Die "
    "Einstellungsdatei des Programms kann nicht von einem Skript geschrieben werden.";
constexpr char kFormSaveAsOutside[] =
    "Fehler beim Aufruf der Laufzeitfunktion: FormSaveAs('%s','%d')\nFehlerbeschreibung: Die Datei liegt "
    "nicht im Programmordner.";
// Formatted by RtFormSaveAs itself for a message box rather than passed to TraceRuntimeCall.
constexpr char kFormSaveAsMode[] =
    "Fehler beim Aufruf der Skriptfunktion 'FormSaveAs('%s','%d')'. F.d. 2.ten Parameter ist derzeit nur der "
    "Wert '0' zulässig.";
constexpr char kFormSaveAsCaption[] = "Skriptfunktion 'FormSaveAs()'";

// Attribute names are cut to this length when they are turned to upper case for comparison.
constexpr std::size_t kAttributeMax = 999;
// Leaves one byte of the object's name field for the terminator.
constexpr std::size_t kNameMax = OBJECT_NAME_SIZE - 1;
// Longest text taken from the store of named values, without the terminator.
constexpr std::size_t kStoreTextMax = 16383;

// A kernel that is no longer the global one counts as none. The functions below then skip their
// work, and those with a default result return it.
QKernelC* KernelOf(RuntimeContext& call) {
  return call.kernel != nullptr && g_kernel == call.kernel ? call.kernel : nullptr;
}

// Copies the text of a handle into dest, at most capacity - 1 characters.
void CopyHandleText(GlobalHandle handle, TextArg& dest, std::size_t capacity) {
  // When the handle cannot be locked, dest keeps what it had; the callers clear it first, so the
  // script sees an empty text. The length is bounded by the block's size, so a text without a
  // terminator is not read past its end. The copy is made before the unlock, while the pointer is
  // valid.
  const char* text = static_cast<const char*>(GmLock(handle, HandleKind::Text));
  if (text == nullptr) return;
  dest.Assign(std::string_view(text, strnlen(text, GmSize(handle, HandleKind::Text))), capacity);
  GmUnlock(handle, HandleKind::Text);
}

// The settings file a script names, confined to the program folder tree.
bool ConfinedFile(const char* file, std::string* path) {
  // Checks only where the file lies, not whether it exists, since the functions that write use it
  // too.
  return TranslateConfinedPath(file, path) == PathCheck::Ok;
}

// Takes every object on exactly `page` out of the table (after CM_DESTRUCT)
// and lets the provider delete it after the run; moves the later pages down.
void RemovePage(QKernelC& kernel, RuntimeFunctionProvider& provider, std::uint32_t page) {
  // Removing page 2 leaves objects on page 1 alone, takes out those on page 2 and moves those on
  // page 3 to page 2. Each slot is visited once, so an object is moved down by one page at most.
  for (Word id = Word{kernel.maxObjects} - 1; id >= 0; --id) {
    FormObjectC* object = kernel.Object(id);
    if (object == nullptr || static_cast<std::uint32_t>(object->page) < page) continue;
    if (static_cast<std::uint32_t>(object->page) != page) {
      --object->page;
      continue;
    }
    // The object is told while it is still in its slot, so it can be reached by id during its own
    // clean-up. The slot is read again afterwards, because the handler may have emptied or
    // refilled it; the rest then no longer concerns this object.
    SendCommand(0, id, CM_DESTRUCT, 0, 0, 0);
    if (kernel.Object(id) != object) continue;  // it went during its CM_DESTRUCT
    // Nothing keeps the id once the slot is free: timers, focus, capture,
    // the mouse handler's priority object.
    SendCommand(0, H_TMO(), CM_KILLTIMERS, id, 0, 0);
    // These fields hold plain ids. Left as they are, they would point at whatever object is put
    // into the freed slot later.
    if (kernel.focusId == id) kernel.focusId = -1;
    if (kernel.keyListener == id) kernel.keyListener = -1;
    if (kernel.captureOn != 0 && kernel.captureTarget == id) kernel.captureOn = 0;
    if (kernel.priorityObject == id) kernel.priorityObject = -1;
    if (kernel.listChoiceObject == id) kernel.listChoiceObject = -1;
    // The slot is emptied first and the object only queued for deletion, so lookups by id stop
    // finding it while its memory stays valid for code still running.
    kernel.objects[id] = nullptr;
    // The hint only moves down: at 40, freeing slot 12 sets it to 12, while freeing slot 50 leaves
    // it.
    if (kernel.freeSlotHint > id) kernel.freeSlotHint = static_cast<std::int32_t>(id);
    provider.DeleteLater(object);
  }
}

}  // namespace

std::uint32_t RtObjectSetData(RuntimeContext& call, TextArg& object, TextArg& data) {
  if (KernelOf(call) != nullptr) {
    // The text goes as an address inside a command word, so it is the script's own buffer and not
    // a copy.
    SendNamedCommand(H_CMO(), object.Get(), CM_SETDATA, 0, reinterpret_cast<Word>(data.Get()), 0);
  }
  TraceRuntimeCall(1, call.reporter, "%sObjectSetData('%s','%s')", RT_CALL, object.Get(), data.Get());
  return 0;
}

std::uint32_t RtObjectGetData(RuntimeContext& call, TextArg& object, TextArg& dest, NumArg& size) {
  // The usable room is worked out from the size the script gives, and dest is cleared over that
  // room first. Every path that finds no data therefore leaves an empty text.
  const std::size_t capacity = dest.RoomFor(size.value);
  dest.Zero(capacity);
  if (QKernelC* kernel = KernelOf(call)) {
    // Only a form object's answer is read, and only a live text handle is a
    // text: an agent's answer or a result word is no data.
    const Word id = FindObjectByName(object.Get());
    if (FormObjectAt(*kernel, id) != nullptr) {
      const Word answer = SendCommand(H_CMO(), id, CM_GETDATA, 0, 0, 0);
      const auto handle = static_cast<GlobalHandle>(answer);
      // The range is tested on the full word, not on the narrowed handle: an answer of 4294967301
      // would shrink to 5 and could match an unrelated handle. The text is freed after copying,
      // unlike the store's handle in RtGlobVarGetData.
      if (answer > 0 && answer <= Word{UINT32_MAX} && GmIsValid(handle, HandleKind::Text)) {
        CopyHandleText(handle, dest, capacity);
        GlobFreeCounted(handle);
      }
    }
  }
  TraceRuntimeCall(1, call.reporter, "%sObjectGetData('%s','%s',%d)", RT_CALL, object.Get(), dest.Get(),
                   size.value);
  return 0;
}

std::uint32_t RtObjectSetAttribute(RuntimeContext& call, TextArg& attribute, TextArg& object, TextArg& value) {
  QKernelC* kernel = KernelOf(call);
  const std::string name = UpperCopy(attribute.Get(), kAttributeMax);
  const Word id = kernel != nullptr ? FindObjectByName(object.Get()) : ID_NONE;
  // The highest accepted id is two below maxObjects, 998 for a value of 1000. NAME needs a real
  // form object as well, because it writes into the object directly while the other attributes
  // travel as commands.
  const bool found = kernel != nullptr && id >= 0 && id <= Word{kernel->maxObjects} - 2;
  if (!found || (name == "NAME" && FormObjectAt(*kernel, id) == nullptr)) {
    TraceRuntimeCall(3, call.reporter, kNotFoundSet, attribute.Get(), object.Get(), value.Get());
    return 0;
  }
  // Only the exact text "0" switches off; an empty text, "00" or "false" all switch on.
  const Word onOff = std::strcmp(value.Get(), "0") == 0 ? 0 : 1;
  bool known = true;
  if (name == "DROPDOWN_OPTIONS") {
    // Posted: the list arrives after the run, so it travels as a copy.
    call.provider.PostWithOwnedText(id, CM_ACTION, 2, value.Get());
  } else if (name == "MUSTFILL") {
    SendCommand(0, id, CM_SETMUSTFILL, onOff, 0, 0);
  } else if (name == "AUTOTRIGGER") {
    SendCommand(0, id, CM_SETAUTOTRIGGER, onOff, 0, 0);
  } else if (name == "SET_TYPE") {
    // A text that does not start with a number gives type 0.
    SendCommand(0, id, CM_SETTYPE, std::atoi(value.Get()), 0, 0);
  } else if (name == "NAME") {
    FormObjectC* target = kernel->Object(id);
    // A longer name is cut to fit the field, and the terminator is written at the cut length. The
    // name is stored as given, without the upper-casing used for the attribute.
    const std::size_t length = strnlen(value.Get(), kNameMax);
    std::memcpy(target->name, value.Get(), length);
    target->name[length] = '\0';
  } else {
    known = false;
  }
  if (known) {
    TraceRuntimeCall(1, call.reporter, "%sObjectSetAttributname('%s','%s','%s')", RT_CALL, attribute.Get(),
                     object.Get(), value.Get());
  } else {
    // The attribute is passed twice to match the format's two places for it.
    TraceRuntimeCall(3, call.reporter, kUnknownSet, attribute.Get(), attribute.Get(), object.Get(), value.Get());
  }
  return 0;
}

std::uint32_t RtObjectGetAttribute(RuntimeContext& call, TextArg& attribute, TextArg& object, TextArg& dest,
                                   NumArg& size) {
  QKernelC* kernel = KernelOf(call);
  const std::string name = UpperCopy(attribute.Get(), kAttributeMax);
  const std::size_t capacity = dest.RoomFor(size.value);
  dest.Zero(capacity);
  const Word id = kernel != nullptr ? FindObjectByName(object.Get()) : ID_NONE;
  // The same id range as in RtObjectSetAttribute; a name that was not found arrives as a negative
  // id.
  if (kernel == nullptr || id < 0 || id > Word{kernel->maxObjects} - 2) {
    TraceRuntimeCall(3, call.reporter, kNotFoundGet, attribute.Get(), object.Get(), dest.Get(), size.value);
    return 0;
  }
  // MUSTFILL is the one attribute that can be read; the answer is reduced to "0" or "1". Another
  // name leaves dest empty and is still traced at level 1, whereas RtObjectSetAttribute reports it
  // as unknown.
  if (name == "MUSTFILL") {
    dest.Assign(SendCommand(0, id, CM_GETMUSTFILL, 0, 0, 0) == 0 ? "0" : "1", capacity);
  }
  TraceRuntimeCall(1, call.reporter, "%sObjectGetAttributname('%s','%s','%s','%d')", RT_CALL, attribute.Get(),
                   object.Get(), dest.Get(), size.value);
  return 0;
}

std::uint32_t RtAttributeSetData(RuntimeContext& call, TextArg& attribute, TextArg& value) {
  QKernelC* kernel = KernelOf(call);
  const std::string name = UpperCopy(attribute.Get(), kAttributeMax);
  // True unless the name starts with "UI_"; the position 0 keeps the search from matching further
  // in. The name is already in upper case, so "ui_" passes as well.
  if (name.rfind("UI_", 0) != 0) {
    TraceRuntimeCall(2, call.reporter,
                     "Fehler Attribut '%s' ist unbekannt-. Aufruf einer Laufzeitfunktion: AttributeSetData('%s','%s')",
                     name.c_str(), name.c_str(), value.Get());
    return 0;
  }
  // The request holds addresses of the local name and the script's text, so it is good only while
  // this call lasts. Without a view window nothing is sent and the traced result is 0.
  UiFlagRequest request{name.c_str(), value.Get(), 1};
  Word answer = 0;
  if (kernel != nullptr && kernel->viewWnd != nullptr) {
    answer = kernel->viewWnd->SendViewCommand(VCMD_SETUIFLAG, reinterpret_cast<Word>(&request));
  }
  TraceRuntimeCall(1, call.reporter, "%sAttributeSetData('%s','%s') Ergebnis: %d", RT_CALL, name.c_str(),
                   value.Get(), static_cast<int>(answer));
  return 0;
}

std::uint32_t RtAttributeGetData(RuntimeContext& call, TextArg& attribute, TextArg& dest, NumArg& size) {
  const std::size_t capacity = dest.RoomFor(size.value);
  dest.Zero(capacity);
  QKernelC* kernel = KernelOf(call);
  if (kernel != nullptr && UpperCopy(attribute.Get(), kAttributeMax) == "MAX_PAGEINDEX") {
    // Starts at -1, which is also the answer for a form without objects. The result is the highest
    // page in use, not a number of pages: objects on pages 0, 0 and 2 give "2".
    std::int32_t highest = -1;
    for (Word id = 0; id < kernel->maxObjects; ++id) {
      const FormObjectC* object = kernel->Object(id);
      if (object != nullptr && object->page > highest) highest = object->page;
    }
    dest.Assign(std::to_string(highest), capacity);
  }
  TraceRuntimeCall(1, call.reporter, "%sAttributeGetData('%s','%s',%d)", RT_CALL, attribute.Get(), dest.Get(),
                   size.value);
  return 0;
}

std::uint32_t RtObjectGetPageNum(RuntimeContext& call, TextArg& object, OutNum& page) {
  QKernelC* kernel = KernelOf(call);
  // The functions that use ScanObjectByName dereference the object without a null test, so they
  // rely on a non-negative id naming a filled slot.
  const Word id = kernel != nullptr ? ScanObjectByName(*kernel, object.Get()) : -1;
  page.value = id >= 0 ? kernel->Object(id)->page : -1;
  TraceRuntimeCall(1, call.reporter, "%sObjectGetPageNum('%s','%d')", RT_CALL, object.Get(), page.value);
  return 0;
}

std::uint32_t RtObjectGetFlag(RuntimeContext& call, TextArg& object, NumArg& mask, OutNum& value) {
  QKernelC* kernel = KernelOf(call);
  const Word id = kernel != nullptr ? ScanObjectByName(*kernel, object.Get()) : -1;
  // Gives the masked bits themselves, not 0 or 1: flags 6 with mask 4 give 4. When the object is
  // not found the script's value stays as it was, so it cannot tell the two cases apart by a fixed
  // result.
  if (id >= 0) value.value = static_cast<std::int32_t>(kernel->Object(id)->flags & static_cast<std::uint32_t>(mask.value));
  TraceRuntimeCall(1, call.reporter, "%sObjectGetFlag('%s','%d','%d')", RT_CALL, object.Get(), mask.value,
                   value.value);
  return 0;
}

std::uint32_t RtObjectSetFlag(RuntimeContext& call, TextArg& object, NumArg& mask, NumArg& on) {
  QKernelC* kernel = KernelOf(call);
  const auto bits = static_cast<std::uint32_t>(mask.value);
  // Uses the kernel without testing it, so it may be called only inside the check below. Empty
  // slots are skipped, which lets the loop over the whole table pass every id.
  const auto apply = [&](Word id) {
    FormObjectC* target = kernel->Object(id);
    if (target == nullptr) return;
    // Only the masked bits change: flags 5 with mask 4 switched off become 1, with mask 2 switched
    // on 7. The area is invalidated afterwards, so the repaint sees the new flags.
    target->flags = on.value != 0 ? (target->flags | bits) : (target->flags & ~bits);
    SendCommand(id, H_GMO(), CM_INVALIDATE, id, 1, reinterpret_cast<Word>(&target->viewRect));
  };
  if (kernel != nullptr && object.Get()[0] != '\0') {
    // The name is compared with case and stands for every object in the table. An empty name is
    // ruled out above and changes nothing.
    if (std::strcmp(object.Get(), "SYS_ALLOBJECTS") == 0) {
      for (Word id = 0; id <= kernel->maxObjects; ++id) apply(id);
    } else if (const Word id = ScanObjectByName(*kernel, object.Get()); id >= 0) {
      apply(id);
    }
  }
  TraceRuntimeCall(1, call.reporter, "%sObjectSetFlag('%s','%d','%d')", RT_CALL, object.Get(), mask.value, on.value);
  return 0;
}

std::uint32_t RtObjectEvaluate(RuntimeContext& call, TextArg& object, NumArg& mode, OutNum& result) {
  QKernelC* kernel = KernelOf(call);
  const Word id = kernel != nullptr ? ScanObjectByName(*kernel, object.Get()) : -1;
  // Outside mode 0, or for an object that is not a field, the result keeps the value the script
  // passed in. The check can also change the field's text, so this call is more than a query.
  if (id >= 0 && mode.value == 0 && kernel->Object(id)->kind == FIELD) {
    // The field's own check on leaving, over its own text: a rewritten
    // text is cut to the field's width and repainted as on leaving it.
    if (auto* field = dynamic_cast<FieldObjectC*>(kernel->Object(id))) result.value = field->ValidateOnLeave() ? 1 : 0;
  }
  TraceRuntimeCall(1, call.reporter, "%sObjectEvaluate('%s','%d','%d')", RT_CALL, object.Get(), mode.value,
                   result.value);
  return 0;
}

std::uint32_t RtObjectGetID(RuntimeContext& call, TextArg& object, OutNum& id) {
  // Uses FindObjectByName, whose answer need not be a form object, so the id alone does not show
  // that the object has a page or flags.
  id.value = KernelOf(call) != nullptr ? static_cast<std::int32_t>(FindObjectByName(object.Get())) : -1;
  TraceRuntimeCall(1, call.reporter, "%sObjectGetID('%s','%d')", RT_CALL, object.Get(), id.value);
  return 0;
}

std::uint32_t RtGlobVarSetData(RuntimeContext& call, TextArg& name, TextArg& value) {
  if (KernelOf(call) != nullptr) {
    SendCommand(0, H_RMO(), CM_SETVAR, reinterpret_cast<Word>(name.Get()), reinterpret_cast<Word>(value.Get()), 0);
  }
  TraceRuntimeCall(1, call.reporter, "%sGlobVarSetData('%s','%s')", RT_CALL, name.Get(), value.Get());
  return 0;
}

std::uint32_t RtGlobVarGetData(RuntimeContext& call, TextArg& name, TextArg& dest, NumArg& size) {
  const std::size_t capacity = dest.RoomFor(size.value);
  dest.Zero(capacity);
  if (KernelOf(call) != nullptr) {
    const Word answer = SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>(name.Get()), 0, 0);
    // The handle stays with the store.
    if (answer > 0 && answer <= Word{UINT32_MAX}) {
      // The limit counts the terminator, hence the one added: at most 16,383 characters arrive, or
      // fewer when the script's buffer is smaller.
      CopyHandleText(static_cast<GlobalHandle>(answer), dest, std::min(capacity, kStoreTextMax + 1));
    }
  }
  TraceRuntimeCall(1, call.reporter, "%sGlobVarGetData('%s','%s',%d)", RT_CALL, name.Get(), dest.Get(), size.value);
  return 0;
}

std::uint32_t RtGlobVarReplace(RuntimeContext& call) {
  if (KernelOf(call) != nullptr) SendCommand(0, H_CMO(), CM_GLOBVARREPLACE, 0, 0, 0);
  TraceRuntimeCall(1, call.reporter, "%sGlobVarReplace()", RT_CALL);
  return 0;
}

std::uint32_t RtConfigGetValue(RuntimeContext& call, TextArg& key, TextArg& dest, TextArg& defaultText, TextArg& file) {
  std::string path;
  // A refused file leaves dest unchanged and writes a level-2 line; the level-1 line of the call
  // follows in either case.
  if (!ConfinedFile(file.Get(), &path)) {
    TraceRuntimeCall(2, call.reporter, kConfigOutside, "ConfigGetValue", file.Get());
  } else if (dest.Room() > 0) {
    // The value of a line is at most a line long; the write is bounded by
    // the text's room in the segment.
    char value[INI_LINE_MAX + 1];
    GetIniString(value, sizeof value, key.Get(), defaultText.Get(), path.c_str());
    dest.Assign(value);
  }
  TraceRuntimeCall(1, call.reporter, "%sConfigGetValue('%s','%s','%s','%s')", RT_CALL, key.Get(), dest.Get(),
                   defaultText.Get(), file.Get());
  return 0;
}

std::uint32_t RtConfigSetValue(RuntimeContext& call, TextArg& key, TextArg& value, TextArg& file) {
  std::string path;
  // The name is translated first because the test for the program's own settings file works on the
  // resulting path. Both refusals skip the write, and the normal call line is still traced after
  // them.
  if (!ConfinedFile(file.Get(), &path)) {
    TraceRuntimeCall(2, call.reporter, kConfigOutside, "ConfigSetValue", file.Get());
  } else if (IsProgramSettingsFile(path)) {
    TraceRuntimeCall(2, call.reporter, kConfigProgramSettings, key.Get(), value.Get(), file.Get());
  } else {
    SetIniString(key.Get(), value.Get(), path.c_str());
  }
  TraceRuntimeCall(1, call.reporter, "%sConfigSetValue('%s','%s','%s')", RT_CALL, key.Get(), value.Get(), file.Get());
  return 0;
}

std::uint32_t RtFormSaveAs(RuntimeContext& call, TextArg& file, NumArg& mode) {
  // Another mode is refused with a message box instead of a trace line, before the file name is
  // looked at, and nothing is saved. The text is cut to the trace length if the file name is long.
  if (mode.value != 0) {
    char text[RUNTIME_TRACE_MAX + 1];
    std::snprintf(text, sizeof text, kFormSaveAsMode, file.Get(), mode.value);
    ScriptMessageBoxRequest request;
    request.caption = kFormSaveAsCaption;
    request.style = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;
    if (call.reporter != nullptr) call.reporter->Report(SCRIPT_REPORT_MESSAGEBOX, text, SCRIPT_LEVEL_INFO, &request);
    return 0;
  }
  std::string path;
  if (!ConfinedFile(file.Get(), &path)) {
    TraceRuntimeCall(2, call.reporter, kFormSaveAsOutside, file.Get(), mode.value);
    return 0;
  }
  if (KernelOf(call) != nullptr) {
    // CM_SAVEPAGE carries no file name, so the name has to be set by the command before it; the
    // two must stay in this order.
    SendCommand(0, H_CMO(), CM_SETLPAGE, 0, reinterpret_cast<Word>(file.Get()), 0);
    SendCommand(0, H_CMO(), CM_SAVEPAGE, 0, 0, 0);
  }
  TraceRuntimeCall(1, call.reporter, "%sFormSaveAs('%s','%d')", RT_CALL, file.Get(), mode.value);
  return 0;
}

std::uint32_t RtPageInsert(RuntimeContext& call, NumArg& page) {
  if (QKernelC* kernel = KernelOf(call)) {
    // Makes room for an empty page by moving up everything from the given page on: inserting at 1
    // turns pages 0, 1 and 2 into 0, 2 and 3. No object is created.
    const auto from = static_cast<std::uint32_t>(page.value);
    for (Word id = Word{kernel->maxObjects} - 1; id >= 0; --id) {
      FormObjectC* object = kernel->Object(id);
      if (object != nullptr && static_cast<std::uint32_t>(object->page) >= from) ++object->page;
    }
  }
  TraceRuntimeCall(1, call.reporter, "%sPageInsert('%d')", RT_CALL, page.value);
  return 0;
}

std::uint32_t RtPageRemove(RuntimeContext& call, NumArg& page) {
  QKernelC* kernel = KernelOf(call);
  if (kernel != nullptr) RemovePage(*kernel, call.provider, static_cast<std::uint32_t>(page.value));
  TraceRuntimeCall(1, call.reporter, "%sPageRemove('%d')", RT_CALL, page.value);
  // Reset even when the hovered object was not removed. RemovePage clears the other ids the kernel
  // remembers but not this one, which could otherwise name a freed slot.
  if (kernel != nullptr) kernel->hoverId = ID_NONE;
  return 0;
}

std::uint32_t RtPageSet(RuntimeContext& call, NumArg& page) {
  if (KernelOf(call) != nullptr) {
    // The page is changed first and then repainted; the other way round the old page would be
    // drawn. The number is passed on without a range check here.
    SendCommand(0, H_GMO(), CM_GOTOPAGE, page.value, 0, 0);
    SendCommand(0, H_GMO(), CM_REPAINTPAGE, 0, 0, 0);
  }
  TraceRuntimeCall(1, call.reporter, "%sPageSet('%d')", RT_CALL, page.value);
  return 0;
}

std::uint32_t RtPageInc(RuntimeContext& call) {
  if (KernelOf(call) != nullptr) {
    // No limit is tested here, so what happens on the last page is decided by the receiver. The
    // repaint is sent in either case.
    SendCommand(0, H_GMO(), CM_NEXTPAGE, 0, 0, 0);
    SendCommand(0, H_GMO(), CM_REPAINTPAGE, 0, 0, 0);
  }
  TraceRuntimeCall(1, call.reporter, "%sPageInc()", RT_CALL);
  return 0;
}

std::uint32_t RtPageDec(RuntimeContext& call) {
  if (KernelOf(call) != nullptr) {
    // The counterpart of RtPageInc, with the same order of commands; the first page is likewise
    // left to the receiver.
    SendCommand(0, H_GMO(), CM_PREVPAGE, 0, 0, 0);
    SendCommand(0, H_GMO(), CM_REPAINTPAGE, 0, 0, 0);
  }
  TraceRuntimeCall(1, call.reporter, "%sPageDec()", RT_CALL);
  return 0;
}

// The runtime functions that call the extension libraries a script names:
// the database extension (ODBC...) and the regular-expression extension
// (RegExpReformat). Entries are resolved by ordinal on first use and kept
// (script/runtime/extension_abi.h has the interface).
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "script/runtime/extension_abi.h"
#include "script/runtime/runtime_functions.h"
#include "script/runtime/runtime_provider.h"
#include "script/runtime/runtime_support.h"
#include "script/script_reporter.h"

namespace {

// Carries script calls into two separately loaded libraries through entries found by ordinal. The
// functions that call a library get a typed pointer from Entry, directly or through DatabaseEntry,
// run it on a local number and store that number back in the script's variable before the trace
// line. File names, modules and resolved entries sit in call.provider, so a name must be set with
// RtExtensionSetServer before the first call that needs that library. A missing entry shows only
// in the trace: the function still returns 0 and the script's number keeps its value.
constexpr char kNotFound[] = "Aufruf der Laufzeitfunktion '%s'. Fehler: Funktion i.d. Dll nicht gefunden.";
// RtOdbcFetch reports its second step, collecting the row, as ODBCReplace, so these texts can
// appear for a script that called only ODBCFetch.
constexpr char kReplaceNotSpecified[] =
    "Aufruf der Laufzeitfunktion 'ODBCReplace'. Fehler: ODBC-Extension Dll nicht spezifiziert/ nicht geladen.";
constexpr char kReplaceNotFound[] = "Aufruf der Laufzeitfunktion 'ODBCReplace'. Fehler: Funktionen i.d. Dll nicht gefunden.";
// A file name with a folder, a drive or a parent reference.
constexpr char kNotPlainName[] =
    "Fehler beim Aufruf der Laufzeitfunktion: ExtensionSetServer('%s','%s')\nFehlerbeschreibung: Es wird nur ein "
    "Dateiname ohne Pfad aus dem Programmordner geladen.";

// The entry of slot in dll, resolved by its ordinal on first use; a library
// that holds no module traces the function's not-specified line (when one
// is given) and leaves the slot empty.
template <typename Fn>
Fn Entry(RuntimeContext& call, ExtensionDll& dll, std::size_t slot, int ordinal, const char* notSpecified) {
  // An empty slot means not resolved yet or not found. A failed lookup is not remembered, so the
  // next call tries the load and the lookup again.
  if (dll.entries[slot] == nullptr) {
    call.provider.LoadExtension(dll);
    if (dll.module.IsLoaded()) {
      // May still be null when the library lacks the ordinal. Nothing is traced here for that
      // case; the caller sees the null and writes kNotFound.
      dll.entries[slot] = dll.module.FindOrdinal(ordinal);
    } else if (notSpecified != nullptr) {
      TraceRuntimeCall(3, call.reporter, "%s", notSpecified);
    }
  }
  // The cast checks nothing: Fn has to match the function behind this ordinal, or the call passes
  // its arguments wrongly.
  return reinterpret_cast<Fn>(dll.entries[slot]);
}

// The enum value indexes both the ordinal table and the library's entry slots, so a new OdbcEntry
// needs its place in both.
template <typename Fn>
Fn DatabaseEntry(RuntimeContext& call, OdbcEntry slot, const char* notSpecified) {
  return Entry<Fn>(call, call.provider.odbc, slot, ODBC_ENTRY_ORDINALS[slot], notSpecified);
}

// A bounded copy of a text an extension handed back.
std::string ExtensionText(const char* text) {
  // A null text becomes an empty string. strnlen stops at the limit, so a text without a closing
  // zero within it is cut there instead of being read on.
  return text != nullptr ? std::string(text, strnlen(text, QUOLL_RESULT_TEXT_MAX)) : std::string();
}

// The result list of ordinal 6 as named values, then back to ordinal 11.
void TakeResultList(RuntimeContext& call, QuollResultList* list) {
  // Resolved without a message text, so a library that lacks this entry adds no line to the trace.
  auto release = DatabaseEntry<QuollOdbcFreeResultsFn>(call, ODBC_FREE_RESULTS, nullptr);
  int count = 0;
  // The count ends the walk even if the entries are linked in a circle; entries beyond
  // QUOLL_RESULT_LIST_MAX are not taken over.
  for (const QuollResultEntry* entry = list->first; entry != nullptr && count < QUOLL_RESULT_LIST_MAX;
       entry = entry->next, ++count) {
    const std::string key = ExtensionText(entry->key);
    const std::string value = ExtensionText(entry->value);
    // The values go out only while this call's kernel is the current one. Otherwise they are just
    // traced, and the list is still handed back below.
    if (g_kernel != nullptr && g_kernel == call.kernel) {
      // Sent and not posted: the command carries the addresses of key and value, which are
      // destroyed at the end of this pass, so a queued command would find them gone.
      SendCommand(0, H_RMO(), CM_PUSHVAR, reinterpret_cast<Word>(key.c_str()), reinterpret_cast<Word>(value.c_str()),
                  0);
    }
    if (call.reporter != nullptr) {
      // snprintf cuts a long entry to RUNTIME_TRACE_MAX characters. This shortens only the trace
      // line, as the full value was sent above.
      char line[RUNTIME_TRACE_MAX + 1];
      std::snprintf(line, sizeof line, "Eintrag in den globalen Datenpool: Key: %s  Value: %s", key.c_str(),
                    value.c_str());
      call.reporter->Report(SCRIPT_REPORT_DEBUG, line, 1, nullptr);
    }
  }
  // Has to follow the loop, which reads each next pointer from the list. The list must not be
  // touched after this.
  if (release != nullptr) release(list);
}

}  // namespace

// The call is traced before any check, so a refused name leaves two lines. The kind is compared
// with its case: "odbc" matches neither library and changes nothing.
std::uint32_t RtExtensionSetServer(RuntimeContext& call, TextArg& kind, TextArg& file) {
  TraceRuntimeCall(1, call.reporter, "%sExtensionSetServer('%s','%s')", RT_CALL, kind.Get(), file.Get());
  ExtensionDll* dll = std::strcmp(kind.Get(), "ODBC") == 0     ? &call.provider.odbc
                      : std::strcmp(kind.Get(), "RegExp") == 0 ? &call.provider.regexp
                                                               : nullptr;
  if (dll == nullptr) return 0;
  const std::string name = file.Get();
  // "driver.dll" passes; "sub/driver.dll", "C:driver.dll" and ".." do not.
  const bool plain = name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
  // A refused name does not leave the earlier one in place: the stored name is cleared. An
  // accepted name is cut if it is longer than the fileName buffer.
  if (!plain) TraceRuntimeCall(2, call.reporter, kNotPlainName, kind.Get(), file.Get());
  // Only the name changes: a library held already stays in use.
  std::snprintf(dll->fileName, sizeof dll->fileName, "%s", plain ? name.c_str() : "");
  return 0;
}

std::uint32_t RtOdbcLogon(RuntimeContext& call, TextArg& text1, TextArg& text2, TextArg& text3, OutNum& value) {
  auto entry = DatabaseEntry<QuollOdbcLogonFn>(
      call, ODBC_LOGON, "Aufruf der Laufzeitfunktion 'ODBCLogon'. Fehler: ODBC-Extension Dll nicht spezifiziert.");
  if (entry != nullptr) {
    const std::string a = text1.Get(), b = text2.Get(), c = text3.Get();
    // Starts from the script's own value, so an extension that writes no answer leaves the
    // variable as it was.
    std::int32_t local = value.value;
    entry(a.c_str(), b.c_str(), c.c_str(), &local);
    value.value = local;
    // The third text is the password: never written to the trace.
    TraceRuntimeCall(1, call.reporter, "Aufruf der externen Laufzeitfunktion: ODBCLogon('%s','%s','%s','%d')",
                     a.c_str(), b.c_str(), "***", value.value);
  } else {
    // When no module could be loaded, this line follows the not-specified line from Entry, so one
    // failed call gives two entries at level 3.
    TraceRuntimeCall(3, call.reporter, kNotFound, "ODBCLogon");
  }
  return 0;
}

// The two cursor entries share a signature: a number in, a number out.
static std::uint32_t CallCursorEntry(RuntimeContext& call, OdbcEntry ordinal, const char* missing, const char* name,
                                     const char* trace, NumArg& value, OutNum& result) {
  auto entry = DatabaseEntry<QuollOdbcOpenCursorFn>(call, ordinal, missing);
  if (entry != nullptr) {
    std::int32_t local = result.value;
    entry(value.value, &local);
    result.value = local;
    // Here trace is the format itself, so the text a caller passes must hold exactly two %d, for
    // the number in and the number out.
    TraceRuntimeCall(1, call.reporter, trace, value.value, result.value);
  } else {
    TraceRuntimeCall(3, call.reporter, kNotFound, name);
  }
  return 0;
}

std::uint32_t RtOdbcOpenCursor(RuntimeContext& call, NumArg& value, OutNum& result) {
  return CallCursorEntry(call, ODBC_OPEN_CURSOR,
                         "Aufruf der Laufzeitfunktion 'ODBCOpenCursor'. Fehler: ODBC-Extension Dll nicht spezifiziert.",
                         "ODBCOpenCursor", "Aufruf der Laufzeitfunktion: ODBCOpenCursor('%d','%d')", value, result);
}

std::uint32_t RtOdbcCloseCursor(RuntimeContext& call, NumArg& value, OutNum& result) {
  // CallCursorEntry casts both entries to the open-cursor type. Should the two types ever differ,
  // the build stops here instead of the close entry being called with the wrong signature.
  static_assert(std::is_same_v<QuollOdbcOpenCursorFn, QuollOdbcCloseCursorFn>);
  return CallCursorEntry(
      call, ODBC_CLOSE_CURSOR,
      "Aufruf der Laufzeitfunktion 'ODBCCloseCursor'. Fehler: ODBC-Extension Dll nicht spezifiziert/ nicht geladen.",
      "ODBCCloseCursor", "Aufruf der Laufzeitfunktion: ODBCCloseCursor('%d','%d')", value, result);
}

std::uint32_t RtOdbcExecute(RuntimeContext& call, NumArg& value, TextArg& text, OutNum& result) {
  auto entry = DatabaseEntry<QuollOdbcExecuteFn>(
      call, ODBC_EXECUTE,
      "Aufruf der Laufzeitfunktion 'ODBCExecute'. Fehler: ODBC-Extension Dll nicht spezifiziert/nicht geladen.");
  if (entry != nullptr) {
    const std::string statement = text.Get();
    std::int32_t local = result.value;
    entry(value.value, statement.c_str(), &local);
    result.value = local;
    TraceRuntimeCall(1, call.reporter, "Aufruf der Laufzeitfunktion: ODBCExecute('%d','%s','%d')", value.value,
                     statement.c_str(), result.value);
  } else {
    TraceRuntimeCall(3, call.reporter, kNotFound, "ODBCExecute");
  }
  return 0;
}

// Gives the script only a number; the values of a row arrive later through RtOdbcFetch.
std::uint32_t RtOdbcSelect(RuntimeContext& call, NumArg& value, TextArg& text, OutNum& result) {
  auto entry = DatabaseEntry<QuollOdbcSelectFn>(
      call, ODBC_SELECT, "Aufruf der Laufzeitfunktion 'ODBCSelect'. Fehler: ODBC-Extension Dll nicht spezifiziert.");
  if (entry != nullptr) {
    const std::string statement = text.Get();
    std::int32_t local = result.value;
    entry(value.value, statement.c_str(), &local);
    result.value = local;
    TraceRuntimeCall(1, call.reporter, "Aufruf der Laufzeitfunktion: ODBCSelect('%d','%s','%d')", value.value,
                     statement.c_str(), result.value);
  } else {
    TraceRuntimeCall(3, call.reporter, kNotFound, "ODBCSelect");
  }
  return 0;
}

// Works in two steps that share local: the fetch entry sets it, and if it is not 0 the results
// entry may overwrite it. With 1 from the first and 0 from the second, the script gets 0 and no
// list is taken.
std::uint32_t RtOdbcFetch(RuntimeContext& call, NumArg& value, NumArg& value2, OutNum& result) {
  auto fetch = DatabaseEntry<QuollOdbcFetchFn>(
      call, ODBC_FETCH,
      "Aufruf der Laufzeitfunktion 'ODBCFetch'. Fehler: ODBC-Extension Dll nicht spezifiziert/nicht gefunden.");
  std::int32_t local = result.value;
  if (fetch != nullptr) fetch(value.value, &local);
  // The row's list only after a fetch that delivered a row: a result the
  // variable held from before is no row.
  if (fetch != nullptr && local != 0) {
    auto rows = DatabaseEntry<QuollOdbcFetchResultsFn>(call, ODBC_FETCH_RESULTS, kReplaceNotSpecified);
    if (rows == nullptr) {
      // Without the results entry, local still holds the answer of the fetch, and that is what the
      // script receives.
      TraceRuntimeCall(3, call.reporter, "%s", kReplaceNotFound);
    } else {
      QuollResultList* list = nullptr;
      rows(value.value, value2.value, &list, &local);
      // TakeResultList also hands the list back to the library, so list is not valid after this
      // call.
      if (local == 1 && list != nullptr) TakeResultList(call, list);
    }
    TraceRuntimeCall(1, call.reporter, "Aufruf der Laufzeitfunktion: ODBCReplace('%d')", value2.value);
  }
  // Stored before the trace below, which prints result.value.
  result.value = local;
  if (fetch != nullptr) {
    TraceRuntimeCall(1, call.reporter, "Aufruf der Laufzeitfunktion: ODBCFetch('%d','%d','%d')", value.value,
                     value2.value, result.value);
  } else {
    TraceRuntimeCall(3, call.reporter, kNotFound, "ODBCFetch");
  }
  return 0;
}

// The flags go to the provider, not to the library. The sync runs first and does not depend on the
// logoff entry being found.
std::uint32_t RtOdbcLogoff(RuntimeContext& call, NumArg& flags) {
  call.provider.SyncGlobalVarsToObjects(static_cast<std::uint32_t>(flags.value));
  auto entry = DatabaseEntry<QuollOdbcLogoffFn>(
      call, ODBC_LOGOFF,
      "Aufruf der Laufzeitfunktion 'ODBCLogoff'. Fehler: ODBC-Extension Dll nicht spezifiziert/nicht gefunden.");
  if (entry != nullptr) {
    // The module and its resolved entries stay in the provider, so a later logon goes on with the
    // same library.
    entry();
    TraceRuntimeCall(1, call.reporter, "Aufruf der Laufzeitfunktion: ODBCLogoff()");
  } else {
    TraceRuntimeCall(3, call.reporter, kNotFound, "ODBCLogoff");
  }
  return 0;
}

// Uses Entry directly because this library has its own ExtensionDll and a single ordinal constant.
// The extension receives copies of the four texts; only the number in result comes back to the
// script.
std::uint32_t RtRegExpReformat(RuntimeContext& call, TextArg& text1, TextArg& text2, TextArg& text3, TextArg& text4,
                               NumArg& number, OutNum& result) {
  auto entry = Entry<QuollRegExpReformatFn>(
      call, call.provider.regexp, REGEXP_REFORMAT, REGEXP_REFORMAT_ORDINAL,
      "Aufruf der Laufzeitfunktion 'RegExpReformat'. Fehler: RegExp-Extension Dll nicht spezifiziert/nicht gefunden.");
  if (entry != nullptr) {
    const std::string a = text1.Get(), b = text2.Get(), c = text3.Get(), d = text4.Get();
    std::int32_t local = result.value;
    entry(a.c_str(), b.c_str(), c.c_str(), d.c_str(), number.value, &local);
    result.value = local;
    TraceRuntimeCall(1, call.reporter, "%sRegExpReformat('%s','%s','%s','%s','%d','%d')", RT_CALL, a.c_str(),
                     b.c_str(), c.c_str(), d.c_str(), number.value, result.value);
  } else {
    TraceRuntimeCall(3, call.reporter, kNotFound, "RegExpReformat");
  }
  return 0;
}

// The runtime functions that reach beyond the form's objects: commands on
// the bus, a web address through the view, and emptying a page's check boxes
// or fields.
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "kernel/pointer_gate.h"
#include "platform/desktop.h"
#include "platform/user_interface.h"
#include "platform/view_window.h"
#include "script/runtime/runtime_functions.h"
#include "script/runtime/runtime_support.h"
#include "platform/view_window.h"

namespace {

struct ReceiverName {
  const char* name;
  int offset;  // id = MAXOBJECTS - offset
};
constexpr ReceiverName kReceivers[] = {
    {"H_CMO", 999}, {"H_GMO", 998}, {"H_HMO", 997}, {"H_KMO", 996}, {"H_NMO", 995}, {"H_TMO", 994},
    {"H_EMO", 993}, {"H_RMO", 992}, {"H_AG1", 900}, {"H_AG2", 899}, {"H_AG3", 898},
};

// The receiver text as a number (as atoi reads it), else its id from the
// name table; 0 for a name that is not there.
Word ReceiverId(const QKernelC& kernel, const char* receiver) {
  const Word number = std::atoi(receiver);
  if (number != 0) return number;
  for (const ReceiverName& r : kReceivers) {
    if (std::strcmp(r.name, receiver) == 0) return Word{kernel.maxObjects} - r.offset;
  }
  return 0;
}

// The two refusals of an unusable receiver, and the refusal of a command
// whose parameters its receiver would read as pointers.
constexpr char kEmptyReceiver[] =
    "Fehler beim Aufruf der Laufzeitfunktion: %s('%s','%d','%d','%d','%d','%d')\nFehlerbeschreibung: Der "
    "erste Parameter enthält die leere Zeichenkette.";
constexpr char kUnknownReceiver[] =
    "Fehler beim Aufruf der Laufzeitfunktion: %s('%s','%d','%d','%d','%d','%d')\nFehlerbeschreibung: Der "
    "erste Parameter enthält den unbekannten logischen Wert: '%s'.";
constexpr char kPointerRefused[] =
    "Fehler beim Aufruf der Laufzeitfunktion: %s('%s','%d','%d','%d','%d','%d')\nFehlerbeschreibung: Der "
    "Empfänger liest einen der Parameter als Adresse; der Befehl wird nicht ausgeführt.";

// Steps shared by PostCommand and SendCommand: the receiver's id, or 0
// after the refusal line.
Word CheckedReceiver(RuntimeContext& call, const char* function, TextArg& receiver, NumArg& command, NumArg& p1,
                     NumArg& p2, NumArg& p3, OutNum& done) {
  if (receiver.Get()[0] == '\0') {
    TraceRuntimeCall(2, call.reporter, kEmptyReceiver, function, receiver.Get(), command.value, p1.value, p2.value,
                     p3.value, done.value);
    return 0;
  }
  const Word id =
      call.kernel != nullptr && g_kernel == call.kernel ? ReceiverId(*call.kernel, receiver.Get()) : 0;
  if (id == 0) {
    TraceRuntimeCall(2, call.reporter, kUnknownReceiver, function, receiver.Get(), command.value, p1.value, p2.value,
                     p3.value, done.value, receiver.Get());
  }
  return id;
}

}  // namespace

std::uint32_t RtPostCommand(RuntimeContext& call, TextArg& receiver, NumArg& command, NumArg& p1, NumArg& p2,
                            NumArg& p3, OutNum& done) {
  done.value = 0;
  const Word id = CheckedReceiver(call, "PostCommand", receiver, command, p1, p2, p3, done);
  if (id == 0) return 0;
  const std::uint32_t waiting = call.kernel->queueCount;
  const Word posted = PostCommandFromData(H_CMO(), id, command.value, p1.value, p2.value, p3.value);
  if (posted != 1 && waiting < POST_QUEUE_SIZE) {
    TraceRuntimeCall(2, call.reporter, kPointerRefused, "PostCommand", receiver.Get(), command.value, p1.value,
                     p2.value, p3.value, 0);
    return 0;
  }
  TraceRuntimeCall(1, call.reporter, "%sPostCommand('%d','%d','%d','%d','%d','%d')", RT_CALL, static_cast<int>(id),
                   command.value, p1.value, p2.value, p3.value, 0);
  // A full queue took nothing: the script is told so.
  done.value = posted == 1 ? 1 : 0;
  return 0;
}

std::uint32_t RtSendCommand(RuntimeContext& call, TextArg& receiver, NumArg& command, NumArg& p1, NumArg& p2,
                            NumArg& p3, OutNum& done) {
  done.value = 0;
  const Word id = CheckedReceiver(call, "SendCommand", receiver, command, p1, p2, p3, done);
  if (id == 0) return 0;
  if (!PointerGateAllows(id, command.value, p1.value, p2.value, p3.value)) {
    TraceRuntimeCall(2, call.reporter, kPointerRefused, "SendCommand", receiver.Get(), command.value, p1.value,
                     p2.value, p3.value, 0);
    return 0;
  }
  const Word answer = SendCommandFromData(H_CMO(), id, command.value, p1.value, p2.value, p3.value);
  TraceRuntimeCall(1, call.reporter, "%sSendCommand('%d','%d','%d','%d','%d','%d')", RT_CALL, static_cast<int>(id),
                   command.value, p1.value, p2.value, p3.value, static_cast<int>(answer));
  done.value = 1;
  return 0;
}

std::uint32_t RtBrowserLoadURL(RuntimeContext& call, TextArg& address, TextArg& target, OutNum& answer) {
  OpenUrlRequest request{address.Get(), target.Get()};
  if (call.kernel != nullptr && g_kernel == call.kernel && call.kernel->viewWnd != nullptr) {
    answer.value = static_cast<std::int32_t>(
        call.kernel->viewWnd->SendViewCommand(VCMD_OPENURL, reinterpret_cast<Word>(&request)));
  }
  TraceRuntimeCall(1, call.reporter, "%sBrowserLoadURL('%s','%s','%d')", RT_CALL, address.Get(), target.Get(),
                   answer.value);
  return 0;
}

std::uint32_t RtPageClearData(RuntimeContext& call, NumArg& page, NumArg& kind) {
  if (call.kernel != nullptr && g_kernel == call.kernel && (kind.value == CHECKBOX || kind.value == FIELD)) {
    const char* empty = kind.value == CHECKBOX ? "0" : "";
    // Each object by its id, so that unnamed ones and ones sharing a name
    // are emptied too.
    for (Word id = Word{call.kernel->maxObjects} - 1; id >= 0; --id) {
      const FormObjectC* object = call.kernel->Object(id);
      if (object == nullptr || object->page != page.value || object->kind != kind.value) continue;
      SendCommand(H_CMO(), id, CM_SETDATA, 0, reinterpret_cast<Word>(empty), 0);
    }
  }
  TraceRuntimeCall(1, call.reporter, "%sPageClearData('%d','%d')", RT_CALL, page.value, kind.value);
  return 0;
}

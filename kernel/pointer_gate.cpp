#include "kernel/pointer_gate.h"

#include <cstdint>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "platform/view_window.h"

namespace {

// Who reads the parameters of a row as pointers.
enum class Reader : int {
  Any,     // every receiver
  Object,  // every form object
  Kind,    // form objects of one kind (`kind`)
  Handler, // one system handler (`kind` is its slot)
};

struct GateRow {
  Word cmd;
  Reader reader;
  int kind;         // the kind or handler slot of Reader::Kind / Reader::Handler
  bool anyP1;       // the row holds for every p1 ...
  Word p1;          // ... or only for this one
  unsigned params;  // GATE_P1 | GATE_P2 | GATE_P3: the positions read as pointers
};

constexpr GateRow Row(Word cmd, Reader reader, int kind, unsigned params) {
  return GateRow{cmd, reader, kind, true, 0, params};
}
constexpr GateRow RowP1(Word cmd, Reader reader, int kind, Word p1, unsigned params) {
  return GateRow{cmd, reader, kind, false, p1, params};
}

// Every command whose parameters a receiver reads as a pointer (texts,
// buffers, rectangles, records, device contexts, windows).
constexpr GateRow kRows[] = {
    // Broadcasts with the form's file name and folder.
    Row(CM_BEFORELOAD, Reader::Any, 0, GATE_P2 | GATE_P3),
    Row(CM_BEFORESAVE, Reader::Any, 0, GATE_P2 | GATE_P3),
    Row(CM_AFTERSAVE, Reader::Any, 0, GATE_P2 | GATE_P3),
    Row(CM_PAGELOADED, Reader::Any, 0, GATE_P3),
    Row(CM_AGENTLOAD, Reader::Any, 0, GATE_P2),
    // Command handler.
    Row(CM_LOADPAGE, Reader::Handler, SLOT_CMO, GATE_P2),
    Row(CM_ADDPAGE, Reader::Handler, SLOT_CMO, GATE_P2),
    Row(CM_SETLPAGE, Reader::Handler, SLOT_CMO, GATE_P2),
    Row(CM_GETLPAGE, Reader::Handler, SLOT_CMO, GATE_P2),
    Row(CM_OPENFORM, Reader::Handler, SLOT_CMO, GATE_P2),
    Row(CM_LOADFONTS, Reader::Handler, SLOT_CMO, GATE_P2),
    Row(CM_SAVEFONTS, Reader::Handler, SLOT_CMO, GATE_P2),
    Row(CM_EXEC_SKRIPT, Reader::Handler, SLOT_CMO, GATE_P2),
    Row(CM_GETPOS, Reader::Handler, SLOT_CMO, GATE_P2),
    Row(CM_VALUECHANGED, Reader::Handler, SLOT_CMO, GATE_P3),
    Row(CM_GETCURDIR, Reader::Handler, SLOT_CMO, GATE_P2),
    Row(CM_RECORDLOADED, Reader::Handler, SLOT_CMO, GATE_P2),
    // View commands whose parameter the view reads as a pointer.
    RowP1(CM_POSTVIEWCMD, Reader::Handler, SLOT_CMO, VCMD_EDITOBJECT, GATE_P2),
    RowP1(CM_POSTVIEWCMD, Reader::Handler, SLOT_CMO, VCMD_PASSWORD, GATE_P2),
    RowP1(CM_POSTVIEWCMD, Reader::Handler, SLOT_CMO, VCMD_CHOOSELIST, GATE_P2),
    RowP1(CM_POSTVIEWCMD, Reader::Handler, SLOT_CMO, VCMD_OPENURL, GATE_P2),
    RowP1(CM_POSTVIEWCMD, Reader::Handler, SLOT_CMO, VCMD_SETUIFLAG, GATE_P2),
    // Graphics handler.
    Row(CM_CONSTRUCT, Reader::Handler, SLOT_GMO, GATE_P1),
    Row(CM_DESTRUCT, Reader::Handler, SLOT_GMO, GATE_P1),
    Row(CM_TICK, Reader::Handler, SLOT_GMO, GATE_P1),
    Row(CM_INVALIDATE, Reader::Handler, SLOT_GMO, GATE_P3),
    Row(CM_PRINT, Reader::Handler, SLOT_GMO, GATE_P2),
    Row(CM_PRINTFORM, Reader::Handler, SLOT_GMO, GATE_P2),
    Row(CM_PRINTDIRECT, Reader::Handler, SLOT_GMO, GATE_P2),
    Row(CM_PAINTPAGE, Reader::Handler, SLOT_GMO, GATE_P2),
    // Mouse handler.
    Row(CM_TRACKWINDOW, Reader::Handler, SLOT_HMO, GATE_P1),
    // Name handler.
    Row(CM_FINDNAME, Reader::Handler, SLOT_NMO, GATE_P2),
    Row(CM_GETNAME, Reader::Handler, SLOT_NMO, GATE_P2),
    Row(CM_SETNAME, Reader::Handler, SLOT_NMO, GATE_P2),
    // Timer handler.
    Row(CM_ADDTIMER, Reader::Handler, SLOT_TMO, GATE_P2),
    // Named-value store.
    Row(CM_SETVAR, Reader::Handler, SLOT_RMO, GATE_P1 | GATE_P2),
    Row(CM_GETVAR, Reader::Handler, SLOT_RMO, GATE_P1),
    Row(CM_EXPANDVARS, Reader::Handler, SLOT_RMO, GATE_P1 | GATE_P2),
    Row(CM_PUSHVAR, Reader::Handler, SLOT_RMO, GATE_P1 | GATE_P2),
    // Layout editor.
    Row(CM_SAVESUBSET, Reader::Handler, SLOT_EMO, GATE_P2),
    Row(CM_LOADSUBSET, Reader::Handler, SLOT_EMO, GATE_P2),
    // Form objects.
    Row(CM_SETDATA, Reader::Object, 0, GATE_P2),
    Row(CM_PAINT, Reader::Object, 0, GATE_P2),
    Row(CM_GETPOS, Reader::Object, 0, GATE_P2),
    Row(CM_SETPOS, Reader::Object, 0, GATE_P2),
    Row(CM_GETRECT, Reader::Object, 0, GATE_P2),
    Row(CM_VALUECHANGED, Reader::Object, 0, GATE_P2),
    RowP1(CM_ACTION, Reader::Kind, COMBOFIELD, 1, GATE_P2),
    RowP1(CM_ACTION, Reader::Kind, COMBOFIELD, 2, GATE_P2),
};

// What receives a target id.
struct Receiver {
  enum { Nobody, Handler, Agent, Object } what = Nobody;
  int slot = 0;   // handler slot
  int kind = -1;  // object kind; -1 for a free slot (any kind may fill it before delivery)
};

Receiver ReceiverOf(Word target) {
  Receiver r;
  const QKernelC* k = g_kernel;
  if (k == nullptr) return r;
  const Word m = k->maxObjects;
  if (target >= m - 999 && target < m - 999 + HANDLER_SLOTS) {
    r.what = Receiver::Handler;
    r.slot = static_cast<int>(target - (m - 999));
  } else if (target >= m - 900 && target < m - 900 + AGENT_SLOTS) {
    r.what = Receiver::Agent;
  } else if (target >= 0 && target <= m) {
    r.what = Receiver::Object;
    if (const FormObjectC* object = k->Object(target)) r.kind = object->kind;
  }
  return r;
}

bool RowApplies(const GateRow& row, const Receiver& r) {
  switch (r.what) {
    case Receiver::Nobody:
      return false;
    case Receiver::Agent:  // an agent may read any parameter
      return true;
    case Receiver::Handler:
      return row.reader == Reader::Any || (row.reader == Reader::Handler && row.kind == r.slot);
    case Receiver::Object:
      return row.reader == Reader::Any || row.reader == Reader::Object ||
             (row.reader == Reader::Kind && (r.kind == -1 || r.kind == row.kind));
  }
  return true;
}

// A command number or p1 cut to its low 32 bits. A receiver may narrow
// either to an int (CM_POSTVIEWCMD hands p1 on to the view as one), so rows
// match on the narrowed value: a word that differs from a row's value only
// in its high bits cannot slip past the row its receiver then takes it for.
Word Low32(Word value) { return static_cast<std::int32_t>(value); }

}  // namespace

bool PointerGateAllows(Word target, Word cmd, Word p1, Word p2, Word p3) {
  const Receiver receiver = ReceiverOf(target);
  for (const GateRow& row : kRows) {
    if (row.cmd != Low32(cmd) || (!row.anyP1 && row.p1 != Low32(p1)) || !RowApplies(row, receiver)) {
      continue;
    }
    if (((row.params & GATE_P1) && p1 != 0) || ((row.params & GATE_P2) && p2 != 0) ||
        ((row.params & GATE_P3) && p3 != 0)) {
      return false;
    }
  }
  return true;
}

/*
 * Builds the kernel, tears it down and turns life-cycle events into commands for its handlers.
 * Construction makes the object table and a default handler for each slot, then publishes the
 * kernel in g_kernel; the drawing set waits for InitGdi, which takes the view window. Commands go
 * through one raw pointer per slot, backed by an installed handler or the default, both owned
 * here.
 */
#include "kernel/kernel.h"

#include <new>

#include "foundation/error_report.h"
#include "foundation/settings_keys.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/gdi.h"
#include "kernel/name_handler.h"

QKernelC* g_kernel = nullptr;
KernelShared g_shared;

namespace {

bool g_failObjectTable = false;

// The kernel's own H_CMO until the command handler library installs the
// real one: the tick drains the post queue, nothing else is handled.
class QueueDrainHandler : public SystemHandler {
 public:
  Word Receive(Word, Word cmd, Word, Word, Word) override {
    if (cmd != CM_TICK) return RC_UNKNOWN;
    DrainQueue();
    return RC_DONE;
  }
};

// The kernel's own H_GMO, H_HMO, H_KMO and H_EMO until their libraries
// install theirs.
class UnknownCommandHandler : public SystemHandler {
 public:
  Word Receive(Word, Word, Word, Word, Word) override { return RC_UNKNOWN; }
};

std::int32_t ClampMaxObjects(std::int32_t value) {
  if (value < MAXOBJECTS_MIN) return MAXOBJECTS_MIN;
  if (value > MAXOBJECTS_MAX) return MAXOBJECTS_MAX;
  return value;
}

}  // namespace

void SimulateObjectTableFailure(bool on) { g_failObjectTable = on; }

QKernelC::QKernelC() {
  fontList.BindSlots(&fontSlots);

  maxObjects = ClampMaxObjects(ReadIniInt(INI_MAXOBJECTS));
  if (!g_failObjectTable) {
    // One slot more than maxObjects, as ids run from 0 to maxObjects inclusive: 100000 gives
    // 100001 slots. The trailing () nulls them, and null means free.
    objects = new (std::nothrow) FormObjectC*[static_cast<std::size_t>(maxObjects) + 1]();
  }
  if (objects == nullptr) {
    static const char kText[] = "Die Objekttabelle konnte nicht angelegt werden. Speicher voll !";
    Panic(kText, PANIC_STOP);
    // Throwing here means the destructor never runs and g_kernel keeps its former value.
    throw KernelStartError{kText};
  }

  g_shared.penWidthFactor = 1;
  for (int slot = 0; slot < HANDLER_SLOTS; ++slot) {
    // Filling all slots first leaves none null; the four with work of their own are replaced
    // below.
    defaults_[slot] = std::make_unique<UnknownCommandHandler>();
  }
  defaults_[SLOT_CMO] = std::make_unique<QueueDrainHandler>();
  defaults_[SLOT_NMO] = MakeNameHandler();
  defaults_[SLOT_TMO] = MakeTimerHandler();
  defaults_[SLOT_RMO] = MakeNamedValueHandler();
  for (int slot = 0; slot < HANDLER_SLOTS; ++slot) handlers[slot] = defaults_[slot].get();

  SetPanicOwner(nullptr);
  g_kernel = this;
}

QKernelC::~QKernelC() {
  // Objects H_CMO did not delete (no CM_DESTRUCT came) go with the kernel.
  for (std::int32_t id = 0; id <= maxObjects; ++id) {
    // The GDI set and the table still exist while the objects' destructors run; both go only after
    // this loop.
    delete objects[id];
    objects[id] = nullptr;
  }
  ReleaseKernelGdi(*this);
  if (releaseScriptHost != nullptr) releaseScriptHost(*this);
  delete[] objects;
  objects = nullptr;
  if (g_kernel == this) {
    SetPanicOwner(nullptr);
    g_kernel = nullptr;
  }
}

void QKernelC::InstallHandler(int slot, std::unique_ptr<SystemHandler> handler) {
  if (slot < 0 || slot >= HANDLER_SLOTS) return;
  // This assignment destroys a handler installed earlier. defaults_ keeps its own, so nullptr has
  // one to fall back on.
  installed_[slot] = std::move(handler);
  handlers[slot] = installed_[slot] ? installed_[slot].get() : defaults_[slot].get();
}

int QKernelC::InitGdi(Word instance, ViewWindow* view) {
  hInstance = instance;
  viewWnd = view;
  SetPanicOwner(view);
  CreateKernelGdi(*this);
  return 1;
}

void QKernelC::ConstructHandlers() { NotifyHandlers(CM_CONSTRUCT); }

void QKernelC::DestructHandlers() { NotifyHandlers(CM_DESTRUCT); }

void QKernelC::NotifyHandlers(Word cmd) {
  // H_NMO and H_EMO are not told; H_GMO gets the view window in p1.
  const Word view = reinterpret_cast<Word>(viewWnd);
  for (const Word target : {H_CMO(), H_GMO(), H_HMO(), H_KMO(), H_TMO(), H_RMO()}) {
    SendCommand(0, target, cmd, target == H_GMO() ? view : 0, 0, 0);
  }
}

void QKernelC::Activate(int active) {
  if (active) {
    // Set before the commands go out, so their receivers already see the new state.
    viewActive = 1;
    SendCommand(0, H_CMO(), CM_ACTIVATE, 0, 0, 0);
    SendCommand(0, H_GMO(), CM_REPAINTPAGE, 1, 0, 0);
  } else {
    viewActive = 0;
    SendCommand(0, H_CMO(), CM_DEACTIVATE, 0, 0, 0);
  }
}

void QKernelC::Tick() {
  SendCommand(0, H_CMO(), CM_TICK, 0, 0, 0);
  SendCommand(0, H_GMO(), CM_TICK, reinterpret_cast<Word>(viewWnd), 0, 0);
  // Tested after the two sends above, so a change to viewActive or designMode made during them
  // counts in this same tick.
  if (viewActive == 1 && designMode == 0) SendCommand(0, H_TMO(), CM_TICK, 0, 0, 0);
}

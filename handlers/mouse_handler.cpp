#include "handlers/mouse_handler.h"

#include <cstdio>

#include "handlers/handler_support.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "kernel/pointer_gate.h"
#include "platform/user_interface.h"
#include "platform/view_window.h"

namespace {

// The program cursors come from the first index after the two system ones.
constexpr int FIRST_PROGRAM_CURSOR = 2;
static_assert(CURSOR_COUNT == static_cast<int>(MCURSOR_COUNT));

// The cursor index a mouse word asks for; an index beyond the eight cursors
// shows the arrow.
std::int32_t CursorIndexOf(std::uint32_t mouseWord) {
  const std::uint32_t index = mouseWord >> MOUSEWORD_CURSOR_SHIFT;
  return index < MCURSOR_COUNT ? static_cast<std::int32_t>(index) : static_cast<std::int32_t>(MCURSOR_ARROW);
}

bool Wants(const FormObjectC* object, std::uint32_t events) {
  return object != nullptr && (object->mouseWord & MOUSEWORD_EVENTS & events) != 0;
}

// The point relative to the object's view rectangle's top-left corner.
Word RelativePoint(const FormObjectC& object, std::int32_t x, std::int32_t y) {
  return PackPoint(x - object.viewRect.left, y - object.viewRect.top);
}

}  // namespace

Word MouseHandler::Receive(Word, Word cmd, Word p1, Word p2, Word) {
  switch (cmd) {
    case CM_CONSTRUCT: return Construct();
    case CM_DESTRUCT: return Destruct();
    case CM_RESET:
      // The objects are gone (CM_CLEARPAGE): neither the hovered object nor
      // the priority object may be looked up by its old id.
      k_.hoverId = -1;
      k_.priorityObject = -1;
      return RC_DONE;
    case CM_LOCK:
      k_.mouseLock = static_cast<std::int32_t>(p1);
      return RC_DONE;
    case CM_CAPTUREMOUSE: return Capture(p1, p2);
    case CM_TRACKWINDOW: return Track(p1, p2, false);
    case CM_TRACKOBJECT: return Track(p1, p2, true);
    case CM_LBUTTONUP: return Button(p1, MEV_LBUTTONUP);
    case CM_LBUTTONDOWN: return Button(p1, MEV_LBUTTONDOWN);
    case CM_LBUTTONDBLCLK: return Button(p1, MEV_LBUTTONDBLCLK);
    case CM_RBUTTONUP: return Button(p1, MEV_RBUTTONUP);
    case CM_RBUTTONDOWN: return Button(p1, MEV_RBUTTONDOWN);
    case CM_MOUSEMOVE: return Move(p1);
    case CM_SETPRIORITYOBJECT:
      k_.priorityObject = static_cast<std::int32_t>(p1);
      return RC_DONE;
    default: return RC_UNKNOWN;
  }
}

Word MouseHandler::HitTest(std::int32_t x, std::int32_t y, std::uint32_t mask) const {
  if (k_.priorityObject >= 0) {
    const FormObjectC* object = k_.Object(k_.priorityObject);
    if (object != nullptr && object->page == k_.currentPage && Wants(object, mask) &&
        PtInRectIncl(&object->viewRect, x, y)) {
      return k_.priorityObject;
    }
  }
  for (Word id = k_.highestId; id >= 0; --id) {
    const FormObjectC* object = k_.Object(id);
    if (object == nullptr || object->page != k_.currentPage || object->mouseWord == 0 ||
        (object->flags & OBJF_HIDDEN) != 0 || !Wants(object, mask) ||
        !PtInRectIncl(&object->viewRect, x, y)) {
      continue;
    }
    return id;
  }
  return ID_NONE;
}

Word MouseHandler::Construct() {
  k_.trackingOn = 0;
  k_.trackWindow = 0;
  k_.trackObject = 0;
  k_.trackMessage = 0;
  trackToObject_ = false;
  k_.captureOn = 0;
  k_.captureTarget = 0;
  k_.mouseLock = 0;
  k_.cursorIndex = 0;
  // A second construction replaces the cursors of the first.
  for (int i = FIRST_PROGRAM_CURSOR; i < CURSOR_COUNT; ++i) Ui().DestroyCursor(k_.cursors[i]);
  k_.cursors[MCURSOR_ARROW] = CURSOR_ARROW;
  k_.cursors[MCURSOR_IBEAM] = CURSOR_IBEAM;
  for (int i = FIRST_PROGRAM_CURSOR; i < CURSOR_COUNT; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "cursor%d", i);
    k_.cursors[i] = Ui().LoadCursor(name);
  }
  k_.priorityObject = -1;
  k_.hoverId = -1;
  return RC_DONE;
}

Word MouseHandler::Destruct() {
  for (int i = FIRST_PROGRAM_CURSOR; i < CURSOR_COUNT; ++i) {
    Ui().DestroyCursor(k_.cursors[i]);
    k_.cursors[i] = CURSOR_NONE;
  }
  return RC_DONE;
}

Word MouseHandler::Capture(Word object, Word on) {
  if (on != 0) {
    k_.captureOn = 1;
    k_.captureTarget = static_cast<std::int32_t>(object);
  } else {
    k_.captureOn = 0;
  }
  return RC_DONE;
}

Word MouseHandler::Track(Word target, Word message, bool toObject) {
  if (message == 0) {
    k_.trackingOn = 0;
    k_.trackWindow = 0;
    k_.trackObject = 0;
    k_.trackMessage = 0;
    k_.mouseLock = 0;
    trackToObject_ = false;
    return RC_DONE;
  }
  if (!toObject) {
    // Only the program's own window, the view, takes tracked clicks, and only
    // as one of its view commands; anything else is refused and arms nothing.
    ViewWindow* view = KernelView(k_);
    if (view == nullptr || target != reinterpret_cast<Word>(view) || message < VCMD_FIRST || message > VCMD_LAST) {
      return 0;
    }
  }
  k_.trackMessage = static_cast<std::uint32_t>(message);
  k_.trackingOn = 1;
  k_.mouseLock = 1;  // everything else is dropped until the tracked click
  k_.trackWindow = toObject ? 0 : target;
  k_.trackObject = toObject ? static_cast<std::int32_t>(target) : 0;
  trackToObject_ = toObject;
  return RC_DONE;
}

void MouseHandler::DeliverTracked(Word point) {
  // Released before the delivery, so that the receiver may arm again.
  const Word window = k_.trackWindow;
  const Word object = k_.trackObject;
  const Word message = static_cast<Word>(k_.trackMessage);
  const bool toObject = trackToObject_;
  k_.trackingOn = 0;
  k_.trackObject = 0;
  k_.trackWindow = 0;
  k_.mouseLock = 0;
  trackToObject_ = false;

  if (toObject) {
    SendCommandFromData(H_HMO(), object, message, 0, point, 0);
    return;
  }
  ViewWindow* view = KernelView(k_);
  // A message to the view is what CM_POSTVIEWCMD posts: the same gate row
  // keeps the point out of the view commands that read their parameter as a
  // pointer.
  if (view != nullptr && window == reinterpret_cast<Word>(view) &&
      PointerGateAllows(H_CMO(), CM_POSTVIEWCMD, message, point, 0)) {
    view->PostViewCommand(static_cast<int>(message), point);
  }
}

Word MouseHandler::Button(Word point, std::uint32_t event) {
  k_.mouseEvent = static_cast<std::int32_t>(event);
  if (k_.formSetup.outofvalidity != 0) return RC_DONE;
  const std::int32_t x = PointX(point) + g_shared.scrollX;
  const std::int32_t y = PointY(point) + g_shared.scrollY;
  if (k_.trackingOn != 0 && event == MEV_LBUTTONDOWN) {
    DeliverTracked(PackPoint(x, y));
    return RC_DONE;
  }
  if (k_.mouseLock != 0) return RC_DONE;
  if (k_.captureOn != 0) {
    SendCommand(H_HMO(), k_.captureTarget, CM_MOUSE, static_cast<Word>(event), PackPoint(x, y), 0);
    return RC_DONE;
  }
  const Word id = HitTest(x, y, event);
  if (const FormObjectC* object = k_.Object(id)) {
    SendCommand(H_HMO(), id, CM_MOUSE, static_cast<Word>(event), RelativePoint(*object, x, y), 0);
  }
  return RC_DONE;
}

Word MouseHandler::Move(Word point) {
  if (k_.mouseLock != 0) return RC_DONE;
  const std::int32_t x = PointX(point) + g_shared.scrollX;
  const std::int32_t y = PointY(point) + g_shared.scrollY;
  if (k_.captureOn != 0) {
    SendCommand(H_HMO(), k_.captureTarget, CM_MOUSE, static_cast<Word>(MEV_MOVE), PackPoint(x, y), 0);
    return RC_DONE;
  }
  Hover(x, y);
  ShowCursor(k_.cursorIndex);
  return RC_DONE;
}

void MouseHandler::Hover(std::int32_t x, std::int32_t y) {
  const Word id = HitTest(x, y, HOVER_EVENT_MASK);
  if (id < 0) {
    if (k_.hoverId >= 0 && Wants(k_.Object(k_.hoverId), MEV_LEAVE)) {
      SendCommand(H_HMO(), k_.hoverId, CM_MOUSELEAVE, 0, 0, 0);
    }
    k_.hoverId = -1;
    k_.cursorIndex = 0;
    return;
  }

  const std::int32_t cursor = CursorIndexOf(k_.Object(id)->mouseWord);
  if (cursor != k_.cursorIndex) {
    k_.cursorIndex = cursor;
    ShowCursor(cursor);
  }
  if (k_.hoverId >= 0 && k_.hoverId != id) {
    if (Wants(k_.Object(k_.hoverId), MEV_LEAVE)) SendCommand(H_HMO(), k_.hoverId, CM_MOUSELEAVE, 0, 0, 0);
    k_.hoverId = -1;
  }

  // The object is looked up again after every command: a receiver may have
  // changed its mouse word or deleted it.
  const FormObjectC* object = k_.Object(id);
  if (object == nullptr) return;
  if (Wants(object, MEV_ENTER) && k_.hoverId != id) {
    SendCommand(H_HMO(), id, CM_MOUSEENTER, 0, 0, 0);
    k_.hoverId = static_cast<std::int32_t>(id);
    return;
  }
  k_.hoverId = static_cast<std::int32_t>(id);
  if (Wants(object, MEV_MOVE)) {
    SendCommand(H_HMO(), id, CM_MOUSE, static_cast<Word>(MEV_MOVE), RelativePoint(*object, x, y), 0);
  }
}

void MouseHandler::ShowCursor(std::int32_t index) {
  if (index < 0 || index >= CURSOR_COUNT) index = 0;
  Ui().SetCursor(k_.cursors[index]);
}

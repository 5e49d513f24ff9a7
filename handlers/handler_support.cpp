/*
 * Gives the other handlers one guarded way to the view window, so that with no view a send answers
 * 0 and a post answers false. It also picks the first focus of a page and takes objects out of the
 * kernel in a fixed order.
 */
#include "handlers/handler_support.h"

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "kernel/object_factory.h"
#include "platform/view_window.h"

ViewWindow* KernelView(const QKernelC& kernel) { return kernel.viewWnd; }

Word SendToView(const QKernelC& kernel, int id, Word param) {
  ViewWindow* view = KernelView(kernel);
  return view != nullptr ? view->SendViewCommand(id, param) : 0;
}

bool PostToView(const QKernelC& kernel, int id, Word param) {
  ViewWindow* view = KernelView(kernel);
  return view != nullptr && view->PostViewCommand(id, param);
}

Word FocusFirstOnPage(QKernelC& kernel, Word sender) {
  for (Word id = 0; id <= kernel.highestId; ++id) {
    const FormObjectC* object = kernel.Object(id);
    if (object == nullptr || object->page != kernel.currentPage) continue;
    if (SendCommand(sender, id, CM_CANFOCUS, 0, 0, 0) == 0) continue;
    PostCommand(sender, id, CM_TAKEFOCUS, 0, 0, 0);
    SendToView(kernel, VCMD_FOCUSCHANGED, id);
    return id;
  }
  return ID_NONE;
}

void RemoveObject(QKernelC&, Word id) { ReleaseObjectSlot(id); }

void DestroyObject(QKernelC& kernel, Word sender, Word id) {
  if (kernel.Object(id) == nullptr) return;
  // Sent while the slot is still filled; once it is emptied the object can no longer receive
  // commands.
  SendCommand(sender, id, CM_DESTRUCT, 0, 0, 0);
  RemoveObject(kernel, id);
}

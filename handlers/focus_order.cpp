// The focus order along the object ids of the current page, and the
// mandatory-field check.
//
// CM_FOCUSNEXT searches the ids after the sender up to highestId, then from
// 0 up to the one before the sender; CM_FOCUSPREV the ids before the sender
// down to 0, then from highestId down to the sender itself. The first
// candidate gets CM_TAKEFOCUS posted and the view VCMD_FOCUSCHANGED. When no
// other object qualifies, the focus goes back to the sender only when the
// sender can take it itself; otherwise nothing is posted (the sender may be
// the shell, a handler, or an object that cannot hold the focus).
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "handlers/command_handler.h"
#include "handlers/handler_support.h"
#include "kernel/kernel.h"
#include "platform/view_window.h"

bool CommandHandler::IsFocusCandidate(Word id) {
  const FormObjectC* object = k_.Object(id);
  if (object == nullptr || id > k_.highestId || object->page != k_.currentPage) return false;
  if ((object->flags & OBJF_HIDDEN) || !(object->flags & OBJF_ENABLED)) return false;
  return SendCommand(H_CMO(), id, CM_CANFOCUS, 0, 0, 0) != 0;
}

void CommandHandler::GiveFocus(Word id) {
  PostCommand(H_CMO(), id, CM_TAKEFOCUS, 0, 0, 0);
  SendToView(k_, VCMD_FOCUSCHANGED, id);
}

Word CommandHandler::FocusNext() {
  Word s = k_.lastSender;
  if (s > k_.highestId || s < 0) s = 0;
  for (Word id = s + 1; id <= k_.highestId; ++id) {
    if (IsFocusCandidate(id)) {
      GiveFocus(id);
      return RC_DONE;
    }
  }
  for (Word id = 0; id < s; ++id) {
    if (IsFocusCandidate(id)) {
      GiveFocus(id);
      return RC_DONE;
    }
  }
  if (IsFocusCandidate(s)) GiveFocus(s);
  return RC_DONE;
}

Word CommandHandler::FocusPrev() {
  const Word s = k_.lastSender;
  // Slots above highestId are empty: the first pass starts at the highest id
  // that can hold an object, the second ends at the sender (itself included).
  const Word highest = k_.highestId;
  for (Word id = (s - 1 < highest ? s - 1 : highest); id >= 0; --id) {
    if (IsFocusCandidate(id)) {
      GiveFocus(id);
      return RC_DONE;
    }
  }
  for (Word id = highest; id >= s && id >= 0; --id) {
    if (IsFocusCandidate(id)) {
      GiveFocus(id);
      return RC_DONE;
    }
  }
  return RC_DONE;
}

Word CommandHandler::CheckMandatory() {
  for (Word id = 0; id <= k_.highestId; ++id) {
    const FormObjectC* object = k_.Object(id);
    if (object == nullptr || object->kind != FIELD) continue;
    if (SendCommand(H_CMO(), id, CM_CHECKMANDATORY, 0, 0, 0) == 0) return 0;
  }
  return 1;
}

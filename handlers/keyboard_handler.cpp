/*
 * Routes characters and keys to the id held in the kernel's focusId, adding the modifier bits
 * stored by the last CM_SETMODIFIERS, so a modifier change must be reported before the key it
 * belongs to. Focus and listener are kept as ids, with a negative value for none. Once the form is
 * out of validity, characters stop here and keys pass only if they leave the text alone.
 */
#include "handlers/keyboard_handler.h"

#include "handlers/handler_support.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/view_window.h"
#include "platform/virtual_keys.h"

bool KeyLeavesTextAlone(Word key, std::uint32_t modifiers) {
  switch (key) {
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_F1:
      return true;
    case VK_INSERT:  // Ctrl+Insert copies; Shift+Insert would paste
    case 'C':        // Ctrl+C copies
      // Both bits are compared, so Ctrl together with Shift fails the test just as Shift alone
      // does.
      return (modifiers & (KEYMOD_SHIFT | KEYMOD_CTRL)) == KEYMOD_CTRL;
    default:
      return false;
  }
}

Word KeyboardHandler::Receive(Word, Word cmd, Word p1, Word, Word) {
  switch (cmd) {
    case CM_CONSTRUCT:
      k_.focusId = -1;
      k_.keyListener = -1;
      k_.modifiers = 0;
      return RC_HANDLED;
    case CM_DESTRUCT: return RC_HANDLED;
    case CM_RESET:
      k_.focusId = -1;
      k_.keyListener = -1;
      return RC_DONE;
    case CM_SETFOCUS: return SetFocus(p1);
    case CM_KILLFOCUS:
      // A late CM_KILLFOCUS from an object that has already lost the focus must not take it from
      // the new holder.
      if (p1 != k_.focusId) return RC_HANDLED;
      k_.focusId = -1;
      return RC_DONE;
    case CM_CHAR: return Char(p1);
    case CM_KEYDOWN:
      if (k_.formSetup.outofvalidity != 0 && !KeyLeavesTextAlone(p1, k_.modifiers)) return RC_HANDLED;
      if (k_.focusId >= 0) SendCommand(H_KMO(), k_.focusId, CM_KEYDOWN, p1, Word{k_.modifiers}, 0);
      return RC_HANDLED;
    case CM_SETMODIFIERS:
      k_.modifiers = static_cast<std::uint32_t>(p1);
      return RC_HANDLED;
    case CM_NOTIFYLISTENER:
      if (k_.keyListener >= 0) SendCommand(H_KMO(), k_.keyListener, CM_NOTIFYLISTENER, p1, 0, 0);
      return RC_HANDLED;
    case CM_SETLISTENER:
      k_.keyListener = static_cast<std::int32_t>(p1);
      return RC_DONE;
    default: return RC_UNKNOWN;
  }
}

Word KeyboardHandler::SetFocus(Word id) {
  // The new holder is not told: it asked for the focus itself.
  if (k_.focusId >= 0) SendCommand(H_KMO(), k_.focusId, CM_FOCUSLOST, id, 0, 0);
  SendToView(k_, VCMD_FOCUSCHANGED, id);
  // Stored last, so a CM_KILLFOCUS that the old holder sends while handling CM_FOCUSLOST cannot
  // wipe out the new id.
  k_.focusId = static_cast<std::int32_t>(id);
  return RC_DONE;
}

Word KeyboardHandler::Char(Word character) {
  if (k_.formSetup.outofvalidity != 0) return RC_DONE;
  if (k_.focusId >= 0) {
    SendCommand(H_KMO(), k_.focusId, CM_CHAR, character, Word{k_.modifiers}, 0);
  } else if (character == CHAR_TAB) {
    // A sender above every object id: the focus order starts after object 0.
    PostCommand(H_GMO(), H_CMO(), CM_FOCUSNEXT, 0, 0, 0);
  }
  return RC_HANDLED;
}

#pragma once
// H_KMO, the kernel's keyboard handler: keeps the keyboard focus (the one
// form object, or in design mode the layout editor, that receives typed
// characters and keys), forwards the view's characters and keys to it with
// the modifier state, moves the focus on TAB when nothing has it, and relays
// a notification to one registered listener. Installed by
// InstallKernelHandlers.
//
// Objects take the focus themselves with CM_SETFOCUS (p1 = their id) and
// give it up with CM_KILLFOCUS; the focus order (CM_FOCUSNEXT, CM_FOCUSPREV)
// is the command handler's. Everything this handler sends to objects has the
// sender H_KMO.
//
// Commands (RC_HANDLED unless the line says otherwise; every other number
// answers RC_UNKNOWN):
//   CM_CONSTRUCT       no focus, no listener, no modifiers
//   CM_DESTRUCT        nothing
//   CM_RESET           no focus, no listener; RC_DONE
//   CM_SETFOCUS        p1 the new focus id or -1: the holder (also when it is
//                      p1 itself) gets CM_FOCUSLOST with p1, the view is sent
//                      VCMD_FOCUSCHANGED with p1, then p1 holds the focus; RC_DONE
//   CM_KILLFOCUS       p1 id: when p1 holds the focus, no focus and RC_DONE;
//                      otherwise nothing (RC_HANDLED)
//   CM_CHAR            p1 character: CM_CHAR (p1, p2 = the modifiers) to the
//                      focus; without a focus a TAB posts CM_FOCUSNEXT to
//                      H_CMO with the sender H_GMO (the search starts after
//                      object 0). While the form is outside its validity
//                      window characters are dropped (RC_DONE).
//   CM_KEYDOWN         p1 virtual key: CM_KEYDOWN (p1, p2 = the modifiers) to
//                      the focus; while the form is outside its validity
//                      window only the keys that change no text go on
//                      (KeyLeavesTextAlone), so Delete, Ctrl+X and Ctrl+V
//                      cannot change a form that may no longer be changed
//   CM_SETMODIFIERS    p1 the modifier bits (KEYMOD_SHIFT, KEYMOD_CTRL)
//   CM_NOTIFYLISTENER  p1: CM_NOTIFYLISTENER with p1 to the listener, if any
//   CM_SETLISTENER     p1 the listener id or -1; RC_DONE
#include "foundation/words.h"
#include "kernel/handler.h"

#include <cstdint>

class QKernelC;

// True for the keys that move, leave or ask for help but change no text:
// Tab, Page Up and Down, End, Home, the arrows, F1, and the copying
// Ctrl+C and Ctrl+Insert.
bool KeyLeavesTextAlone(Word key, std::uint32_t modifiers);

// The character that moves the focus when no object has it.
inline constexpr Word CHAR_TAB = 9;

class KeyboardHandler final : public SystemHandler {
 public:
  explicit KeyboardHandler(QKernelC& kernel) : k_(kernel) {}
  Word Receive(Word target, Word cmd, Word p1, Word p2, Word p3) override;

 private:
  Word SetFocus(Word id);
  Word Char(Word character);

  QKernelC& k_;
};

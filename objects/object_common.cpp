/*
 * Gives the form objects their common link to the kernel and the view window: repainting, caret,
 * focus, mouse capture, fonts, variables, scripts and clipboard. Most helpers test g_kernel first
 * and without it do nothing or answer a neutral value; those that need a window get it from
 * ViewOf. Requests go to the kernel's other handlers as commands, sent when the answer or a passed
 * buffer is needed at once, or posted for focus moves and scrolling to a point.
 * DefaultCommandHandler keeps no state of its own and works on the rects and flags its caller
 * points it to.
 */
#include "objects/object_common.h"

#include <cstring>

#include "handlers/mouse_handler.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/draw_dc.h"
#include "platform/global_memory.h"
#include "platform/view_window.h"

namespace {

DrawRect ToDraw(const Rect32& r) { return DrawRect{r.left, r.top, r.right, r.bottom}; }

// Stands in for a font's width table when there is no kernel, so that TextWidth adds up to 0 and
// needs no test of its own. It has 256 entries because it is indexed by a whole byte.
const std::uint32_t kNoWidths[256] = {};

}  // namespace

Word RepaintModeOf(std::uint32_t flags) {
  return (flags & OBJF_ERASE) != 0 ? REPAINT_PAINT_ERASE : REPAINT_PAINT;
}

// The object's own window goes before the kernel's; the answer is null when neither exists, so
// callers must test it.
ViewWindow* ViewOf(const FormObjectC& object) {
  if (object.viewWnd != nullptr) return object.viewWnd;
  return g_kernel != nullptr ? g_kernel->viewWnd : nullptr;
}

void RequestRepaint(Word id, const FormObjectC& object, Word mode) {
  if (g_kernel == nullptr) return;
  // The rect travels as an address, so viewRect must already hold the new place when this is
  // called.
  SendCommand(id, H_GMO(), CM_INVALIDATE, id, mode, reinterpret_cast<Word>(&object.viewRect));
}

// Call this before viewRect is changed, since the area is taken from its current value.
void InvalidateOldPlace(const FormObjectC& object) {
  ViewWindow* view = ViewOf(object);
  if (view == nullptr) return;
  view->InvalidateRect(ToDraw(*PageToViewRect(&object.viewRect)), true);
}

// Like InvalidateOldPlace, but with 2 units more on each side, so strokes reaching slightly past
// the rect are covered: 10 to 50 becomes 8 to 52.
void InvalidateGrownPlace(const FormObjectC& object) {
  ViewWindow* view = ViewOf(object);
  if (view == nullptr) return;
  const Rect32 grown{AddHeld(object.viewRect.left, -2), AddHeld(object.viewRect.top, -2),
                     AddHeld(object.viewRect.right, 2), AddHeld(object.viewRect.bottom, 2)};
  view->InvalidateRect(ToDraw(*PageToViewRect(&grown)), true);
}

void DrawDesignOutline(Dc& dc, const Rect32& rect) {
  if (g_kernel == nullptr) return;
  const PenHandle old = dc.SelectPen(g_kernel->greenPen);
  // Right and bottom are exclusive, hence the - 1: a rect from 0 to 10 is outlined from 0 to 9.
  // The last LineTo closes the outline at its start.
  dc.MoveTo(rect.left, rect.top);
  dc.LineTo(rect.right - 1, rect.top);
  dc.LineTo(rect.right - 1, rect.bottom - 1);
  dc.LineTo(rect.left, rect.bottom - 1);
  dc.LineTo(rect.left, rect.top);
  dc.SelectPen(old);
}

// The pointers may be null; a command that needs a missing one changes nothing and answers 0.
// CM_GETPOS and CM_GETRECT answer 1 only when they have filled the caller's rect.
Word DefaultCommandHandler(Word id, Word cmd, Word p1, Word p2, Rect32* viewRect, Rect32* pageRect,
                           std::uint32_t* flags, Word focusValue, int kind) {
  switch (cmd) {
    case CM_ACTION: return RC_IGNORED;
    case CM_GETDATA: return 0;
    case CM_CANFOCUS: return focusValue;
    case CM_PAINT:
      // Only design mode draws anything here; in other modes the object stays invisible but still
      // answers 0.
      if (p1 == PAINT_DESIGN && p2 != 0 && viewRect != nullptr) {
        DrawDesignOutline(*reinterpret_cast<Dc*>(p2), *viewRect);
      }
      return 0;
    case CM_ZOOM:
      if (viewRect != nullptr && pageRect != nullptr) ZoomRect(viewRect, pageRect);
      return 0;
    case CM_GETPOS:
      if (p2 == 0 || pageRect == nullptr) return 0;
      *reinterpret_cast<Rect32*>(p2) = *pageRect;
      return 1;
    case CM_SETPOS: {
      if (p2 == 0 || pageRect == nullptr || viewRect == nullptr) return 0;
      // The old place has to be invalidated before ZoomRect overwrites viewRect; the command
      // further down then asks for the new place to be painted.
      if (g_kernel != nullptr && g_kernel->viewWnd != nullptr) {
        g_kernel->viewWnd->InvalidateRect(ToDraw(*PageToViewRect(viewRect)), true);
      }
      *pageRect = *reinterpret_cast<const Rect32*>(p2);
      ZoomRect(viewRect, pageRect);
      if (g_kernel != nullptr) {
        SendCommand(id, H_GMO(), CM_INVALIDATE, id, REPAINT_PAINT, reinterpret_cast<Word>(viewRect));
      }
      return 0;
    }
    case CM_GETRECT:
      if (p2 == 0 || viewRect == nullptr) return 0;
      *reinterpret_cast<Rect32*>(p2) = *viewRect;
      return 1;
    case CM_GETFLAGS: return flags != nullptr ? static_cast<Word>(*flags) : 0;
    case CM_SETFLAGS:
      if (flags != nullptr) *flags = static_cast<std::uint32_t>(p1);
      return 0;
    case CM_GETKIND: return kind;
    default: return 0;
  }
}

int ClampedFont(long font) { return ClampFontIndex(font); }

const std::uint32_t* FontWidths(long font) {
  return g_kernel != nullptr ? g_kernel->fontSlots.WidthsAt(font) : kNoWidths;
}

std::int32_t FontHeight(long font) { return g_kernel != nullptr ? g_kernel->fontSlots.HeightAt(font) : 0; }

FontHandle FontOf(long font) { return g_kernel != nullptr ? g_kernel->fontSlots.FontAt(font).font : FontHandle{}; }

ColorRef FontColour(long font) { return g_kernel != nullptr ? g_kernel->fontSlots.FontAt(font).colour : 0; }

// Stops at the end mark or after len characters, whichever comes first; a negative len means the
// whole text.
std::int32_t TextWidth(long font, const char* text, int len) {
  if (text == nullptr) return 0;
  const std::uint32_t* widths = FontWidths(font);
  std::int32_t sum = 0;
  for (int i = 0; (len < 0 || i < len) && text[i] != '\0'; ++i) {
    // Without the cast, characters from 0x80 up could be negative where char is signed and index
    // in front of the table; 0xE4 must read entry 228.
    sum += static_cast<std::int32_t>(widths[static_cast<unsigned char>(text[i])]);
  }
  return sum;
}

void TakeKeyboardFocus(Word id) {
  if (g_kernel != nullptr) SendCommand(id, H_KMO(), CM_SETFOCUS, id, 0, 0);
}

void GiveUpKeyboardFocus(Word id) {
  if (g_kernel != nullptr) SendCommand(id, H_KMO(), CM_KILLFOCUS, id, 0, 0);
}

void PostFocusMove(Word id, bool backwards) {
  if (g_kernel != nullptr) PostCommand(id, H_CMO(), backwards ? CM_FOCUSPREV : CM_FOCUSNEXT, 0, 0, 0);
}

void CaretCreate(const FormObjectC& object, int height) {
  if (ViewWindow* view = ViewOf(object)) view->CreateCaret(0, height);
}

void CaretShow(const FormObjectC& object) {
  if (ViewWindow* view = ViewOf(object)) view->ShowCaret();
}

void CaretPlace(const FormObjectC& object, std::int32_t viewX, std::int32_t viewY) {
  // Callers give positions in the whole view, the caret needs them in the visible part: x 300 with
  // scrollX 120 is placed at 180.
  if (ViewWindow* view = ViewOf(object)) view->SetCaretPos(viewX - g_shared.scrollX, viewY - g_shared.scrollY);
}

void CaretDestroy(const FormObjectC& object) {
  if (ViewWindow* view = ViewOf(object)) view->DestroyCaret();
}

void PostShowPoint(Word id, std::int32_t viewX, std::int32_t viewY) {
  // Both coordinates share one parameter, packed by PackPoint.
  if (g_kernel != nullptr) PostCommand(id, H_GMO(), CM_SHOWPOINT, 0, PackPoint(viewX, viewY), 0);
}

void SetCutCopy(bool on) {
  if (g_kernel == nullptr) return;
  g_kernel->canCut = on ? 1 : 0;
  g_kernel->canCopy = on ? 1 : 0;
}

void SetCanPaste(bool on) {
  if (g_kernel != nullptr) g_kernel->canPaste = on ? 1 : 0;
}

void ClearEditAbilities() {
  SetCutCopy(false);
  SetCanPaste(false);
}

bool ViewIsActive() { return g_kernel != nullptr && g_kernel->viewActive != 0; }

bool OutsideValidity() { return g_kernel != nullptr && g_kernel->formSetup.outofvalidity != 0; }

void MarkFormModified() {
  if (g_kernel != nullptr) g_kernel->modified = 1;
}

bool Relaying() { return g_kernel != nullptr && g_kernel->relaying != 0; }

void CaptureMouse(Word id) {
  if (g_kernel != nullptr) SendCommand(H_EMO(), H_HMO(), CM_CAPTUREMOUSE, id, 1, 0);
}

void ReleaseMouse() {
  // The same command as in CaptureMouse, with target 0 and the switch 0.
  if (g_kernel != nullptr) SendCommand(H_EMO(), H_HMO(), CM_CAPTUREMOUSE, 0, 0, 0);
}

bool MouseCaptured() { return g_kernel != nullptr && g_kernel->captureOn != 0; }

void ReleaseMouseIfHeldBy(Word id) {
  // An object may call this without knowing who holds the mouse: a capture belonging to another id
  // is left alone.
  if (g_kernel == nullptr || g_kernel->captureOn == 0 || g_kernel->captureTarget != id) return;
  ReleaseMouse();
}

std::int32_t LatestMouseEvent() { return g_kernel != nullptr ? g_kernel->mouseEvent : 0; }

void RelayToGroup(Word id, int kind, std::int32_t group, const char* text) {
  // Group 0 means the object belongs to no group, so nobody is told.
  if (g_kernel == nullptr || group == 0) return;
  SendCommand(id, H_CMO(), CM_VALUECHANGED, kind, group, reinterpret_cast<Word>(text != nullptr ? text : ""));
}

void StoreValue(Word id, std::uint32_t flags, const char* name, const char* text) {
  // Only objects with OBJF_STOREVAR and a non-empty name store their value; a null text is stored
  // as an empty one.
  if (g_kernel == nullptr || (flags & OBJF_STOREVAR) == 0 || name == nullptr || name[0] == '\0') return;
  SendCommand(id, H_RMO(), CM_SETVAR, reinterpret_cast<Word>(name),
              reinterpret_cast<Word>(text != nullptr ? text : ""), 0);
}

void ExpandVariables(Word id, const char* text, char* dst, std::size_t capacity) {
  if (dst == nullptr || capacity == 0) return;
  // The expansion goes into a work text first, because it can be longer than dst; dst is written
  // only after the command has returned.
  ObjectWorkText work;
  if (g_kernel != nullptr) {
    SendCommand(id, H_RMO(), CM_EXPANDVARS, reinterpret_cast<Word>(text != nullptr ? text : ""),
                reinterpret_cast<Word>(work.text), static_cast<Word>(sizeof work.text));
  }
  // Set before strlen, so the length stays bounded whatever the command wrote.
  work.text[OBJECT_WORK_MAX] = '\0';
  std::size_t n = std::strlen(work.text);
  if (n > capacity - 1) n = capacity - 1;
  std::memcpy(dst, work.text, n);
  dst[n] = '\0';
}

bool ImportStoredValue(Word id, const char* name, char* dst, std::size_t capacity, int max) {
  if (g_kernel == nullptr || name == nullptr || name[0] == '\0' || dst == nullptr || capacity == 0) return false;
  const Word handle = SendCommand(id, H_RMO(), CM_GETVAR, reinterpret_cast<Word>(name), 0, 0);
  // No stored value: dst is left as it was and the caller keeps its own text.
  if (handle == 0 || handle == RC_UNKNOWN) return false;
  // A negative max counts as 0, and the buffer wins over max: capacity 20 with max 30 gives limit
  // 19.
  std::size_t limit = max < 0 ? 0 : static_cast<std::size_t>(max);
  if (limit > capacity - 1) limit = capacity - 1;
  // GlobToStr's bound counts the end mark: limit characters need limit + 1.
  GlobToStr(dst, static_cast<GlobalHandle>(handle), 0, static_cast<int>(limit + 1));
  return true;
}

// Joins the two with one blank: "A" and "B" give "A B".
std::string ScriptEntry(std::string_view event, std::string_view name) {
  std::string entry(event);
  entry += ' ';
  entry += name;
  return entry;
}

Word RaiseScriptEvent(std::string_view event, std::string_view name) {
  if (g_kernel == nullptr) return 0;
  // The command gets a pointer into entry, which ends with this function, so it must be sent and
  // not posted.
  const std::string entry = ScriptEntry(event, name);
  return SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 0, reinterpret_cast<Word>(entry.c_str()), 0);
}

bool ClipboardText(const FormObjectC& object, std::string* text) {
  // Cleared first, so the caller doesn't keep an older text when there is no view.
  text->clear();
  ViewWindow* view = ViewOf(object);
  return view != nullptr && view->GetClipboardText(text);
}

bool ClipboardHasText(const FormObjectC& object) {
  ViewWindow* view = ViewOf(object);
  return view != nullptr && view->ClipboardHasText();
}

bool PutClipboardText(const FormObjectC& object, std::string_view text) {
  ViewWindow* view = ViewOf(object);
  return view != nullptr && view->SetClipboardText(text);
}

void CutText(char* text, std::size_t capacity, std::size_t max) {
  if (text == nullptr || capacity == 0) return;
  if (max > capacity - 1) max = capacity - 1;
  // Ends the text inside the buffer before strlen reads it, at the price of the last byte. With
  // capacity 10 and max 20, max becomes 9; a text within max keeps its length.
  text[capacity - 1] = '\0';
  if (std::strlen(text) > max) text[max] = '\0';
}

#pragma once
// What every form object kind shares: the default command handler, the
// repaint request, the focus and caret protocol, the mouse capture, the edit
// abilities, value groups, the link to the named-value store, script events
// and the small readers that keep record values inside their tables.
//
// A kind is one file pair (or folder) under objects/ with its property table
// and one line in objects/object_kinds.cpp. Its Receive answers the commands
// of its own and leaves the rest to DefaultCommandHandler where the kind
// says so. A kind keeps its own id (the factory passes it to Init), since the
// helpers below send commands in its name.
//
//   Word MyKind::Receive(Word self, Word cmd, Word p1, Word p2, Word p3) {
//     switch (cmd) {
//       case CM_PAINT: Paint(...); DefaultCommandHandler(self, cmd, p1, p2,
//                      &viewRect, &pageRect, &flags, 0, kind); return RC_DONE;
//       case CM_SETFLAGS: flags = p1; RequestRepaint(self, *this, 1); return RC_DONE;
//       ...
//     }
//   }
//
// Work texts: a command that needs a text buffer (formatting, an expanded
// value, clipboard text) uses a local ObjectWorkText, never a process-wide
// one, so that a synchronous call back into another object cannot overwrite
// it. What lands in such a buffer is cut at OBJECT_WORK_MAX characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/words.h"
#include "kernel/form_object.h"
#include "kernel/kernel_types.h"
#include "platform/draw_objects.h"
#include "records/record_handles.h"

class Dc;
class ViewWindow;

// ---- work texts -------------------------------------------------------------
inline constexpr std::size_t OBJECT_WORK_SIZE = 200;  // 199 characters and the end mark
inline constexpr std::size_t OBJECT_WORK_MAX = OBJECT_WORK_SIZE - 1;
struct ObjectWorkText {
  char text[OBJECT_WORK_SIZE] = {};
};

// ---- repaint ----------------------------------------------------------------
// Repaint words of the kinds: paint (1), and the paint of an object without a
// background of its own (OBJF_ERASE), which the graphics handler counts as 3.
inline constexpr Word REPAINT_PAINT = 1;
inline constexpr Word REPAINT_PAINT_ERASE = 3;
// 1, or 3 when flags has OBJF_ERASE (FIELD, COMBOFIELD, ALTTEXT).
Word RepaintModeOf(std::uint32_t flags);

// CM_INVALIDATE to H_GMO from the object: p1 its id, p2 mode, p3 its view rect.
void RequestRepaint(Word id, const FormObjectC& object, Word mode);
// Invalidates the object's present view rect in the view window (erase on),
// before the rect changes, so that the old place is cleared.
void InvalidateOldPlace(const FormObjectC& object);
// The same for the view rect grown by 2 on every side, so that a wide pen's
// old pixels are cleared too (LINE, RECTANGLE).
void InvalidateGrownPlace(const FormObjectC& object);
// The object's view window, else the kernel's; null when there is none.
ViewWindow* ViewOf(const FormObjectC& object);

// ---- the shared command handler ----------------------------------------------
// The default answers of every kind (HOTSPOT hands it every command it does
// not handle; TEXT, BUTTON, CLOCK and VIDEO call it from CM_PAINT for the
// design outline): CM_ACTION RC_IGNORED; CM_GETDATA 0; CM_CANFOCUS
// focusValue; CM_PAINT in design mode (p1 2) the green outline of viewRect,
// 0; CM_ZOOM viewRect from pageRect, 0; CM_GETPOS pageRect to the Rect32 at
// p2, 1; CM_SETPOS old place invalidated, pageRect from p2, viewRect,
// repaint with 1, 0; CM_GETRECT viewRect to p2, 1; CM_GETFLAGS the flags;
// CM_SETFLAGS flags := p1, 0; CM_GETKIND kind; everything else 0. A null p2
// for GETPOS, SETPOS or GETRECT does nothing and answers 0.
Word DefaultCommandHandler(Word id, Word cmd, Word p1, Word p2, Rect32* viewRect, Rect32* pageRect,
                           std::uint32_t* flags, Word focusValue, int kind);
// The design outline alone: the kernel's 1-pixel green pen around rect, from
// (left, top) to (right - 1, bottom - 1).
void DrawDesignOutline(Dc& dc, const Rect32& rect);

// ---- fonts --------------------------------------------------------------------
// Font indices from form data clamped to 0..49 before any table access.
int ClampedFont(long font);
// The kernel's width table (256 entries), height, font and colour of a font
// index (clamped). Without a kernel: zero widths, height 0.
const std::uint32_t* FontWidths(long font);
std::int32_t FontHeight(long font);
FontHandle FontOf(long font);
ColorRef FontColour(long font);
// Sum of the widths of the first len characters of text (len < 0: all).
std::int32_t TextWidth(long font, const char* text, int len = -1);

// ---- focus, caret, edit abilities ---------------------------------------------
// CM_SETFOCUS (p1 id) to H_KMO from id; CM_KILLFOCUS likewise.
void TakeKeyboardFocus(Word id);
void GiveUpKeyboardFocus(Word id);
// Posts CM_FOCUSPREV (backwards) or CM_FOCUSNEXT to H_CMO from id.
void PostFocusMove(Word id, bool backwards);
// The caret in the object's view window: made with width 0 (the standard
// width) and height, shown, placed at the view point (x, y) less the scroll
// origin, destroyed. Nothing without a view window.
void CaretCreate(const FormObjectC& object, int height);
void CaretShow(const FormObjectC& object);
void CaretPlace(const FormObjectC& object, std::int32_t viewX, std::int32_t viewY);
void CaretDestroy(const FormObjectC& object);
// Posts CM_SHOWPOINT (p1 0, p2 x | y << 16, view coordinates) to H_GMO from id.
void PostShowPoint(Word id, std::int32_t viewX, std::int32_t viewY);
// The kernel's edit abilities.
void SetCutCopy(bool on);
void SetCanPaste(bool on);
void ClearEditAbilities();
// True while the kernel's view is active.
bool ViewIsActive();
// True while the form is outside its validity window (no edits).
bool OutsideValidity();
// The kernel's modified word := 1.
void MarkFormModified();
// The kernel's relaying word (set while H_CMO relays a value group change).
bool Relaying();

// ---- mouse capture --------------------------------------------------------------
// CM_CAPTUREMOUSE from H_EMO to H_HMO: on for id / off.
void CaptureMouse(Word id);
void ReleaseMouse();
// True while the mouse handler's capture is on (captureOn).
bool MouseCaptured();
// Turns the capture off when id holds it; every kind that captures calls it
// when it is destroyed, so that no event goes to a freed slot's successor.
void ReleaseMouseIfHeldBy(Word id);
// The kernel's latest button event (mouseEvent).
std::int32_t LatestMouseEvent();

// ---- value groups and the named-value store ------------------------------------
// CM_VALUECHANGED to H_CMO from id with (kind, group, text); nothing for group
// 0. The sender is always the object's own id (also during Init and
// CM_AFTERLOAD), so H_CMO skips only the object itself.
void RelayToGroup(Word id, int kind, std::int32_t group, const char* text);
// With OBJF_STOREVAR and a non-empty name: CM_SETVAR (name, text) to H_RMO.
void StoreValue(Word id, std::uint32_t flags, const char* name, const char* text);
// CM_EXPANDVARS of text into a local work text, cut at OBJECT_WORK_MAX; the
// result is copied into dst (capacity bytes, cut to capacity - 1).
void ExpandVariables(Word id, const char* text, char* dst, std::size_t capacity);
// CM_GETVAR (name) to H_RMO: a value is copied into dst, at most max
// characters and never more than capacity - 1 (the handle stays with the
// store); false (dst unchanged) when there is none or name is empty.
bool ImportStoredValue(Word id, const char* name, char* dst, std::size_t capacity, int max);

// ---- script events ------------------------------------------------------------
// The entry text of an event: "<event> <name>", or "<event> " without a name.
std::string ScriptEntry(std::string_view event, std::string_view name);
// Raises the event: CM_EXEC_SKRIPT sent from H_CMO to H_CMO with p1 0 and
// p2 the entry text; answers the answer (RC_DONE when the script ran).
Word RaiseScriptEvent(std::string_view event, std::string_view name);

// ---- clipboard ----------------------------------------------------------------
// The clipboard text of the object's view window (Windows-1252; "" when none).
bool ClipboardText(const FormObjectC& object, std::string* text);
bool ClipboardHasText(const FormObjectC& object);
bool PutClipboardText(const FormObjectC& object, std::string_view text);

// ---- record values --------------------------------------------------------------
// A number held within lo..hi.
constexpr std::int32_t ClampInt(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v < lo ? lo : v > hi ? hi : v;
}
// a + b held within 32 bits: rectangles come from form data and may hold
// any value, so no sum of them may overflow.
constexpr std::int32_t AddHeld(std::int64_t a, std::int64_t b) {
  const std::int64_t v = a + b;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}
// Cuts a text buffer to at most max characters (writes the end mark).
void CutText(char* text, std::size_t capacity, std::size_t max);

// ---- property tags several kinds share ----------------------------------------
inline constexpr std::uint16_t TAG_FONT = 7;       // font index (0..49)
inline constexpr std::uint16_t TAG_GROUP = 101;    // value group, 0 none
inline constexpr std::uint16_t TAG_TEXT = 102;     // the value text (the export's element text)
inline constexpr std::uint16_t TAG_LINEW = 103;    // printed underline width
inline constexpr std::uint16_t TAG_MAXLEN = 104;   // most characters
inline constexpr std::uint16_t TAG_FORMAT = 105;   // format or pattern checked on leaving
inline constexpr std::uint16_t TAG_DESIGN = 124;   // frame style
inline constexpr std::uint16_t TAG_VARIMP = 130;   // text with @name@ references
inline constexpr std::uint16_t TAG_HELPID = 138;   // help topic, 0 none
inline constexpr std::uint16_t TAG_INSTVAL = 143;  // character class
inline constexpr std::uint16_t TAG_POSTVAL = 144;  // check on leaving
inline constexpr std::uint16_t TAG_MUSTFILL = 145; // mandatory mark

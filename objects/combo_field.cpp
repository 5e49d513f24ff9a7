/*
 * Runs a one-line edit field with a drop-down button. Receive hands commands to handlers that edit
 * text in place and keep caret, caretX and the selection in step with it. A value goes out through
 * RelayToGroup and StoreValue and comes in through SetData, which runs the input check and cuts
 * the text to the room beside the button. The list choice is split: OpenList posts a copy of the
 * list to the view, and RunComboListChoice later shows the popup and sends the chosen value back,
 * provided the field still waits for that copy.
 */
#include "objects/combo_field.h"

#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_divers.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "objects/char_class.h"
#include "objects/input_check.h"
#include "objects/mandatory_mark.h"
#include "objects/object_common.h"
#include "objects/text_edit.h"
#include "platform/choice_popup.h"
#include "platform/draw_dc.h"
#include "platform/global_memory.h"
#include "platform/user_interface.h"
#include "platform/view_window.h"
#include "platform/virtual_keys.h"

namespace {

constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kNavy = Rgb(0, 0, 128);

// The title of the list choice, as the view's dialog is called.
constexpr const char* kChoiceTitle = "Auswahl";

// The most characters a paste types into the field.
constexpr std::size_t kPasteMax = 200;

// A handle word as a text handle; words outside the handle range are no handle.
TextHandle HandleOf(Word word) {
  if (word <= 0 || word > static_cast<Word>(std::numeric_limits<TextHandle>::max())) return 0;
  return static_cast<TextHandle>(word);
}

// A new text handle holding text; 0 when the memory runs out.
TextHandle NewTextHandle(std::string_view text) {
  // One byte more than the text for the terminator, which is written separately because a
  // string_view need not end in one.
  const TextHandle h = GmAlloc(HandleKind::Text, text.size() + 1);
  if (h == 0) return 0;
  if (auto* p = static_cast<char*>(GmLock(h, HandleKind::Text))) {
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    GmUnlock(h, HandleKind::Text);
  }
  return h;
}

std::int32_t CharWidth(std::int32_t font, char c) {
  // Where char is signed, a character such as 0xE4 would be a negative index without the cast.
  return static_cast<std::int32_t>(FontWidths(font)[static_cast<unsigned char>(c)]);
}

}  // namespace

// ---- record ------------------------------------------------------------------

std::span<const PropertyDesc<ComboFieldObjectC>> ComboFieldObjectC::PropertyTable() {
  using P = Prop<ComboFieldObjectC>;
  using C = ObjectProps<ComboFieldObjectC>;
  using K = ComboFieldObjectC;
  static constexpr PropertyDesc<K> kTable[] = {
      C::Type(),
      C::Pane(),
      C::Name(),
      C::Flags(),
      C::PageRect(),
      P::String<&K::text>(TAG_TEXT).Attr(),
      P::S4<&K::linew>(TAG_LINEW, 0).Attr(),
      P::S4<&K::font>(TAG_FONT, 0).Attr(),
      P::S4<&K::maxlen>(TAG_MAXLEN, COMBO_MAXLEN).Attr(),
      P::S4<&K::group>(TAG_GROUP, 0).Attr(),
      P::String<&K::format>(TAG_FORMAT).Attr(),
      P::S4<&K::design>(TAG_DESIGN, 0).Attr(),
      P::String<&K::varimp>(TAG_VARIMP).Attr(),
      P::S4<&K::instval>(TAG_INSTVAL, 0).Attr(),
      P::S4<&K::postval>(TAG_POSTVAL, 0).Attr(),
      P::S4<&K::mustfill>(TAG_MUSTFILL, 0).Attr(),
      P::S4<&K::helpid>(TAG_HELPID, 0).Attr(),
      P::Text<&K::list>(TAG_COMBO_LIST),  // not exported
      P::S4<&K::onchanged>(TAG_COMBO_ONCHANGED, 0).Attr(),
  };
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

// Names every tag of PropertyTable except TAG_COMBO_LIST, the row that is not exported.
std::span<const std::uint16_t> ComboFieldObjectC::XmlOrder() {
  static constexpr std::uint16_t kOrder[] = {
      TAG_OBJECT_PANE,    TAG_OBJECT_NAME,    TAG_OBJECT_RECT,     TAG_OBJECT_TYPE,
      TAG_OBJECT_FLAGS,   TAG_TEXT,     TAG_LINEW,     TAG_FONT,
      TAG_MAXLEN,   TAG_GROUP,    TAG_FORMAT,    TAG_DESIGN,
      TAG_VARIMP,   TAG_INSTVAL,  TAG_POSTVAL,   TAG_MUSTFILL,
      TAG_HELPID,   TAG_COMBO_ONCHANGED,
  };
  return kOrder;
}

// ---- life --------------------------------------------------------------------

ComboFieldObjectC::~ComboFieldObjectC() {
  // The field owns its list handle. A copy posted to the view is not freed here but by
  // RunComboListChoice.
  if (list != 0) GmFree(list, HandleKind::Text);
}

void ComboFieldObjectC::Init(Word id, const InputRecord& record) {
  // A second Init on a live field starts it afresh: no focus, no caret.
  if (focused != 0) {
    GiveUpKeyboardFocus(id);
    CaretDestroy(*this);
    focused = 0;
  }
  id_ = id;
  ReadProperties(record);  // the list handle an earlier Init made is freed by the read
  // The record may hold any numbers, so they are limited before the geometry, the line pen and the
  // typing limit rely on them. maxlen is capped only from above; at 0 or less Char inserts
  // nothing.
  font = ClampedFont(font);
  linew = ClampInt(linew, 0, COMBO_LINEW_MAX);
  if (maxlen > COMBO_MAXLEN) maxlen = COMBO_MAXLEN;
  ComputeGeometry();
  RelayToGroup(id, COMBOFIELD, group, text);
  notifyTarget = -1;
  repaintMode = static_cast<std::int32_t>(RepaintModeOf(flags));
  // -1 in both stands for no selection.
  selStart = selEnd = -1;
  dragging = 0;
  repaintFlags = 0;
  mouseWord = COMBO_MOUSE_WORD;
  // A list choice still under way from the former life no longer matches, and its answer is
  // dropped.
  pendingList_ = 0;
  Repaint(id);
  CaretToEnd();
}

// The height follows from font and frame, not from the page rectangle, and the button is as wide
// as the field is high. With font height 16, border 2 and a width of 120, height and button are 20
// and visibleWidth is 120 - 4 - 5 - 20 = 91.
void ComboFieldObjectC::ComputeGeometry() {
  ZoomRect(&viewRect, &pageRect);
  // With neither a Dc nor a rectangle there is nothing to draw on; the call is made for the border
  // width it returns.
  border = DrawFrameStyle(nullptr, nullptr, design, -1);
  viewRect.bottom = viewRect.top + FontHeight(font) + 2 * border;
  buttonWidth = viewRect.bottom - viewRect.top;
  visibleWidth = viewRect.right - viewRect.left - 2 * border - 5 - buttonWidth;
}

void ComboFieldObjectC::Repaint(Word self) { RequestRepaint(self, *this, repaintMode); }

// Says true once for a posted copy: the match clears it, so a repeated or outdated handle gets
// false. 0 never matches, as it means that nothing is waiting.
bool ComboFieldObjectC::TakePendingList(TextHandle copy) {
  if (copy == 0 || pendingList_ != copy) return false;
  pendingList_ = 0;
  return true;
}

// ---- text, caret, selection ------------------------------------------------------

void ComboFieldObjectC::CutToVisibleWidth() {
  // Stops at the empty text: a field narrower than its button and border
  // (visibleWidth 0 or below) keeps no character, and the loop ends.
  std::size_t n = std::strlen(text);
  while (n > 0 && TextWidth(font, text, static_cast<int>(n)) >= visibleWidth) text[--n] = '\0';
}

// Char and KeyDown call this first, since the text may have become shorter since the last key. A
// caret outside the text goes to its end. selEnd is the index of the last selected character, so
// in a text of 3 a selEnd of 3 is already outside, and the selection is dropped whole rather than
// shortened.
void ComboFieldObjectC::ClampCaret() {
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  if (caret < 0 || caret > length) caret = length;
  caretX = TextWidth(font, text, caret);
  if (selStart >= length || selEnd >= length || selStart > selEnd) selStart = selEnd = -1;
}

void ComboFieldObjectC::PlaceCaret() {
  if (focused == 0) return;  // the caret is the focused field's only
  // Uses the same offsets as the text position in Paint; changing one without the other would put
  // the caret beside the letters.
  CaretPlace(*this, viewRect.left + caretX + border + 2, viewRect.bottom - FontHeight(font) - border);
}

void ComboFieldObjectC::CaretToEnd() {
  caret = static_cast<std::int32_t>(std::strlen(text));
  caretX = TextWidth(font, text);
}

// A new caret of the font's height at the caret's place, for the focused field.
void ComboFieldObjectC::MakeCaret() {
  // A zoom or a new font also reaches fields without the focus, and these must not take the caret
  // from the field that has it.
  if (focused == 0) return;
  CaretCreate(*this, FontHeight(font));
  CaretShow(*this);
  PlaceCaret();
}

void ComboFieldObjectC::PlaceCaretAndShow(Word self) {
  PlaceCaret();
  PostShowPoint(self, viewRect.left + caretX, viewRect.top);
}

void ComboFieldObjectC::ClearSelection() { selStart = selEnd = -1; }

void ComboFieldObjectC::DeleteSelection() {
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  // A range that does not fit the text deletes nothing, but the selection still ends.
  if (selStart < 0 || selStart >= length || selEnd < selStart) {
    ClearSelection();
    SetCutCopy(false);
    return;
  }
  const std::int32_t last = selEnd < length ? selEnd : length - 1;
  MarkFormModified();
  caret = selStart;
  caretX = TextWidth(font, text, caret);
  // Moves the rest together with its terminator. In "abcdef" with selStart 1 and selEnd 3, the 6 -
  // 3 = 3 bytes "ef" and the terminator go to index 1, which leaves "aef".
  std::memmove(text + selStart, text + last + 1, static_cast<std::size_t>(length - last));
  ClearSelection();
  SetCutCopy(false);
}

void ComboFieldObjectC::Copy() {
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  // Copies only a selection that lies wholly within the text; unlike DeleteSelection it does not
  // shorten one that reaches too far. Both ends are included, hence the + 1 in the length below.
  if (!HasSelection() || selStart > selEnd || selEnd >= length) return;
  PutClipboardText(*this, std::string_view(text + selStart, static_cast<std::size_t>(selEnd - selStart + 1)));
}

// Types the clipboard text in through Char, one character at a time, so the class filter and the
// limits on width and length hold for pasted text too.
void ComboFieldObjectC::Paste(Word self) {
  if (HasSelection()) KeyDown(self, VK_DELETE, 0);
  std::string clip;
  if (ClipboardText(*this, &clip)) {
    if (clip.size() > kPasteMax) clip.resize(kPasteMax);
    // Where char is signed, an ä would arrive as a negative code without the cast and fail Char's
    // test for 32 to 255.
    for (char c : clip) Char(self, static_cast<unsigned char>(c), 0);
  }
  Repaint(self);
}

// ---- set data and the check ------------------------------------------------------

bool ComboFieldObjectC::RunCheck() {
  // The check gets the field's own buffer and its full size, so it can rewrite the value in place.
  // caret and caretX are not adjusted here.
  InputCheckField field;
  field.text = text;
  field.capacity = sizeof text;
  field.name = name;
  field.format = format;
  field.postval = postval;
  return CheckComboOnLeave(field, onchanged).accepted != 0;
}

// Replaces the whole text: by a list choice, a reset, a group value or a command. The handle wins
// over newText. A newText of COMBO_TEXT_SIZE characters or more is not taken; the old text stays
// and still goes through the steps below.
void ComboFieldObjectC::SetData(Word self, Word handle, const char* newText) {
  ClearSelection();
  SetCutCopy(false);
  if (handle != 0) {
    GlobToStr(text, HandleOf(handle), 1, COMBO_TEXT_SIZE);
  } else if (newText != nullptr && strnlen(newText, COMBO_TEXT_SIZE) < COMBO_TEXT_SIZE) {
    std::memcpy(text, newText, std::strlen(newText) + 1);
  }
  RunCheck();  // its answer is not used here; it may rewrite the text
  // Comes after the check, because a rewritten text may be too wide as well.
  CutToVisibleWidth();
  CaretToEnd();
  PlaceCaret();
  Repaint(self);
  // A value that arrives by a relay is neither relayed again nor stored here; otherwise two fields
  // of a group could go on answering each other.
  if (!Relaying()) {
    RelayToGroup(self, COMBOFIELD, group, text);
    StoreValue(self, flags, name, text);
  }
}

// ---- focus -----------------------------------------------------------------------

void ComboFieldObjectC::TakeFocus(Word self) {
  if (focused != 0) return;
  TakeKeyboardFocus(self);  // the previous holder gets CM_FOCUSLOST, keys come here
  ClearSelection();
  // Has to be set before the caret is placed, since PlaceCaret does nothing for a field without
  // the focus.
  focused = 1;
  CaretCreate(*this, FontHeight(font));
  CaretShow(*this);
  caret = 0;
  caretX = 0;
  PlaceCaretAndShow(self);
  SetCanPaste(true);
  Repaint(self);
}

// Hands the value on and gives up the focus look before the move is posted. As focused is then 0,
// a CM_FOCUSLOST that follows finds nothing to do and does not relay and store a second time.
void ComboFieldObjectC::LeaveByKey(Word self, bool backwards) {
  RelayToGroup(self, COMBOFIELD, group, text);
  StoreValue(self, flags, name, text);
  if (focused != 0) {
    ClearSelection();
    CaretDestroy(*this);
    ClearEditAbilities();
    focused = 0;
    Repaint(self);
  }
  PostFocusMove(self, backwards);
}

// ---- characters and keys -----------------------------------------------------------

Word ComboFieldObjectC::Char(Word self, Word code, Word modifiers) {
  // caret and caretX are only adjusted by single character widths below, so they have to be right
  // at the start.
  ClampCaret();
  bool changed = false, moved = false;
  const std::int32_t c = static_cast<std::int32_t>(code);
  if (c == VK_BACK) {
    if (HasSelection()) {
      DeleteSelection();
      changed = moved = true;
    } else if (caret > 0) {
      MarkFormModified();
      // Has to be read before the move, after which another character stands at this index.
      caretX -= CharWidth(font, text[caret - 1]);
      std::memmove(text + caret - 1, text + caret, std::strlen(text + caret) + 1);
      --caret;
      changed = moved = true;
    }
  } else if (c == VK_TAB || c == VK_RETURN) {
    // The notify target is always -1: Enter leaves as Tab does, for every type.
    if (RunCheck()) LeaveByKey(self, (modifiers & KEYMOD_SHIFT) != 0);
  } else if (c >= 32 && c <= 255) {
    // Tested before the selection is deleted, so a refused character leaves text and selection as
    // they were.
    if (FilterChar(instval, c, text) == 0) return RC_DONE;
    if (HasSelection()) {
      DeleteSelection();
      changed = moved = true;
    }
    const char ch = static_cast<char>(c);
    const auto length = static_cast<std::int32_t>(std::strlen(text));
    // The text is drawn from a fixed left edge and does not scroll, so what would not fit is
    // refused. With 85 taken of 91, a character 6 wide still goes in and one 7 wide gets the beep.
    if (TextWidth(font, text) + CharWidth(font, ch) > visibleWidth) {
      Ui().MessageBeep(0);
    } else if (length < maxlen && length < COMBO_MAXLEN) {
      MarkFormModified();
      // Opens a gap by moving the rest and its terminator. In "abd" with the caret at 2 these are
      // 3 - 2 + 1 = 2 bytes, and a 'c' then gives "abcd".
      std::memmove(text + caret + 1, text + caret, static_cast<std::size_t>(length - caret + 1));
      text[caret] = ch;
      ++caret;
      caretX += CharWidth(font, ch);
      changed = moved = true;
    }
  }
  if (changed) Repaint(self);
  if (moved) PlaceCaretAndShow(self);
  return RC_DONE;
}

Word ComboFieldObjectC::KeyDown(Word self, Word key, Word modifiers) {
  ClampCaret();
  bool changed = false, moved = false;
  const bool shift = (modifiers & KEYMOD_SHIFT) != 0;
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  // Only Up and Down use this; for the keys that move within the line MoveCaretByKey is given the
  // selection and the shift state.
  auto unselect = [&] {
    if (!shift && selStart >= 0) {
      ClearSelection();
      changed = true;
    }
  };
  switch (key) {
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_RIGHT: {
      const LineEditMove m = MoveCaretByKey({text, font, visibleWidth, caret, caretX, selStart, selEnd}, key, shift);
      changed = m.changed;
      moved = m.moved;
      break;
    }
    case VK_UP:
    case VK_DOWN:
      // Up and Down leave the field much as Shift+Tab and Tab do, and only when the check accepts
      // the text. Here too focused goes to 0 before the move is posted, so the value is not handed
      // on twice.
      if (RunCheck()) {
        RelayToGroup(self, COMBOFIELD, group, text);
        StoreValue(self, flags, name, text);
        unselect();
        if (focused != 0) {
          CaretDestroy(*this);
          SetCanPaste(false);
          focused = 0;
          Repaint(self);
        }
        PostFocusMove(self, key == VK_UP);
      }
      break;
    case VK_DELETE:  // never removes the object
      if (HasSelection()) {
        DeleteSelection();
      } else if (caret < length) {
        MarkFormModified();
        // The length - caret bytes are the rest behind the deleted character with its terminator.
        // The caret stays where it is, so caretX remains right.
        std::memmove(text + caret, text + caret + 1, static_cast<std::size_t>(length - caret));
      }
      changed = moved = true;
      break;
    case 'C':
      // Compares the whole modifier word, so Ctrl together with Shift does not copy; paste and cut
      // follow the same rule.
      if (modifiers == KEYMOD_CTRL) Copy();
      break;
    case 'V':
      if (modifiers == KEYMOD_CTRL) Paste(self);
      break;
    case 'X':
      if (modifiers == KEYMOD_CTRL && HasSelection()) {
        // Copy has to come first, as the deletion takes both the text and the selection. The inner
        // KeyDown repaints and places the caret itself.
        Copy();
        KeyDown(self, VK_DELETE, 0);
      }
      break;
    case VK_F1:
      if (helpid != 0) {
        if (ViewWindow* view = ViewOf(*this)) view->SendViewCommand(VCMD_HELP, helpid);
      }
      break;
    default:
      break;
  }
  if (changed) Repaint(self);
  if (moved) PlaceCaretAndShow(self);
  // No case returns early, so whatever key came, cut and copy are offered exactly while a
  // selection exists.
  SetCutCopy(HasSelection());
  return RC_DONE;
}

// ---- the list ----------------------------------------------------------------------

void ComboFieldObjectC::ReplaceList(const char* newList) {
  // The old list is freed before newList is read, so newList must not point into it.
  if (list != 0) GmFree(list, HandleKind::Text);
  // A null or empty list is kept as a single blank, so list is 0 afterwards only when the memory
  // ran out.
  list = NewTextHandle(newList != nullptr && newList[0] != '\0' ? newList : " ");
}

// Only asks for the choice; the popup opens when the view runs the posted command. Without a list
// the handle posted is 0, and RunComboListChoice then ends without a popup.
void ComboFieldObjectC::OpenList(Word self) {
  if (g_kernel == nullptr) return;
  // The kernel remembers one asking object only. Together with pendingList_ this lets WaitingCombo
  // tell the current request from an outdated one.
  g_kernel->listChoiceObject = static_cast<std::int32_t>(self);
  // The view gets a copy of its own, which it frees: the field's list may be
  // replaced or the field deleted before the posted command runs.
  TextHandle copy = 0;
  if (list != 0) copy = NewTextHandle(HandleText(list));
  // A second request before the first has run replaces the handle; the first copy then no longer
  // matches and is merely freed.
  pendingList_ = copy;
  ViewWindow* view = ViewOf(*this);
  // If the command was not posted, nobody will come to free the copy, so it is freed here.
  if (view == nullptr || !view->PostViewCommand(VCMD_CHOOSELIST, static_cast<Word>(copy))) {
    if (copy != 0) GmFree(copy, HandleKind::Text);
    pendingList_ = 0;
  }
}

// ---- the named-value store and fonts ----------------------------------------------

void ComboFieldObjectC::GlobVarReplace(Word self) {
  // Takes the text from named values when the flags allow it: first the expanded varimp, then a
  // value stored under the field's name, which replaces it.
  if ((flags & OBJF_VARIMPORT) == 0) return;
  if (varimp[0] != '\0') {
    ExpandVariables(self, varimp, text, sizeof text);
    Repaint(self);
  }
  if (name[0] != '\0' && ImportStoredValue(self, name, text, sizeof text, maxlen)) Repaint(self);
  // The new text may be shorter than the old one, and its letters may have other widths.
  ClampCaret();
}

void ComboFieldObjectC::SetFont(Word self, Word newFont) {
  ClearSelection();
  SetCutCopy(false);
  font = ClampedFont(static_cast<long>(newFont));
  // Has to run while viewRect still holds the old size, since it is given nothing but the object.
  InvalidateOldPlace(*this);
  // The height follows the font, and with it the button and the room for text.
  viewRect.bottom = viewRect.top + FontHeight(font) + 2 * border;
  buttonWidth = viewRect.bottom - viewRect.top;
  visibleWidth = viewRect.right - viewRect.left - 2 * border - 5 - buttonWidth;
  // A larger font may leave room for fewer characters. Those cut off are gone and do not return
  // with a smaller font.
  CutToVisibleWidth();
  CaretToEnd();
  MakeCaret();
  Repaint(self);
}

// ---- painting -----------------------------------------------------------------------

void ComboFieldObjectC::PaintText(Dc& dc, std::int32_t x, std::int32_t y, ColorRef colour) {
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  dc.SetBkMode(BkMode::Transparent);
  // Without a usable selection the whole text goes out in one piece.
  if (!HasSelection() || selStart > selEnd || selStart >= length) {
    if (length > 0) dc.TextOut(x, y, text, length);
    return;
  }
  // The selected text is drawn as a piece of its own, with x moved on by the width of each piece.
  // In "abcdef" with selStart 1 and selEnd 3 the pieces are "a", "bcd" in white on navy, and "ef".
  const std::int32_t last = selEnd < length ? selEnd : length - 1;
  if (selStart > 0) dc.TextOut(x, y, text, selStart);
  x += TextWidth(font, text, selStart);
  const int count = last - selStart + 1;
  dc.SetTextColor(kWhite);
  dc.SetBkColor(kNavy);
  dc.SetBkMode(BkMode::Opaque);
  dc.TextOut(x, y, text + selStart, count);
  x += TextWidth(font, text + selStart, count);
  // The end of the text needs the font's colour back, which the selection replaced.
  dc.SetTextColor(colour);
  dc.SetBkMode(BkMode::Transparent);
  if (last + 1 < length) dc.TextOut(x, y, text + last + 1, length - last - 1);
}

void ComboFieldObjectC::Paint(int mode, Dc& dc) {
  if (g_kernel == nullptr) return;
  if (mode == PAINT_PRINTER && (flags & OBJF_PRINT) == 0) return;
  const Rect32& r = viewRect;
  dc.SelectFont(FontOf(font));
  const ColorRef colour = FontColour(font);
  dc.SetTextColor(colour);
  // With OBJF_ERASE set, ground, frame, button and the printed line are left out and only the text
  // is drawn.
  if ((flags & OBJF_ERASE) == 0) {
    if (mode != PAINT_PRINTER) {
      dc.SelectBrush(g_kernel->whiteBrush);
      dc.SelectPen(g_kernel->whitePen);
      // border is set again from the frame just drawn, because the text position at the end
      // depends on it.
      border = DrawFrameStyle(&dc, &r, design, FieldFrameVariant(focused != 0, mustfill, text));
      const std::int32_t height = r.bottom - r.top;
      dc.Rectangle(r.left + border, r.top + border, r.right - border - height, r.bottom - border);
      // The drop-down button with its arrow.
      dc.SelectBrush(g_kernel->grayBrush);
      const Rect32 button{r.right - buttonWidth - 2, r.top, r.right, r.bottom};
      dc.Rectangle(button.left, button.top, button.right, button.bottom);
      DrawFrameStyle(&dc, &button, design, 1);
      const DiversCell arrow = DIVERS_COMBO_ARROW;
      // Puts the arrow near the middle of the button: with the right edge at 120, the top at 0 and
      // a button 20 wide it starts at 107, 6.
      const std::int32_t ax = r.right - buttonWidth / 2 - 3;
      const std::int32_t ay = r.top + buttonWidth / 2 - 4;
      BlitBitmap(dc, g_kernel->diversBitmap, Rect32{ax, ay, ax + arrow.w, ay + arrow.h}, arrow.x, arrow.y,
                 arrow.w, arrow.h);
    } else if (linew > 0) {
      // On paper a line under the text takes the place of the frame. The pens count from 0, so
      // linew 1 takes blackPens[0]; linew 0 prints no line.
      dc.SelectPen(g_kernel->blackPens[ClampInt(linew, 1, COMBO_LINEW_MAX) - 1]);
      dc.MoveTo(r.left, r.bottom);
      dc.LineTo(r.right, r.bottom);
    }
  }
  PaintText(dc, r.left + border + 2, r.bottom - FontHeight(font) - border, colour);
}

// ---- commands -----------------------------------------------------------------------

Word ComboFieldObjectC::Receive(Word self, Word cmd, Word p1, Word p2, Word p3) {
  (void)p3;
  switch (cmd) {
    case CM_AFTERLOAD:
      // Init has relayed the text already, but other fields of the form may not have existed then.
      RelayToGroup(self, COMBOFIELD, group, text);
      return RC_DONE;
    case CM_ACTION:
      if (p1 == COMBO_ACTION_CHOOSE) SetData(self, 0, reinterpret_cast<const char*>(p2));
      else if (p1 == COMBO_ACTION_SETLIST) ReplaceList(reinterpret_cast<const char*>(p2));
      return RC_DONE;
    case CM_DESTRUCT:
      if (focused != 0) {
        // Saves what was typed last; with focused cleared below, no later CM_FOCUSLOST would store
        // it.
        StoreValue(self, flags, name, text);
        GiveUpKeyboardFocus(self);
        CaretDestroy(*this);
        focused = 0;
      }
      // A popup still open for this field then finds no match in WaitingCombo, and its answer is
      // dropped.
      pendingList_ = 0;
      return RC_DONE;
    case CM_GETDATA:
      return static_cast<Word>(StrToGlob(text));
    case CM_SETDATA:
      SetData(self, p1, reinterpret_cast<const char*>(p2));
      return RC_DONE;
    case CM_CANFOCUS:
      return (flags & OBJF_NOFOCUS) != 0 ? 0 : 1;
    case CM_TAKEFOCUS:
      TakeFocus(self);
      return RC_DONE;
    case CM_COMMIT:
      if (focused != 0) RelayToGroup(self, COMBOFIELD, group, text);
      return RC_DONE;
    case CM_RESET:
      // The empty text takes the way of any other value, including the check, the relay and the
      // store.
      SetData(self, 0, "");
      return RC_DONE;
    case CM_MOUSE:
      // There is no test of the position: a release anywhere on the field opens the list, not just
      // one on the button.
      if (p1 == MEV_LBUTTONUP) OpenList(self);
      return RC_DONE;
    case CM_SETDESIGN:
      design = static_cast<std::int32_t>(p1);
      Repaint(self);
      return RC_DONE;
    case CM_PAINT:
      if (p2 != 0) Paint(static_cast<int>(p1), *reinterpret_cast<Dc*>(p2));
      return RC_DONE;
    case CM_SCROLLED:
      // The caret is not part of what Paint draws, so it has to be moved separately when the form
      // scrolls.
      PlaceCaret();
      return RC_DONE;
    case CM_CHAR:
      return Char(self, p1, p2);
    case CM_FOCUSLOST:
      dragging = 0;
      if (focused != 0) {
        RelayToGroup(self, COMBOFIELD, group, text);
        CaretDestroy(*this);
        focused = 0;
        ClearSelection();
        ClearEditAbilities();
        Repaint(self);
        RelayToGroup(self, COMBOFIELD, group, text);
        StoreValue(self, flags, name, text);
      }
      return RC_DONE;
    case CM_KEYDOWN:
      return KeyDown(self, p1, p2);
    // A move first takes over a new page rectangle; from there on both commands work out the
    // place, put the caret at the end of the text and make it anew.
    case CM_ZOOM:
    case CM_SETPOS:
      if (cmd == CM_SETPOS) {
        if (p2 == 0) return RC_DONE;
        InvalidateOldPlace(*this);
        pageRect = *reinterpret_cast<const Rect32*>(p2);
        ComputeGeometry();
        Repaint(self);
      }
      ComputeGeometry();
      CaretToEnd();
      MakeCaret();
      Repaint(self);
      return RC_DONE;
    case CM_GETPOS:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = pageRect;
      return RC_DONE;
    case CM_GETRECT:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = viewRect;
      return RC_DONE;
    case CM_GETFLAGS:
      return static_cast<Word>(flags);
    case CM_SETFLAGS:
      flags = static_cast<std::uint32_t>(p1);
      // repaintMode is derived from the flags and would be outdated if it were not renewed with
      // them.
      repaintMode = static_cast<std::int32_t>(RepaintModeOf(flags));
      return RC_DONE;
    case CM_VALUECHANGED:
      if (p1 == group) SetData(self, 0, reinterpret_cast<const char*>(p2));
      return RC_DONE;
    case CM_MOUSELEAVE:
      if (dragging != 0 && !MouseCaptured()) {
        dragging = 0;
        ClearSelection();
        SetCutCopy(false);
        Repaint(self);
      }
      return RC_DONE;
    case CM_ACTIVATE:
      // The field keeps focused while its window is inactive and gives up only the caret and the
      // paste ability, so both can come back on activation.
      if (focused != 0) {
        if (p1 == 1) {
          SetCanPaste(true);
          MakeCaret();
        } else if (p1 == 0) {
          SetCanPaste(false);
          CaretDestroy(*this);
        }
      }
      return RC_DONE;
    case CM_GLOBVARREPLACE:
      GlobVarReplace(self);
      return RC_DONE;
    case CM_GETKIND:
      return COMBOFIELD;
    case CM_STOREVARS:
      StoreValue(self, flags, name, text);
      return RC_DONE;
    case CM_GETTEXTLEN:
      return static_cast<Word>(std::strlen(text));
    case CM_GETPROPERTY:
      return p1 == TAG_HELPID ? static_cast<Word>(helpid) : RC_DONE;
    case CM_GETCLIPCAPS: {
      // Copy and cut need only a selection; paste needs the focus and a text on the clipboard.
      Word caps = selStart >= 0 ? (CLIP_COPY | CLIP_CUT) : 0;
      if (focused != 0 && ClipboardHasText(*this)) caps |= CLIP_PASTE;
      return caps;
    }
    case CM_CLIPBOARD:
      if (p1 == CLIP_COPY) {
        Copy();
      } else if (p1 == CLIP_CUT) {
        if (HasSelection()) {
          Copy();
          KeyDown(self, VK_DELETE, 0);
        }
      } else if (p1 == CLIP_PASTE) {
        Paste(self);
      }
      return RC_DONE;
    case CM_GETFONT:
      return font;
    case CM_SETFONT:
      SetFont(self, p1);
      return RC_DONE;
    case CM_CHECKMANDATORY:
      return CheckMandatory(mustfill, text);
    case CM_SETMUSTFILL:
      mustfill = static_cast<std::int32_t>(p1);
      return RC_DONE;
    case CM_GETMUSTFILL:
      return mustfill;
    default:
      return RC_UNKNOWN;
  }
}

// ---- the view's list choice -----------------------------------------------------------

namespace {

// The combo field at id that still waits for the list copy, or null.
ComboFieldObjectC* WaitingCombo(Word id, TextHandle copy) {
  // The id alone is not enough, as another object may have taken its place meanwhile. The object
  // therefore has to exist, be a combo field and still wait for this very copy.
  if (g_kernel == nullptr || copy == 0 || g_kernel->listChoiceObject != id) return nullptr;
  FormObjectC* object = g_kernel->Object(id);
  if (object == nullptr || object->kind != COMBOFIELD) return nullptr;
  auto* combo = dynamic_cast<ComboFieldObjectC*>(object);
  return combo != nullptr && combo->PendingList() == copy ? combo : nullptr;
}

}  // namespace

// The view's half of the list choice. It returns 1 in every case, whether a value was chosen or
// not.
Word RunComboListChoice(ViewWindow* view, Word listCopy) {
  const TextHandle copy = HandleOf(listCopy);
  // Read out before the handle is freed. From then on copy serves only as a number to compare and
  // must not be locked again.
  const std::string listText = HandleText(copy);
  if (copy != 0) GmFree(copy, HandleKind::Text);  // the copy is the view's to free
  if (g_kernel == nullptr) return 1;
  const Word target = g_kernel->listChoiceObject;
  if (WaitingCombo(target, copy) == nullptr) return 1;

  const std::vector<ChoiceEntry> entries = ParseChoiceList(listText);
  ChoiceRequest request;
  request.owner = view;
  request.title = kChoiceTitle;
  // The items keep the order of entries, so the index the popup returns also finds the value.
  for (const ChoiceEntry& entry : entries) request.items.push_back(entry.display);
  Rect32 rect{};
  SendCommand(SENDER_SHELL, target, CM_GETRECT, 0, reinterpret_cast<Word>(&rect), 0);
  // The field answers with its place in the form; taking off the scroll offset gives the place in
  // the view. A top of 300 with scrollY 200 becomes 100.
  request.anchor = DrawRect{rect.left - g_shared.scrollX, rect.top - g_shared.scrollY,
                            rect.right - g_shared.scrollX, rect.bottom - g_shared.scrollY};
  const int index = CurrentChoicePopup().Choose(request);

  // The popup ran the event loop: the form may have changed meanwhile.
  ComboFieldObjectC* combo = WaitingCombo(target, copy);
  if (combo == nullptr) return 1;
  // Cleared before the index is looked at, so the request is over even when nothing was chosen.
  combo->TakePendingList(copy);
  // An index outside the entries means no choice, and the text stays as it is.
  if (index < 0 || index >= static_cast<int>(entries.size())) return 1;
  // A local copy keeps the address valid while SendCommand runs; SetData copies the characters
  // into the field.
  const std::string value = entries[static_cast<std::size_t>(index)].value;
  SendCommand(SENDER_SHELL, target, CM_ACTION, COMBO_ACTION_CHOOSE, reinterpret_cast<Word>(value.c_str()), 0);
  return 1;
}

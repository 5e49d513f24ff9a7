/*
 * Implements an editable one-line text field that is driven by commands through Receive.
 * Characters, keys, mouse events and set-data change the text, the caret index and caretX, the
 * pixel width of the text before the caret; these three must stay in step, and a repaint and a
 * caret placement follow. A selection is a pair of inclusive character indexes, with -1 for none.
 * Leaving by Tab, Enter, Up or Down first runs the input check, which can keep the focus here,
 * while a focus loss from outside stores the text unchecked. Finished values go to the field's
 * group and to the named values.
 */
#include "objects/field.h"

#include <cstring>
#include <string>

#include "handlers/mouse_handler.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_frames.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "objects/char_class.h"
#include "objects/input_check.h"
#include "objects/mandatory_mark.h"
#include "objects/text_edit.h"
#include "platform/draw_dc.h"
#include "platform/user_interface.h"
#include "platform/view_window.h"
#include "platform/virtual_keys.h"

namespace {

constexpr Word kEnter = 13, kTab = 9, kBackspace = 8;
constexpr ColorRef kGreyText = Rgb(128, 128, 128);
constexpr ColorRef kSelectionText = Rgb(255, 255, 255);
constexpr ColorRef kSelectionBack = Rgb(0, 0, 128);
// Masking with both bits lets Key compare for an exact combination: Ctrl+Shift+C does not count as
// Ctrl+C, while other modifier bits are ignored.
constexpr std::uint32_t kKeyMods = KEYMOD_SHIFT | KEYMOD_CTRL;

}  // namespace

std::span<const PropertyDesc<FieldObjectC>> FieldObjectC::PropertyTable() {
  using P = Prop<FieldObjectC>;
  using C = ObjectProps<FieldObjectC>;
  static constexpr PropertyDesc<FieldObjectC> kTable[] = {
      C::Type(),
      C::Pane(),
      C::Name(),
      C::Flags(),
      C::PageRect(),
      P::String<&FieldObjectC::text>(TAG_TEXT).Attr(),
      P::S4<&FieldObjectC::linew>(TAG_LINEW, 0).Range(0, FIELD_LINEW_MAX).Attr(),
      P::S4<&FieldObjectC::font>(TAG_FONT, 0).Range(0, FONT_LIST_MAX - 1).Attr(),
      P::S4<&FieldObjectC::maxlen>(TAG_MAXLEN, FIELD_MAXLEN_MAX).Range(0, FIELD_MAXLEN_MAX).Attr(),
      P::S4<&FieldObjectC::group>(TAG_GROUP, 0).Attr(),
      P::String<&FieldObjectC::format>(TAG_FORMAT).Attr(),
      P::S4<&FieldObjectC::design>(TAG_DESIGN, 0).Attr(),
      P::String<&FieldObjectC::varimp>(TAG_VARIMP).Attr(),
      P::S4<&FieldObjectC::instval>(TAG_INSTVAL, 0).Attr(),
      P::S4<&FieldObjectC::postval>(TAG_POSTVAL, 0).Attr(),
      P::S4<&FieldObjectC::mustfill>(TAG_MUSTFILL, 0).Attr(),
      P::S4<&FieldObjectC::helpid>(TAG_HELPID, 0).Attr(),
  };
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

std::span<const std::uint16_t> FieldObjectC::XmlOrder() {
  // Holds the same tags as PropertyTable; only the five common ones stand in a different order.
  static constexpr std::uint16_t kOrder[] = {
      TAG_OBJECT_PANE, TAG_OBJECT_NAME, TAG_OBJECT_RECT, TAG_OBJECT_TYPE, TAG_OBJECT_FLAGS, TAG_TEXT,
      TAG_LINEW,       TAG_FONT,        TAG_MAXLEN,      TAG_GROUP,       TAG_FORMAT,       TAG_DESIGN,
      TAG_VARIMP,      TAG_INSTVAL,     TAG_POSTVAL,     TAG_MUSTFILL,    TAG_HELPID,
  };
  return kOrder;
}

FieldObjectC::~FieldObjectC() {
  // No command goes out while the object is being deleted (the kernel may be
  // going down): only the capture word is let go.
  if (g_kernel != nullptr && g_kernel->captureOn != 0 && g_kernel->captureTarget == id_) g_kernel->captureOn = 0;
}

void FieldObjectC::Init(Word id, const InputRecord& record) {
  // A second Init on a live field lets go of what the first one's life took.
  if (id_ >= 0) {
    ReleaseMouseIfHeldBy(id_);
    if (focused != 0) {
      CaretDestroy(*this);
      GiveUpKeyboardFocus(id_);
      ClearEditAbilities();
    }
  }
  id_ = id;
  ReadProperties(record);
  CutText(text, sizeof text, FIELD_TEXT_MAX);
  // The font index must be in range before Geometry and TextWidth look up its height and widths.
  font = ClampedFont(font);
  linew = ClampInt(linew, 0, FIELD_LINEW_MAX);
  maxlen = ClampInt(maxlen, 0, FIELD_MAXLEN_MAX);
  Geometry();
  RelayToGroup(id_, FIELD, group, text);
  // A notification target set by CM_ACTION does not outlive a new Init, so Enter acts as Tab
  // again.
  notify = Notify{};
  repaintMode = RepaintModeOf(flags);
  selStart = selEnd = -1;
  dragging = 0;
  repaintFlags = 0;
  mouseWord = FIELD_MOUSE_WORD;
  Repaint();
  caret = Length();
  caretX = TextWidth(font, text);
  focused = 0;
}

int FieldObjectC::Length() const { return static_cast<int>(std::strlen(text)); }

// The cast to unsigned char matters: a character above 127 could otherwise become a negative index
// into the width table.
std::int32_t FieldObjectC::W(int index) const {
  return static_cast<std::int32_t>(FontWidths(font)[static_cast<unsigned char>(text[index])]);
}

// The height comes from the font, not from the page rectangle. With top 100, font height 16 and
// border 2 the bottom becomes 120; a view 200 wide leaves 200 - 4 - 5 = 191 for the text.
void FieldObjectC::Geometry() {
  ZoomRect(&viewRect, &pageRect);
  // Called without a Dc and a rectangle, just for the border width of this design.
  border = DrawFrameStyle(nullptr, nullptr, design, -1);
  viewRect.bottom = viewRect.top + FontHeight(font) + 2 * border;
  visibleWidth = viewRect.right - viewRect.left - 2 * border - 5;
}

// Cuts from the end until the text is narrower than visibleWidth; a text exactly that wide loses
// its last character. The caret is not touched, so callers must put it right afterwards.
void FieldObjectC::FitToWidth() {
  // An empty text ends the cut even when there is no room at all.
  int n = Length();
  while (n > 0 && TextWidth(font, text, n) >= visibleWidth) text[--n] = '\0';
}

void FieldObjectC::CaretToEnd() {
  caret = Length();
  caretX = TextWidth(font, text);
}

// Uses the same offsets as Paint, border + 2 from the left and the font height up from the bottom,
// so the caret stands on the drawn text. With left 10, border 2 and caretX 30 it goes to x 44.
void FieldObjectC::PlaceCaret() {
  CaretPlace(*this, viewRect.left + caretX + border + 2, viewRect.bottom - FontHeight(font) - border);
}

void FieldObjectC::ShowPoint() { PostShowPoint(id_, viewRect.left + caretX, viewRect.top); }

void FieldObjectC::Repaint() { RequestRepaint(id_, *this, repaintMode); }

void FieldObjectC::MakeCaret() {
  CaretCreate(*this, FontHeight(font));
  CaretShow(*this);
  PlaceCaret();
}

// ---- set data -----------------------------------------------------------------

void FieldObjectC::SetData(Word handle, Word textPointer) {
  // The old selection indexes would point into a different text once the value is replaced.
  selStart = -1;
  SetCutCopy(false);
  // A handle takes precedence over a text pointer. With neither, the present text stays and just
  // passes through the check and the steps below again.
  if (handle != 0) {
    GlobToStr(text, static_cast<GlobalHandle>(handle), 1, static_cast<int>(sizeof text));
  } else if (textPointer != 0) {
    const char* value = reinterpret_cast<const char*>(textPointer);
    // A text that does not fit together with its terminating zero is ignored as a whole, not cut;
    // the field keeps what it had.
    if (strnlen(value, sizeof text) < sizeof text) std::strcpy(text, value);
  }
  // The answer is not used here, so a value set by command stays even when the check does not
  // accept it. The check may rewrite the text, which is why fitting and caret placement come after
  // it.
  CheckFieldOnLeave({.text = text, .capacity = sizeof text, .name = name, .format = format, .postval = postval});
  FitToWidth();
  CaretToEnd();
  if (focused != 0) PlaceCaret();
  Repaint();
  // A value that arrives during a group relay is neither relayed nor stored. Without this test the
  // fields of a group would keep setting each other.
  if (!Relaying()) {
    RelayToGroup(id_, FIELD, group, text);
    StoreValue(id_, flags, name, text);
  }
}

// ---- editing ------------------------------------------------------------------

void FieldObjectC::DeleteSelection() {
  MarkFormModified();
  const int length = Length();
  // selEnd is inclusive, hence the + 1. In "abcdef" with selStart 1 and selEnd 3, from is 1 and to
  // is 4; the move takes "ef" and the terminating zero, 3 bytes, and leaves "aef". The clamping
  // keeps the indexes inside the text if it has become shorter.
  const int from = ClampInt(selStart, 0, length);
  const int to = ClampInt(selEnd + 1, from, length);
  caret = from;
  caretX = TextWidth(font, text, from);
  std::memmove(text + from, text + to, static_cast<std::size_t>(length - to) + 1);
  selStart = selEnd = -1;
  SetCutCopy(false);
}

bool FieldObjectC::ValidateOnLeave() {
  const LeaveCheck check =
      CheckFieldOnLeave({.text = text, .capacity = sizeof text, .name = name, .format = format, .postval = postval});
  // The check may have put a different text in place. The caret keeps its index unless that now
  // lies beyond the end.
  if (check.rewritten) {
    FitToWidth();
    if (caret > Length()) CaretToEnd();
    Repaint();
  }
  return check.accepted != 0;
}

// Tab and Enter: the check decides whether the focus may go.
void FieldObjectC::LeaveByKey(bool backwards) {
  // A refused text keeps the focus here, and nothing is relayed or stored.
  if (!ValidateOnLeave()) return;
  RelayToGroup(id_, FIELD, group, text);
  StoreValue(id_, flags, name, text);
  // The focus state is cleared before the move is posted, so a CM_FOCUSLOST that follows finds
  // focused 0 and LoseFocus does not store the value a second time.
  if (focused != 0) {
    selStart = selEnd = -1;
    CaretDestroy(*this);
    ClearEditAbilities();
    focused = 0;
    Repaint();
  }
  PostFocusMove(id_, backwards);
}

// Unlike LeaveByKey this runs no check: the focus is already going, so the text is stored as it
// stands.
void FieldObjectC::LoseFocus() {
  dragging = 0;
  if (focused == 0) return;
  RelayToGroup(id_, FIELD, group, text);
  CaretDestroy(*this);
  focused = 0;
  selStart = selEnd = -1;
  ClearEditAbilities();
  Repaint();
  RelayToGroup(id_, FIELD, group, text);
  StoreValue(id_, flags, name, text);
}

void FieldObjectC::Char(Word code, Word modifiers) {
  bool changed = false, moved = false;
  if (code == kBackspace) {
    if (selStart >= 0) {
      DeleteSelection();
    } else if (caret > 0) {
      MarkFormModified();
      // The width has to be read while the character is still in the text; the move below
      // overwrites it.
      caretX -= W(caret - 1);
      std::memmove(text + caret - 1, text + caret, std::strlen(text + caret) + 1);
      --caret;
    }
    changed = moved = true;
  } else if (code == kEnter && notify.target >= 0) {
    // The record came from form data (CM_ACTION): it goes through the gate.
    PostCommandFromData(id_, notify.target, notify.cmd, notify.p1, notify.p2, notify.p3);
    return;
  } else if (code == kTab || code == kEnter) {
    // A field of type 1 ignores Tab and Enter here; only a notification target, tested above,
    // gives Enter an effect.
    if (type == 1) return;
    LeaveByKey((modifiers & KEYMOD_SHIFT) != 0);
    return;
  } else if (code < 32 || code > 255) {
    return;
  } else {
    // The filter comes before the selection is deleted, so a refused character leaves text and
    // selection as they were.
    if (FilterChar(instval, static_cast<int>(code), text) == 0) return;
    if (selStart >= 0) {
      DeleteSelection();
      changed = moved = true;
    }
    const std::int32_t w = static_cast<std::int32_t>(FontWidths(font)[code]);
    // Width is tested before length: a character that would pass the right edge beeps, one beyond
    // maxlen is dropped silently. With visibleWidth 191 and a text 186 wide, a character of width
    // 5 is still taken and one of width 6 is not.
    if (TextWidth(font, text) + w > visibleWidth) {
      Ui().MessageBeep(0);
    } else if (Length() < maxlen) {
      MarkFormModified();
      std::memmove(text + caret + 1, text + caret, std::strlen(text + caret) + 1);
      text[caret] = static_cast<char>(code);
      ++caret;
      caretX += w;
      changed = moved = true;
    }
  }
  if (changed) Repaint();
  if (moved) {
    if (focused != 0) PlaceCaret();
    ShowPoint();
  }
}

void FieldObjectC::Key(Word key, Word modifiers) {
  const bool shift = (modifiers & KEYMOD_SHIFT) != 0;
  const std::uint32_t mods = static_cast<std::uint32_t>(modifiers) & kKeyMods;
  bool changed = false, moved = false;
  // Serves Up and Down: without Shift the selection ends, and changed makes the field redraw.
  auto unselect = [&] {
    if (!shift && selStart >= 0) {
      selStart = -1;
      changed = true;
    }
  };
  const int length = Length();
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
      // Up and Down leave the field as Shift+Tab and Tab do, with the same check first; a refusal
      // keeps caret, selection and focus.
      if (!ValidateOnLeave()) break;
      RelayToGroup(id_, FIELD, group, text);
      StoreValue(id_, flags, name, text);
      unselect();
      if (focused != 0) {
        CaretDestroy(*this);
        SetCanPaste(false);
        focused = 0;
        Repaint();
      }
      PostFocusMove(id_, key == VK_UP);
      break;
    case VK_DELETE:
      // Outside the validity the key does not change the form: neither the object nor any text is
      // deleted.
      if (OutsideValidity()) break;
      if (type == 1) {
        // For type 1 the key removes the object itself, not a character. The command is posted and
        // the method returns at once, skipping the repaint and caret steps below.
        PostCommand(id_, H_CMO(), CM_DELETEOBJECT, id_, 0, 0);
        return;
      }
      if (selStart >= 0) {
        DeleteSelection();
      } else if (caret < length) {
        MarkFormModified();
        // The count includes the terminating zero: with length 5 and caret 2, three bytes move,
        // two characters and the zero.
        std::memmove(text + caret, text + caret + 1, static_cast<std::size_t>(length - caret));
      }
      changed = moved = true;
      break;
    case VK_INSERT:
      if (mods == KEYMOD_CTRL) Copy();
      else if (mods == KEYMOD_SHIFT) Paste();
      break;
    case 'C':
      // Letter keys arrive here as key codes also when they are simply typed, so without Ctrl they
      // must do nothing; the character itself comes as CM_CHAR.
      if (mods == KEYMOD_CTRL) Copy();
      break;
    case 'V':
      if (mods == KEYMOD_CTRL) Paste();
      break;
    case 'X':
      if (mods == KEYMOD_CTRL && selStart >= 0) Cut();
      break;
    case VK_F1:
      if (helpid != 0 && viewWnd != nullptr) viewWnd->SendViewCommand(VCMD_HELP, helpid);
      break;
    default: break;
  }
  // A selection whose end lies before its start selects nothing.
  if (selStart >= 0 && selEnd >= 0 && selStart > selEnd) selStart = selEnd = -1;
  if (changed) Repaint();
  if (moved) {
    if (focused != 0) PlaceCaret();
    ShowPoint();
  }
  // Key may have made or ended a selection, so the cut and copy state is brought in line with it.
  SetCutCopy(HasSelection());
}

// ---- clipboard ------------------------------------------------------------------

void FieldObjectC::Copy() {
  if (!HasSelection()) return;
  const int length = Length();
  const int from = ClampInt(selStart, 0, length);
  const int to = ClampInt(selEnd + 1, from, length);
  PutClipboardText(*this, std::string_view(text + from, static_cast<std::size_t>(to - from)));
}

void FieldObjectC::Cut() {
  if (OutsideValidity() || !HasSelection()) return;
  // Has to come before the deletion, which resets the selection indexes that Copy reads.
  Copy();
  DeleteSelection();
  if (focused != 0) PlaceCaret();
  Repaint();
}

void FieldObjectC::Paste() {
  if (OutsideValidity()) return;
  if (selStart >= 0) {
    DeleteSelection();
    if (focused != 0) PlaceCaret();
  }
  std::string clip;
  if (ClipboardText(*this, &clip)) {
    int taken = 0;
    for (const char c : clip) {
      // Skipped control characters count towards the limit as well, because the counter advances
      // before they are tested.
      if (taken++ >= FIELD_PASTE_MAX) break;
      const auto code = static_cast<unsigned char>(c);
      // Tabs, line ends and other control characters are no field text.
      if (code < 32) continue;
      // Going through CM_CHAR gives each pasted character the same filter, width and length tests
      // as a typed one. Those that fail are left out and the rest still go in.
      SendCommand(id_, id_, CM_CHAR, code, 0, 0);
    }
  }
  Repaint();
}

// ---- mouse ----------------------------------------------------------------------

std::int32_t FieldObjectC::LocalX(Word point) const {
  // While this field holds the capture, the field's left edge is taken off to get a position
  // inside it: with left 100, x 130 becomes 30. Otherwise x is used as it comes.
  std::int32_t x = PointX(point);
  if (MouseCaptured() && g_kernel->captureTarget == id_) x -= viewRect.left;
  return x;
}

// Serves both a click and CM_TAKEFOCUS. The latter passes x 0 and realClick false, which puts the
// caret at the start and begins neither a drag nor a capture.
void FieldObjectC::LeftDown(std::int32_t x, bool realClick) {
  TakeKeyboardFocus(id_);
  selStart = -1;
  if (focused == 0) {
    focused = 1;
    CaretCreate(*this, FontHeight(font));
    CaretShow(*this);
    Repaint();
  }
  caret = 0;
  caretX = 0;
  const int length = Length();
  // The caret goes before the first character whose middle lies right of x.
  while (caret < length) {
    const std::int32_t w = W(caret);
    // With border 2 and characters 8 wide, x 13 passes the first middle at 0 + 2 + 4 + 2 = 8 and
    // stops at the second at 16, so the caret goes to index 1.
    if (caretX + border + w / 2 + 2 >= x) break;
    ++caret;
    caretX += w;
  }
  PlaceCaret();
  ShowPoint();
  if (realClick) dragging = 1;
  SetCanPaste(true);
  // The capture is taken only while the button press is still the latest mouse event; after a
  // release that has already come, nothing would end it soon.
  if (realClick && LatestMouseEvent() == static_cast<std::int32_t>(MEV_LBUTTONDOWN)) CaptureMouse(id_);
}

void FieldObjectC::DragTo(std::int32_t x) {
  // The same origin as the click: the text starts border + 2 right of the
  // view left; a point left of it counts as the start of the text.
  x -= border + 2;
  if (x < 0) x = 0;
  // The drag does not move the caret, so caretX stays the anchor and the selection runs from there
  // to the mouse in either direction.
  const std::int32_t lo = caretX < x ? caretX : x;
  const std::int32_t hi = caretX < x ? x : caretX;
  selStart = selEnd = -1;
  const int length = Length();
  std::int32_t s = 0;
  for (int i = 0; i < length; ++i) {
    // s is the left edge of character i, so the character before the first edge past lo is the one
    // that contains lo. With widths of 8, caretX 8 and x 20 the edges 16 and 24 give selStart 1
    // and selEnd 2.
    if (selStart < 0 && s > lo) selStart = i - 1;
    if (selEnd < 0 && s >= hi) selEnd = i - 1;
    s += W(i);
  }
  // The mouse is past the left edge of the last character, so the selection reaches to the end.
  if (selEnd < 0 && selStart >= 0) selEnd = length - 1;
  // Covers a drag that has not left its anchor: with lo and hi both 8, selStart becomes 1 and
  // selEnd 0, which selects nothing.
  if (selStart < 0 || selEnd < 0 || selStart > selEnd) selStart = selEnd = -1;
  SetCutCopy(HasSelection());
  Repaint();
}

void FieldObjectC::DoubleClick() {
  // Ends the drag begun by the first press, otherwise the next mouse move would replace the
  // selection of the whole text.
  dragging = 0;
  if (Length() > 0) {
    selStart = 0;
    selEnd = Length() - 1;
    SetCutCopy(true);
    Repaint();
  }
}

void FieldObjectC::Mouse(Word event, Word point) {
  if ((flags & OBJF_ENABLED) == 0) return;
  switch (event) {
    case MEV_LBUTTONDOWN: LeftDown(LocalX(point), true); break;
    case MEV_LBUTTONUP:
      dragging = 0;
      ReleaseMouseIfHeldBy(id_);
      break;
    case MEV_MOVE:
      if (dragging != 0) DragTo(LocalX(point));
      break;
    case MEV_LBUTTONDBLCLK: DoubleClick(); break;
    default: break;
  }
}

// ---- named values -----------------------------------------------------------------

void FieldObjectC::GlobVarReplace() {
  if ((flags & OBJF_VARIMPORT) == 0) return;
  // Two sources are tried in order: the expanded varimp text first, then the value stored under
  // the field's name, which replaces it when the import succeeds. Neither is run through the leave
  // check or relayed to the group from here.
  if (varimp[0] != '\0') {
    ExpandVariables(id_, varimp, text, sizeof text);
    FitToWidth();
    CaretToEnd();
    Repaint();
  }
  // The value is cut to the field's maximum: maxlen 0 takes no character.
  if (ImportStoredValue(id_, name, text, sizeof text, maxlen)) {
    FitToWidth();
    CaretToEnd();
    Repaint();
  }
  if (focused != 0) PlaceCaret();
}

// ---- painting ---------------------------------------------------------------------

void FieldObjectC::PaintText(Dc& dc, std::int32_t x, std::int32_t y, ColorRef colour) {
  const int length = Length();
  if (!HasSelection()) {
    dc.TextOut(x, y, text, length);
    return;
  }
  // The text is drawn in up to three pieces, x advancing by the width of each. For "abcdef" with
  // selection 1 to 3 these are "a", "bcd" on the selection colour and "ef".
  const int from = ClampInt(selStart, 0, length);
  const int to = ClampInt(selEnd + 1, from, length);
  if (from > 0) dc.TextOut(x, y, text, from);
  x += TextWidth(font, text, from);
  dc.SetTextColor(kSelectionText);
  dc.SetBkColor(kSelectionBack);
  dc.SetBkMode(BkMode::Opaque);
  dc.TextOut(x, y, text + from, to - from);
  x += TextWidth(font, text + from, to - from);
  // Back to the normal look before the tail is drawn, or it would appear selected too.
  dc.SetBkMode(BkMode::Transparent);
  dc.SetTextColor(colour);
  if (to < length) dc.TextOut(x, y, text + to, length - to);
}

void FieldObjectC::Paint(int mode, Dc& dc) {
  if (mode == PAINT_PRINTER && (flags & OBJF_PRINT) == 0) return;
  QKernelC* k = g_kernel;
  if (k == nullptr) return;
  const bool enabled = (flags & OBJF_ENABLED) != 0;
  const FontHandle oldFont = dc.SelectFont(FontOf(font));
  const ColorRef colour = enabled ? FontColour(font) : kGreyText;
  const ColorRef oldColour = dc.SetTextColor(colour);
  PenHandle oldPen;
  BrushHandle oldBrush;
  bool selected = false, penSelected = false;
  // With OBJF_ERASE set, background, frame and printed underline are all left out and just the
  // text is drawn.
  if ((flags & OBJF_ERASE) == 0) {
    if (mode == PAINT_SCREEN || mode == PAINT_DESIGN) {
      if (enabled) {
        BrushHandle brush = k->whiteBrush;
        if (type == 1 && focused == 0) brush = k->grayBrush;
        oldBrush = dc.SelectBrush(brush);
        oldPen = dc.SelectPen(k->whitePen);
      } else {
        oldBrush = dc.SelectBrush(k->grayBrush);  // the pen stays as it is
      }
      selected = true;
      // Records what was really selected, so that the end of Paint puts back only those objects; a
      // disabled field selects a brush but no pen.
      penSelected = enabled;
      if (type != 1) {
        const int drawn = DrawFrameStyle(&dc, &viewRect, design, FieldFrameVariant(focused != 0, mustfill, text));
        // The frame actually drawn decides the border, which the inner rectangle, the text
        // position and later caret placements then use.
        if (drawn > 0) border = drawn;
        dc.Rectangle(viewRect.left + border, viewRect.top + border, viewRect.right - border, viewRect.bottom - border);
      }
    } else if (mode == PAINT_PRINTER && linew > 0) {
      // Widths count from 1 and the pens from 0, so linew 3 draws with blackPens[2].
      const PenHandle before = dc.SelectPen(k->blackPens[ClampInt(linew, 1, BLACK_PEN_COUNT) - 1]);
      dc.MoveTo(viewRect.left, viewRect.bottom);
      dc.LineTo(viewRect.right, viewRect.bottom);
      dc.SelectPen(before);
    }
  }
  const BkMode oldMode = dc.SetBkMode(BkMode::Transparent);
  const std::int32_t y = viewRect.bottom - FontHeight(font) - border;
  // Type 2 is right-aligned only without the focus. While it is being edited the text starts at
  // the left, where PlaceCaret and LeftDown reckon from.
  if (type == 2 && focused == 0) {
    dc.TextOut(viewRect.right - border - 2 - TextWidth(font, text), y, text, Length());
  } else {
    PaintText(dc, viewRect.left + border + 2, y, colour);
  }
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldColour);
  dc.SelectFont(oldFont);
  if (penSelected) dc.SelectPen(oldPen);
  if (selected) dc.SelectBrush(oldBrush);
}

// ---- commands ---------------------------------------------------------------------

Word FieldObjectC::Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) {
  id_ = selfId;
  switch (cmd) {
    case CM_AFTERLOAD:
      RelayToGroup(id_, FIELD, group, text);
      return RC_DONE;
    case CM_ACTION:
      // Both forms name the target in p2 for Char to use on Enter. The first sends p3 on as the
      // first parameter; the second sends 3000 there and p3 as the last.
      if (p1 == FIELD_ACTION_NOTIFY) notify = Notify{p2, CM_ACTION, p3, 0, 0};
      else if (p1 == FIELD_ACTION_NOTIFY_3000) notify = Notify{p2, CM_ACTION, 3000, 0, p3};
      return RC_DONE;
    case CM_DESTRUCT:
      ReleaseMouseIfHeldBy(id_);
      dragging = 0;
      if (focused != 0) {
        // Text typed since the focus came has not been stored yet, so it is saved before the
        // object goes.
        StoreValue(id_, flags, name, text);
        GiveUpKeyboardFocus(id_);
        CaretDestroy(*this);
        ClearEditAbilities();
        focused = 0;
      }
      return RC_DONE;
    case CM_GETDATA: return static_cast<Word>(StrToGlob(text));
    case CM_SETDATA:
      SetData(p1, p2);
      return RC_DONE;
    case CM_CANFOCUS: return (type == 1 || (flags & OBJF_NOFOCUS) != 0) ? 0 : 1;
    case CM_TAKEFOCUS:
      // A field that already has the focus keeps its caret; LeftDown would set it back to the
      // start.
      if (focused == 0) LeftDown(0, false);
      return RC_DONE;
    case CM_COMMIT:
      if (focused != 0) RelayToGroup(id_, FIELD, group, text);
      return RC_DONE;
    case CM_RESET:
      // The pointer must be non-zero, because SetData(0, 0) would leave the text as it is.
      SetData(0, reinterpret_cast<Word>(""));
      return RC_DONE;
    case CM_MOUSE:
      Mouse(p1, p2);
      return RC_DONE;
    case CM_SETDESIGN:
      design = static_cast<std::int32_t>(p1);
      Repaint();
      return RC_DONE;
    case CM_PAINT:
      if (p2 != 0) Paint(static_cast<int>(p1), *reinterpret_cast<Dc*>(p2));
      return RC_DONE;
    case CM_SCROLLED:
      if (focused != 0) PlaceCaret();
      return RC_DONE;
    case CM_CHAR:
      Char(p1, p2);
      return RC_DONE;
    case CM_FOCUSLOST:
      LoseFocus();
      return RC_DONE;
    case CM_KEYDOWN:
      Key(p1, p2);
      return RC_DONE;
    case CM_ZOOM:
      // The order matters: the new rectangle and font widths come first, then caretX from them,
      // then the caret itself, whose height depends on the font too.
      Geometry();
      CaretToEnd();
      if (focused != 0) MakeCaret();
      Repaint();
      return RC_DONE;
    case CM_GETPOS:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = pageRect;
      return RC_DONE;
    case CM_SETPOS:
      if (p2 == 0) return RC_DONE;
      // Must run before pageRect changes, while the old place is still known.
      InvalidateOldPlace(*this);
      pageRect = *reinterpret_cast<const Rect32*>(p2);
      Geometry();
      Repaint();
      CaretToEnd();
      if (focused != 0) MakeCaret();
      Repaint();
      return RC_DONE;
    case CM_GETRECT:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = viewRect;
      return RC_DONE;
    case CM_GETFLAGS: return static_cast<Word>(flags);
    case CM_SETFLAGS:
      flags = static_cast<std::uint32_t>(p1);
      repaintMode = RepaintModeOf(flags);
      return RC_DONE;
    case CM_VALUECHANGED:
      // Group 0 means no group. The value takes the normal set-data path, where Relaying() keeps
      // it from being sent round again.
      if (group != 0 && p1 == group) SendCommand(id_, id_, CM_SETDATA, 0, p2, 0);
      return RC_DONE;
    case CM_MOUSELEAVE:
      // With the mouse captured a drag goes on outside the field; without it the drag is dropped
      // together with its selection.
      if (dragging != 0 && !MouseCaptured()) {
        dragging = 0;
        selStart = selEnd = -1;
        SetCutCopy(false);
        Repaint();
      }
      return RC_DONE;
    case CM_ACTIVATE:
      // Only the caret and the paste state follow the activation. focused stays set on
      // deactivation, so a later activation can bring the caret back.
      if (focused == 0) return RC_DONE;
      if (p1 == 1) {
        SetCanPaste(true);
        MakeCaret();
      } else if (p1 == 0) {
        SetCanPaste(false);
        CaretDestroy(*this);
      }
      return RC_DONE;
    case CM_GLOBVARREPLACE:
      GlobVarReplace();
      return RC_DONE;
    case CM_GETKIND: return FIELD;
    case CM_STOREVARS:
      StoreValue(id_, flags, name, text);
      return RC_DONE;
    case CM_GETTEXTLEN: return Length();
    case CM_GETPROPERTY: return p1 == TAG_HELPID ? helpid : RC_DONE;
    case CM_GETCLIPCAPS: {
      // Outside the validity a selection may still be copied, but neither cut nor paste is
      // offered.
      if (OutsideValidity()) return selStart >= 0 ? CLIP_COPY : 0;
      Word caps = selStart >= 0 ? (CLIP_COPY | CLIP_CUT) : 0;
      if (focused != 0 && ClipboardHasText(*this)) caps |= CLIP_PASTE;
      return caps;
    }
    case CM_CLIPBOARD:
      if (p1 == CLIP_COPY) Copy();
      else if (p1 == CLIP_CUT) Cut();
      else if (p1 == CLIP_PASTE) Paste();
      return RC_DONE;
    case CM_GETFONT: return font;
    case CM_SETFONT:
      selStart = selEnd = -1;
      SetCutCopy(false);
      font = ClampedFont(static_cast<long>(p1));
      // Comes before the new bottom is computed, so that the area of a taller old font is covered
      // as well. A wider font may then cut the text in FitToWidth.
      InvalidateOldPlace(*this);
      viewRect.bottom = viewRect.top + FontHeight(font) + 2 * border;
      FitToWidth();
      CaretToEnd();
      if (focused != 0) MakeCaret();
      Repaint();
      return RC_DONE;
    case CM_CHECKMANDATORY: return CheckMandatory(mustfill, text);
    case CM_SETMUSTFILL: {
      const std::int32_t old = mustfill;
      mustfill = static_cast<std::int32_t>(p1);
      if (MustFillChangeRepaints(old, mustfill)) Repaint();
      return RC_DONE;
    }
    case CM_GETMUSTFILL: return mustfill;
    default: return RC_UNKNOWN;
  }
}

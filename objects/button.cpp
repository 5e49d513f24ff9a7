/*
 * Runs a labelled push button: a click or the Enter key posts the command held as text in cmds1,
 * and a click on a type 1 button opens a document instead. ParseCommand turns that text into
 * command, in Init and again on CM_AFTERLOAD, and must have run before PostOwnCommand sends it.
 * Click, Char, TakeFocus and several cases of Receive change state and focused, the two values
 * from which Paint picks the frame and the offset of the label.
 */
#include "objects/button.h"

#include <cstring>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_frames.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "kernel/text_fit.h"
#include "platform/desktop.h"
#include "platform/draw_dc.h"
#include "platform/global_memory.h"

namespace {

constexpr Word kTab = 9, kEnter = 13;
constexpr ColorRef kGreyText = Rgb(128, 128, 128);

}  // namespace

std::span<const PropertyDesc<ButtonObjectC>> ButtonObjectC::PropertyTable() {
  using P = Prop<ButtonObjectC>;
  using C = ObjectProps<ButtonObjectC>;
  static constexpr PropertyDesc<ButtonObjectC> kTable[] = {
      C::Type(),
      C::Pane(),
      C::Name(),
      C::Flags(),
      C::PageRect(),
      P::S4<&ButtonObjectC::font>(TAG_FONT, 0).Range(0, FONT_LIST_MAX - 1).Attr(),
      P::S4<&ButtonObjectC::font1>(TAG_BUTTON_FONT1, 0).Attr(),
      P::String<&ButtonObjectC::cmds1>(TAG_BUTTON_CMDS1).Attr(),
      P::S4<&ButtonObjectC::design>(TAG_DESIGN, 0).Attr(),
      P::Text<&ButtonObjectC::labelData>(TAG_BUTTON_LABEL).Attr(),
      P::String<&ButtonObjectC::document>(TAG_BUTTON_DOCUMENT).Attr(),
  };
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

std::span<const std::uint16_t> ButtonObjectC::XmlOrder() {
  static constexpr std::uint16_t kOrder[] = {
      TAG_OBJECT_PANE,  TAG_OBJECT_NAME, TAG_OBJECT_RECT,    TAG_OBJECT_TYPE,     TAG_OBJECT_FLAGS, TAG_FONT,
      TAG_BUTTON_FONT1, TAG_BUTTON_CMDS1, TAG_DESIGN,        TAG_BUTTON_LABEL,    TAG_BUTTON_DOCUMENT,
  };
  return kOrder;
}

ButtonObjectC::~ButtonObjectC() {
  if (labelData != 0) GmFree(labelData, HandleKind::Text);
}

void ButtonObjectC::Init(Word id, const InputRecord& record) {
  // Init may run again on a live button. A focus held under the old id has to be given up before
  // id_ is overwritten.
  if (id_ >= 0 && focused != 0) GiveUpKeyboardFocus(id_);
  id_ = id;
  // Reading frees the label data an earlier Init left.
  ReadProperties(record);
  font = ClampedFont(font);
  focused = 0;
  state = BUTTON_NORMAL;
  label[0] = '\0';
  // Only a copy goes into label; labelData stays with the object until the destructor or the next
  // reading frees it.
  if (labelData != 0) GlobToStr(label, labelData, 0, static_cast<int>(sizeof label));
  // strcpy checks no size, so BUTTON_DEFAULT_LABEL must fit into label. After Init the label is
  // never empty; only SetLabel can make it so.
  if (label[0] == '\0') std::strcpy(label, BUTTON_DEFAULT_LABEL);
  ZoomRect(&viewRect, &pageRect);
  RequestRepaint(id_, *this, REPAINT_PAINT);
  mouseWord = BUTTON_MOUSE_WORD;
  ParseCommand();
}

bool ButtonObjectC::CanFocus() const {
  // The inactive state and the enabled flag are separate: CM_ACTION changes the first, CM_ENABLE
  // and CM_DISABLE the second, and either one can rule out the focus.
  return state != BUTTON_INACTIVE && (flags & OBJF_NOFOCUS) == 0 && Enabled();
}

void ButtonObjectC::Repaint(Word mode) { RequestRepaint(id_, *this, mode); }

void ButtonObjectC::ParseCommand() { ParseCommandString(cmds1, sizeof cmds1, &command); }

void ButtonObjectC::PostOwnCommand() {
  // The command text is form data, so it takes the gated way: a non-zero parameter that the target
  // reads as a pointer stops the command.
  PostCommandFromData(id_, command.target, command.cmd, command.p1, command.p2, command.p3);
}

void ButtonObjectC::SetLabel(Word handle, Word textPointer) {
  // The handle wins when both are given. With neither, the label stays and only the repaint is
  // requested.
  if (handle != 0) {
    GlobToStr(label, static_cast<GlobalHandle>(handle), 1, static_cast<int>(sizeof label));
  } else if (textPointer != 0) {
    const char* text = reinterpret_cast<const char*>(textPointer);
    // Stopping at one less than the buffer size leaves room for the end mark and never reads
    // further into a longer text.
    const std::size_t n = strnlen(text, sizeof label - 1);
    std::memcpy(label, text, n);
    label[n] = '\0';
  }
  Repaint(REPAINT_PAINT_ERASE);
}

void ButtonObjectC::Click(Word event) {
  if (!Enabled()) return;
  if (event == MEV_LBUTTONDOWN) {
    if (state == BUTTON_INACTIVE) return;
    Repaint();
    state = BUTTON_PRESSED;
  } else if (event == MEV_LBUTTONUP) {
    if (state == BUTTON_INACTIVE) return;
    Repaint();
    // Other types run no action of their own, but a button with a name still raises the script
    // event below.
    if (type == 0) {
      PostOwnCommand();
    } else if (type == 1) {
      // The desktop opener checks the name and refuses with a message.
      ViewWindow* view = ViewOf(*this);
      OpenDocument(view, document);
    }
    state = BUTTON_NORMAL;
    if (name[0] != '\0') RaiseScriptEvent("SysOnClicked", name);
  }
}

void ButtonObjectC::TakeFocus() {
  if (focused != 0) return;
  // CM_SETFOCUS first: the keyboard handler tells the previous holder, which
  // may be this button itself, that it lost the focus.
  TakeKeyboardFocus(id_);
  // Set only after TakeKeyboardFocus, because a CM_FOCUSLOST that reaches this button during that
  // call would clear it again.
  focused = 1;
  Repaint();
  PostShowPoint(id_, viewRect.left, viewRect.top);
}

void ButtonObjectC::Char(Word code, Word modifiers) {
  if (focused == 0) return;
  if (code == kTab) {
    // Cleared before the move is posted, so a CM_FOCUSLOST that follows finds 0 and asks for no
    // second repaint.
    focused = 0;
    Repaint();
    PostFocusMove(id_, (modifiers & KEYMOD_SHIFT) != 0);
  } else if (code == kEnter) {
    // Enter posts the command whatever the type, without a pressed state and without the script
    // event of a click.
    if (state != BUTTON_INACTIVE && Enabled()) PostOwnCommand();
  }
}

void ButtonObjectC::Paint(int mode, Dc& dc) {
  if (g_kernel == nullptr) return;
  if (mode == PAINT_PRINTER && (flags & OBJF_PRINT) == 0) return;
  const QKernelC& k = *g_kernel;
  if (mode == PAINT_DESIGN) DrawDesignOutline(dc, viewRect);
  const Rect32& r = viewRect;
  const FontHandle oldFont = dc.SelectFont(FontOf(font));
  dc.SetTextColor(Enabled() ? FontColour(font) : kGreyText);
  int b = 0;
  if ((flags & OBJF_ERASE) == 0 && mode != PAINT_PRINTER) {
    const BrushHandle oldBrush = dc.SelectBrush(k.grayBrush);
    const PenHandle oldPen = dc.SelectPen(k.grayPen);
    // An inactive or unlabelled button is drawn as a bare rectangle, and Paint returns before it
    // gets to the label.
    const bool plain = state == BUTTON_INACTIVE || label[0] == '\0';
    if (plain) {
      dc.Rectangle(r.left, r.top, r.right, r.bottom);
    } else {
      const bool pressed = state == BUTTON_PRESSED;
      // Focus adds 2 and not being pressed adds 1: pressed is 0, normal 1, pressed with focus 2,
      // normal with focus 3.
      const int variant = focused != 0 ? (pressed ? 2 : 3) : (pressed ? 0 : 1);
      b = DrawFrameStyle(&dc, &r, design, variant);
      dc.Rectangle(r.left + b, r.top + b, r.right - b, r.bottom - b);
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    if (plain) {
      // This early return needs its own restore, since the one at the end of the method is not
      // reached.
      dc.SelectFont(oldFont);
      return;
    }
  } else {
    // Printing, or no background of its own: the label keeps the inset the
    // frame of its design would take, so it stands where it stands on screen.
    b = DrawFrameStyle(nullptr, nullptr, design, -1);
  }
  dc.SetBkMode(BkMode::Transparent);
  // Any state but normal moves the label one unit right and down. That includes an inactive
  // button, whose label gets this far when printing or with OBJF_ERASE set.
  const int shift = state == BUTTON_NORMAL ? 0 : 1;
  const std::int32_t x = r.left + b + 3 + shift;
  // Centres the line of text in the height: top 10, bottom 40 and font height 16 give 17.
  const std::int32_t y = (r.top + r.bottom - FontHeight(font)) / 2 + shift;
  // In a button 100 wide with b = 2 the text has 92 units from x = 5, so it ends at 97, one unit
  // before the inner edge of the frame. A shorter label is centred within that space.
  TextOutFitted(dc, x, y, r.right - r.left - 2 * b - 4, ClampedFont(font), label, 1);
  dc.SelectFont(oldFont);
}

Word ButtonObjectC::Receive(Word self, Word cmd, Word p1, Word p2, Word p3) {
  (void)p3;
  id_ = self;
  switch (cmd) {
    case CM_AFTERLOAD:
      ParseCommand();
      return RC_DONE;
    case CM_ACTION: {
      // An unknown p1 leaves next equal to state, so nothing changes and no repaint is requested.
      std::int32_t next = state;
      if (p1 == BUTTON_ACTION_INACTIVE) next = BUTTON_INACTIVE;
      else if (p1 == BUTTON_ACTION_NORMAL) next = BUTTON_NORMAL;
      else if (p1 == BUTTON_ACTION_PRESSED) next = BUTTON_PRESSED;
      if (next != state) {
        state = next;
        Repaint();
      }
      return RC_DONE;
    }
    case CM_DESTRUCT:
      if (focused != 0) {
        GiveUpKeyboardFocus(id_);
        focused = 0;
      }
      return RC_DONE;
    case CM_GETDATA: return static_cast<Word>(StrToGlob(label));
    case CM_SETDATA:
      SetLabel(p1, p2);
      return RC_DONE;
    case CM_CANFOCUS: return CanFocus() ? 1 : 0;
    case CM_TAKEFOCUS:
      TakeFocus();
      return RC_DONE;
    case CM_MOUSE:
      Click(p1);
      return RC_DONE;
    case CM_SETDESIGN:
      design = static_cast<std::int32_t>(p1);
      Repaint();
      return RC_DONE;
    case CM_PAINT:
      if (p2 != 0) Paint(static_cast<int>(p1), *reinterpret_cast<Dc*>(p2));
      return RC_DONE;
    case CM_CHAR:
      Char(p1, p2);
      return RC_DONE;
    case CM_FOCUSLOST:
      if (focused != 0) {
        focused = 0;
        Repaint();
      }
      return RC_DONE;
    case CM_ZOOM:
      ZoomRect(&viewRect, &pageRect);
      return RC_DONE;
    case CM_GETPOS:
    case CM_SETPOS:
    case CM_GETRECT:
      // The handler works on the button's own rectangles and flags through these pointers; its
      // answer is not passed on.
      DefaultCommandHandler(self, cmd, p1, p2, &viewRect, &pageRect, &flags, 0, BUTTON);
      return RC_DONE;
    case CM_GETFLAGS: return static_cast<Word>(flags);
    case CM_SETFLAGS:
      flags = static_cast<std::uint32_t>(p1);
      // Answers whether the button can take the focus under the flags just set.
      return CanFocus() ? 1 : 0;
    case CM_MOUSELEAVE:
      // The posted release takes the same path as a real one: Click puts the state back to normal
      // and also runs the button's action.
      if (state == BUTTON_PRESSED) PostCommand(id_, id_, CM_MOUSE, MEV_LBUTTONUP, 0, 0);
      return RC_DONE;
    case CM_GETKIND: return BUTTON;
    case CM_ENABLE:
      // state is not touched, so a button made inactive through CM_ACTION stays inactive after
      // being enabled.
      flags |= OBJF_ENABLED;
      mouseWord = BUTTON_MOUSE_WORD;
      Repaint(REPAINT_PAINT_ERASE);
      return RC_DONE;
    case CM_DISABLE:
      flags &= ~OBJF_ENABLED;
      mouseWord = 0;
      Repaint(REPAINT_PAINT_ERASE);
      return RC_DONE;
    // Unlisted commands also answer RC_DONE, so a sender cannot tell from the answer that nothing
    // was done.
    default: return RC_DONE;
  }
}

/*
 * Runs the check box: commands enter through Receive, which brings id_ up to date and passes each
 * on to its handler. Handlers ask for a repaint instead of drawing; the picture is made when
 * CM_PAINT arrives. A changed state goes to the value group through RelayGroup and to the
 * named-value store through StoreState, and a relayed value comes back in through CM_VALUECHANGED
 * and SetData. The command strings are parsed ahead of use, so Click can post them as they are.
 */
#include "objects/check_box.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_frames.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/draw_dc.h"
#include "platform/view_window.h"
#include "platform/virtual_keys.h"

namespace {

constexpr Word kTab = 9, kEnter = 13, kSpace = 32;

// The number at the start of text as atoi reads it (blanks, sign, digits),
// held within the 32-bit range; 0 for a text that is no number.
std::int32_t ReadDecimal(const char* text) {
  if (text == nullptr) return 0;
  errno = 0;
  // strtoll stops at the long long limits, so even a number of thirty digits ends at INT32_MIN or
  // INT32_MAX below instead of wrapping in the cast.
  const long long v = std::strtoll(text, nullptr, 10);
  if (v < INT32_MIN) return INT32_MIN;
  if (v > INT32_MAX) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

// A parsed command string of the form, posted through the pointer gate.
void PostCommandString(Word id, const CommandRec& c) {
  PostCommandFromData(id, c.target, c.cmd, c.p1, c.p2, c.p3);
}

}  // namespace

StateText FormatState(std::int32_t state) {
  StateText t;
  // The longest result, "-2147483648", has 11 characters and fills the 12 bytes exactly with its
  // terminator.
  std::snprintf(t.text, sizeof t.text, "%d", static_cast<int>(state));
  return t;
}

std::span<const PropertyDesc<CheckBoxObjectC>> CheckBoxObjectC::PropertyTable() {
  using P = Prop<CheckBoxObjectC>;
  using C = ObjectProps<CheckBoxObjectC>;
  static constexpr PropertyDesc<CheckBoxObjectC> kTable[] = {
      C::PageRect(),
      C::Type(),
      C::Pane(),
      C::Name(),
      C::Flags(),
      P::S4<&CheckBoxObjectC::design>(TAG_DESIGN, 0).Attr(),
      P::S4<&CheckBoxObjectC::state>(TAG_ONOFF, 0).Attr(),
      P::S4<&CheckBoxObjectC::group>(TAG_GROUP, 0).Attr(),
      P::String<&CheckBoxObjectC::cmds1>(TAG_CMDS1).Attr(),
      P::String<&CheckBoxObjectC::cmds2>(TAG_CMDS2).Attr(),
      P::S4<&CheckBoxObjectC::helpid>(TAG_HELPID, 0).Attr(),
      P::String<&CheckBoxObjectC::varimp>(TAG_VARIMP).Attr(),
      P::S4<&CheckBoxObjectC::exclusive>(TAG_EXCLUSIVE, 0).Attr(),
  };
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

// Holds the same tags as PropertyTable in an order of its own, so a new property has to be entered
// in both.
std::span<const std::uint16_t> CheckBoxObjectC::XmlOrder() {
  static constexpr std::uint16_t kOrder[] = {
      TAG_OBJECT_PANE, TAG_OBJECT_NAME, TAG_OBJECT_RECT, TAG_OBJECT_TYPE, TAG_OBJECT_FLAGS,
      TAG_DESIGN,      TAG_ONOFF,       TAG_GROUP,       TAG_CMDS1,       TAG_CMDS2,
      TAG_HELPID,      TAG_VARIMP,      TAG_EXCLUSIVE,
  };
  return kOrder;
}

void CheckBoxObjectC::Init(Word id, const InputRecord& record) {
  // A second Init on a live box gives up the focus its life took.
  if (id_ >= 0 && focused != 0) GiveUpKeyboardFocus(id_);
  // Set only now, because giving up the focus above needs the id of the former life.
  id_ = id;
  ReadProperties(record);
  // focused and secondOnOff have no row in PropertyTable, so a second Init has to clear them by
  // hand.
  focused = 0;
  secondOnOff = 0;
  ZoomRect(&viewRect, &pageRect);
  mouseWord = CHECKBOX_MOUSE_WORD;
  // Parsed here too, so that a box made outside a load (an editor copy) never
  // posts an unparsed command; CM_AFTERLOAD parses again once every name of
  // the form exists.
  ParseCommands();
  RequestRepaint(id_, *this, REPAINT_PAINT);
}

bool CheckBoxObjectC::CanFocus() const {
  return (flags & OBJF_ENABLED) != 0 && (flags & OBJF_NOFOCUS) == 0;
}

void CheckBoxObjectC::Repaint() { RequestRepaint(id_, *this, REPAINT_PAINT); }

void CheckBoxObjectC::ParseCommands() {
  ParseCommandString(cmds1, sizeof cmds1, &command1);
  ParseCommandString(cmds2, sizeof cmds2, &command2);
}

// A plain box hands its state on; an exclusive one only while it is on, and
// then "0", so that every other box of the radio group goes off.
void CheckBoxObjectC::RelayGroup() {
  // Group 0 means that the box belongs to no group.
  if (group == 0) return;
  if (exclusive == 0) {
    RelayToGroup(id_, CHECKBOX, group, FormatState(state).text);
  } else if (On()) {
    RelayToGroup(id_, CHECKBOX, group, "0");
  }
}

void CheckBoxObjectC::StoreState() { StoreValue(id_, flags, name, FormatState(state).text); }

// Takes a new state from a text. The handle wins over the pointer; with neither, the old state
// stays but is still stored and painted.
void CheckBoxObjectC::SetData(Word handle, Word textPointer) {
  if (handle != 0) {
    ObjectWorkText work;
    GlobToStr(work.text, static_cast<GlobalHandle>(handle), 1, static_cast<int>(sizeof work.text));
    state = ReadDecimal(work.text);
  } else if (textPointer != 0) {
    state = ReadDecimal(reinterpret_cast<const char*>(textPointer));
  }
  StoreState();
  Repaint();
  // A box reached by a running relay does not relay again, which keeps a value from circling in
  // the group.
  if (!Relaying()) RelayGroup();
}

// Switches on the left button going down. The state is flipped before it is relayed, stored and
// tested for the commands, so all of them work with the new value; the script event comes last.
void CheckBoxObjectC::Click(Word event) {
  if ((flags & OBJF_ENABLED) == 0) return;
  MarkFormModified();
  if (event != MEV_LBUTTONDOWN) return;
  if (focused == 0) {
    TakeKeyboardFocus(id_);
    focused = 1;
  }
  // Any nonzero state counts as on: a 5 becomes 0 here, and the next click makes it 1.
  state = On() ? 0 : 1;
  RelayGroup();
  StoreState();
  if (On() && cmds1[0] != '\0') PostCommandString(id_, command1);
  // With secondOnOff 0 the second command follows the first on switching on. Otherwise it goes out
  // on switching off, so a box with both strings posts one command for each direction.
  if (cmds2[0] != '\0' && ((secondOnOff == 0 && On()) || (secondOnOff != 0 && !On()))) {
    PostCommandString(id_, command2);
  }
  Repaint();
  RaiseScriptEvent("SysOnClicked", name);
}

void CheckBoxObjectC::TakeFocus() {
  if (focused != 0) return;
  // The keyboard handler tells the previous holder that it lost the focus,
  // which may be this box itself (after a Tab that came back to it): the
  // flag is set only afterwards, so the box keeps showing the focus it holds.
  TakeKeyboardFocus(id_);
  focused = 1;
  Repaint();
  PostShowPoint(id_, viewRect.left, viewRect.top);
}

// Changes only the box's own flag and look. A caller that wants the keyboard to go elsewhere posts
// the focus move itself.
void CheckBoxObjectC::DropFocusLook() {
  if (focused == 0) return;
  focused = 0;
  Repaint();
}

void CheckBoxObjectC::Char(Word code, Word modifiers) {
  if (code == kTab || code == kEnter) {
    DropFocusLook();
    PostFocusMove(id_, (modifiers & KEYMOD_SHIFT) != 0);
  } else if (code == kSpace) {
    // Posted to itself as a left press, so the space bar takes the same way through Click as the
    // mouse, including its test for an enabled box.
    PostCommand(id_, id_, CM_MOUSE, MEV_LBUTTONDOWN, 0, 0);
  }
}

void CheckBoxObjectC::Key(Word key) {
  if (key == VK_UP || key == VK_DOWN) {
    DropFocusLook();
    PostFocusMove(id_, key == VK_UP);
  } else if (key == VK_F1 && helpid != 0) {
    ViewWindow* view = ViewOf(*this);
    if (view != nullptr) view->SendViewCommand(VCMD_HELP, helpid);
  }
}

// Fills the state from named values. The expanded varimp text comes first and is reduced to 0 or
// 1; a value stored under the box's name comes second, wins and keeps its number. A "7" from
// varimp gives 1, a stored "7" gives 7.
void CheckBoxObjectC::GlobVarReplace() {
  if ((flags & OBJF_VARIMPORT) == 0) return;
  if (varimp[0] != '\0') {
    ObjectWorkText work;
    ExpandVariables(id_, varimp, work.text, sizeof work.text);
    state = ReadDecimal(work.text) != 0 ? 1 : 0;
    Repaint();
  }
  if (name[0] != '\0') {
    // The stored text goes into a work text of its own, never into a text
    // of the box.
    ObjectWorkText work;
    if (ImportStoredValue(id_, name, work.text, sizeof work.text, CHECKBOX_IMPORT_MAX)) {
      state = ReadDecimal(work.text);
    }
    Repaint();
  }
}

void CheckBoxObjectC::Paint(int mode, Dc& dc) {
  if (g_kernel == nullptr) return;
  if (mode == PAINT_PRINTER && (flags & OBJF_PRINT) == 0) return;
  const QKernelC& k = *g_kernel;
  const Rect32& r = viewRect;
  // The first selections return the caller's pen and brush, which the last two lines put back; a
  // return added in between would leave the box's own selected.
  const PenHandle oldPen = dc.SelectPen(k.blackPens[0]);
  const BrushHandle oldBrush = dc.SelectBrush(k.whiteBrush);
  const PenHandle thick = k.blackPens[1];
  if (mode == PAINT_PRINTER) {
    if (type == 0) {
      dc.Rectangle(r.left, r.top, r.right, r.bottom);
    } else if (type == 1) {
      dc.SelectPen(thick);
      dc.Ellipse(r.left, r.top, r.right, r.bottom);
    }
    if (On()) {
      dc.SelectPen(thick);
      dc.MoveTo(r.left + 1, r.top + 1);
      dc.LineTo(r.right - 1, r.bottom - 1);
      dc.MoveTo(r.left + 1, r.bottom - 1);
      dc.LineTo(r.right - 1, r.top + 1);
    }
  } else {
    dc.SelectBrush(k.formBrush);
    dc.SelectPen(k.formPen);
    // Fills the whole rectangle first, so that the corners around a circle, or a type without a
    // box, do not keep the previous picture.
    dc.Rectangle(r.left, r.top, r.right, r.bottom);
    dc.SelectBrush(focused != 0 ? k.whiteBrush : k.formBrush);
    // The frame width, by which the cross is moved inwards. It stays 0 for disabled and round
    // boxes. With b = 2 and a box from 0 to 20 the strokes run from 3 to 16.
    int b = 0;
    if (type == 0 || type == 2) {
      dc.SelectPen(k.blackPens[0]);
      if ((flags & OBJF_ENABLED) != 0) {
        dc.SelectBrush(k.whiteBrush);
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
        b = DrawFrameStyle(&dc, &r, design, focused != 0 ? 0 : 1);
      } else {
        dc.SelectBrush(k.formBrush);
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
      }
    } else if (type == 1) {
      dc.SelectBrush(k.whiteBrush);
      dc.SelectPen(thick);
      dc.Ellipse(r.left, r.top, r.right, r.bottom);
      // Focus shows on a round box as a second ring, one unit inside the thick one.
      if (focused != 0) {
        dc.SelectPen(k.formPen);
        dc.Ellipse(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
      }
    }
    if (On()) {
      dc.SelectPen(thick);
      dc.MoveTo(r.left + b + 1, r.top + b + 1);
      dc.LineTo(r.right - b - 2, r.bottom - b - 2);
      dc.MoveTo(r.left + b + 1, r.bottom - b - 2);
      dc.LineTo(r.right - b - 2, r.top + b + 1);
    }
  }
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
}

Word CheckBoxObjectC::Receive(Word self, Word cmd, Word p1, Word p2, Word p3) {
  (void)p3;
  // The handlers use id_ and get no id of their own, so it has to be set before any of them runs.
  id_ = self;
  switch (cmd) {
    case CM_AFTERLOAD:
      ParseCommands();
      return RC_DONE;
    case CM_ACTION:
      if (p1 == CHECKBOX_ACTION_STATE) return state;
      if (p1 == CHECKBOX_ACTION_SET) {
        // Relays and repaints but does not store; the value reaches the store with the next
        // StoreState, for instance on CM_STOREVARS.
        state = static_cast<std::int32_t>(p2);
        RelayGroup();
        Repaint();
      } else if (p1 == CHECKBOX_ACTION_SECOND_OFF) {
        secondOnOff = static_cast<std::int32_t>(p2);
      }
      return RC_DONE;
    case CM_DESTRUCT:
      // Keys must not go on being sent to an id whose box is going away.
      if (focused != 0) {
        GiveUpKeyboardFocus(id_);
        focused = 0;
      }
      return RC_DONE;
    case CM_GETDATA: return static_cast<Word>(StrToGlob(FormatState(state).text));
    case CM_SETDATA:
      SetData(p1, p2);
      return RC_DONE;
    case CM_CANFOCUS: return CanFocus() ? 1 : 0;
    case CM_TAKEFOCUS:
      TakeFocus();
      return RC_DONE;
    case CM_COMMIT:
      if (focused != 0 && group != 0) RelayGroup();
      return RC_DONE;
    case CM_RESET:
      state = 0;
      Repaint();
      StoreState();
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
      DropFocusLook();
      return RC_DONE;
    case CM_KEYDOWN:
      Key(p1);
      return RC_DONE;
    case CM_ZOOM:
      ZoomRect(&viewRect, &pageRect);
      return RC_DONE;
    case CM_GETPOS:
    case CM_SETPOS:
    case CM_GETRECT:
      DefaultCommandHandler(self, cmd, p1, p2, &viewRect, &pageRect, &flags, 0, CHECKBOX);
      return RC_DONE;
    case CM_GETFLAGS: return static_cast<Word>(flags);
    case CM_SETFLAGS:
      flags = static_cast<std::uint32_t>(p1);
      // Tells the sender at once whether the box can take the focus under the new flags.
      return CanFocus() ? 1 : 0;
    case CM_VALUECHANGED:
      // p1 is the group whose value changed, p2 the address of the text. Testing for group 0 keeps
      // a box without a group from reacting to a p1 of 0.
      if (group != 0 && p1 == group) SetData(0, p2);
      return RC_DONE;
    case CM_GLOBVARREPLACE:
      GlobVarReplace();
      return RC_DONE;
    case CM_GETKIND: return CHECKBOX;
    case CM_STOREVARS:
      StoreState();
      return RC_DONE;
    case CM_GETPROPERTY: return p1 == TAG_HELPID ? helpid : RC_DONE;
    default: return RC_DONE;
  }
}

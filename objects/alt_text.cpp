/*
 * Receive turns bus commands into changes of the shown index, the data text, the design or the
 * place, and mostly follows them with a repaint request; drawing itself waits until CM_PAINT
 * brings a Dc. Numbers from a click, a group message or the store go through SetCurrent, which
 * wraps them against the data text held at that moment, so new data must be in place before it is
 * called. Geometry derives viewRect and border from pageRect, font and design. The object owns its
 * data handle and frees it on replacement and destruction.
 */
#include "objects/alt_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_frames.h"
#include "kernel/draw_helpers.h"
#include "kernel/draw_text_wrap.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "kernel/text_helpers.h"
#include "platform/draw_dc.h"
#include "platform/global_memory.h"
#include "platform/secret.h"
#include "platform/view_window.h"

namespace {

// The number at the start of text as atoi reads it, as a 64-bit value (so
// that any 32-bit index survives until it is wrapped); 0 for no number.
std::int64_t ReadDecimal(const char* text) {
  if (text == nullptr) return 0;
  errno = 0;
  // A number beyond 64 bits comes back as the nearest limit, so it keeps its sign for SetCurrent.
  // Text after the digits is ignored: "3abc" gives 3.
  return std::strtoll(text, nullptr, 10);
}

}  // namespace

std::span<const PropertyDesc<AltTextObjectC>> AltTextObjectC::PropertyTable() {
  using P = Prop<AltTextObjectC>;
  using C = ObjectProps<AltTextObjectC>;
  // The font row stands before the font1 row because ExchangeFont1 uses font as its default while
  // reading.
  static constexpr PropertyDesc<AltTextObjectC> kTable[] = {
      C::PageRect(),
      C::Type(),
      C::Pane(),
      C::Name(),
      C::Flags(),
      P::Text<&AltTextObjectC::data>(TAG_ALTTEXT_DATA).Attr(),
      P::S4<&AltTextObjectC::font>(TAG_FONT, 0).Range(0, FONT_LIST_MAX - 1).Attr(),
      P::HookWithExport<&AltTextObjectC::ExchangeFont1, &AltTextObjectC::ExportFont1>(TAG_FONT1),
      P::String<&AltTextObjectC::password>(TAG_PASSWORD).Attr(),
      P::S4<&AltTextObjectC::design>(TAG_DESIGN, 0).Attr(),
      P::S4<&AltTextObjectC::current>(TAG_CURRENT, 0).Attr(),
      P::S4<&AltTextObjectC::group>(TAG_GROUP, 0).Attr(),
  };
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

std::span<const std::uint16_t> AltTextObjectC::XmlOrder() {
  // Holds the same twelve properties as the table, but with pane and name first.
  static constexpr std::uint16_t kOrder[] = {
      TAG_OBJECT_PANE, TAG_OBJECT_NAME, TAG_OBJECT_RECT, TAG_OBJECT_TYPE, TAG_OBJECT_FLAGS, TAG_ALTTEXT_DATA,
      TAG_FONT,        TAG_FONT1,       TAG_PASSWORD,    TAG_DESIGN,      TAG_CURRENT,      TAG_GROUP,
  };
  return kOrder;
}

// font1 defaults to the font read just before it.
void AltTextObjectC::ExchangeFont1(RecordCodec& codec) {
  if (codec.Reading()) {
    codec.S4(TAG_FONT1, font1, font);
    font1 = ClampedFont(font1);
  } else {
    codec.S4(TAG_FONT1, font1, 0);
  }
}

void AltTextObjectC::ExportFont1(int mode, XmlSink& sink) { sink.XmlExchangeS4(mode, TAG_FONT1, font1); }

AltTextObjectC::~AltTextObjectC() {
  if (data != 0) GmFree(data, HandleKind::Text);
}

void AltTextObjectC::Init(Word id, const InputRecord& record) {
  id_ = id;
  // Reading frees a data text an earlier Init or CM_SETDATA left.
  ReadProperties(record);
  font = ClampedFont(font);
  font1 = ClampedFont(font1);
  // Runs after the clamping because the font's height can decide the height of viewRect.
  Geometry();
  mouseWord = ALTTEXT_MOUSE_WORD;
  // The index from the record may lie past the end of the list just read, so it is wrapped against
  // that list.
  SetCurrent(current);
  Repaint();
  released = 1;
}

void AltTextObjectC::Geometry() {
  ZoomRect(&viewRect, &pageRect);
  // Without a Dc nothing is drawn; the call only yields the width of the frame.
  border = DrawFrameStyle(nullptr, nullptr, design, -1);
  // A rectangle without height gets room for one line and the frame on both sides: font height 16
  // and border 2 give 20. pageRect keeps its zero height, so this is worked out afresh at each
  // zoom.
  if (viewRect.top == viewRect.bottom) viewRect.bottom = viewRect.top + FontHeight(font) + 2 * border;
}

void AltTextObjectC::Repaint() { RequestRepaint(id_, *this, RepaintModeOf(flags)); }

std::string AltTextObjectC::DataText() const { return HandleText(data); }

int AltTextObjectC::Count() const {
  if (data == 0 || !GmIsValid(data, HandleKind::Text)) return 0;
  const std::string text = DataText();
  // There is one alternative more than there are separators: an empty text counts as 1, and "a@b@"
  // as 3 with the last one empty.
  int n = 1;
  for (const char c : text) n += c == '@' ? 1 : 0;
  return n;
}

std::string AltTextObjectC::Alternative(int n) const {
  const std::string text = DataText();
  char field[ALTTEXT_SHOWN_SIZE] = {};
  GetAtField(field, sizeof field, text.c_str(), n);
  return field;
}

// Every change of the index ends here: taken modulo the number of
// alternatives, a negative index as 0.
void AltTextObjectC::SetCurrent(std::int64_t index) {
  const int count = Count();
  // Testing count here also keeps the modulo below from dividing by zero.
  if (index < 0 || count <= 0) {
    current = 0;
  } else {
    // With 3 alternatives, index 3 becomes 0 and index 7 becomes 1.
    current = static_cast<std::int32_t>(index % count);
  }
}

bool AltTextObjectC::PasswordAccepted() {
  if (g_kernel == nullptr) return false;
  ViewWindow* view = ViewOf(*this);
  // Sent rather than posted, because the typed text is read from the kernel as soon as the call
  // returns.
  if (view != nullptr) view->SendViewCommand(VCMD_PASSWORD, 0);
  // The typed answer is compared and wiped at once, whatever it was.
  char* typed = g_kernel->password;
  // strnlen keeps the read inside the buffer even if the text has no end mark.
  const bool right = SecretsEqual(std::string_view(typed, strnlen(typed, sizeof g_kernel->password)), password);
  WipeSecretBuffer(typed, sizeof g_kernel->password);
  return right;
}

void AltTextObjectC::Click(Word event) {
  MarkFormModified();
  // Paint passes released to DrawFrameStyle as the frame variant, so the frame looks different
  // while the button is held down.
  if (event == MEV_LBUTTONDOWN) released = 0;
  if (event == MEV_LBUTTONUP) {
    // An object without a password steps on at once; the user is asked only when one is set.
    const bool step = password[0] == '\0' || PasswordAccepted();
    // Added in 64 bits so that the largest index cannot overflow before it is wrapped.
    if (step) SetCurrent(std::int64_t{current} + 1);
    released = 1;
  }
  Repaint();
  if (group != 0) {
    // The group follows every click, also one that did not step on.
    char index[12];
    // The longest 32-bit number, -2147483648, takes 11 characters and the end mark, which fills
    // the 12 bytes.
    std::snprintf(index, sizeof index, "%d", static_cast<int>(current));
    RelayToGroup(id_, ALTTEXT, group, index);
  }
}

void AltTextObjectC::Paint(int mode, Dc& dc) {
  if (g_kernel == nullptr) return;
  if (mode == PAINT_PRINTER && (flags & OBJF_PRINT) == 0) return;
  const QKernelC& k = *g_kernel;
  Rect32 inner{viewRect.left + border, viewRect.top + border, viewRect.right - border, viewRect.bottom - border};
  // The printer gets no frame, but inner is still inset by border, so the text keeps its position.
  if (mode != PAINT_PRINTER) {
    const BrushHandle oldBrush = dc.SelectBrush(k.grayBrush);
    const PenHandle oldPen = dc.SelectPen(k.grayPen);
    DrawFrameStyle(&dc, &viewRect, design, released);
    dc.Rectangle(inner.left, inner.top, inner.right, inner.bottom);
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
  }
  // This resets where SetCurrent would wrap: index 4 of 3 alternatives shows the first one here,
  // not the second.
  if (current >= Count()) current = 0;
  const std::string shown = Alternative(current);
  dc.SetBkMode(BkMode::Transparent);
  const int f = type == 1 && current != 0 ? font1 : font;
  const FontHandle oldFont = dc.SelectFont(FontOf(f));
  dc.SetTextColor(FontColour(f));
  DrawTextWithSlot(dc, ClampedFont(f), shown.c_str(), -1, &inner, DT_WORDBREAK | DT_NOPREFIX);
  dc.SelectFont(oldFont);
}

Word AltTextObjectC::Receive(Word self, Word cmd, Word p1, Word p2, Word p3) {
  (void)p3;
  id_ = self;
  switch (cmd) {
    case CM_ACTION: return p1 == ALTTEXT_ACTION_INDEX ? current : RC_DONE;
    case CM_GETDATA: return static_cast<Word>(StrToGlob(Alternative(current).c_str()));
    case CM_SETDATA:
      // A handle in p1 becomes the object's own and replaces the old text, which is freed. The
      // index is kept, but wrapped again because the new list may be shorter.
      if (p1 != 0) {
        if (data != 0) GmFree(data, HandleKind::Text);
        data = static_cast<TextHandle>(p1);
        SetCurrent(current);
      } else if (p2 != 0) {
        // The text in p2 is a number that selects an alternative; it does not replace the data
        // text.
        SetCurrent(ReadDecimal(reinterpret_cast<const char*>(p2)));
      }
      Repaint();
      return RC_DONE;
    case CM_CANFOCUS: return 0;
    case CM_RESET:
      current = 0;
      Repaint();
      return RC_DONE;
    case CM_MOUSE:
      Click(p1);
      return RC_DONE;
    case CM_SETDESIGN:
      design = static_cast<std::int32_t>(p1);
      border = DrawFrameStyle(nullptr, nullptr, design, -1);
      Repaint();
      return RC_DONE;
    case CM_PAINT:
      if (p2 != 0) Paint(static_cast<int>(p1), *reinterpret_cast<Dc*>(p2));
      return RC_DONE;
    case CM_ZOOM:
      Geometry();
      return RC_DONE;
    case CM_GETPOS:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = pageRect;
      return RC_DONE;
    case CM_SETPOS:
      if (p2 != 0) {
        // Has to come before Geometry, which overwrites the viewRect of the old place.
        InvalidateOldPlace(*this);
        pageRect = *reinterpret_cast<const Rect32*>(p2);
        Geometry();
        Repaint();
      }
      return RC_DONE;
    case CM_GETRECT:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = viewRect;
      return RC_DONE;
    case CM_GETFLAGS: return static_cast<Word>(flags);
    case CM_SETFLAGS:
      flags = static_cast<std::uint32_t>(p1);
      return 0;
    case CM_VALUECHANGED:
      // Group 0 means no group, so it must not match a message whose p1 is 0.
      if (group != 0 && p1 == group && p2 != 0) {
        SetCurrent(ReadDecimal(reinterpret_cast<const char*>(p2)));
        Repaint();
      }
      return RC_DONE;
    case CM_GLOBVARREPLACE:
      if ((flags & OBJF_VARIMPORT) != 0 && name[0] != '\0') {
        ObjectWorkText work;
        // If nothing is imported the index stays as it was, though the repaint is requested all
        // the same.
        if (ImportStoredValue(id_, name, work.text, sizeof work.text, OBJECT_WORK_MAX)) {
          SetCurrent(ReadDecimal(work.text));
        }
        Repaint();
      }
      return RC_DONE;
    case CM_GETKIND: return ALTTEXT;
    default: return RC_UNKNOWN;
  }
}

/*
 * Keeps one straight line of a form: its properties are read in Init, and later commands arrive in
 * Receive, which paints it, moves it or reports its state. The page rect is the stored position
 * and the view rect is derived from it with ZoomRect, so a change of position or zoom has to go
 * through that call before the line is drawn. Paint takes its end points from the view rect but
 * tests thinness on the page rect, so zooming doesn't change a line's direction.
 */
#include "objects/line_object.h"

#include <cstdint>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/draw_dc.h"
#include "platform/view_window.h"

namespace {

constexpr Word kFirstCommand = CM_GETDATA;  // commands outside these answer RC_DONE
constexpr Word kLastCommand = CM_GETKIND;

}  // namespace

std::span<const PropertyDesc<LineObjectC>> LineObjectC::PropertyTable() {
  using P = Prop<LineObjectC>;
  using C = ObjectProps<LineObjectC>;
  static constexpr PropertyDesc<LineObjectC> kTable[] = {
      C::PageRect(), C::Type(), C::Pane(), C::Name(), C::Flags(),
      P::S4<&LineObjectC::linew>(TAG_LINEW, 0).Attr(),
  };
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

std::span<const std::uint16_t> LineObjectC::XmlOrder() {
  static constexpr std::uint16_t kOrder[] = {
      TAG_OBJECT_PANE, TAG_OBJECT_NAME, TAG_OBJECT_RECT, TAG_OBJECT_TYPE, TAG_OBJECT_FLAGS, TAG_LINEW,
  };
  return kOrder;
}

void LineObjectC::Init(Word id, const InputRecord& record) {
  id_ = id;
  ReadProperties(record);
  // Below 1 (0 or negative) is the thinnest pen: the width indexes the pens.
  linew = ClampInt(linew, LINE_WIDTH_MIN, LINE_WIDTH_MAX);
  // The repaint request below passes viewRect, so it has to be derived from the freshly read
  // pageRect first.
  ZoomRect(&viewRect, &pageRect);
  repaintFlags = 0;
  mouseWord = 0;
  RequestRepaint(id_, *this, REPAINT_PAINT);
}

void LineObjectC::Paint(int mode, Dc& dc) {
  if (mode == PAINT_PRINTER && (flags & OBJF_PRINT) == 0) return;
  QKernelC* k = g_kernel;
  if (k == nullptr) return;
  // linew is public and may have changed since Init, so it is clamped again: width 1 takes
  // blackPens[0], width 10 takes blackPens[9].
  const PenHandle old = dc.SelectPen(k->blackPens[ClampInt(linew, LINE_WIDTH_MIN, LINE_WIDTH_MAX) - 1]);
  const std::int32_t x1 = viewRect.left, y1 = viewRect.top;
  std::int32_t x2 = AddHeld(viewRect.right, -1), y2 = AddHeld(viewRect.bottom, -1);
  if (static_cast<std::int64_t>(pageRect.right) - pageRect.left <= LINE_THIN) x2 = x1;
  if (static_cast<std::int64_t>(pageRect.bottom) - pageRect.top <= LINE_THIN) y2 = y1;
  switch (type) {
    case LINE_FALLING: dc.MoveTo(x1, y1); dc.LineTo(x2, y2); break;
    case LINE_RISING: dc.MoveTo(x1, y2); dc.LineTo(x2, y1); break;
    case LINE_VERTICAL: dc.MoveTo(x1, y1); dc.LineTo(x1, y2); break;
    case LINE_HORIZONTAL: dc.MoveTo(x1, y1); dc.LineTo(x2, y1); break;
    default: break;
  }
  dc.SelectPen(old);
}

void LineObjectC::SetPos(const Rect32& rect) {
  // This must come first, while viewRect still holds the old place; ZoomRect below overwrites it.
  InvalidateGrownPlace(*this);
  pageRect = rect;
  // A vertical line given left 100 and right 300 is stored as 100 to 110.
  if (static_cast<std::int64_t>(pageRect.right) - pageRect.left < LINE_THIN || type == LINE_VERTICAL) {
    pageRect.right = AddHeld(pageRect.left, LINE_THIN);
  }
  if (static_cast<std::int64_t>(pageRect.bottom) - pageRect.top < LINE_THIN || type == LINE_HORIZONTAL) {
    pageRect.bottom = AddHeld(pageRect.top, LINE_THIN);
  }
  ZoomRect(&viewRect, &pageRect);
  RequestRepaint(id_, *this, REPAINT_PAINT);
}

Word LineObjectC::Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) {
  (void)p3;
  // Refreshed with each command, because SetPos sends its repaint request under this id.
  id_ = selfId;
  if (cmd < kFirstCommand || cmd > kLastCommand) return RC_DONE;
  switch (cmd) {
    case CM_GETDATA: return 0;
    case CM_SETDATA:
      // The handle is the object's now: it keeps no data.
      if (p1 != 0) GlobFreeCounted(static_cast<GlobalHandle>(p1));
      return RC_DONE;
    case CM_CANFOCUS: return 0;
    case CM_PAINT:
      if (p2 != 0) Paint(static_cast<int>(p1), *reinterpret_cast<Dc*>(p2));
      return RC_DONE;
    case CM_ZOOM: ZoomRect(&viewRect, &pageRect); return RC_DONE;
    case CM_GETPOS:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = pageRect;
      return RC_DONE;
    case CM_SETPOS:
      if (p2 != 0) SetPos(*reinterpret_cast<const Rect32*>(p2));
      return RC_DONE;
    case CM_GETRECT:
      if (p2 != 0) *reinterpret_cast<Rect32*>(p2) = viewRect;
      return RC_DONE;
    case CM_GETFLAGS: return static_cast<Word>(flags);
    case CM_SETFLAGS: flags = static_cast<std::uint32_t>(p1); return 0;
    case CM_GETKIND: return LINE;
    default: return RC_DONE;
  }
}

/*
 * Turns a stored record into a drawn shape and answers the commands sent to it. Init reads the
 * properties and derives viewRect from pageRect; Receive then picks the action by command, and
 * Paint draws from viewRect, type, linew and the colour numbers. pageRect is the lasting position,
 * so ZoomRect has to run after it changes and before the next paint. Paint also writes a linew
 * outside its range back into the object, so drawing can change a property.
 */
#include "objects/rectangle_object.h"

#include <cstdint>
#include <cstdlib>

#include "foundation/text_helpers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "platform/draw_dc.h"
#include "platform/view_window.h"

namespace {

// The test in Receive relies on the numeric order of the commands: a new case numbered outside
// these two would never be reached.
constexpr Word kFirstCommand = CM_GETDATA;  // commands outside these answer RC_DONE
constexpr Word kLastCommand = CM_DISABLE;

// Field n of "r,g,b" read as a decimal number (0 when it is missing or no
// number; held within 32 bits).
std::int32_t ColourField(const char* text, int n) {
  char field[RECTANGLE_RGB_SIZE];
  if (GetField(field, sizeof field, text, n, ',') == 0) return 0;
  // Where long has 32 bits, strtol itself stops at the limits; the two tests below matter where
  // long has 64.
  const long v = std::strtol(field, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// The cast gives negative values a defined low byte: 300 becomes 44 and -1 becomes 255.
constexpr int LowByte(std::int32_t v) { return static_cast<int>(static_cast<std::uint32_t>(v) & 0xFFu); }

}  // namespace

std::span<const PropertyDesc<RectangleObjectC>> RectangleObjectC::PropertyTable() {
  using P = Prop<RectangleObjectC>;
  using C = ObjectProps<RectangleObjectC>;
  // The hook stands after the colour numbers, so that in table order the colour of an old text
  // replaces their default 0 and not the reverse.
  static constexpr PropertyDesc<RectangleObjectC> kTable[] = {
      C::PageRect(),
      C::Type(),
      C::Pane(),
      C::Name(),
      C::Flags(),
      P::S4<&RectangleObjectC::linew>(TAG_LINEW, 0).Attr(),
      P::S4<&RectangleObjectC::red>(TAG_RED, 0).Attr(),
      P::S4<&RectangleObjectC::green>(TAG_GREEN, 0).Attr(),
      P::S4<&RectangleObjectC::blue>(TAG_BLUE, 0).Attr(),
      P::Hook<&RectangleObjectC::ReadOldColour>(),
  };
  static_assert(TagsAreUnique(kTable));
  return kTable;
}

std::span<const std::uint16_t> RectangleObjectC::XmlOrder() {
  static constexpr std::uint16_t kOrder[] = {
      TAG_OBJECT_PANE, TAG_OBJECT_NAME, TAG_OBJECT_RECT, TAG_OBJECT_TYPE, TAG_OBJECT_FLAGS,
      TAG_LINEW,       TAG_RED,         TAG_GREEN,       TAG_BLUE,
  };
  return kOrder;
}

// Reading only: a record without 139 to 141 (an old one) gives its colour
// text under 109, if any. Nothing is measured or written: the colour always
// goes out as 139 to 141.
void RectangleObjectC::ReadOldColour(RecordCodec& codec) {
  if (!codec.Reading()) return;
  rgb[0] = '\0';
  const InputRecord& input = codec.Input();
  // One of the three tags is enough to make the text count for nothing, so a record with red alone
  // never mixes in green or blue from the text.
  if (input.FindProperty(TAG_RED) != nullptr || input.FindProperty(TAG_GREEN) != nullptr ||
      input.FindProperty(TAG_BLUE) != nullptr) {
    return;
  }
  codec.String(TAG_RGB, rgb, "");
  if (rgb[0] == '\0') return;
  // "255,128,0" gives red 255, green 128, blue 0; "255" alone leaves green and blue 0.
  red = ColourField(rgb, 0);
  green = ColourField(rgb, 1);
  blue = ColourField(rgb, 2);
}

// The order matters: the id must be set before the repaint is requested in its name, and pageRect
// must be read before ZoomRect can derive viewRect from it.
void RectangleObjectC::Init(Word id, const InputRecord& record) {
  id_ = id;
  ReadProperties(record);
  CutText(rgb, sizeof rgb, sizeof rgb - 1);
  ZoomRect(&viewRect, &pageRect);
  repaintFlags = 0;
  mouseWord = 0;
  RequestRepaint(id_, *this, REPAINT_PAINT);
}

void RectangleObjectC::Paint(int mode, Dc& dc) {
  if (mode == PAINT_PRINTER && (flags & OBJF_PRINT) == 0) return;
  QKernelC* k = g_kernel;
  // A type outside 0 to 5 draws nothing. The test comes before any pen or brush is made, so this
  // return has nothing to delete.
  if (k == nullptr || type < RECT_OUTLINE || type > RECT_ELLIPSE) return;
  const std::int32_t L = viewRect.left, T = viewRect.top, R = viewRect.right, B = viewRect.bottom;
  // The width is taken in 64 bits, because R - L can overflow for extreme rectangles. L 10 and R
  // 21 give cx 15.
  const std::int32_t cx = AddHeld(L, (static_cast<std::int64_t>(R) - L) / 2);
  const std::int32_t cy = AddHeld(T, (static_cast<std::int64_t>(B) - T) / 2);
  const std::int32_t R1 = AddHeld(R, -1), B1 = AddHeld(B, -1);

  // The pen and brush of this paint.
  PenHandle pen;
  BrushHandle brush;
  if (type == RECT_OUTLINE) {
    // Besides setting the width, this keeps the index linew - 1 into blackPens below within 0 to
    // 4.
    if (linew < 1 || linew > RECT_OUTLINE_MAX) linew = 1;
    pen = CreatePen(PenStyle::InsideFrame, linew, Rgb(0, 0, 0));
  } else if (type == RECT_GREY) {
    const int g = LowByte(linew);
    brush = CreateSolidBrush(Rgb(g, g, g));
    pen = CreatePen(PenStyle::InsideFrame, 1, Rgb(g, g, g));
  } else {
    const ColorRef colour = Rgb(LowByte(red), LowByte(green), LowByte(blue));
    brush = CreateSolidBrush(colour);
    pen = CreatePen(PenStyle::InsideFrame, 1, colour);
    // Every filled type except grey passes here, so in the orientation switches below the default
    // case can only mean 3.
    if (linew < 0 || linew > RECT_ORIENTATION_MAX) linew = 0;
  }
  // A disabled shape is drawn in the form's background colour.
  const bool enabled = (flags & OBJF_ENABLED) != 0;
  const bool filled = type != RECT_OUTLINE;
  // oldPen is what the dc held on entry. The outline case selects a second pen and drops that
  // answer, so the restore at the end still puts back the caller's pen.
  const PenHandle oldPen = dc.SelectPen(enabled ? pen : k->formPen);
  BrushHandle oldBrush;
  if (filled) oldBrush = dc.SelectBrush(enabled ? brush : k->formBrush);

  switch (type) {
    case RECT_OUTLINE:
      dc.SelectPen(k->blackPens[linew - 1]);
      dc.MoveTo(L, T);
      dc.LineTo(R1, T);
      dc.LineTo(R1, B1);
      dc.LineTo(L, B1);
      dc.LineTo(L, T);
      break;
    case RECT_GREY:
    case RECT_COLOURED: dc.Rectangle(L, T, R, B); break;
    // The ellipse spans the whole viewRect, so the quarter fills just one corner of it. In a rect
    // from (0, 0) to (100, 100), orientation 0 runs from the ray through (100, 50) to the ray
    // through (50, 0).
    case RECT_QUARTER:
      // Counter-clockwise from the first ray to the second.
      switch (linew) {
        case 0: dc.Pie(L, T, R, B, R, cy, cx, T); break;  // upper right
        case 1: dc.Pie(L, T, R, B, cx, T, L, cy); break;  // upper left
        case 2: dc.Pie(L, T, R, B, L, cy, cx, B); break;  // lower left
        default: dc.Pie(L, T, R, B, cx, B, R, cy); break; // lower right
      }
      break;
    // Two corners of one side and the middle of the opposite side. A rect from (0, 0) to (100, 60)
    // with orientation 0 gives (0, 60), (0, 0) and (100, 30).
    case RECT_TRIANGLE: {
      DrawPoint points[3];
      switch (linew) {
        case 0: points[0] = {L, B}; points[1] = {L, T}; points[2] = {R, cy}; break;  // right
        case 1: points[0] = {L, B}; points[1] = {R, B}; points[2] = {cx, T}; break;  // up
        case 2: points[0] = {R, T}; points[1] = {R, B}; points[2] = {L, cy}; break;  // left
        default: points[0] = {R, T}; points[1] = {L, T}; points[2] = {cx, B}; break; // down
      }
      dc.Polygon(points);
      break;
    }
    case RECT_ELLIPSE: dc.Ellipse(L, T, R, B); break;
    default: break;
  }

  // The old pen and brush go back first, since a drawing object must not be deleted while it is
  // selected into a dc.
  dc.SelectPen(oldPen);
  if (filled) dc.SelectBrush(oldBrush);
  DeletePen(pen);
  if (filled) DeleteBrush(brush);
}

// The old place has to be invalidated first, because that step reads viewRect, which ZoomRect then
// overwrites.
void RectangleObjectC::SetPos(const Rect32& rect) {
  InvalidateGrownPlace(*this);
  pageRect = rect;
  ZoomRect(&viewRect, &pageRect);
  RequestRepaint(id_, *this, REPAINT_PAINT);
}

Word RectangleObjectC::Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) {
  (void)p3;
  // Taken anew from each command, so that the repaint requests below carry the id under which the
  // object was just addressed.
  id_ = selfId;
  if (cmd < kFirstCommand || cmd > kLastCommand) return RC_DONE;
  switch (cmd) {
    case CM_GETDATA: return 0;
    case CM_SETDATA:
      // The handle is the object's now: it keeps no data.
      if (p1 != 0) GlobFreeCounted(static_cast<GlobalHandle>(p1));
      return static_cast<Word>(flags);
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
    // Replaces the whole flag word and requests no repaint, unlike CM_ENABLE and CM_DISABLE, so a
    // changed OBJF_ENABLED shows only at the next paint.
    case CM_SETFLAGS: flags = static_cast<std::uint32_t>(p1); return 0;
    case CM_GETKIND: return RECTANGLE;
    case CM_ENABLE:
      flags |= OBJF_ENABLED;
      RequestRepaint(id_, *this, REPAINT_PAINT);
      return RC_DONE;
    case CM_DISABLE:
      flags &= ~OBJF_ENABLED;
      RequestRepaint(id_, *this, REPAINT_PAINT);
      return RC_DONE;
    default: return RC_DONE;
  }
}

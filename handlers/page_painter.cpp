// Painting the current page (CM_PAINTPAGE): the objects queued for
// repainting, each in id order, and in design mode first the grid, the
// margins and the guide lines, and with the tab order shown a numbered tag
// on each object that has a tab number.
//
// The device context is the view's, its window origin at the scroll origin:
// everything is drawn in zoomed units.
#include <cstdint>
#include <cstdio>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "handlers/graphics_handler.h"
#include "kernel/kernel.h"
#include "platform/draw_dc.h"

namespace {

constexpr ColorRef kBlack = Rgb(0, 0, 0);
constexpr ColorRef kBlue = Rgb(0, 0, 255);
constexpr ColorRef kYellow = Rgb(255, 255, 0);

// Tab-order tag around an object's top-left corner.
constexpr std::int32_t kTagAbove = 5, kTagWidth = 25, kTagBelow = 10, kTagCorner = 6;

// The drawing state the overlay changes, put back when it is done.
class DcRestorer {
 public:
  explicit DcRestorer(Dc& dc)
      : dc_(dc), state_(dc.State()) {}
  ~DcRestorer() {
    dc_.SelectPen(state_.pen);
    dc_.SelectBrush(state_.brush);
    dc_.SelectFont(state_.font);
    dc_.SetTextColor(state_.textColor);
    dc_.SetBkMode(state_.bkMode);
  }
  DcRestorer(const DcRestorer&) = delete;
  DcRestorer& operator=(const DcRestorer&) = delete;

 private:
  Dc& dc_;
  DcState state_;
};

}  // namespace

Word GraphicsHandler::PaintPage(Word dcWord) {
  if (k_.paintLock || k_.paintFreeze) return RC_DONE;
  Dc* dc = reinterpret_cast<Dc*>(dcWord);
  if (dc == nullptr) return RC_DONE;

  // A paint the system asked for (nothing queued), or one after scrolling:
  // every object of the page that has a repaint mode is painted again, with
  // a full repaint every object of the page.
  bool fresh = false;
  if (k_.pendingRepaints == 0 || k_.scrollPaint) {
    for (Word id = 0; id <= k_.highestId; ++id) {
      FormObjectC* object = k_.Object(id);
      if (object == nullptr || object->page != k_.currentPage) continue;
      if (k_.fullRepaint) {
        object->repaintFlags |= REPAINT_PAINT | REPAINT_QUEUED;
        ++k_.pendingRepaints;
      } else if (object->repaintFlags & REPAINT_MODE_MASK) {
        object->repaintFlags |= REPAINT_QUEUED;
        ++k_.pendingRepaints;
      }
    }
    k_.fullRepaint = 0;
    k_.scrollPaint = 0;
    fresh = true;
  }

  if (k_.designMode) PaintDesignOverlay(*dc);

  for (Word id = 0; id <= k_.highestId; ++id) {
    FormObjectC* object = k_.Object(id);
    if (object == nullptr || object->page != k_.currentPage || !(object->repaintFlags & REPAINT_QUEUED) ||
        (object->flags & OBJF_HIDDEN)) {
      continue;
    }
    if (object->repaintFlags & REPAINT_FILL) {
      const Rect32& r = object->viewRect;
      const PenHandle oldPen = dc->SelectPen(k_.formPen);
      const BrushHandle oldBrush = dc->SelectBrush(k_.formBrush);
      dc->Rectangle(r.left, r.top, r.right, r.bottom);
      dc->SelectBrush(oldBrush);
      dc->SelectPen(oldPen);
    }
    if (object->repaintFlags & REPAINT_PAINT) {
      SendCommand(H_GMO(), id, CM_PAINT, k_.designMode ? 2 : 1, reinterpret_cast<Word>(dc), fresh ? 1 : 0);
      object = k_.Object(id);  // the object may have gone while it painted
      if (object == nullptr) continue;
    }
    if (k_.tabOrderMode && object->tabOrder != 0) PaintTabTag(*dc, id);
    object->repaintFlags &= static_cast<std::uint16_t>(~REPAINT_QUEUED);
  }
  k_.pendingRepaints = 0;
  return RC_DONE;
}

void GraphicsHandler::PaintDesignOverlay(Dc& dc) {
  const DcRestorer restore(dc);
  PaintGrid(dc);
  PaintMarginsAndGuides(dc);
}

void GraphicsHandler::PaintGrid(Dc& dc) {
  const std::int64_t step = k_.formSetup.snap;
  const std::int64_t zoomInt = static_cast<std::int64_t>(g_shared.zoom);
  if (step == 0 || zoomInt <= 0) return;
  const double zoom = g_shared.zoom;
  const std::int64_t originX = g_shared.scrollX, originY = g_shared.scrollY;
  const std::int64_t width = g_shared.clientWidth, height = g_shared.clientHeight;

  dc.SelectFont(k_.labelFont);
  dc.SetTextColor(kBlack);
  dc.SetBkMode(BkMode::Transparent);

  char label[16];
  // One line per multiple of the snap size from the origin to the far edge
  // of the client area; every 50 page units a major line with its number.
  auto drawLines = [&](std::int64_t origin, std::int64_t extent, bool vertical) {
    std::int64_t k = static_cast<std::int64_t>(origin * 100 / zoom) / step;
    if (k < 0) k = 0;
    for (;; ++k) {
      const std::int64_t zoomed = k * step * zoomInt / 100;
      if (zoomed >= origin + extent) break;
      const auto pageUnits = static_cast<std::int64_t>(zoomed * 100 / zoom);
      const bool major = pageUnits != 0 && pageUnits % GRID_MAJOR_STEP == 0;
      dc.SelectPen(major ? k_.gridMajorPen : k_.gridMinorPen);
      const auto z = static_cast<std::int32_t>(zoomed);
      if (vertical) {
        dc.MoveTo(z, static_cast<std::int32_t>(originY));
        dc.LineTo(z, static_cast<std::int32_t>(originY + height));
      } else {
        dc.MoveTo(static_cast<std::int32_t>(originX), z);
        dc.LineTo(static_cast<std::int32_t>(originX + width), z);
      }
      if (!major) continue;
      std::snprintf(label, sizeof label, "%d", static_cast<int>(pageUnits / GRID_MAJOR_STEP));
      if (vertical) {
        dc.TextOut(z + 1, static_cast<std::int32_t>(originY), label);
      } else {
        dc.TextOut(static_cast<std::int32_t>(originX + 1), z + 1, label);
      }
    }
  };
  drawLines(originX, width, true);
  drawLines(originY, height, false);
}

void GraphicsHandler::PaintMarginsAndGuides(Dc& dc) {
  const FORMSETUP& setup = k_.formSetup;
  const double scale = g_shared.zoom / 100.0;
  const auto left = static_cast<std::int32_t>(setup.lmargin * scale);
  const auto top = static_cast<std::int32_t>(setup.tmargin * scale);
  const auto right = static_cast<std::int32_t>(g_shared.zoomedWidth - setup.rmargin * scale);
  const auto bottom = static_cast<std::int32_t>(g_shared.zoomedHeight - setup.bmargin * scale);

  dc.SelectPen(k_.redPen);
  const DrawPoint outline[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  dc.Polyline(outline);

  dc.SelectPen(k_.redDotPen);
  for (const std::uint32_t guide : {setup.hguide1, setup.hguide2, setup.hguide3, setup.hguide4}) {
    if (guide == 0) continue;
    const auto y = static_cast<std::int32_t>(guide * scale);
    dc.MoveTo(left, y);
    dc.LineTo(right, y);
  }
  for (const std::uint32_t guide : {setup.vguide1, setup.vguide2, setup.vguide3, setup.vguide4}) {
    if (guide == 0) continue;
    const auto x = static_cast<std::int32_t>(guide * scale);
    dc.MoveTo(x, top);
    dc.LineTo(x, bottom);
  }
}

void GraphicsHandler::PaintTabTag(Dc& dc, Word id) {
  const FormObjectC& object = *k_.Object(id);
  DrawRect tag{object.viewRect.left, object.viewRect.top - kTagAbove, object.viewRect.left + kTagWidth,
               object.viewRect.top + kTagBelow};
  // Green: not numbered yet in this round; yellow: the number given last;
  // red: numbered before.
  BrushHandle brush = k_.redBrush;
  if (object.editorWord == 0) {
    brush = k_.greenBrush;
  } else if (k_.tabOrderNext > 1 && object.tabOrder == k_.tabOrderNext - 1) {
    brush = k_.yellowBrush;
  }

  const DcRestorer restore(dc);
  dc.SelectPen(k_.bluePen);
  dc.SelectBrush(brush);
  dc.RoundRect(tag.left, tag.top, tag.right, tag.bottom, kTagCorner, kTagCorner);
  char number[16];
  std::snprintf(number, sizeof number, "%d", object.tabOrder);
  dc.SelectFont(k_.labelFont);
  dc.SetTextColor(brush == k_.redBrush ? kYellow : kBlue);
  dc.SetBkMode(BkMode::Transparent);
  dc.DrawText(number, -1, tag, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

/*
 * Keeps a list of outline rectangles and paints them by inverting pixels. Toggle and Clear edit
 * the list first and then report the affected area through Changed, so a listener that reads the
 * overlay sees the new state. Paint only reads the list, so it can run again for each repaint.
 */
#include "platform/draw_rubber_band.h"

#include <algorithm>

#include "platform/draw_dc.h"

void RubberBandOverlay::Toggle(const DrawRect& rect) {
  if (rect.IsEmpty()) return;
  auto it = std::find(outlines_.begin(), outlines_.end(), rect);
  if (it != outlines_.end()) {
    outlines_.erase(it);
  } else {
    outlines_.push_back(rect);
  }
  ++toggles_;
  Changed(rect);
}

void RubberBandOverlay::Clear() {
  if (outlines_.empty()) return;
  // The box has to be built before the list is emptied. The toggle count stays as it is.
  DrawRect box = outlines_.front();
  for (const DrawRect& r : outlines_) {
    box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
           std::max(box.bottom, r.bottom)};
  }
  outlines_.clear();
  Changed(box);
}

bool RubberBandOverlay::IsShown(const DrawRect& rect) const {
  return std::find(outlines_.begin(), outlines_.end(), rect) != outlines_.end();
}

void RubberBandOverlay::SetChangeListener(std::function<void(const DrawRect&)> listener) {
  listener_ = std::move(listener);
}

void RubberBandOverlay::Changed(const DrawRect& rect) {
  if (listener_) listener_(rect);
}

void RubberBandOverlay::Paint(Dc& dc, std::int32_t scrollX, std::int32_t scrollY) const {
  for (const DrawRect& o : outlines_) {
    const DrawRect r{o.left - scrollX, o.top - scrollY, o.right - scrollX, o.bottom - scrollY};
    const std::int32_t w = r.Width();
    const std::int32_t h = r.Height();
    // Four strips that do not overlap, so that each pixel is inverted once.
    dc.PatBlt(r.left, r.top, w, 1, RasterOp::DstInvert);
    // The size checks drop strips that would coincide, since a second inversion would erase the
    // first. A 5x4 outline inverts two rows of 5 and two columns of 2, 14 pixels in all.
    if (h > 1) dc.PatBlt(r.left, r.bottom - 1, w, 1, RasterOp::DstInvert);
    if (h > 2) {
      dc.PatBlt(r.left, r.top + 1, 1, h - 2, RasterOp::DstInvert);
      if (w > 1) dc.PatBlt(r.right - 1, r.top + 1, 1, h - 2, RasterOp::DstInvert);
    }
  }
}

RubberBandOverlay& CurrentRubberBand() {
  static RubberBandOverlay overlay;
  return overlay;
}

/*
 * Converts rectangles between page, zoomed and window coordinates, copies bitmaps, toggles the
 * layout editor's inverting outline and finds the highest page in use. The zoom and the scroll
 * origin are read from g_shared at the time of the call, so a converted rectangle goes stale when
 * either changes. Both zoom directions share ScaleRect and differ in whether the zoom or 100 is
 * the numerator.
 */
#include "kernel/draw_helpers.h"

#include <algorithm>

#include "kernel/kernel.h"
#include "platform/draw_dc.h"
#include "platform/draw_rubber_band.h"

namespace {

// The cast cuts towards zero: at zoom 150 the value 7 becomes 10 and -7 becomes -10. Going back
// need not restore the start value, as 10 unzooms to 6.
std::int32_t Scale(std::int32_t value, float numerator, float denominator) {
  return static_cast<std::int32_t>(static_cast<float>(value) * numerator / denominator);
}

void ScaleRect(Rect32* dst, const Rect32* src, float numerator, float denominator) {
  const Rect32 from = *src;  // dst may be src
  dst->left = Scale(from.left, numerator, denominator);
  dst->top = Scale(from.top, numerator, denominator);
  dst->right = Scale(from.right, numerator, denominator);
  dst->bottom = Scale(from.bottom, numerator, denominator);
}

}  // namespace

void ZoomRect(Rect32* dst, const Rect32* src) { ScaleRect(dst, src, g_shared.zoom, 100.0f); }

void UnzoomRect(Rect32* dst, const Rect32* src) {
  // A zoom of 0 (never set by the graphics handler) would divide by zero.
  if (g_shared.zoom > 0.0f) {
    ScaleRect(dst, src, 100.0f, g_shared.zoom);
  } else {
    *dst = *src;
  }
}

const Rect32* PageToViewRect(const Rect32* rect) {
  static Rect32 shared;
  // The four values are computed before the assignment, so rect may itself be the shared rectangle
  // of an earlier call.
  shared = {rect->left - g_shared.scrollX, rect->top - g_shared.scrollY,
            rect->right - g_shared.scrollX, rect->bottom - g_shared.scrollY};
  return &shared;
}

int PtInRectIncl(const Rect32* rect, std::int32_t x, std::int32_t y) {
  return x >= rect->left && x <= rect->right && y >= rect->top && y <= rect->bottom ? 1 : 0;
}

void BlitBitmap(Dc& dc, BitmapHandle bitmap, const Rect32& rect, std::int32_t srcX,
                std::int32_t srcY, std::int32_t srcW, std::int32_t srcH) {
  if (!bitmap) return;
  const std::int32_t w = rect.right - rect.left;
  const std::int32_t h = rect.bottom - rect.top;
  if (w == srcW && h == srcH) {
    dc.BitBlt(rect.left, rect.top, w, h, bitmap, srcX, srcY, RasterOp::SrcCopy);
  } else {
    dc.StretchBlt(rect.left, rect.top, w, h, bitmap, srcX, srcY, srcW, srcH, RasterOp::SrcCopy);
  }
}

void DrawRubberBand(const Rect32* rect, int noHandles) {
  RubberBandOverlay& overlay = CurrentRubberBand();
  // The outline runs one pixel outside the rectangle: columns left - 1 and
  // right, rows top - 1 and bottom.
  overlay.Toggle({rect->left - 1, rect->top - 1, rect->right + 1, rect->bottom + 1});
  // Removing a band takes the same noHandles as drawing it, otherwise the handles stay behind or
  // appear anew.
  if (noHandles != 0) return;
  // With left 10 and right 30 the middle is 20, so the upper and lower handles span 15 to 25.
  const std::int32_t midX = (rect->left + rect->right) / 2;
  const std::int32_t midY = (rect->top + rect->bottom) / 2;
  overlay.Toggle({rect->left - 12, midY - 5, rect->left - 2, midY + 5});
  overlay.Toggle({rect->right + 2, midY - 5, rect->right + 12, midY + 5});
  overlay.Toggle({midX - 5, rect->top - 12, midX + 5, rect->top - 2});
  overlay.Toggle({midX - 5, rect->bottom + 2, midX + 5, rect->bottom + 12});
}

std::int32_t GetHighestPage() {
  if (g_kernel == nullptr) return 0;
  std::int32_t highest = 0;
  // Ids without an object are skipped, so gaps in the numbering are allowed.
  for (std::int32_t id = 0; id <= g_kernel->highestId; ++id) {
    if (const FormObjectC* object = g_kernel->Object(id)) highest = std::max(highest, object->page);
  }
  return highest;
}

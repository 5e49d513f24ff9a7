/*
 * Intersects rectangles by taking the innermost edges; two that merely touch count as not
 * overlapping.
 */
#include "platform/draw_types.h"

#include <algorithm>

DrawRect IntersectRects(const DrawRect& a, const DrawRect& b) {
  DrawRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
  if (r.IsEmpty()) return DrawRect{};
  return r;
}

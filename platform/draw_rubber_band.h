#pragma once
// The layout editor's rubber band and selection frames.
//
// The program draws them as inverting outlines straight onto the view at
// any time, and drawing the same outline again removes it. A Qt view paints
// only in its paint events, so the outlines are kept here as state instead:
// each Toggle adds an outline that is not shown, or removes one that is
// (drawing twice removes it, as before). The view paints the page and then
// PaintRubberBands over it, and repaints whenever the overlay changes
// (the change listener). Headless runs read the outlines and the toggle count.
//
// Outlines are in the view's scrolled space (zoomed units, before the scroll
// origin is taken off), so a shown band moves with the page when it scrolls.
// UI thread only.
#include <functional>
#include <vector>

#include "platform/draw_types.h"

class Dc;

class RubberBandOverlay {
 public:
  // Shows the one-pixel outline of rect (left .. right-1, top .. bottom-1)
  // when it is not shown, else removes it. An empty rect changes nothing.
  void Toggle(const DrawRect& rect);
  // Removes every outline (a page change or a fresh paint of the whole view).
  void Clear();
  const std::vector<DrawRect>& Outlines() const { return outlines_; }
  bool IsShown(const DrawRect& rect) const;
  // Number of Toggle calls that changed something since construction.
  long Toggles() const { return toggles_; }

  // Called after every change (with the outline that changed; Clear passes
  // the bounding box of what was shown). The view invalidates that area.
  void SetChangeListener(std::function<void(const DrawRect& changed)> listener);

  // Draws every outline inverted (PatBlt DstInvert) onto dc, less the scroll
  // origin.
  // Overlapping outlines cancel where they overlap, as inverting twice does.
  void Paint(Dc& dc, std::int32_t scrollX, std::int32_t scrollY) const;

 private:
  void Changed(const DrawRect& rect);
  std::vector<DrawRect> outlines_;
  long toggles_ = 0;
  std::function<void(const DrawRect&)> listener_;
};

// The process-wide overlay of the form view.
RubberBandOverlay& CurrentRubberBand();

/*
 * Tests an overlay that holds the outlines of a drag selection apart from the drawn picture.
 * Toggling a rectangle adds it or, if it is already shown, removes it, and a listener hears which
 * area changed. Paint then draws the remaining outlines by inverting pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw_recording_dc.h"
#include "platform/draw_rubber_band.h"

TEST(RubberBand, DrawingTheSameOutlineTwiceRemovesIt) {
  RubberBandOverlay overlay;
  std::vector<DrawRect> changes;
  overlay.SetChangeListener([&](const DrawRect& r) { changes.push_back(r); });
  const DrawRect band{9, 9, 51, 31};
  overlay.Toggle(band);
  EXPECT_TRUE(overlay.IsShown(band));
  overlay.Toggle({0, 0, 5, 5});
  overlay.Toggle(band);
  EXPECT_FALSE(overlay.IsShown(band));
  EXPECT_EQ(overlay.Outlines(), (std::vector<DrawRect>{{0, 0, 5, 5}}));
  EXPECT_EQ(overlay.Toggles(), 3);
  EXPECT_EQ(changes.size(), 3u) << "the view hears of every change";
}

TEST(RubberBand, AnEmptyRectangleChangesNothing) {
  RubberBandOverlay overlay;
  // Left and right are both 10, so the width is zero and the call is not even counted.
  overlay.Toggle({10, 10, 10, 20});
  EXPECT_TRUE(overlay.Outlines().empty());
  EXPECT_EQ(overlay.Toggles(), 0);
}

TEST(RubberBand, ClearReportsTheAreaThatWasShown) {
  RubberBandOverlay overlay;
  DrawRect changed;
  overlay.Toggle({0, 0, 10, 10});
  overlay.Toggle({20, 5, 30, 40});
  // Installed after both toggles, so it hears only of Clear, which reports one rectangle enclosing
  // both outlines.
  overlay.SetChangeListener([&](const DrawRect& r) { changed = r; });
  overlay.Clear();
  EXPECT_TRUE(overlay.Outlines().empty());
  EXPECT_EQ(changed, (DrawRect{0, 0, 30, 40}));
}

TEST(RubberBand, PaintsEachOutlineAsFourInvertedStripsLessTheScrollOrigin) {
  RubberBandOverlay overlay;
  overlay.Toggle({110, 220, 120, 225});
  RecordingDc dc;
  overlay.Paint(dc, 100, 200);
  // The scroll origin moves the outline to 10,20 with size 10 x 5. The side strips are only 3 high
  // and leave out the corners, because a pixel inverted twice would look untouched.
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{
                            "PatBlt 10 20 10 1 dstinvert",
                            "PatBlt 10 24 10 1 dstinvert",
                            "PatBlt 10 21 1 3 dstinvert",
                            "PatBlt 19 21 1 3 dstinvert",
                        }));
}

// Rectangles between page, zoomed and window units; bitmap copies; the
// rubber band; the highest page.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/draw_helpers.h"
#include "platform/draw_bitmaps.h"
#include "platform/draw_recording_dc.h"
#include "platform/draw_rubber_band.h"
#include "tests/support/kernel_fixture.h"

namespace {

// The tests write EXPECT_TRUE(a == b) because the templates behind EXPECT_EQ look for an operator
// in the argument's own namespace and would not find one declared in this unnamed namespace.
bool operator==(const Rect32& a, const Rect32& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class DrawGeometry : public KernelFixture {
 protected:
  void SetUp() override { saved = g_shared; }
  // Only zoom, the scroll origin and the rubber band are put back. A new test that changes another
  // field of g_shared has to restore it itself.
  void TearDown() override {
    g_shared.zoom = saved.zoom;
    g_shared.scrollX = saved.scrollX;
    g_shared.scrollY = saved.scrollY;
    CurrentRubberBand().Clear();
  }
  KernelShared saved;
};

TEST_F(DrawGeometry, ZoomAndUnzoomTruncateEachCoordinate) {
  g_shared.zoom = 150.0f;
  // The zoom is a percentage, so 150 multiplies by 1.5. The negative coordinate shows that
  // truncation goes towards zero: -10.5 becomes -10, not -11.
  const Rect32 page{10, 21, 33, -7};
  Rect32 zoomed;
  ZoomRect(&zoomed, &page);
  EXPECT_TRUE(zoomed == (Rect32{15, 31, 49, -10}));  // 31.5, 49.5, -10.5 truncated
  Rect32 back;
  // The round trip loses precision: 21 became 31, and 31 / 1.5 = 20.67 comes back as 20.
  UnzoomRect(&back, &zoomed);
  EXPECT_TRUE(back == (Rect32{10, 20, 32, -6}));  // 20.67, 32.67, -6.67 truncated

  Rect32 inPlace{100, 200, 300, 400};
  g_shared.zoom = 50.0f;
  // Source and destination may be the same rectangle. These values halve without a remainder, so
  // the way back is exact.
  ZoomRect(&inPlace, &inPlace);
  EXPECT_TRUE(inPlace == (Rect32{50, 100, 150, 200}));
  UnzoomRect(&inPlace, &inPlace);
  EXPECT_TRUE(inPlace == (Rect32{100, 200, 300, 400}));
}

TEST_F(DrawGeometry, UnzoomAtZoomZeroLeavesTheRectangle) {
  g_shared.zoom = 0.0f;
  const Rect32 zoomed{1, 2, 3, 4};
  Rect32 page;
  // Dividing by a zoom of 0 has no usable result, so the coordinates are expected to be copied
  // unchanged.
  UnzoomRect(&page, &zoomed);
  EXPECT_TRUE(page == zoomed);
}

TEST_F(DrawGeometry, PageToViewRectTakesTheScrollOriginOffInOneSharedRectangle) {
  g_shared.scrollX = 100;
  g_shared.scrollY = 50;
  const Rect32 a{110, 60, 200, 90};
  // The answer points to a rectangle that the next call overwrites, so its values are checked
  // before PageToViewRect is called again. Callers that need two results must copy the first.
  const Rect32* first = PageToViewRect(&a);
  EXPECT_TRUE(*first == (Rect32{10, 10, 100, 40}));
  const Rect32 b{0, 0, 0, 0};
  const Rect32* second = PageToViewRect(&b);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(*second == (Rect32{-100, -50, -100, -50}));
}

TEST_F(DrawGeometry, PtInRectInclCountsTheEdges) {
  const Rect32 r{10, 20, 30, 40};
  // Both corners count as inside, including the right and bottom edges. The last four points each
  // lie one unit beyond a single side.
  struct Case {
    int x, y, inside;
  } cases[] = {{10, 20, 1}, {30, 40, 1}, {20, 30, 1}, {9, 30, 0},
               {31, 30, 0}, {20, 19, 0}, {20, 41, 0}};
  for (const Case& c : cases) EXPECT_EQ(PtInRectIncl(&r, c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(DrawGeometry, BlitBitmapCopiesPlainOrStretchedAndSkipsANullBitmap) {
  const BitmapHandle bitmap = CreateBitmapFromPixels(20, 20, {}, Rgb(1, 2, 3));
  ASSERT_TRUE(bitmap);
  RecordingDc dc;
  // The destination is 19 - 5 = 14 by 20 - 6 = 14, equal to the source size, which gives a plain
  // copy. The next call doubles it to 28 x 28 and has to stretch; the third, without a bitmap,
  // adds no line.
  BlitBitmap(dc, bitmap, Rect32{5, 6, 19, 20}, 2, 3, 14, 14);
  BlitBitmap(dc, bitmap, Rect32{5, 6, 33, 34}, 2, 3, 14, 14);
  BlitBitmap(dc, BitmapHandle{}, Rect32{5, 6, 19, 20}, 2, 3, 14, 14);
  const std::string b = DescribeBitmap(bitmap);
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{
                            "BitBlt 5 6 14 14 " + b + " 2 3 srccopy",
                            "StretchBlt 5 6 28 28 " + b + " 2 3 14 14 srccopy"}));
  DeleteBitmap(bitmap);
}

TEST_F(DrawGeometry, TheRubberBandOutlinesTheRectangleWithFourHandles) {
  RubberBandOverlay& overlay = CurrentRubberBand();
  // Drawing toggles the band, so one left over from earlier would be removed instead of drawn.
  overlay.Clear();
  const Rect32 r{100, 200, 160, 240};
  DrawRubberBand(&r, 0);
  // The handles are 10 x 10, centred on the sides at x 130 and y 220, and leave one pixel free
  // beside the outline: the left handle ends at 98 and the outline starts at 99.
  const std::vector<DrawRect> expected = {
      {99, 199, 161, 241},   // outline from (left - 1, top - 1) to (right, bottom)
      {88, 215, 98, 225},    // left handle
      {162, 215, 172, 225},  // right handle
      {125, 188, 135, 198},  // top handle
      {125, 242, 135, 252},  // bottom handle
  };
  EXPECT_EQ(overlay.Outlines(), expected);
  DrawRubberBand(&r, 0);  // drawing it again removes it
  EXPECT_TRUE(overlay.Outlines().empty());
}

TEST_F(DrawGeometry, ABandWithoutHandlesStartsAtAPoint) {
  RubberBandOverlay& overlay = CurrentRubberBand();
  overlay.Clear();
  // An empty rectangle still gives a visible 2 x 2 outline, because each side is moved out by one.
  const Rect32 point{50, 60, 50, 60};
  DrawRubberBand(&point, 1);
  EXPECT_EQ(overlay.Outlines(), (std::vector<DrawRect>{{49, 59, 51, 61}}));
  DrawRubberBand(&point, 1);
  EXPECT_TRUE(overlay.Outlines().empty());
}

TEST_F(DrawGeometry, GetHighestPageLooksAtEveryObjectUpToTheHighestId) {
  EXPECT_EQ(GetHighestPage(), 0);  // no objects
  FormObjectC a, b;
  a.page = 2;
  b.page = 5;
  kernel().objects[0] = &a;
  kernel().objects[7] = &b;
  kernel().highestId = 7;
  EXPECT_EQ(GetHighestPage(), 5);
  kernel().highestId = 6;  // slots above the highest id are not looked at
  EXPECT_EQ(GetHighestPage(), 2);
  // The table holds pointers to local objects, so they must be taken out before a and b go out of
  // scope.
  kernel().objects[0] = nullptr;
  kernel().objects[7] = nullptr;
  kernel().highestId = 0;
}

}  // namespace

// Frames cut from the "frames" picture, on the recording device context.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/draw_frames.h"
#include "platform/draw_bitmaps.h"
#include "platform/draw_recording_dc.h"
#include "tests/support/kernel_fixture.h"

namespace {

// Loads the registered picture for each test and records what is drawn from it. Tests hand the
// bitmap to DrawFrameStyleFrom directly, or put it into the kernel to exercise DrawFrameStyle.
class DrawFrames : public KernelFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterFramesPicture());
    frames = LoadResourceBitmap(FRAMES_PICTURE_NAME);
    ASSERT_TRUE(frames);
  }
  void TearDown() override { DeleteBitmap(frames); }

  // Builds the text that the recording context is expected to log for one copy: destination, size,
  // bitmap, source corner, operation. There is one size for both sides because frame pieces are
  // copied unscaled.
  std::string Blit(int x, int y, int w, int h, int sx, int sy) const {
    char line[160];
    std::snprintf(line, sizeof line, "BitBlt %d %d %d %d %s %d %d srccopy", x, y, w, h,
                  DescribeBitmap(frames).c_str(), sx, sy);
    return line;
  }

  BitmapHandle frames;
  RecordingDc dc;
};

TEST_F(DrawFrames, VariantMinusOneOnlyAnswersTheBorderWidth) {
  const int widths[FRAME_STYLES] = {2, 3, 2, 2, 3, 4, 4, 5};
  for (int style = 0; style < FRAME_STYLES; ++style) {
    // The null context and rectangle show that a width query must answer before it touches either
    // of them.
    EXPECT_EQ(DrawFrameStyle(nullptr, nullptr, style, -1), widths[style]) << style;
    // This call gets a real context, so that the check at the end can prove that nothing was
    // drawn.
    EXPECT_EQ(DrawFrameStyleFrom(frames, &dc, nullptr, style, -1), widths[style]) << style;
  }
  EXPECT_EQ(DrawFrameStyle(nullptr, nullptr, 8, -1), 0);  // unknown styles have no width
  EXPECT_EQ(DrawFrameStyle(nullptr, nullptr, -1, -1), 0);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(DrawFrames, AStyleZeroFrame35WideHasThreeFullEdgePiecesAndOneOfOnePixel) {
  // The far borders start at 45 - 2 = 43 and 40 - 2 = 38. In the picture a cell is 2 * 2 + 10 = 14
  // wide, so its far border starts at 14 + 12 = 26.
  const Rect32 rect{10, 20, 45, 40};  // 35 x 20, b = 2, variant 1: cell at x 14, y 0
  EXPECT_EQ(DrawFrameStyleFrom(frames, &dc, &rect, 0, 1), 2);
  // The whole call list is compared, so the order counts: corners, then top and bottom in turn,
  // then left and right in turn. The last piece of a side is cut to what remains: 31 = 10 + 10 +
  // 10 + 1 and 16 = 10 + 6.
  const std::vector<std::string> expected = {
      // corners
      Blit(10, 20, 2, 2, 14, 0), Blit(43, 20, 2, 2, 26, 0), Blit(10, 38, 2, 2, 14, 12),
      Blit(43, 38, 2, 2, 26, 12),
      // top and bottom: inner width 31
      Blit(12, 20, 10, 2, 16, 0), Blit(12, 38, 10, 2, 16, 12),
      Blit(22, 20, 10, 2, 16, 0), Blit(22, 38, 10, 2, 16, 12),
      Blit(32, 20, 10, 2, 16, 0), Blit(32, 38, 10, 2, 16, 12),
      Blit(42, 20, 1, 2, 16, 0), Blit(42, 38, 1, 2, 16, 12),
      // left and right: inner height 16
      Blit(10, 22, 2, 10, 14, 2), Blit(43, 22, 2, 10, 26, 2),
      Blit(10, 32, 2, 6, 14, 2), Blit(43, 32, 2, 6, 26, 2)};
  EXPECT_EQ(dc.Calls(), expected);
}

TEST_F(DrawFrames, EveryStyleAndVariantCopiesOnlyFromItsOwnCell) {
  const Rect32 rect{100, 100, 157, 139};
  for (int style = 0; style < FRAME_STYLES; ++style) {
    const int b = FrameBorderWidth(style);
    const int cell = 2 * b + FRAME_PIECE;
    for (int variant = 0; variant < FRAME_VARIANTS; ++variant) {
      // The log must start empty for each combination, or the count below would include earlier
      // frames.
      dc.Clear();
      ASSERT_EQ(DrawFrameStyleFrom(frames, &dc, &rect, style, variant), b);
      // Adding 9 before dividing by 10 rounds up to whole pieces, and each count is doubled for
      // the opposite side. For b = 2 that is 62 / 10 = 6 and 44 / 10 = 4, so 12 + 8 = 20 edge
      // pieces beside the 4 corners.
      const int inner = (57 - 2 * b + 9) / 10 * 2 + (39 - 2 * b + 9) / 10 * 2;
      ASSERT_EQ(dc.Calls().size(), 4u + static_cast<std::size_t>(inner)) << style << "/" << variant;
      for (const std::string& call : dc.Calls()) {
        int x, y, w, h, sx, sy;
        // The starred conversion skips the bitmap's description up to the closing bracket without
        // storing it, so a full match answers 6. A call of another kind, such as a stretched copy,
        // fails here.
        ASSERT_EQ(std::sscanf(call.c_str(), "BitBlt %d %d %d %d bitmap(%*[^)]) %d %d", &x, &y, &w,
                              &h, &sx, &sy),
                  6)
            << call;
        // The source must stay within the variant's own cell; for style 0 and variant 1 that is x
        // 14 up to, but not including, 28.
        EXPECT_GE(sx, variant * cell) << call;
        EXPECT_LE(sx + w, (variant + 1) * cell) << call;
        EXPECT_GE(sy, FrameRowY(style)) << call;
        EXPECT_LE(sy + h, FrameRowY(style) + cell) << call;
        // Every piece lies on the frame's ring inside the rectangle.
        EXPECT_GE(x, rect.left);
        EXPECT_LE(x + w, rect.right);
        EXPECT_TRUE(x < rect.left + b || x >= rect.right - b || y < rect.top + b ||
                    y >= rect.bottom - b)
            << call;
      }
    }
  }
}

TEST_F(DrawFrames, WithoutThePictureNothingIsDrawnAndTheAnswerIsZero) {
  const Rect32 rect{0, 0, 40, 20};
  EXPECT_EQ(DrawFrameStyleFrom(BitmapHandle{}, &dc, &rect, 0, 1), 0);
  // DrawFrameStyle takes its picture from the kernel, so emptying this handle leaves it with
  // nothing to copy from.
  kernel().framesBitmap = BitmapHandle{};
  EXPECT_EQ(DrawFrameStyle(&dc, &rect, 3, 0), 0);
  EXPECT_EQ(DrawFrameStyle(&dc, &rect, 3, -1), 2);  // the width needs no picture
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(DrawFrames, DrawFrameStyleUsesTheKernelsPicture) {
  const BitmapHandle before = kernel().framesBitmap;
  kernel().framesBitmap = frames;
  const Rect32 rect{0, 0, 20, 20};
  EXPECT_EQ(DrawFrameStyle(&dc, &rect, 7, 4), 5);
  // The old handle goes back before the ASSERT, which may leave the test early. TearDown deletes
  // the test's bitmap, and the kernel must not keep it.
  kernel().framesBitmap = before;
  ASSERT_FALSE(dc.Calls().empty());
  // Style 7 has b = 5 and a cell of 20, so variant 4 starts at x 80. Its row starts at 110, the
  // sum of the cell heights of styles 0 to 6: 14 + 16 + 14 + 14 + 16 + 18 + 18.
  EXPECT_EQ(dc.Calls()[0], Blit(0, 0, 5, 5, 4 * 20, 110));
}

TEST_F(DrawFrames, AVariantOutsideThePictureDrawsNothing) {
  const Rect32 rect{0, 0, 40, 20};
  EXPECT_EQ(DrawFrameStyleFrom(frames, &dc, &rect, 7, FRAME_VARIANTS), 0);
  // Among negative variants -1 alone asks for the width; -2 is simply out of range and answers 0.
  EXPECT_EQ(DrawFrameStyleFrom(frames, &dc, &rect, 0, -2), 0);
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(DrawFrames, ARectangleSmallerThanTwoBordersGetsOnlyItsCorners) {
  // With b = 2 the inner length is 3 - 4 = -1, which leaves no room for edge pieces.
  const Rect32 rect{0, 0, 3, 3};
  EXPECT_EQ(DrawFrameStyleFrom(frames, &dc, &rect, 0, 1), 2);
  EXPECT_EQ(dc.Calls().size(), 4u);
}

// Edge pieces are repeated along the sides, so each must look the same in
// every column (top, bottom) or row (left, right) for the sides to join.
TEST(FramesPicture, EdgePiecesAreUniformAlongTheirSide) {
  for (int style = 0; style < FRAME_STYLES; ++style) {
    const int b = FrameBorderWidth(style);
    const int cell = 2 * b + FRAME_PIECE;
    const int sy = FrameRowY(style);
    for (int variant = 0; variant < FRAME_VARIANTS; ++variant) {
      const int sx = variant * cell;
      // Takes coordinates relative to the cell. Cells are square, so the loops below can use the
      // same index as a column for top and bottom and as a row for left and right.
      auto at = [&](int x, int y) { return FramesPicturePixel(sx + x, sy + y); };
      const int far = cell - 1;
      for (int depth = 0; depth < b; ++depth) {
        // Position b is the reference that the others are compared with, so the loop begins one
        // after it.
        for (int along = b + 1; along < b + FRAME_PIECE; ++along) {
          EXPECT_EQ(at(along, depth), at(b, depth));                // top
          EXPECT_EQ(at(along, far - depth), at(b, far - depth));    // bottom
          EXPECT_EQ(at(depth, along), at(depth, b));                // left
          EXPECT_EQ(at(far - depth, along), at(far - depth, b));    // right
        }
      }
    }
  }
}

TEST(FramesPicture, VariantsOfAStyleLookDifferent) {
  for (int style = 0; style < FRAME_STYLES; ++style) {
    const int cell = 2 * FrameBorderWidth(style) + FRAME_PIECE;
    const int sy = FrameRowY(style);
    for (int a = 0; a < FRAME_VARIANTS; ++a) {
      for (int b = a + 1; b < FRAME_VARIANTS; ++b) {
        bool differs = false;
        // One differing pixel is enough, and the flag in both loop conditions ends the search
        // there.
        for (int y = 0; y < cell && !differs; ++y) {
          for (int x = 0; x < cell && !differs; ++x) {
            differs = FramesPicturePixel(a * cell + x, sy + y) !=
                      FramesPicturePixel(b * cell + x, sy + y);
          }
        }
        EXPECT_TRUE(differs) << "style " << style << " variants " << a << " and " << b;
      }
    }
  }
}

}  // namespace

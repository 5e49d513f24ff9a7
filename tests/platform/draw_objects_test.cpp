/*
 * Checks the life of pens, brushes, fonts and bitmaps behind handles: creating gives a handle, the
 * lookup functions return the description as long as the object lives, and deleting ends that.
 * Lookups and deletes with a null, stale or unknown handle are refused. Stock objects can be read
 * like others but not deleted. The live counts belong to the process, so they are compared before
 * and after instead of with fixed numbers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/draw_bitmaps.h"
#include "platform/draw_objects.h"

TEST(DrawObjects, APenKeepsItsDescriptionUntilDeleted) {
  const PenHandle pen = CreatePen(PenStyle::Dot, 1, Rgb(255, 0, 0));
  ASSERT_TRUE(pen);
  auto desc = PenOf(pen);
  ASSERT_TRUE(desc);
  EXPECT_EQ(desc->style, PenStyle::Dot);
  EXPECT_EQ(desc->width, 1);
  // Red occupies the lowest byte of a colour value, so Rgb(255, 0, 0) is 0x0000FF. The colour
  // tables of bitmaps have it the other way round.
  EXPECT_EQ(desc->color, 0x0000FFu);
  EXPECT_TRUE(DeletePen(pen));
  EXPECT_FALSE(PenOf(pen));
  EXPECT_FALSE(DeletePen(pen)) << "a second delete of the same handle is refused";
}

TEST(DrawObjects, AStaleHandleIsRefusedAfterItsSlotIsReused) {
  const BrushHandle first = CreateSolidBrush(Rgb(1, 2, 3));
  ASSERT_TRUE(DeleteBrush(first));
  const BrushHandle second = CreateSolidBrush(Rgb(4, 5, 6));
  // Even when the new brush takes over the freed slot, its handle must differ from the old one.
  // Otherwise a forgotten copy of the first handle would silently reach the second brush.
  EXPECT_NE(first, second);
  EXPECT_FALSE(BrushOf(first));
  ASSERT_TRUE(BrushOf(second));
  EXPECT_EQ(BrushOf(second)->color, Rgb(4, 5, 6));
  EXPECT_FALSE(DeleteBrush(first));
  EXPECT_TRUE(BrushOf(second)) << "deleting the stale handle must not free the new object";
  DeleteBrush(second);
}

TEST(DrawObjects, NullAndNeverIssuedHandlesAreRefused) {
  EXPECT_FALSE(PenOf(PenHandle{}));
  EXPECT_FALSE(FontOf(FontHandle{0x7FFFFu}));
  EXPECT_FALSE(DeleteFont(FontHandle{0xFFFFFFFFu}));
}

TEST(DrawObjects, StockObjectsCannotBeDeleted) {
  EXPECT_FALSE(DeletePen(StockBlackPen()));
  EXPECT_FALSE(DeleteBrush(StockNullBrush()));
  EXPECT_FALSE(DeleteFont(StockSystemFont()));
  // This brush was the target of a refused delete just above, so reading it also shows that the
  // refusal left it intact.
  EXPECT_EQ(BrushOf(StockNullBrush())->style, BrushStyle::Null);
  EXPECT_EQ(PenOf(StockNullPen())->style, PenStyle::Null);
  EXPECT_EQ(BrushOf(StockWhiteBrush())->color, Rgb(255, 255, 255));
}

TEST(DrawObjects, PenWidthBelowOneIsTakenAsOne) {
  const PenHandle pen = CreatePen(PenStyle::Solid, 0, 0);
  EXPECT_EQ(PenOf(pen)->width, 1);
  DeletePen(pen);
}

TEST(DrawObjects, CreateFontKeepsEveryArgumentInItsPlace) {
  // Nearly all parameters are integers, so two swapped ones would still compile. The different
  // values for height, width, escapement, orientation and weight make such a swap visible.
  const FontHandle font = CreateFont(-12, 5, 900, 450, 800, 1, 1, 0, DEFAULT_CHARSET,
                                     OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, 0x22,
                                     "Arial");
  auto d = FontOf(font);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->height, -12);
  EXPECT_EQ(d->width, 5);
  EXPECT_EQ(d->escapement, 900);
  EXPECT_EQ(d->orientation, 450);
  EXPECT_EQ(d->weight, 800);
  EXPECT_TRUE(d->italic);
  EXPECT_TRUE(d->underline);
  EXPECT_FALSE(d->strikeout);
  EXPECT_EQ(d->charSet, DEFAULT_CHARSET);
  EXPECT_EQ(d->outPrecision, OUT_TT_PRECIS);
  EXPECT_EQ(d->quality, DRAFT_QUALITY);
  EXPECT_EQ(d->pitchAndFamily, 0x22);
  EXPECT_STREQ(d->face, "Arial");
  DeleteFont(font);
}

TEST(DrawObjects, AFaceNameLongerThanTheFieldIsCutAndTerminated) {
  const std::string longFace(100, 'F');
  const FontHandle font = CreateFont(10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, longFace.c_str());
  auto d = FontOf(font);
  ASSERT_TRUE(d);
  // The 100 characters are cut to one less than the field size, which leaves room for the
  // terminating zero.
  EXPECT_EQ(std::strlen(d->face), static_cast<std::size_t>(FONT_FACE_MAX - 1));
  DeleteFont(font);
  const FontHandle unnamed = CreateFont(10, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  // A null face name is accepted and stored as an empty one.
  EXPECT_STREQ(FontOf(unnamed)->face, "");
  DeleteFont(unnamed);
}

TEST(DrawObjects, LiveCountsFollowCreationAndDeletion) {
  // Taken first because stock objects or objects of other tests may already be counted; only the
  // differences of one are checked.
  const GdiCounts before = LiveGdiObjects();
  const PenHandle pen = CreatePen(PenStyle::Solid, 1, 0);
  const BrushHandle brush = CreateSolidBrush(0);
  const FontHandle font = CreateFont(-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  const BitmapHandle bitmap = CreateBitmapFromPixels(2, 2, {});
  const GdiCounts during = LiveGdiObjects();
  EXPECT_EQ(during.pens, before.pens + 1);
  EXPECT_EQ(during.brushes, before.brushes + 1);
  EXPECT_EQ(during.fonts, before.fonts + 1);
  EXPECT_EQ(during.bitmaps, before.bitmaps + 1);
  DeletePen(pen);
  DeleteBrush(brush);
  DeleteFont(font);
  DeleteBitmap(bitmap);
  const GdiCounts after = LiveGdiObjects();
  EXPECT_EQ(after.pens, before.pens);
  EXPECT_EQ(after.brushes, before.brushes);
  EXPECT_EQ(after.fonts, before.fonts);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
}

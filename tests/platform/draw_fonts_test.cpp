/*
 * Checks the font measurements that need no display, and the exchange of the engine that provides
 * them. The headless engine derives cell height, ascent, descent and 256 character widths from a
 * font description by integer arithmetic, so exact numbers can be expected. Fonts made with
 * CreateFont are measured through their handle by whichever engine is installed at that moment.
 * That engine is shared state: a test that installs its own must put the previous one back before
 * its engine goes out of scope.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/draw_fonts.h"

namespace {

// Builds a description without creating a font object, so the engine can be asked directly and
// there is nothing to delete.
FontDesc Desc(int height, int weight = FW_NORMAL, int width = 0) {
  return MakeFontDesc(height, width, 0, 0, weight, false, false, false, DEFAULT_CHARSET,
                      OUT_TT_PRECIS, 0, PROOF_QUALITY, 0, "Arial");
}

}  // namespace

TEST(HeadlessFonts, NegativeAndPositiveHeightsMeanEmAndCellHeight) {
  HeadlessFontEngine engine;
  struct Case {
    int height;
    int cell, ascent, descent, leading;
  };
  const Case cases[] = {
      {-12, 14, 12, 2, 2},  // em 12 + leading 12/5
      {14, 14, 12, 2, 2},   // cell 14: em 14 - 14/6 = 12
      {-1, 1, 1, 0, 0},
      {0, 19, 16, 3, 3},    // the default em height 16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    // A negative height is the em size and leading is added: 12 + 12/5 = 14. A positive one is
    // already the whole cell. Height 0 counts as em 16, giving 16 + 16/5 = 19, split into ascent
    // 16 and descent 3.
    const TextMetrics m = engine.Metrics(Desc(c.height));
    EXPECT_EQ(m.height, c.cell);
    EXPECT_EQ(m.ascent, c.ascent);
    EXPECT_EQ(m.descent, c.descent);
    EXPECT_EQ(m.internalLeading, c.leading);
    EXPECT_EQ(m.ascent + m.descent, m.height);
  }
}

TEST(HeadlessFonts, WidthsFollowTheCharacterClassesAndTheWeight) {
  HeadlessFontEngine engine;
  const CharWidthTable normal = engine.CharWidths(Desc(-12));
  EXPECT_EQ(normal['x'], 6);
  EXPECT_EQ(normal['A'], 8);
  EXPECT_EQ(normal['W'], 10);
  EXPECT_EQ(normal['i'], 3);
  EXPECT_EQ(normal[' '], 3);
  EXPECT_EQ(normal[0xE4], 6);  // a-umlaut counts as an ordinary letter
  for (int c = 0; c < 256; ++c) EXPECT_GT(normal[static_cast<std::size_t>(c)], 0) << c;
  const CharWidthTable bold = engine.CharWidths(Desc(-12, 800));
  EXPECT_EQ(bold['x'], 7);
  // The average is the width of an ordinary letter such as 'x' and the maximum that of the widest
  // class, here 'W'.
  EXPECT_EQ(engine.Metrics(Desc(-12)).aveCharWidth, 6);
  EXPECT_EQ(engine.Metrics(Desc(-12)).maxCharWidth, 10);
}

TEST(HeadlessFonts, AnAverageWidthScalesEveryCharacter) {
  HeadlessFontEngine engine;
  // The requested width replaces the average and the other classes scale with it: 12 / 6 doubles
  // 'W' from 10 to 20.
  const CharWidthTable wide = engine.CharWidths(Desc(-12, FW_NORMAL, 12));  // base 6 -> 12
  EXPECT_EQ(wide['x'], 12);
  EXPECT_EQ(wide['W'], 20);
}

// Heights and widths from form data are limited before any arithmetic:
// INT_MIN cannot be negated and large sizes overflowed the width classes.
// Each is measured as the font at the limit; 25000 is an ordinary height of
// 20 at a zoom of 125000 %.
TEST(HeadlessFonts, OutOfRangeHeightsAndWidthsAreMeasuredAtTheLimit) {
  HeadlessFontEngine engine;
  struct Case {
    int height, width;
    int limitHeight, limitWidth;
  };
  const Case cases[] = {
      {INT_MAX, 0, FONT_HEIGHT_MAX, 0},     {INT_MIN, 0, -FONT_HEIGHT_MAX, 0},
      {30000, 0, FONT_HEIGHT_MAX, 0},       {25000, 0, FONT_HEIGHT_MAX, 0},
      {-12, INT_MAX, -12, FONT_WIDTH_MAX},  {-12, INT_MIN, -12, -FONT_WIDTH_MAX},
      {INT_MIN, INT_MIN, -FONT_HEIGHT_MAX, -FONT_WIDTH_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
    const FontHandle asked = CreateFont(c.height, c.width, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const TextMetrics m = MetricsOfFont(asked);
    const CharWidthTable widths = CharWidthsOfFont(asked);
    // The handle path is compared with a direct measurement at the limit. INT_MIN ends at the
    // negative limit, so it still means an em height and is not turned into a cell height.
    EXPECT_EQ(m, engine.Metrics(Desc(c.limitHeight, 700, c.limitWidth)));
    EXPECT_EQ(widths, engine.CharWidths(Desc(c.limitHeight, 700, c.limitWidth)));
    EXPECT_GT(m.height, 0);
    // The tallest possible cell comes from the largest em height plus its leading of one fifth.
    EXPECT_LE(m.height, FONT_HEIGHT_MAX + FONT_HEIGHT_MAX / 5);
    for (int code = 0; code < 256; ++code) EXPECT_GT(widths[static_cast<std::size_t>(code)], 0) << code;
    DeleteFont(asked);
  }
  EXPECT_EQ(engine.Metrics(Desc(FONT_HEIGHT_MAX)).height, FONT_HEIGHT_MAX);
  EXPECT_EQ(engine.Metrics(Desc(-FONT_HEIGHT_MAX)).height, FONT_HEIGHT_MAX + FONT_HEIGHT_MAX / 5);
}

TEST(FontFaces, WindowsFacesMapToTheirMetricCompatibleFaces) {
  EXPECT_STREQ(MapFontFace("Arial"), "Liberation Sans");
  EXPECT_STREQ(MapFontFace("arial"), "Liberation Sans");
  EXPECT_STREQ(MapFontFace("Times New Roman"), "Liberation Serif");
  EXPECT_STREQ(MapFontFace("Courier New"), "Liberation Mono");
  // A face outside the Windows names is passed through unchanged.
  EXPECT_STREQ(MapFontFace("DejaVu Sans"), "DejaVu Sans");
  EXPECT_STREQ(MapFontFace(nullptr), "");
}

namespace {
// Gives the same answers for any font, with a height of 99 that the headless engine does not
// produce for the font under test, so the result shows which engine was asked.
class FixedEngine final : public FontEngine {
 public:
  TextMetrics Metrics(const FontDesc&) override {
    TextMetrics m;
    m.height = 99;
    return m;
  }
  CharWidthTable CharWidths(const FontDesc&) override {
    CharWidthTable t{};
    t.fill(7);
    return t;
  }
};
}  // namespace

TEST(FontFaces, AnInstalledEngineAnswersUntilTheHeadlessOneIsPutBack) {
  FixedEngine fixed;
  FontEngine* previous = InstallFontEngine(&fixed);
  const FontHandle font = CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  EXPECT_EQ(MetricsOfFont(font).height, 99);
  EXPECT_EQ(CharWidthsOfFont(font)['a'], 7);
  InstallFontEngine(previous);
  // The same handle now measures 14 again, so measurements from the replaced engine must not be
  // kept with the font.
  EXPECT_EQ(MetricsOfFont(font).height, 14);
  DeleteFont(font);
  EXPECT_EQ(MetricsOfFont(font), MetricsOfFont(StockSystemFont()))
      << "a deleted font is measured as the system font";
}

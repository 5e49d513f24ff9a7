#include <gtest/gtest.h>

#include "platform/draw_fonts.h"

namespace {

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
  EXPECT_EQ(engine.Metrics(Desc(-12)).aveCharWidth, 6);
  EXPECT_EQ(engine.Metrics(Desc(-12)).maxCharWidth, 10);
}

TEST(HeadlessFonts, AnAverageWidthScalesEveryCharacter) {
  HeadlessFontEngine engine;
  const CharWidthTable wide = engine.CharWidths(Desc(-12, FW_NORMAL, 12));  // base 6 -> 12
  EXPECT_EQ(wide['x'], 12);
  EXPECT_EQ(wide['W'], 20);
}

TEST(FontFaces, WindowsFacesMapToTheirMetricCompatibleFaces) {
  EXPECT_STREQ(MapFontFace("Arial"), "Liberation Sans");
  EXPECT_STREQ(MapFontFace("arial"), "Liberation Sans");
  EXPECT_STREQ(MapFontFace("Times New Roman"), "Liberation Serif");
  EXPECT_STREQ(MapFontFace("Courier New"), "Liberation Mono");
  EXPECT_STREQ(MapFontFace("DejaVu Sans"), "DejaVu Sans");
  EXPECT_STREQ(MapFontFace(nullptr), "");
}

namespace {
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
  EXPECT_EQ(MetricsOfFont(font).height, 14);
  DeleteFont(font);
  EXPECT_EQ(MetricsOfFont(font), MetricsOfFont(StockSystemFont()))
      << "a deleted font is measured as the system font";
}

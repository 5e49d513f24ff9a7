// Fonts and text of the Qt backend: faces, sizes, widths and where text lands.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <chrono>
#include <climits>

#include "platform/qt/qt_dc.h"
#include "platform/qt/qt_font_engine.h"
#include "tests/platform_qt/draw_qt_support.h"

namespace {

// Checks the font engine and the image device context against each other. SetUp installs the
// engine before each test, and handles made through Font are kept in fonts_ until TearDown deletes
// them, by which time the contexts that selected them are gone. The drawing tests share one
// pattern: measure a font, draw with it on a white image inside an inner block, then compare the
// non-white pixels with the measured numbers.
class QtText : public ::testing::Test {
 protected:
  void SetUp() override { EnsureDrawingApp(); }
  void TearDown() override {
    for (FontHandle f : fonts_) DeleteFont(f);
  }
  // Height follows the GDI convention: negative is the em height, positive the cell height.
  // Escapement is in tenths of a degree, so 900 is a quarter turn.
  FontHandle Font(int height, const char* face = "Arial", int escapement = 0, int weight = 400) {
    fonts_.push_back(CreateFont(height, 0, escapement, 0, weight, 0, 0, 0, DEFAULT_CHARSET,
                                OUT_TT_PRECIS, 0, PROOF_QUALITY, 0, face));
    return fonts_.back();
  }
  // Handles to delete at the end of the test. A font made with CreateFont directly has to be added
  // here as well, or TearDown does not reach it.
  std::vector<FontHandle> fonts_;
};

}  // namespace

TEST_F(QtText, WindowsFacesAreServedByTheirLiberationFaces) {
  struct Case {
    const char* face;
    const char* family;
  };
  const Case cases[] = {{"Arial", "Liberation Sans"},
                        {"Times New Roman", "Liberation Serif"},
                        {"Courier New", "Liberation Mono"}};
  for (const Case& c : cases) {
    const QFont font = TheQtFontEngine().FontFor(*FontOf(Font(-12, c.face)));
    // QFontInfo reports the family that Qt really matched, while QFont::family would only repeat
    // the one asked for. The Liberation fonts must therefore be installed where the test runs.
    EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family) << c.face;
  }
}

TEST_F(QtText, ANegativeHeightIsTheEmHeightAPositiveOneTheCellHeight) {
  const FontDesc em12 = *FontOf(Font(-12));
  EXPECT_EQ(TheQtFontEngine().FontFor(em12).pixelSize(), 12);
  const TextMetrics m = MetricsOfFont(Font(-12));
  EXPECT_EQ(m.height, m.ascent + m.descent);
  // Internal leading is what the cell has beyond the em: a cell of 14 at em 12 leaves 2.
  EXPECT_EQ(m.internalLeading, m.height - 12);
  EXPECT_GE(m.height, 13);
  EXPECT_LE(m.height, 15);  // Arial at em 12 has a cell of 14 (ascent 11, descent 3)

  for (int cell : {14, 20, 33}) {
    const TextMetrics c = MetricsOfFont(Font(cell));
    // The tolerance is one-sided. Pixel sizes are whole numbers, so a cell may fall one pixel
    // short, but it must not exceed the request: for 14, both 13 and 14 pass.
    EXPECT_LE(c.height, cell) << cell;
    EXPECT_GE(c.height, cell - 1) << cell;
  }
}

TEST_F(QtText, EveryPrintableCodeHasAWidthAndTheEuroSignIsNotLatin1) {
  const CharWidthTable widths = CharWidthsOfFont(Font(-12));
  for (int c = 0x20; c < 0x100; ++c) {
    // Windows-1252 assigns no character to the last five of these codes, and 0x7F is the delete
    // control, so no width is demanded of them here.
    if (c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) continue;
    EXPECT_GT(widths[static_cast<std::size_t>(c)], 0) << "code " << c;
  }
  EXPECT_LT(widths['i'], widths['W']);
  EXPECT_GT(widths[0x80], 3) << "0x80 is the euro sign, not a control character";
  const CharWidthTable mono = CharWidthsOfFont(Font(-12, "Courier New"));
  EXPECT_EQ(mono['i'], mono['W']);
}

TEST_F(QtText, TheAverageWidthIsTheWindowsOneAndAGivenWidthStretchesTheFont) {
  EXPECT_EQ(MetricsOfFont(Font(-12)).aveCharWidth, 5) << "Arial at em 12 averages 5 pixels";
  const FontHandle normal = Font(-12);
  const FontHandle stretched = CreateFont(-12, 10, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  // The Font helper passes a width of 0, so this font is created directly and registered by hand.
  fonts_.push_back(stretched);
  EXPECT_NEAR(MetricsOfFont(stretched).aveCharWidth, 10, 1);
  // The normal average is 5 and the requested one 10, a factor of 2 that must reach the single
  // characters too. The average may be a pixel off, the x may not.
  EXPECT_EQ(CharWidthsOfFont(stretched)['x'], 2 * CharWidthsOfFont(normal)['x']);
}

TEST_F(QtText, TextOutPutsTheTopOfTheCellAtY) {
  QImage image = WhiteImage(200, 100);
  const FontHandle font = Font(-40);
  const TextMetrics m = MetricsOfFont(font);
  {
    // The context gets a block of its own so that it is finished with the image before the pixels
    // are read.
    QtImageDc dc(image);
    dc.SelectFont(font);
    dc.SetBkMode(BkMode::Transparent);
    dc.TextOut(10, 30, "H");
  }
  const DrawRect ink = InkBox(image);
  ASSERT_FALSE(ink.IsEmpty());
  const int baseline = 30 + m.ascent;
  // The em begins internalLeading pixels below the cell top, and a capital begins a little below
  // that, hence the window from one pixel above this point to eight below it.
  EXPECT_GE(ink.top, 30 + m.internalLeading - 1) << "cap height starts below the cell top";
  EXPECT_LE(ink.top, 30 + m.internalLeading + 8);
  EXPECT_NEAR(ink.bottom, baseline, 1) << "the H stands on the baseline";
  EXPECT_GE(ink.left, 10);
}

TEST_F(QtText, AnOpaqueBackgroundFillsExactlyTheCellOfTheText) {
  QImage image = WhiteImage(200, 60);
  const FontHandle font = Font(-16);
  DrawSize extent;
  {
    QtImageDc dc(image);
    dc.SelectFont(font);
    // SetBkMode is not called here, so the test also relies on a new context painting opaque
    // backgrounds.
    dc.SetBkColor(Rgb(255, 0, 0));
    // The hex escape ends before the g, which is no hex digit, so this is four characters, the
    // third being 0xE4.
    extent = dc.GetTextExtent("Ab\xE4g");
    dc.TextOut(20, 10, "Ab\xE4g");
  }
  // Equality works both ways: the fill reaches all four edges of the measured cell, and no part of
  // a glyph sticks out of it.
  EXPECT_EQ(InkBox(image), (DrawRect{20, 10, 20 + extent.cx, 10 + extent.cy}));
  EXPECT_EQ(PixelAt(image, 20, 10), Rgb(255, 0, 0));
}

TEST_F(QtText, GlyphsAdvanceByTheMeasuredWidths) {
  // Each "|" is drawn at the sum of the widths before it: the bars of
  // "||||" must be exactly one width apart.
  QImage image = WhiteImage(200, 40);
  const FontHandle font = Font(-20);
  const std::int32_t bar = CharWidthsOfFont(font)['|'];
  {
    QtImageDc dc(image);
    dc.SelectFont(font);
    dc.SetBkMode(BkMode::Transparent);
    dc.TextOut(10, 5, "||||");
  }
  // The cell starts at y 5, so this row lies three pixels above the baseline, where it crosses the
  // bars.
  int y = 5 + MetricsOfFont(font).ascent - 3;
  std::vector<int> starts;
  const auto ink = InkInRow(image, y);
  for (std::size_t i = 0; i < ink.size(); ++i) {
    // An x that does not directly follow the previous one opens a new bar: ink at 12, 13, 20, 21
    // gives the starts 12 and 20.
    if (i == 0 || ink[i] != ink[i - 1] + 1) starts.push_back(ink[i]);
  }
  ASSERT_EQ(starts.size(), 4u);
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], bar);
}

TEST_F(QtText, AnEscapementOf900RunsTheTextUpwards) {
  QImage image = WhiteImage(100, 200);
  const FontHandle font = Font(-20, "Arial", 900);
  DrawSize extent;
  {
    QtImageDc dc(image);
    dc.SelectFont(font);
    dc.SetBkMode(BkMode::Transparent);
    extent = dc.GetTextExtent("HHHH");
    dc.TextOut(30, 150, "HHHH");
  }
  const DrawRect ink = InkBox(image);
  EXPECT_GT(ink.Height(), ink.Width());
  // The turn swaps the axes of the extent: cy now limits the ink to the right of x 30, and cx
  // limits it upwards from y 150. One pixel of slack is left for rounding.
  EXPECT_GE(ink.left, 30);
  EXPECT_LE(ink.right, 30 + extent.cy + 1);
  EXPECT_LE(ink.bottom, 151);
  EXPECT_GE(ink.top, 150 - extent.cx - 1);
}

TEST_F(QtText, DrawTextWrapsWithTheRealWidths) {
  QImage image = WhiteImage(300, 100);
  const FontHandle font = Font(-12);
  DrawRect rect{0, 0, 60, 100};
  int height = 0;
  {
    QtImageDc dc(image);
    dc.SelectFont(font);
    height = dc.DrawText("Wort Wort Wort Wort", -1, rect, DT_WORDBREAK | DT_NOPREFIX);
  }
  const std::int32_t line = MetricsOfFont(font).height;
  // The right edge alone would not prove wrapping, because clipping also keeps ink inside 60. The
  // returned height does, as it needs at least two lines.
  EXPECT_GE(height, 2 * line);
  EXPECT_LE(InkBox(image).right, 60) << "clipped to the rectangle and wrapped inside it";
}

// Heights and widths from form data reach the engine as they are: each is
// measured at the size limit, quickly (a cell height the face cannot reach
// used to keep the pixel-size search going for ever), and a font that large
// still draws. 25000 is an ordinary height of 20 at a zoom of 125000 %.
TEST_F(QtText, OutOfRangeHeightsAndWidthsAreMeasuredAtTheLimitAndQuickly) {
  struct Case {
    int height, width;
    // The size within range that must measure the same as the one asked for. The sign survives, so
    // INT_MIN becomes the negative limit and still means an em height.
    int limitHeight, limitWidth;
  };
  const Case cases[] = {
      {INT_MAX, 0, FONT_HEIGHT_MAX, 0},   {INT_MIN, 0, -FONT_HEIGHT_MAX, 0},
      {30000, 0, FONT_HEIGHT_MAX, 0},     {25000, 0, FONT_HEIGHT_MAX, 0},
      {-30000, 0, -FONT_HEIGHT_MAX, 0},   {-12, INT_MAX, -12, FONT_WIDTH_MAX},
      {-12, INT_MIN, -12, -FONT_WIDTH_MAX}, {INT_MAX, INT_MIN, FONT_HEIGHT_MAX, -FONT_WIDTH_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
    const auto start = std::chrono::steady_clock::now();
    const FontHandle asked = fonts_.emplace_back(CreateFont(c.height, c.width, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET,
                                                            OUT_TT_PRECIS, 0, PROOF_QUALITY, 0, "Arial"));
    const TextMetrics m = MetricsOfFont(asked);
    const CharWidthTable widths = CharWidthsOfFont(asked);
    QImage image = WhiteImage(64, 64);
    {
      QtImageDc dc(image);
      dc.SelectFont(asked);
      // No pixel of this drawing is checked; it only has to finish within the time measured below.
      dc.TextOut(-100, -100, "Wg");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    const FontHandle limit = fonts_.emplace_back(CreateFont(c.limitHeight, c.limitWidth, 0, 0, 400, 0, 0, 0,
                                                            DEFAULT_CHARSET, OUT_TT_PRECIS, 0, PROOF_QUALITY, 0,
                                                            "Arial"));
    EXPECT_EQ(m, MetricsOfFont(limit));
    EXPECT_EQ(widths, CharWidthsOfFont(limit));
    EXPECT_GT(m.height, 0);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    // A positive height bounds the cell, while a negative one fixes the pixel size: -12 gives 12,
    // and INT_MIN gives FONT_HEIGHT_MAX.
    if (c.height > 0) {
      EXPECT_LE(m.height, FONT_HEIGHT_MAX);
    } else {
      EXPECT_EQ(TheQtFontEngine().FontFor(*FontOf(asked)).pixelSize(), -c.limitHeight);
    }
    for (int code = 0; code < 256; ++code) {
      EXPECT_GT(widths[static_cast<std::size_t>(code)], 0) << code;
      // The upper bound catches a width that has run away or overflowed at these sizes.
      EXPECT_LT(widths[static_cast<std::size_t>(code)], 4 * FONT_HEIGHT_MAX) << code;
    }
  }
}

// The search for the pixel size of a cell height finds the largest size
// whose cell fits, for small and large cells alike.
TEST_F(QtText, APositiveHeightGetsTheLargestPixelSizeWhoseCellFits) {
  for (int cell : {1, 2, 14, 37, 113, 999, 4321, FONT_HEIGHT_MAX}) {
    SCOPED_TRACE(cell);
    const QFont font = TheQtFontEngine().FontFor(*FontOf(Font(cell)));
    const int px = font.pixelSize();
    ASSERT_GE(px, 1);
    QFont probe = font;
    const QFontMetrics at(probe);
    // Size 1 is the smallest there is, so its cell may be taller than a requested height of 1 or
    // 2. The fit is only demanded above it.
    if (px > 1) {
      EXPECT_LE(at.ascent() + at.descent(), cell);
    }
    // One size more must already be too tall. Together with the fit above, this pins the result to
    // the largest size and not just to one that fits.
    probe.setPixelSize(px + 1);
    const QFontMetrics above(probe);
    EXPECT_GT(above.ascent() + above.descent(), cell);
  }
}

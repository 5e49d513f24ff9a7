// The font list: descriptions taken apart, heights for a zoom, fonts built
// into the kernel's table with widths and heights from the drawing layer,
// the "Quoll.fo" file and the font-list record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "records/font_list.h"
#include "records/record_io.h"
#include "platform/draw_fonts.h"
#include "tests/records/form_record_support.h"
#include "tests/records/records_fixture.h"

using namespace records_fixture;

namespace {

// Follows a font list from text to usable fonts. Descriptions are parsed into face and numbers,
// and BuildFonts turns the first count of them into fonts, colours, heights and character widths
// in the slots given to BindSlots. The list also travels through a text file, a record and an
// export, which carry descriptions and not built fonts. Loading a file or reading a record deletes
// the fonts built before, so BuildFonts has to run again afterwards.
std::vector<std::uint8_t> Write(FONTCLASS& list) { return WriteFormRecord(RECORD_ID_FONTCLASS, list); }

}  // namespace

class FontListTest : public RecordsTest {
 protected:
  FontListTest() { list.BindSlots(&slots); }
  ~FontListTest() override { list.DeleteFonts(); }

  // Declared before the list that is bound to it, so that it is destroyed after the list.
  FontSlots slots;
  FONTCLASS list;
};

TEST(FontDescription, IsTakenApartIntoFaceColourAndFontNumbers) {
  FontSpec font;
  // The numbers after the face are red, green, blue, height, width, escapement, orientation and
  // weight, then the three style flags beginning with italic. Here 255 is the third, blue, and 20
  // the fourth, the height.
  ASSERT_TRUE(ParseFontDescription("'Arial',0,0,255,20,0,0,0,400,0,0,0", &font));
  EXPECT_STREQ(font.face, "Arial");
  EXPECT_EQ(font.b, 255);
  EXPECT_EQ(font.height, 20);
  EXPECT_EQ(font.weight, 400);

  // The same FontSpec is used again, so values left over from the first description would show up
  // here.
  ASSERT_TRUE(ParseFontDescription("'Times New Roman',1,2,3,-16,7,900,900,700,1,1,1", &font));
  EXPECT_STREQ(font.face, "Times New Roman");
  EXPECT_EQ(font.r, 1);
  EXPECT_EQ(font.g, 2);
  EXPECT_EQ(font.height, -16);
  EXPECT_EQ(font.width, 7);
  EXPECT_EQ(font.escapement, 900);
  EXPECT_EQ(font.orientation, 900);
  EXPECT_EQ(font.italic + font.underline + font.strikeout, 3);
}

TEST(FontDescription, ABackslashTakesTheNextCharacterLiterally) {
  FontSpec font;
  // After the C++ escapes the parser sees 'O\'Brien', where the backslash keeps the inner quote
  // from ending the face.
  ASSERT_TRUE(ParseFontDescription("'O\\'Brien',0,0,0,10,0,0,0,400,0,0,0", &font));
  EXPECT_STREQ(font.face, "O'Brien");
  EXPECT_EQ(font.height, 10);
  // The parser sees two backslashes and stores one. The quote after the B is then an ordinary
  // closing quote, and the 1 still reads as red.
  ASSERT_TRUE(ParseFontDescription("'A\\\\B',1", &font));
  EXPECT_STREQ(font.face, "A\\B");
  EXPECT_EQ(font.r, 1);
}

TEST(FontDescription, MissingNumbersReadAsZero) {
  FontSpec font;
  // An unreadable or empty number keeps its place: 9 is red, x is green, the gap is blue and 12 is
  // the height. What lies past the end of the text reads as 0.
  ASSERT_TRUE(ParseFontDescription("'Arial',9,x,,12", &font));
  EXPECT_EQ(font.r, 9);
  EXPECT_EQ(font.g, 0);
  EXPECT_EQ(font.b, 0);
  EXPECT_EQ(font.height, 12);
  EXPECT_EQ(font.weight, 0);
  EXPECT_EQ(font.strikeout, 0);
}

TEST(FontDescription, BrokenTextsStayWithinTheirBounds) {
  FontSpec font;
  EXPECT_FALSE(ParseFontDescription("Arial,0,0,0,20", &font)) << "no opening quote";
  EXPECT_STREQ(font.face, "");
  EXPECT_FALSE(ParseFontDescription("", &font));
  EXPECT_FALSE(ParseFontDescription(nullptr, &font));
  ASSERT_TRUE(ParseFontDescription("'Arial", &font)) << "no closing quote: the face ends with the text";
  EXPECT_STREQ(font.face, "Arial");
  // The backslash is the last character and has nothing to take, so the face ends before it and
  // the parser must not step past the terminator.
  ASSERT_TRUE(ParseFontDescription("'Arial\\", &font));
  EXPECT_STREQ(font.face, "Arial");
  // The characters beyond the face limit are skipped up to the closing quote, as the numbers
  // behind it are still read: the fourth, too large for an int, ends up as the height.
  ASSERT_TRUE(ParseFontDescription(("'" + std::string(90, 'F') + "',1,2,3,99999999999").c_str(), &font));
  EXPECT_EQ(std::string(font.face), std::string(FONT_FACE_MAX - 1, 'F')) << "cut to a face name";
  EXPECT_EQ(font.height, 2147483647) << "held at the int limit";
}

struct HeightCase {
  int height, zoom, adjust, expected;
};

TEST(FontHeight, IsZoomedAndAdjustedTowardSmallerFonts) {
  // The height is scaled by zoom / 100, then the adjustment moves it toward zero, by 1 at 200 and
  // 300 and by 2 at 301 and 400. So 20 at 301 is 60.2, cut to 60, and becomes 58; -20 at 400 is
  // -80 and becomes -78. Without adjustment, 15 at 75 is 11.25 and becomes 11.
  const HeightCase cases[] = {
      {20, 100, 1, 20}, {20, 200, 1, 39},  {20, 400, 1, 78},  {-16, 50, 1, -7}, {20, 300, 1, 59},
      {20, 301, 1, 58}, {-20, 400, 1, -78}, {20, 200, 0, 40}, {-16, 50, 0, -8}, {15, 75, 0, 11},
      {-15, 75, 0, -11},
      // A height of 0 (the default size): the same direction both times.
      {0, 200, 1, -1}, {0, 400, 1, -2}, {0, 100, 1, 0},
  };
  for (const HeightCase& c : cases) {
    EXPECT_EQ(ZoomFontHeight(c.height, c.zoom, c.adjust), c.expected)
        << c.height << " at " << c.zoom << " adjust " << c.adjust;
  }
}

TEST(FontIndex, NumbersFromFormDataAreClampedToTheTable) {
  EXPECT_EQ(ClampFontIndex(0), 0);
  EXPECT_EQ(ClampFontIndex(49), 49);
  EXPECT_EQ(ClampFontIndex(50), 49);
  EXPECT_EQ(ClampFontIndex(-1), 0);
  // The low 32 bits of this number are all zero, so narrowing it to int before clamping would give
  // slot 0 instead of 49.
  EXPECT_EQ(ClampFontIndex(1L << 40), 49);
  FontSlots slots;
  slots.fontHeights[49] = 17;
  slots.charWidths[0]['a'] = 6;
  EXPECT_EQ(slots.HeightAt(1000), 17);
  EXPECT_EQ(slots.WidthsAt(-7)['a'], 6u);
  // Comparing addresses shows that FontAt returns the slot itself and not a copy.
  EXPECT_EQ(&slots.FontAt(123456), &slots.fonts[49]);
}

TEST_F(FontListTest, BuildFontsMakesAFontWithItsColourWidthsAndHeight) {
  list.SetDescription(0, "'Arial',0,0,255,20,0,0,0,400,0,0,0");
  list.SetDescription(1, "'Courier New',255,0,0,-16,0,0,0,700,1,0,0");
  list.count = 2;
  // At a zoom of 100 the adjustment is 0, so the heights 20 and -16 reach the fonts unchanged.
  ASSERT_EQ(list.BuildFonts(100, 1), 1);
  ASSERT_TRUE(slots.fonts[0].font);
  EXPECT_EQ(slots.fonts[0].colour, 0xFF0000u) << "blue: r | g << 8 | b << 16";
  const auto desc = FontOf(slots.fonts[0].font);
  ASSERT_TRUE(desc.has_value());
  EXPECT_EQ(desc->height, 20);
  EXPECT_EQ(desc->weight, 400);
  EXPECT_STREQ(desc->face, "Arial");
  EXPECT_EQ(desc->charSet, DEFAULT_CHARSET);
  EXPECT_EQ(desc->outPrecision, OUT_TT_PRECIS);
  EXPECT_EQ(desc->quality, PROOF_QUALITY);
  const CharWidthTable widths = CharWidthsOfFont(slots.fonts[0].font);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(slots.charWidths[0][c], static_cast<std::uint32_t>(widths[c]));
  // The slot keeps the measured cell height, which can be smaller than the 20 asked for.
  EXPECT_EQ(slots.fontHeights[0], MetricsOfFont(slots.fonts[0].font).height);
  EXPECT_EQ(slots.fonts[1].colour, 0x0000FFu);
  EXPECT_TRUE(FontOf(slots.fonts[1].font)->italic);
}

TEST_F(FontListTest, BuildFontsUsesTheZoomForHeightAndWidth) {
  list.SetDescription(0, "'Arial',0,0,0,20,8,0,0,400,0,0,0");
  list.count = 1;
  list.BuildFonts(200, 1);
  // Twice 20 is 40, and the adjustment at 200 takes off 1.
  EXPECT_EQ(FontOf(slots.fonts[0].font)->height, 39);
  EXPECT_EQ(FontOf(slots.fonts[0].font)->width, 16) << "widths are zoomed without adjustment";
  // The height is copied out at once, because the next build overwrites the slot.
  const int atHundred = [&] {
    list.BuildFonts(100, 1);
    return slots.fontHeights[0];
  }();
  list.BuildFonts(400, 1);
  EXPECT_GT(slots.fontHeights[0], atHundred);
}

TEST_F(FontListTest, RebuildingReplacesTheFontsAndTheListDeletesThemAtTheEnd) {
  // The count covers fonts alive elsewhere too, so the checks below compare with this starting
  // value and not with 0.
  const int before = LiveGdiObjects().fonts;
  {
    FontSlots own;
    FONTCLASS fonts;
    fonts.BindSlots(&own);
    fonts.SetDescription(0, "'Arial',0,0,0,20,0,0,0,400,0,0,0");
    fonts.SetDescription(1, "'Arial',0,0,0,12,0,0,0,400,0,0,0");
    fonts.count = 2;
    fonts.BuildFonts(100, 1);
    fonts.BuildFonts(150, 1);
    // Two fonts and not four: the second build has to delete those of the first.
    EXPECT_EQ(LiveGdiObjects().fonts, before + 2);
    fonts.count = 1;  // a shorter list leaves no font of the longer one behind
    fonts.BuildFonts(100, 1);
    EXPECT_EQ(LiveGdiObjects().fonts, before + 1);
    EXPECT_FALSE(own.fonts[1].font);
  }
  // No DeleteFonts call is made in the block, so the list's own destruction has to release the
  // last font.
  EXPECT_EQ(LiveGdiObjects().fonts, before);
}

TEST_F(FontListTest, ADescriptionWithoutItsQuoteGetsNoFontButStockMetrics) {
  list.SetDescription(0, "Arial,0,0,0,20,0,0,0,400,0,0,0");
  list.count = 1;
  list.BuildFonts(100, 1);
  EXPECT_FALSE(slots.fonts[0].font);
  // Without a font, the slot still gets the height and widths of the stock system font, so code
  // that measures text with it does not work with zeros.
  EXPECT_EQ(slots.fontHeights[0], MetricsOfFont(StockSystemFont()).height);
  EXPECT_GT(slots.charWidths[0]['a'], 0u);
}

TEST_F(FontListTest, SlotFiftyIsNeverTouched) {
  // Clamped font numbers end at 49, but the tables have one slot more. These marker values would
  // reveal a loop that runs one step too far.
  slots.fontHeights[50] = 1234;
  slots.charWidths[50][65] = 99;
  for (int i = 0; i < FONT_LIST_MAX; ++i) list.SetDescription(i, "'Arial',0,0,0,10,0,0,0,400,0,0,0");
  list.count = FONT_LIST_MAX;
  list.BuildFonts(100, 1);
  EXPECT_TRUE(slots.fonts[49].font);
  EXPECT_FALSE(slots.fonts[50].font);
  EXPECT_EQ(slots.fontHeights[50], 1234);
  EXPECT_EQ(slots.charWidths[50][65], 99u);
}

TEST_F(FontListTest, LoadFileSkipsEmptyLinesAndTrailingBlanksWithinFiftyLines) {
  std::string text = "'Arial',0,0,0,20,0,0,0,400,0,0,0   \r\n\r\n   \r\n'Times New Roman',0,0,0,12,0,0,0,400,0,0,0\r\n";
  for (int i = 4; i < 50; ++i) text += "\r\n";  // lines 5 to 50 are empty
  text += "'Courier New',0,0,0,9,0,0,0,400,0,0,0\r\n";  // line 51 is not examined
  WriteFile("Quoll.fo", text);
  ASSERT_EQ(list.LoadFile("Quoll.fo"), 1);
  EXPECT_EQ(list.count, 2);
  EXPECT_STREQ(list.descriptions[0], "'Arial',0,0,0,20,0,0,0,400,0,0,0");
  EXPECT_STREQ(list.descriptions[1], "'Times New Roman',0,0,0,12,0,0,0,400,0,0,0");
}

TEST_F(FontListTest, LoadFileCutsALongLineToADescription) {
  // The first line has 208 characters. Its excess must be dropped and not become a second entry,
  // which is why the count below is 2. The second line ends in a bare line feed, which is accepted
  // as well.
  WriteFile("long.fo", "'Arial'," + std::string(200, '1') + "\r\n'Arial',1\n");
  ASSERT_EQ(list.LoadFile("long.fo"), 1);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(std::strlen(list.descriptions[0]), FONT_DESC_SIZE - 1);
  EXPECT_STREQ(list.descriptions[1], "'Arial',1");
}

TEST_F(FontListTest, AMissingOrRefusedFileKeepsThePreviousList) {
  list.SetDescription(0, "'Arial',0,0,0,20,0,0,0,400,0,0,0");
  list.count = 1;
  list.BuildFonts(100, 1);
  // LoadFile returns 1 here as well, so the result does not tell whether a list was read.
  EXPECT_EQ(list.LoadFile("missing.fo"), 1);
  EXPECT_EQ(list.count, 1);
  EXPECT_STREQ(list.descriptions[0], "'Arial',0,0,0,20,0,0,0,400,0,0,0");
  EXPECT_FALSE(slots.fonts[0].font) << "the built fonts are deleted before the file is read";
  // A list beside the program folder, in the test's own folder, that a
  // reader taking "../" would find.
  {
    std::FILE* outside = std::fopen(OutsidePathOf("Quoll.fo").c_str(), "wb");
    ASSERT_NE(outside, nullptr);
    // Two descriptions, so that a reader reaching this file would change the count from 1 to 2.
    std::fputs("'Outside',0,0,0,1,0,0,0,400,0,0,0\r\n'Two',0,0,0,1,0,0,0,400,0,0,0\r\n", outside);
    std::fclose(outside);
  }
  for (const char* refused : {"../Quoll.fo", "/etc/passwd", "C:\\Quoll.fo", ""}) {
    EXPECT_EQ(list.LoadFile(refused), 1);
    EXPECT_EQ(list.count, 1) << refused;
  }
}

TEST_F(FontListTest, SaveFileWritesOneDescriptionPerLineAndLoadsBack) {
  list.SetDescription(0, "'Arial',0,0,255,20,0,0,0,400,0,0,0");
  list.SetDescription(1, "'O\\'Brien',1,2,3,4,5,6,7,8,9,10,11");
  list.count = 2;
  ASSERT_EQ(list.SaveFile("Quoll.fo"), 1);
  EXPECT_EQ(ReadFile("Quoll.fo"), "'Arial',0,0,255,20,0,0,0,400,0,0,0\r\n'O\\'Brien',1,2,3,4,5,6,7,8,9,10,11\r\n");
  // This list has no slots bound: loading needs them only when there are fonts to delete.
  FONTCLASS back;
  ASSERT_EQ(back.LoadFile("Quoll.fo"), 1);
  EXPECT_EQ(back.count, 2);
  EXPECT_STREQ(back.descriptions[1], list.descriptions[1]);
  // A refused name also returns 1, so the missing file is the only sign of the refusal.
  EXPECT_EQ(list.SaveFile("../outside.fo"), 1);
  EXPECT_FALSE(std::filesystem::exists(OutsidePathOf("outside.fo"))) << "nothing written beside the program folder";
}

TEST_F(FontListTest, TheRecordHoldsTheCountAndOneTextPerDescription) {
  list.SetDescription(0, "'Arial',0,0,255,20,0,0,0,400,0,0,0");
  list.SetDescription(1, "'Courier New',0,0,0,10,0,0,0,400,0,0,0");
  list.SetDescription(2, "not stored: beyond the count");
  list.count = 2;
  const std::vector<std::uint8_t> record = Write(list);
  ASSERT_FALSE(record.empty());
  // Tag 1 is the count, and description i has tag i + 2. The third description lies beyond the
  // count, so there is no tag 4.
  EXPECT_EQ(TagsOf(record), (std::vector<std::uint16_t>{1, 2, 3}));
  // The properties start at offset 32, behind the record's header, and the count takes the first
  // seven bytes.
  EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 32, record.begin() + 39), PropertyBytes::S4(1, 2));

  FontSlots readSlots;
  FONTCLASS back;
  back.BindSlots(&readSlots);
  back.SetDescription(0, "'Arial',0,0,0,12,0,0,0,400,0,0,0");
  back.count = 1;
  // Builds a font first, so that the read has one to delete.
  back.BuildFonts(100, 1);
  ASSERT_TRUE(Read(back, record));
  EXPECT_FALSE(readSlots.fonts[0].font) << "reading deletes the built fonts";
  EXPECT_EQ(back.count, 2);
  EXPECT_STREQ(back.descriptions[0], list.descriptions[0]);
  EXPECT_STREQ(back.descriptions[1], list.descriptions[1]);
}

TEST_F(FontListTest, AStoredCountOutsideTheTableIsKeptWithinIt) {
  std::vector<RecordBuilder> builders(2, RecordBuilder(RECORD_ID_FONTCLASS));
  builders[0].S4(1, 5000);
  // Sixty descriptions take the tags 2 to 61, ten more than the table holds. They must be ignored
  // and not written behind the last entry.
  for (int i = 0; i < 60; ++i) builders[0].S1(static_cast<std::uint16_t>(i + 2), "'Arial',0,0,0,9");
  builders[1].S4(1, -3);
  FONTCLASS fonts;
  ASSERT_TRUE(Read(fonts, builders[0].Bytes()));
  EXPECT_EQ(fonts.count, 50);
  EXPECT_STREQ(fonts.descriptions[49], "'Arial',0,0,0,9");
  // Read into the same object, which still holds 50: the negative count has to replace that with
  // 0.
  ASSERT_TRUE(Read(fonts, builders[1].Bytes()));
  EXPECT_EQ(fonts.count, 0);
  ASSERT_TRUE(Read(fonts, RecordBuilder(RECORD_ID_FONTCLASS).Bytes()));
  EXPECT_EQ(fonts.count, 0) << "absent count: 0";
}

TEST_F(FontListTest, AStoredDescriptionLongerThan99CharactersIsCut) {
  FONTCLASS fonts;
  // Tag 2 is the first description. 99 characters leave room for the terminating zero.
  ASSERT_TRUE(Read(fonts, RecordBuilder(RECORD_ID_FONTCLASS).S4(1, 1).S1(2, std::string(500, 'x')).Bytes()));
  EXPECT_EQ(std::strlen(fonts.descriptions[0]), 99u);
}

TEST_F(FontListTest, TheExportHasTheCountAndOneFontPerDescription) {
  list.SetDescription(0, "'Arial',0,0,0,1");
  list.SetDescription(1, "'Arial',0,0,0,2");
  list.count = 2;
  ChildRecorder sink;
  ASSERT_EQ(list.XmlExchange(0, sink), 1);
  // The count comes first, as text. The font children share one name, so only their order tells
  // which description is which.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"fontsigma", "2"}, {"font", "'Arial',0,0,0,1"}, {"font", "'Arial',0,0,0,2"}};
  EXPECT_EQ(sink.children, expected);
}

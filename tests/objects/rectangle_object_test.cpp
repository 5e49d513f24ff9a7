// RECTANGLE: the colour always written as 139 to 141 and taken from the old
// "r,g,b" text only when those are absent, the shapes of every type and
// orientation, widths kept within their ranges, the disabled look, commands.
#include "objects/rectangle_object.h"

#include "kernel/exports.h"
#include "tests/objects/text_shapes_fixture.h"

namespace {

class RectangleTest : public TextShapesTest {
 protected:
  Word MakeShape(std::int32_t type, std::int32_t linew, std::uint32_t flags = OBJF_ENABLED | OBJF_PRINT) {
    return Make(RECTANGLE, RecordBytes()
                               .Common(100, 200, 160, 240, type, "Form", flags)
                               .S4(103, linew)
                               .S4(139, 255)
                               .S4(140, 0x180)  // only the low byte counts
                               .S4(141, 0));
  }
};

TEST_F(RectangleTest, RecordRoundTripsByteForByte) {
  const RecordBytes body = RecordBytes()
                               .Common(100, 200, 160, 240, 2, "Kasten", OBJF_ENABLED)
                               .S4(103, 0)
                               .S4(139, 10)
                               .S4(140, 20)
                               .S4(141, 30);
  const Word id = Make(RECTANGLE, body);
  EXPECT_EQ(Written(id), body.Record(RECTANGLE));
  EXPECT_EQ(Exported(id), (std::vector<std::string>{"pane=0", "name=Kasten", "rect=100,200,160,240", "type=2",
                                                    "flags=64", "linew=0", "red=10", "green=20", "blue=30"}));
  EXPECT_EQ(SendCommand(0, id, CM_GETKIND, 0, 0, 0), RECTANGLE);
  EXPECT_EQ(Object(id).mouseWord, 0u);
}

// The colour of an old record comes from its text under 109; it is written
// back as 139 to 141 without 109, so a copy or a saved form keeps it.
TEST_F(RectangleTest, OldColourTextIsReadOnlyWithoutTheNumbers) {
  const Word old = Make(RECTANGLE, RecordBytes().Common(0, 0, 50, 50, 2, "Alt", 0).S4(103, 0).S1(109, "255,0,0"),
                        /*oldFormat=*/true);
  auto& shape = As<RectangleObjectC>(old);
  EXPECT_EQ(shape.red, 255);
  EXPECT_EQ(shape.green, 0);
  EXPECT_EQ(shape.blue, 0);
  const RecordBytes expected =
      RecordBytes().Common(0, 0, 50, 50, 2, "Alt", 0).S4(103, 0).S4(139, 255).S4(140, 0).S4(141, 0);
  EXPECT_EQ(Written(old), expected.Record(RECTANGLE));

  // The same record without the reader's mark: the colour is still found.
  const Word copy = Make(RECTANGLE, RecordBytes().Common(0, 0, 50, 50, 2, "", 0).S1(109, "1,2,3"));
  EXPECT_EQ(As<RectangleObjectC>(copy).green, 2);
  EXPECT_EQ(As<RectangleObjectC>(copy).blue, 3);

  // The numbers win over a text beside them; a short or odd text gives 0.
  const Word both = Make(RECTANGLE, RecordBytes().Common(0, 0, 50, 50, 2, "", 0).S4(140, 7).S1(109, "9,9,9"));
  EXPECT_EQ(As<RectangleObjectC>(both).red, 0);
  EXPECT_EQ(As<RectangleObjectC>(both).green, 7);
  const Word odd = Make(RECTANGLE, RecordBytes().Common(0, 0, 50, 50, 2, "", 0).S1(109, "12,x"), true);
  EXPECT_EQ(As<RectangleObjectC>(odd).red, 12);
  EXPECT_EQ(As<RectangleObjectC>(odd).green, 0);
  EXPECT_EQ(As<RectangleObjectC>(odd).blue, 0);
}

// Each width of the outline (0 and 7 become 1) makes an inside-frame pen and
// draws with the kernel's black pen of that width, the right and bottom
// edges excluded.
TEST_F(RectangleTest, OutlineForEachWidth) {
  struct Row {
    std::int32_t stored, used;
  } rows[] = {{0, 1}, {1, 1}, {3, 3}, {5, 5}, {7, 1}, {-2, 1}};
  for (const Row& row : rows) {
    const Word id = MakeShape(RECT_OUTLINE, row.stored);
    const std::string w = std::to_string(row.used);
    const std::vector<std::string> expected = {
        "SelectPen pen(insideframe," + w + ",0,0,0)",
        "SelectPen pen(solid," + w + ",0,0,0)",
        "MoveTo 100 200",
        "LineTo 159 200",
        "LineTo 159 239",
        "LineTo 100 239",
        "LineTo 100 200",
        "SelectPen pen(solid,1,0,0,0)",
    };
    EXPECT_EQ(Painted(id, PAINT_SCREEN), expected) << row.stored;
    EXPECT_EQ(As<RectangleObjectC>(id).linew, row.used);  // kept
  }
}

TEST_F(RectangleTest, FilledShapesForEachOrientation) {
  // cx = 130, cy = 220.
  struct Row {
    std::int32_t type, linew;
    std::string shape;
    std::int32_t kept;
  } rows[] = {
      {RECT_COLOURED, 0, "Rectangle 100 200 160 240", 0},
      {RECT_QUARTER, 0, "Pie 100 200 160 240 160 220 130 200", 0},  // upper right
      {RECT_QUARTER, 1, "Pie 100 200 160 240 130 200 100 220", 1},  // upper left
      {RECT_QUARTER, 2, "Pie 100 200 160 240 100 220 130 240", 2},  // lower left
      {RECT_QUARTER, 3, "Pie 100 200 160 240 130 240 160 220", 3},  // lower right
      {RECT_QUARTER, 7, "Pie 100 200 160 240 160 220 130 200", 0},  // out of range: upper right, kept 0
      {RECT_TRIANGLE, 0, "Polygon 100,240 100,200 160,220", 0},     // pointing right
      {RECT_TRIANGLE, 1, "Polygon 100,240 160,240 130,200", 1},     // up
      {RECT_TRIANGLE, 2, "Polygon 160,200 160,240 100,220", 2},     // left
      {RECT_TRIANGLE, 3, "Polygon 160,200 100,200 130,240", 3},     // down
      {RECT_TRIANGLE, -1, "Polygon 100,240 100,200 160,220", 0},
      {RECT_ELLIPSE, 0, "Ellipse 100 200 160 240", 0},
  };
  for (const Row& row : rows) {
    const Word id = MakeShape(row.type, row.linew);
    const std::vector<std::string> calls = Painted(id, PAINT_SCREEN);
    ASSERT_EQ(calls.size(), 5u) << row.shape;
    EXPECT_EQ(calls[0], "SelectPen pen(insideframe,1,255,128,0)");
    EXPECT_EQ(calls[1], "SelectBrush brush(solid,255,128,0)");
    EXPECT_EQ(calls[2], row.shape);
    EXPECT_EQ(As<RectangleObjectC>(id).linew, row.kept) << row.shape;
  }
}

TEST_F(RectangleTest, GreyLevelIsTheLowByteOfTheWidth) {
  const Word id = MakeShape(RECT_GREY, 0x140);
  const std::vector<std::string> calls = Painted(id, PAINT_DESIGN);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0], "SelectPen pen(insideframe,1,64,64,64)");
  EXPECT_EQ(calls[1], "SelectBrush brush(solid,64,64,64)");
  EXPECT_EQ(calls[2], "Rectangle 100 200 160 240");
}

// A disabled shape takes the form's background pen and brush; CM_ENABLE
// shows it in its colour again. The pens and brushes made for a paint are
// deleted after it.
TEST_F(RectangleTest, DisabledShapeTakesTheFormBackground) {
  const Word id = MakeShape(RECT_COLOURED, 0, OBJF_PRINT);
  RecordingDc probe;
  probe.SelectPen(kernel().formPen);
  probe.SelectBrush(kernel().formBrush);
  const std::vector<std::string> calls = Painted(id, PAINT_SCREEN);
  ASSERT_EQ(calls.size(), 5u);
  // The form's background colour, grey unless the form sets another.
  EXPECT_EQ(probe.Calls()[0], "SelectPen pen(solid,1,192,192,192)");
  EXPECT_EQ(calls[0], probe.Calls()[0]);
  EXPECT_EQ(calls[1], probe.Calls()[1]);
  EXPECT_EQ(calls[2], "Rectangle 100 200 160 240");

  const GdiCounts before = LiveGdiObjects();
  EXPECT_EQ(SendCommand(0, id, CM_ENABLE, 0, 0, 0), RC_DONE);
  EXPECT_EQ(RepaintMode(id), 1);
  EXPECT_NE(Object(id).flags & OBJF_ENABLED, 0u);
  EXPECT_EQ(Painted(id, PAINT_SCREEN)[1], "SelectBrush brush(solid,255,128,0)");
  const GdiCounts after = LiveGdiObjects();
  EXPECT_EQ(after.pens, before.pens);
  EXPECT_EQ(after.brushes, before.brushes);
  SendCommand(0, id, CM_DISABLE, 0, 0, 0);
  EXPECT_EQ(Object(id).flags & OBJF_ENABLED, 0u);
}

TEST_F(RectangleTest, PrinterModeAndUnknownTypes) {
  EXPECT_TRUE(Painted(MakeShape(RECT_COLOURED, 0, OBJF_ENABLED), PAINT_PRINTER).empty());
  EXPECT_EQ(Painted(MakeShape(RECT_COLOURED, 0), PAINT_PRINTER).size(), 5u);
  EXPECT_TRUE(Painted(MakeShape(6, 0), PAINT_SCREEN).empty());
  EXPECT_TRUE(Painted(MakeShape(-1, 0), PAINT_SCREEN).empty());
}

TEST_F(RectangleTest, Commands) {
  const Word id = MakeShape(RECT_ELLIPSE, 0);
  const GlobalHandle handle = StrToGlob("weg");
  EXPECT_EQ(SendCommand(0, id, CM_SETDATA, handle, 0, 0), static_cast<Word>(OBJF_ENABLED | OBJF_PRINT));
  EXPECT_FALSE(GmIsValid(handle, HandleKind::Text));
  EXPECT_EQ(SendCommand(0, id, CM_GETDATA, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, id, CM_CANFOCUS, 0, 0, 0), 0);
  Rect32 next{10, 20, 30, 40};
  view().Clear();
  SendCommand(0, id, CM_SETPOS, 0, reinterpret_cast<Word>(&next), 0);
  const auto cleared = view().CallsOf(ViewCall::Kind::InvalidateRect);
  ASSERT_FALSE(cleared.empty());
  EXPECT_EQ(cleared[0].rect.left, 98);
  EXPECT_EQ(cleared[0].rect.right, 162);
  Rect32 page{};
  SendCommand(0, id, CM_GETPOS, 0, reinterpret_cast<Word>(&page), 0);
  EXPECT_EQ(page.right, 30);  // no minimum size
  EXPECT_EQ(SendCommand(0, id, CM_SETFLAGS, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, id, 133, 0, 0, 0), RC_DONE);
  EXPECT_EQ(SendCommand(0, id, CM_ACTION, 0, 0, 0), RC_DONE);
}

}  // namespace

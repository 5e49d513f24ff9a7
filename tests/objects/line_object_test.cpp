// LINE: its record and export, the pen width held within the black pens,
// the four directions with the right and bottom edges excluded, thin rects
// drawn along the edge, the commands.
#include "objects/line_object.h"

#include "kernel/exports.h"
#include "tests/objects/text_shapes_fixture.h"

namespace {

class LineTest : public TextShapesTest {
 protected:
  Word MakeLine(std::int32_t type, std::int32_t linew, Rect32 r = {100, 200, 160, 240}, std::uint32_t flags = OBJF_PRINT) {
    return Make(LINE, RecordBytes().Common(r.left, r.top, r.right, r.bottom, type, "Strich", flags).S4(103, linew));
  }
};

TEST_F(LineTest, RecordRoundTripsByteForByte) {
  const RecordBytes body = RecordBytes().Common(100, 200, 160, 240, 1, "Strich", 0x41).S4(103, 3);
  const Word id = Make(LINE, body);
  EXPECT_EQ(Written(id), body.Record(LINE));
  EXPECT_EQ(Exported(id), (std::vector<std::string>{"pane=0", "name=Strich", "rect=100,200,160,240", "type=1",
                                                    "flags=65", "linew=3"}));
  EXPECT_EQ(SendCommand(0, id, CM_GETKIND, 0, 0, 0), LINE);
  EXPECT_EQ(RepaintMode(id), 1);
  EXPECT_EQ(Object(id).mouseWord, 0u);
}

// A width below 1 (also a negative one from a damaged record) takes the
// thinnest pen, above 10 the widest: the width indexes the kernel's pens.
TEST_F(LineTest, WidthIsHeldWithinTheBlackPens) {
  struct Row {
    std::int32_t stored, used;
  } rows[] = {{0, 1}, {-7, 1}, {1, 1}, {4, 4}, {10, 10}, {15, 10}, {INT32_MIN, 1}};
  for (const Row& row : rows) {
    const Word id = MakeLine(LINE_FALLING, row.stored);
    EXPECT_EQ(As<LineObjectC>(id).linew, row.used) << row.stored;
    const std::vector<std::string> calls = Painted(id, PAINT_SCREEN);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "SelectPen pen(solid," + std::to_string(row.used) + ",0,0,0)") << row.stored;
    EXPECT_EQ(calls[3], "SelectPen pen(solid,1,0,0,0)");  // the pen before is put back
  }
}

TEST_F(LineTest, DirectionsExcludeTheRightAndBottomEdges) {
  struct Row {
    std::int32_t type;
    Rect32 rect;
    std::vector<std::string> lines;
  } rows[] = {
      {LINE_FALLING, {100, 200, 160, 240}, {"MoveTo 100 200", "LineTo 159 239"}},
      {LINE_RISING, {100, 200, 160, 240}, {"MoveTo 100 239", "LineTo 159 200"}},
      {LINE_VERTICAL, {100, 200, 160, 240}, {"MoveTo 100 200", "LineTo 100 239"}},
      {LINE_HORIZONTAL, {100, 200, 160, 240}, {"MoveTo 100 200", "LineTo 159 200"}},
      // A page rect 5 units wide: the falling line is drawn vertically.
      {LINE_FALLING, {100, 200, 105, 240}, {"MoveTo 100 200", "LineTo 100 239"}},
      // At most 10 units high: horizontally.
      {LINE_RISING, {100, 200, 160, 210}, {"MoveTo 100 200", "LineTo 159 200"}},
      {7, {100, 200, 160, 240}, {}},
  };
  for (const Row& row : rows) {
    const Word id = MakeLine(row.type, 2, row.rect);
    for (const int mode : {PAINT_PRINTER, PAINT_SCREEN, PAINT_DESIGN}) {
      const std::vector<std::string> calls = Painted(id, mode);
      ASSERT_EQ(calls.size(), row.lines.size() + 2) << row.type << " mode " << mode;
      EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end() - 1), row.lines) << row.type;
    }
  }
}

TEST_F(LineTest, PrinterDrawsOnlyWithThePrintFlag) {
  const Word id = MakeLine(LINE_FALLING, 1, {100, 200, 160, 240}, 0);
  EXPECT_TRUE(Painted(id, PAINT_PRINTER).empty());
  EXPECT_FALSE(Painted(id, PAINT_SCREEN).empty());
}

TEST_F(LineTest, Commands) {
  const Word id = MakeLine(LINE_VERTICAL, 1);
  Rect32 next{300, 400, 301, 500};
  view().Clear();
  SendCommand(0, id, CM_SETPOS, 0, reinterpret_cast<Word>(&next), 0);
  // The old place grown by 2 is cleared first.
  const auto cleared = view().CallsOf(ViewCall::Kind::InvalidateRect);
  ASSERT_FALSE(cleared.empty());
  EXPECT_TRUE(cleared[0].erase);
  EXPECT_EQ(cleared[0].rect.left, 98);
  EXPECT_EQ(cleared[0].rect.bottom, 242);
  Rect32 page{};
  SendCommand(0, id, CM_GETPOS, 0, reinterpret_cast<Word>(&page), 0);
  EXPECT_EQ(page.right, 310);  // a vertical line is 10 units wide
  EXPECT_EQ(page.bottom, 500);

  const Word flat = MakeLine(LINE_FALLING, 1);
  Rect32 tiny{10, 10, 13, 14};
  SendCommand(0, flat, CM_SETPOS, 0, reinterpret_cast<Word>(&tiny), 0);
  SendCommand(0, flat, CM_GETPOS, 0, reinterpret_cast<Word>(&page), 0);
  EXPECT_EQ(page.right, 20);
  EXPECT_EQ(page.bottom, 20);

  g_shared.zoom = 200.0f;
  SendCommand(0, flat, CM_ZOOM, 0, 0, 0);
  Rect32 view{};
  SendCommand(0, flat, CM_GETRECT, 0, reinterpret_cast<Word>(&view), 0);
  EXPECT_EQ(view.right, 40);

  const GlobalHandle handle = StrToGlob("weg");
  EXPECT_EQ(SendCommand(0, id, CM_SETDATA, handle, 0, 0), RC_DONE);
  EXPECT_FALSE(GmIsValid(handle, HandleKind::Text));  // taken over and freed
  EXPECT_EQ(SendCommand(0, id, CM_GETDATA, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, id, CM_CANFOCUS, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, id, CM_SETFLAGS, 0x21, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, id, CM_GETFLAGS, 0, 0, 0), 0x21);
  EXPECT_EQ(SendCommand(0, id, CM_ACTION, 0, 0, 0), RC_DONE);
  EXPECT_EQ(SendCommand(0, id, 71, 0, 0, 0), RC_DONE);
}

}  // namespace

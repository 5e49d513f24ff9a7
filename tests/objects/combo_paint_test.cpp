// How the combo field paints: its frame in each variant, the fill beside the
// drop-down button, the button with the arrow from "DIVERS", the text and
// the selection, the printed underline; and one rendering onto an image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combo_fixture.h"
#include "kernel/object_constants.h"
#include "platform/draw_recording_dc.h"
#include "platform/virtual_keys.h"
#include "tests/support/probes.h"

#if QUOLL_OBJECTS_TESTS_QT
#include <QImage>

#include "platform/qt/qt_dc.h"
#include "tests/objects/qt_image.h"
#endif

namespace {

// A colour that differs from the black of the printed underline pen, so an expected "rgb(0,0,160)"
// can only have come from the font slot.
constexpr ColorRef kInk = Rgb(0, 0, 160);

// Tests make a field, send it CM_PAINT with a recorder and compare the recorded lines in order.
// The many frame blits are handled apart from the rest: WithoutFrames removes them so that the
// other calls can be compared exactly, and FirstFrameSourceX reads back from them which variant
// was drawn.
class ComboPaint : public ComboFixture {
 protected:
  void SetUp() override {
    ComboFixture::SetUp();
    kernel().fontSlots.fonts[0].colour = kInk;
  }
  // The recorder's address travels in a command word, so it is converted to Dc* first, while the
  // compiler still knows both types. Each call has its own recorder, and the lines are returned by
  // value because that recorder ends with the function.
  std::vector<std::string> Paint(Word id, int mode) {
    RecordingDc dc;
    Send(id, CM_PAINT, mode, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
    return dc.Calls();
  }
  std::string Frames() { return DescribeBitmap(kernel().framesBitmap); }
  std::string Divers() { return DescribeBitmap(kernel().diversBitmap); }
  // The calls without the frames' pieces.
  std::vector<std::string> WithoutFrames(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      // A piece counts as a frame when its line names the frames' bitmap. The arrow is a BitBlt
      // too, but it names the DIVERS bitmap and therefore stays in the list.
      if (c.find(Frames()) == std::string::npos) out.push_back(c);
    }
    return out;
  }
  // The source x of the first frame piece after the line `after` (the
  // top-left corner: variant x cell width).
  int FirstFrameSourceX(const std::vector<std::string>& calls, const std::string& after) {
    // An empty `after` starts the search at the first line. Otherwise everything up to and
    // including the marker is skipped, which lets a caller ask for the button's frame rather than
    // the field's.
    bool seen = after.empty();
    for (const std::string& c : calls) {
      if (!seen) {
        seen = c == after;
        continue;
      }
      if (c.find(Frames()) == std::string::npos) continue;
      // The bitmap's description is followed by a space and the source x. For " 14 0 srccopy" the
      // + 1 steps over the space, and stoi stops at the next one and yields 14.
      const std::size_t at = c.find(Frames()) + Frames().size();
      return std::stoi(c.substr(at + 1));
    }
    // No frame piece was found. Variants count from 0, so -1 never equals an expected source x.
    return -1;
  }
};

TEST_F(ComboPaint, TheScreenLookInEachFrameVariant) {
  // Style 0: border 2, cells 14 wide, so variant v starts at x = 14 v.
  const struct {
    const char* what;
    std::uint32_t flags;
    std::int32_t mustfill;
    const char* text;
    bool focus;
    // Index of the frame cell, multiplied by 14 for the comparison with the recorded source x.
    int variant;
  } cases[] = {
      {"normal", 0x40, 0, "Abc", false, 1},
      {"focused", 0x40, 0, "Abc", true, 0},
      {"mandatory and filled", 0x40, 1, "Abc", false, 3},
      {"mandatory and empty", 0x40, 1, "", false, 4},
      {"disabled keeps the font colour", 0x0, 0, "Abc", false, 1},
  };
  for (const auto& c : cases) {
    ComboSpec desc;
    desc.flags = c.flags;
    desc.mustfill = c.mustfill;
    desc.text = c.text;
    const Word id = Make(desc);
    if (c.focus) Send(id, CM_TAKEFOCUS);
    // Screen and design mode have to produce the same calls, so one expected list serves both.
    for (int mode : {PAINT_SCREEN, PAINT_DESIGN}) {
      const std::vector<std::string> calls = Paint(id, mode);
      // The view runs from 100,50 to 300,68. The border of 2 leaves 102..298 inside, and 298 less
      // the view height of 18 gives the fill's right edge of 280, where the button begins.
      std::vector<std::string> expected = {
          "SelectFont font(none)",
          "SetTextColor rgb(0,0,160)",
          "SelectBrush brush(solid,255,255,255)",
          "SelectPen pen(solid,1,255,255,255)",
          "Rectangle 102 52 280 66",  // the view is 200 x 18: the fill stops a view height short
          "SelectBrush brush(solid,192,192,192)",
          "Rectangle 280 50 300 68",  // the button, 2 pixels wider than the view is high
          "BitBlt 288 55 7 9 " + Divers() + " 72 136 srccopy",
          "SetBkMode transparent",
      };
      // An empty text produces no TextOut at all, not one with an empty string. The text starts at
      // 104, which is the view's left plus the border and 2 more pixels.
      if (c.text[0] != '\0') expected.push_back("TextOut 104 52 \"Abc\"");
      EXPECT_EQ(WithoutFrames(calls), expected) << c.what << " mode " << mode;
      EXPECT_EQ(FirstFrameSourceX(calls, ""), 14 * c.variant) << c.what;
      // The first frame piece after the button's rectangle belongs to the button. It is 14 in each
      // case, so the button keeps variant 1 even when the field around it is focused or mandatory.
      EXPECT_EQ(FirstFrameSourceX(calls, "Rectangle 280 50 300 68"), 14) << c.what << ": the button's frame";
    }
    ReleaseObjectSlot(id);
  }
}

TEST_F(ComboPaint, ASelectionIsWhiteOnNavy) {
  ComboSpec desc;
  desc.text = "Abc";
  const Word id = Make(desc);
  Send(id, CM_TAKEFOCUS);
  // The selection grows from the caret's place at the start of the text, so two steps with Shift
  // cover "Ab".
  Send(id, CM_KEYDOWN, VK_RIGHT, KEYMOD_SHIFT);
  Send(id, CM_KEYDOWN, VK_RIGHT, KEYMOD_SHIFT);
  const std::vector<std::string> calls = WithoutFrames(Paint(id, PAINT_SCREEN));
  // Eight calls for font, colour, fill, button and arrow come before the eight compared below. The
  // count must be fatal when wrong, because end() - 8 needs at least eight elements.
  ASSERT_EQ(calls.size(), 16u);
  const std::vector<std::string> tail(calls.end() - 8, calls.end());
  // Opaque mode is what makes the navy show behind the letters. Ink and transparent mode are set
  // again before the rest, or "c" would be drawn like the selection. At 6 pixels a character, "Ab"
  // moves the rest from 104 to 116.
  EXPECT_EQ(tail, (std::vector<std::string>{"SetBkMode transparent", "SetTextColor rgb(255,255,255)",
                                            "SetBkColor rgb(0,0,128)", "SetBkMode opaque", "TextOut 104 52 \"Ab\"",
                                            "SetTextColor rgb(0,0,160)", "SetBkMode transparent",
                                            "TextOut 116 52 \"c\""}));
}

TEST_F(ComboPaint, TheRestAfterASelectionFollowsIt) {
  ComboSpec desc;
  desc.text = "Abcd";
  const Word id = Make(desc);
  Send(id, CM_TAKEFOCUS);
  // The first step moves the caret past "A" without selecting, so the text falls into three parts:
  // before, inside and after the selection.
  Send(id, CM_KEYDOWN, VK_RIGHT, 0);
  Send(id, CM_KEYDOWN, VK_RIGHT, KEYMOD_SHIFT);
  std::vector<std::string> texts;
  for (const std::string& c : Paint(id, PAINT_SCREEN)) {
    if (c.rfind("TextOut", 0) == 0) texts.push_back(c);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"TextOut 104 52 \"A\"", "TextOut 110 52 \"b\"",
                                             "TextOut 116 52 \"cd\""}));
}

TEST_F(ComboPaint, ThePrinterDrawsOnlyWithThePrintFlagAndUnderlines) {
  ComboSpec desc;
  desc.text = "Abc";
  desc.linew = 2;
  const Word notPrinted = Make(desc);
  // The flags ComboSpec starts with do not include OBJF_PRINT, and the printer then gets no calls,
  // not even the font selection.
  EXPECT_TRUE(Paint(notPrinted, PAINT_PRINTER).empty());
  desc.flags = 0x40 | OBJF_PRINT;
  const Word printed = Make(desc);
  // The list is compared unfiltered, so a frame, fill or button on paper would fail here. The
  // underline runs along the view's bottom, 68, over its full width from 100 to 300, with linew as
  // the pen width.
  EXPECT_EQ(Paint(printed, PAINT_PRINTER),
            (std::vector<std::string>{"SelectFont font(none)", "SetTextColor rgb(0,0,160)",
                                      "SelectPen pen(solid,2,0,0,0)", "MoveTo 100 68", "LineTo 300 68",
                                      "SetBkMode transparent", "TextOut 104 52 \"Abc\""}));
  // A line width of 0 leaves out the pen, MoveTo and LineTo together.
  desc.linew = 0;
  const Word plain = Make(desc);
  EXPECT_EQ(Paint(plain, PAINT_PRINTER),
            (std::vector<std::string>{"SelectFont font(none)", "SetTextColor rgb(0,0,160)",
                                      "SetBkMode transparent", "TextOut 104 52 \"Abc\""}));
}

TEST_F(ComboPaint, WithoutABackgroundOnlyTheTextIsDrawn) {
  ComboSpec desc;
  desc.text = "Abc";
  desc.flags = 0x40 | OBJF_ERASE;
  const Word id = Make(desc);
  // WithoutFrames is not used here on purpose: a single frame piece would break the comparison.
  EXPECT_EQ(Paint(id, PAINT_SCREEN),
            (std::vector<std::string>{"SelectFont font(none)", "SetTextColor rgb(0,0,160)",
                                      "SetBkMode transparent", "TextOut 104 52 \"Abc\""}));
}

TEST_F(ComboPaint, RepaintRequestsCarryItsModeAndViewRect) {
  ComboSpec desc;
  desc.flags = 0x40 | OBJF_ERASE;
  const Word id = Make(desc);
  auto recorder = std::make_unique<RecordingHandler>(RC_DONE);
  // The plain pointer is taken before the move, which empties the unique_ptr. The kernel owns the
  // recorder from then on, and the pointer is only for reading what it saw.
  RecordingHandler* gmo = recorder.get();
  kernel().InstallHandler(SLOT_GMO, std::move(recorder));
  Send(id, CM_SETDESIGN, 1);
  Send(id, CM_SETFLAGS, 0x40);
  Send(id, CM_SETDESIGN, 0);
  const std::vector<SeenCommand> repaints = CommandsOf(gmo->seen, CM_INVALIDATE);
  // Three commands lead to just two repaint requests. The first carries 3 while OBJF_ERASE is set,
  // the second 1 once the flags are back to 0x40.
  ASSERT_EQ(repaints.size(), 2u);
  EXPECT_EQ(repaints[0].p1, id);
  EXPECT_EQ(repaints[0].p2, 3) << "no background of its own";
  EXPECT_EQ(repaints[1].p2, 1);
  const auto* rect = reinterpret_cast<const Rect32*>(repaints[1].p3);
  // The rectangle is the view's, whose bottom is 50 + 18 = 68.
  EXPECT_EQ(rect->bottom, 68);
}

#if QUOLL_OBJECTS_TESTS_QT
TEST_F(ComboPaint, RenderedOntoAnImageTheButtonShowsTheArrow) {
  EnsureObjectsQtApp();
  ComboSpec desc;  // an empty text: no glyphs in the picture
  const Word id = Make(desc);
  const ColorRef magenta = Rgb(255, 0, 255), white = Rgb(255, 255, 255), grey = Rgb(192, 192, 192),
                 black = Rgb(0, 0, 0);
  QImage image(400, 120, QImage::Format_RGB32);
  // Magenta occurs in none of the colours expected of the field, so a pixel that still has it was
  // not painted. A new QImage holds undefined pixels until it is filled.
  image.fill(QColor(255, 0, 255));
  {
    // The inner block ends the dc's life before the pixels are read.
    QtImageDc dc(image);
    Send(id, CM_PAINT, PAINT_SCREEN, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
  }
  EXPECT_EQ(PixelAt(image, 100, 50), FramesPicturePixel(14, 0)) << "the frame's corner, variant 1";
  EXPECT_EQ(PixelAt(image, 150, 60), white) << "the fill";
  EXPECT_EQ(PixelAt(image, 284, 64), grey) << "the button";
  // The arrow's 7 x 9 piece lies at 288,55 and covers x 288 to 294. At y 58 both ends are black,
  // and at y 61 the middle column, 291, is black while 288 is grey, so the arrow points down.
  EXPECT_EQ(PixelAt(image, 288, 58), black) << "the arrow's wide row";
  EXPECT_EQ(PixelAt(image, 294, 58), black);
  EXPECT_EQ(PixelAt(image, 291, 61), black) << "the arrow's tip";
  EXPECT_EQ(PixelAt(image, 288, 61), grey) << "beside the tip";
  EXPECT_EQ(PixelAt(image, 291, 56), grey) << "above the arrow";
  // The view ends at 68, so y 72 keeps the background.
  EXPECT_EQ(PixelAt(image, 150, 72), magenta) << "below the shown height";
  EXPECT_EQ(PixelAt(image, 350, 60), magenta) << "right of the field";
}
#endif

}  // namespace

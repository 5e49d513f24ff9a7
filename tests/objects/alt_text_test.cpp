// ALTTEXT: the record against its bytes and its export, font1's default, the
// index that always names an alternative, group relays, the password asked,
// compared and wiped, and the paint of the frame and the chosen font.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objects/alt_text.h"
#include "tests/objects/button_kinds_fixture.h"

namespace {

class AltText : public ButtonKinds {
 protected:
  static RecordBytes Alt(const std::string& alternatives, std::int32_t current = 0, std::int32_t group = 0,
                         const std::string& password = "", std::int32_t type = 0,
                         std::uint32_t flags = OBJF_ENABLED) {
    RecordBytes r(ALTTEXT);
    r.Rect(100, 50, 200, 80).U4(4, static_cast<std::uint32_t>(type)).U4(2, 0).S1(3, "Wahl").U4(5, flags);
    r.Text(6, &alternatives).S4(7, 0).S4(115, 1).S1(150, password).S4(124, 0).S4(100, current).S4(101, group);
    return r;
  }
  AltTextObjectC& A(Word id) { return Get<AltTextObjectC>(id); }
};

TEST_F(AltText, RecordBytesRoundTripExportAndFont1Default) {
  const std::string list = "ja@nein@vielleicht";
  RecordBytes r(ALTTEXT);
  r.Rect(100, 50, 200, 80).U4(4, 1).U4(2, 2).S1(3, "Wahl").U4(5, 0x21);
  r.Text(6, &list).S4(7, 3).S4(115, 2).S1(150, "geheim").S4(124, 1).S4(100, 1).S4(101, 4);
  const Word id = Make(r, -1);
  ASSERT_GE(id, 0);
  EXPECT_EQ(Encode(id), r.Bytes());
  EXPECT_EQ(A(id).mouseWord, 0x7000Cu);
  const std::vector<std::string> expected = {
      "pane=2", "name=Wahl", "rect=100,50,200,80", "type=1",          "flags=33", "text=ja@nein@vielleicht",
      "font=3", "font1=2",   "password=geheim",    "design=1",        "current=1", "group=4",
  };
  EXPECT_EQ(Export(id), expected);

  // Without property 115 the second font is the first; fonts beyond the
  // table are held at 49; no height takes the font's height and the frame.
  RecordBytes bare(ALTTEXT);
  bare.Rect(10, 10, 60, 10).U4(4, 0).U4(2, 0).S1(3, "").U4(5, 0).Text(6, &list).S4(7, 77);
  const Word b = Make(bare);
  EXPECT_EQ(A(b).font, 49);
  EXPECT_EQ(A(b).font1, 49);
  EXPECT_EQ(A(b).viewRect.bottom, 10 + kernel().fontSlots.fontHeights[49] + 2 * A(b).border);
}

TEST_F(AltText, TheIndexAlwaysNamesAnAlternative) {
  // Clicks step a, b, c, a, b.
  const Word id = Make(Alt("a@b@c"));
  std::string shown;
  for (int i = 0; i < 4; ++i) {
    Mouse(id, MEV_LBUTTONDOWN);
    EXPECT_EQ(A(id).released, 0);
    Mouse(id, MEV_LBUTTONUP);
    shown += Data(id);
  }
  EXPECT_EQ(shown, "bcab");
  EXPECT_EQ(SendCommand(0, id, CM_ACTION, ALTTEXT_ACTION_INDEX, 0, 0), 1);
  // A right click does not step (not asked for, and not a left up).
  Mouse(id, MEV_RBUTTONDOWN);
  EXPECT_EQ(Data(id), "b");

  // Set data: a text sets the index (wrapped), a handle the whole list.
  struct Row {
    const char* text;
    std::int32_t index;
  } rows[] = {{"2", 2}, {"5", 2}, {"-1", 0}, {"x", 0}, {"4", 1}};
  for (const Row& row : rows) {
    SetText(id, row.text);
    EXPECT_EQ(A(id).current, row.index) << row.text;
  }
  SendCommand(0, id, CM_SETDATA, static_cast<Word>(StrToGlob("eins")), 0, 0);
  EXPECT_EQ(A(id).current, 0);
  EXPECT_EQ(Data(id), "eins");

  // Stored indices beyond the list wrap, negative ones read as 0.
  EXPECT_EQ(A(Make(Alt("a@b@c", 5))).current, 2);
  EXPECT_EQ(A(Make(Alt("a@b@c", -3))).current, 0);
  EXPECT_EQ(SendCommand(0, id, 99, 0, 0, 0), RC_UNKNOWN);
  EXPECT_EQ(SendCommand(0, id, CM_CANFOCUS, 0, 0, 0), 0);
}

TEST_F(AltText, AGroupFollowsEveryClickAndNeverShowsAnEmptyText) {
  const Word a = Make(Alt("a@b@c", 0, 3));
  const Word b = Make(Alt("x@y", 0, 3));  // two alternatives: index 2 wraps to 0
  const Word other = Make(Alt("p@q@r", 0, 4));
  Mouse(a, MEV_LBUTTONUP);
  Mouse(a, MEV_LBUTTONUP);
  EXPECT_EQ(A(a).current, 2);
  EXPECT_EQ(Data(b), "x");  // not painted since: still an alternative of its own
  EXPECT_EQ(A(other).current, 0);
  EXPECT_EQ(spy_.relays.back(), std::to_string(ALTTEXT) + ":3:2");
}

TEST_F(AltText, APasswordIsAskedComparedAndWiped) {
  const Word a = Make(Alt("zu@offen", 0, 8, "Sesam"));
  const Word b = Make(Alt("zu@offen", 0, 8));
  platform().passwords.QueueAnswer("sesam");  // case matters
  Mouse(a, MEV_LBUTTONUP);
  EXPECT_EQ(A(a).current, 0);
  // The unchanged index is relayed all the same.
  ASSERT_FALSE(spy_.relays.empty());
  EXPECT_EQ(spy_.relays.back(), std::to_string(ALTTEXT) + ":8:0");
  EXPECT_EQ(std::strlen(kernel().password), 0u);

  platform().passwords.QueueAnswer("Sesam");
  Mouse(a, MEV_LBUTTONUP);
  EXPECT_EQ(A(a).current, 1);
  EXPECT_EQ(A(b).current, 1);
  for (const char c : kernel().password) EXPECT_EQ(c, '\0');

  platform().passwords.QueueCancel();
  Mouse(a, MEV_LBUTTONUP);
  EXPECT_EQ(A(a).current, 1);
  EXPECT_EQ(platform().passwords.Calls().size(), 3u);
  // Without a password nothing is asked.
  Mouse(b, MEV_LBUTTONUP);
  EXPECT_EQ(platform().passwords.Calls().size(), 3u);
}

TEST_F(AltText, PaintShowsTheFramePressedLookAndTheAlternativesFont) {
  kernel().fontSlots.fonts[0].colour = Rgb(1, 2, 3);
  kernel().fontSlots.fonts[1].colour = Rgb(4, 5, 6);
  const Word id = Make(Alt("erste@zweite", 0, 0, "", 1, OBJF_ENABLED | OBJF_PRINT));
  std::vector<std::string> calls = Paint(id, PAINT_SCREEN);
  const int b = A(id).border;
  EXPECT_TRUE(Has(calls, Brush(kernel().grayBrush)));
  EXPECT_TRUE(Has(calls, Pen(kernel().grayPen)));
  EXPECT_FALSE(CallsWith(calls, "BitBlt").empty());
  EXPECT_TRUE(Has(calls, "Rectangle " + std::to_string(100 + b) + " " + std::to_string(50 + b) + " " +
                             std::to_string(200 - b) + " " + std::to_string(80 - b)));
  EXPECT_TRUE(Has(calls, "SetBkMode transparent"));
  EXPECT_TRUE(Has(calls, "SetTextColor rgb(1,2,3)"));
  EXPECT_TRUE(Has(calls, "TextOut " + std::to_string(100 + b) + " " + std::to_string(50 + b) + " \"erste\""));
  EXPECT_EQ(Paint(id, PAINT_DESIGN), calls);

  // The pressed look takes another frame cell; the second alternative of
  // type 1 its own font.
  Mouse(id, MEV_LBUTTONDOWN);
  EXPECT_NE(CallsWith(Paint(id, PAINT_SCREEN), "BitBlt"), CallsWith(calls, "BitBlt"));
  Mouse(id, MEV_LBUTTONUP);
  calls = Paint(id, PAINT_PRINTER);
  EXPECT_TRUE(CallsWith(calls, "BitBlt").empty());
  EXPECT_TRUE(CallsWith(calls, "Rectangle").empty());
  EXPECT_TRUE(Has(calls, "SetTextColor rgb(4,5,6)"));
  EXPECT_TRUE(Has(calls, "TextOut " + std::to_string(100 + b) + " " + std::to_string(50 + b) + " \"zweite\""));

  const Word hidden = Make(Alt("a@b"));
  EXPECT_TRUE(Paint(hidden, PAINT_PRINTER).empty());
}

}  // namespace

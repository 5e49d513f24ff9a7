// BUTTON: the record against its bytes and its export, the label's default
// and cut, clicks, leaving while pressed, the inactive and disabled states,
// Enter, the focus kept across a Tab that comes back, documents opened only
// through the desktop opener (an executable refused), and the paint.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "objects/button.h"
#include "platform/desktop.h"
#include "tests/objects/button_kinds_fixture.h"

namespace {

class Button : public ButtonKinds {
 protected:
  static RecordBytes Knopf(const std::string* label, std::int32_t type = 0, std::uint32_t flags = OBJF_ENABLED | OBJF_PRINT,
                           const std::string& name = "Senden", const std::string& cmds1 = "CMO@25@0@0@0",
                           const std::string& document = "") {
    RecordBytes r(BUTTON);
    r.U4(4, static_cast<std::uint32_t>(type)).U4(2, 0).S1(3, name).U4(5, flags).Rect(100, 50, 200, 80);
    r.S4(7, 0).S4(115, 0).S1(200, cmds1).S4(124, 0).Text(6, label).S1(155, document);
    return r;
  }
  ButtonObjectC& K(Word id) { return Get<ButtonObjectC>(id); }
  void Click(Word id) {
    Mouse(id, MEV_LBUTTONDOWN);
    Mouse(id, MEV_LBUTTONUP);
  }
};

TEST_F(Button, RecordBytesRoundTripExportAndLabel) {
  const std::string label = "Absenden";
  RecordBytes r(BUTTON);
  r.U4(4, 1).U4(2, 1).S1(3, "Senden").U4(5, 0x41).Rect(100, 50, 200, 80);
  r.S4(7, 2).S4(115, 3).S1(200, "CMO@25@0@0@0").S4(124, 1).Text(6, &label).S1(155, "doku\\a.pdf");
  const Word id = Make(r, -1);
  ASSERT_GE(id, 0);
  EXPECT_STREQ(K(id).label, "Absenden");
  EXPECT_EQ(K(id).mouseWord, 0x7004Cu);
  EXPECT_EQ(Encode(id), r.Bytes());
  EXPECT_EQ(Export(id), (std::vector<std::string>{"pane=1", "name=Senden", "rect=100,50,200,80", "type=1", "flags=65",
                                                  "font=2", "font1=3", "cmds1=CMO@25@0@0@0", "design=1",
                                                  "text=Absenden", "s1_155=doku\\a.pdf"}));
  // A label set by data is shown, not saved.
  SetText(id, "Neu");
  EXPECT_EQ(Data(id), "Neu");
  EXPECT_EQ(Encode(id), r.Bytes());

  // No label data shows "Knopf"; labels are cut to 149 characters.
  EXPECT_STREQ(K(Make(Knopf(nullptr))).label, "Knopf");
  const std::string empty;
  EXPECT_STREQ(K(Make(Knopf(&empty))).label, "Knopf");
  const std::string longLabel(300, 'L');
  const Word cut = Make(Knopf(&longLabel));
  EXPECT_EQ(std::string(K(cut).label), std::string(149, 'L'));
  SetText(cut, longLabel.c_str());
  EXPECT_EQ(Data(cut), std::string(149, 'L'));
}

TEST_F(Button, ClicksPostTheCommandAndRaiseTheEventUnlessInactiveOrDisabled) {
  const Word id = Make(Knopf(nullptr));
  TakeQueue();
  Mouse(id, MEV_LBUTTONDOWN);
  EXPECT_EQ(K(id).state, BUTTON_PRESSED);
  EXPECT_TRUE(TakeQueue().empty());
  Mouse(id, MEV_LBUTTONUP);
  EXPECT_EQ(K(id).state, BUTTON_NORMAL);
  EXPECT_EQ(Count(TakeQueue(), H_CMO(), CM_NOP), 1);
  EXPECT_EQ(spy_.events, std::vector<std::string>{"SysOnClicked Senden"});

  // Leaving while pressed releases and fires it through the queue.
  Mouse(id, MEV_LBUTTONDOWN);
  SendCommand(H_HMO(), id, CM_MOUSELEAVE, 0, 0, 0);
  DrainQueue();
  EXPECT_EQ(K(id).state, BUTTON_NORMAL);
  EXPECT_EQ(spy_.events.size(), 2u);

  // Inactive: clicks and Enter do nothing; the focus order passes it by.
  SendCommand(0, id, CM_ACTION, BUTTON_ACTION_INACTIVE, 0, 0);
  SendCommand(H_CMO(), id, CM_TAKEFOCUS, 0, 0, 0);
  TakeQueue();
  Click(id);
  SendCommand(H_KMO(), id, CM_CHAR, 13, 0, 0);
  EXPECT_TRUE(TakeQueue().empty());
  EXPECT_EQ(K(id).state, BUTTON_INACTIVE);
  EXPECT_EQ(SendCommand(0, id, CM_CANFOCUS, 0, 0, 0), 0);
  SendCommand(0, id, CM_ACTION, BUTTON_ACTION_NORMAL, 0, 0);
  EXPECT_EQ(SendCommand(0, id, CM_CANFOCUS, 0, 0, 0), 1);

  // Focused, Enter posts the command without the event.
  SendCommand(H_KMO(), id, CM_CHAR, 13, 0, 0);
  EXPECT_EQ(Count(TakeQueue(), H_CMO(), CM_NOP), 1);
  EXPECT_EQ(spy_.events.size(), 2u);

  // Disabled: no click, no Enter, no focus.
  SendCommand(0, id, CM_DISABLE, 0, 0, 0);
  EXPECT_EQ(K(id).mouseWord, 0u);
  EXPECT_EQ(SendCommand(0, id, CM_CANFOCUS, 0, 0, 0), 0);
  Click(id);
  SendCommand(H_KMO(), id, CM_CHAR, 13, 0, 0);
  EXPECT_TRUE(TakeQueue().empty());
  SendCommand(0, id, CM_ENABLE, 0, 0, 0);
  EXPECT_EQ(K(id).mouseWord, 0x7004Cu);
  EXPECT_EQ(SendCommand(0, id, CM_SETFLAGS, OBJF_ENABLED | OBJF_NOFOCUS, 0, 0), 0);

  // Without a name: the command, no event; a command reading a pointer is refused.
  const Word anonymous = Make(Knopf(nullptr, 0, OBJF_ENABLED, "", "CMO@179@0@4096@0"));
  spy_.events.clear();
  TakeQueue();
  Click(anonymous);
  EXPECT_TRUE(spy_.events.empty());
  EXPECT_TRUE(TakeQueue().empty());
}

TEST_F(Button, TakingTheFocusBackKeepsTheFocusLook) {
  const Word id = Make(Knopf(nullptr));
  SendCommand(H_CMO(), id, CM_TAKEFOCUS, 0, 0, 0);
  SendCommand(H_KMO(), id, CM_CHAR, 9, KEYMOD_SHIFT, 0);
  EXPECT_EQ(K(id).focused, 0);
  EXPECT_EQ(Count(TakeQueue(), H_CMO(), CM_FOCUSPREV), 1);
  SendCommand(H_CMO(), id, CM_TAKEFOCUS, 0, 0, 0);
  EXPECT_EQ(K(id).focused, 1);
  EXPECT_EQ(kernel().focusId, id);
}

TEST_F(Button, DocumentsOpenOnlyThroughTheDesktopOpener) {
  ASSERT_TRUE(folder().WriteFile("doku/merkblatt.pdf", "%PDF-1.4\n"));
  ASSERT_TRUE(folder().WriteFile("doku/start.pdf", "\x7F" "ELF binary"));
  ASSERT_TRUE(folder().WriteFile("doku/run.sh", "echo hi\n"));
  ASSERT_TRUE(folder().WriteFile("doku/plain.txt", "text"));
  ASSERT_EQ(chmod(folder().PathOf("doku/plain.txt").c_str(), 0755), 0);
  struct Row {
    const char* document;
    bool opens;
  } rows[] = {
      {"doku\\merkblatt.pdf", true}, {"doku\\start.pdf", false}, {"doku\\run.sh", false},
      {"doku\\plain.txt", false},    {"C:\\docs\\a.pdf", false}, {"..\\a.pdf", false},
  };
  for (const Row& row : rows) {
    platform().desktop.Clear();
    const std::size_t messages = MessageTexts().size();
    const Word id = Make(Knopf(nullptr, 1, OBJF_ENABLED, "Hilfe", "", row.document));
    Click(id);
    EXPECT_EQ(platform().desktop.Calls().size(), row.opens ? 1u : 0u) << row.document;
    EXPECT_EQ(MessageTexts().size(), messages + (row.opens ? 0 : 1)) << row.document;
    EXPECT_EQ(spy_.events.back(), "SysOnClicked Hilfe");
  }
}

TEST_F(Button, PaintShowsFrameAndCentredLabel) {
  kernel().fontSlots.fonts[0].colour = Rgb(9, 8, 7);
  const std::string label = "OK";
  const Word id = Make(Knopf(&label));
  const int b = FrameBorderWidth(0);
  const int width = 100 - 2 * b - 4;
  const int x = 100 + b + 3 + (width - 2 * kCharWidth) / 2;
  const int y = (50 + 80 - kFontHeight) / 2;
  std::vector<std::string> calls = Paint(id, PAINT_SCREEN);
  EXPECT_TRUE(Has(calls, Brush(kernel().grayBrush)));
  EXPECT_TRUE(Has(calls, "Rectangle " + std::to_string(100 + b) + " " + std::to_string(50 + b) + " " +
                             std::to_string(200 - b) + " " + std::to_string(80 - b)));
  EXPECT_TRUE(Has(calls, "SetTextColor rgb(9,8,7)"));
  EXPECT_TRUE(Has(calls, "TextOut " + std::to_string(x) + " " + std::to_string(y) + " \"OK\""));
  // Design mode starts with the green outline.
  calls = Paint(id, PAINT_DESIGN);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "SelectPen pen(solid,1,0,255,0)");
  EXPECT_EQ(calls[1], "MoveTo 100 50");
  // Pressed: the label one pixel right and down.
  Mouse(id, MEV_LBUTTONDOWN);
  EXPECT_TRUE(Has(Paint(id, PAINT_SCREEN), "TextOut " + std::to_string(x + 1) + " " + std::to_string(y + 1) + " \"OK\""));
  Mouse(id, MEV_LBUTTONUP);
  // Printer: no background, the label at the frame's inset.
  calls = Paint(id, PAINT_PRINTER);
  EXPECT_TRUE(CallsWith(calls, "Rectangle").empty());
  EXPECT_TRUE(Has(calls, "TextOut " + std::to_string(x) + " " + std::to_string(y) + " \"OK\""));
  // Inactive: a plain grey rectangle; disabled: grey text.
  SendCommand(0, id, CM_ACTION, BUTTON_ACTION_INACTIVE, 0, 0);
  calls = Paint(id, PAINT_SCREEN);
  EXPECT_EQ(CallsWith(calls, "Rectangle"), std::vector<std::string>{"Rectangle 100 50 200 80"});
  EXPECT_TRUE(CallsWith(calls, "TextOut").empty());
  SendCommand(0, id, CM_ACTION, BUTTON_ACTION_NORMAL, 0, 0);
  SendCommand(0, id, CM_DISABLE, 0, 0, 0);
  EXPECT_TRUE(Has(Paint(id, PAINT_SCREEN), "SetTextColor rgb(128,128,128)"));
  EXPECT_TRUE(Paint(Make(Knopf(&label, 0, OBJF_ENABLED)), PAINT_PRINTER).empty());
}

}  // namespace

// CHECKBOX: the record against its bytes and its export, the paint in the
// three modes, clicks with commands, store and script event, radio groups,
// the focus kept across a Tab that comes back, the store after a load and a
// stored value longer than the state's own text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/check_box.h"
#include "platform/virtual_keys.h"
#include "tests/objects/button_kinds_fixture.h"

namespace {

class CheckBox : public ButtonKinds {
 protected:
  // A box's record in the box's tag order.
  static RecordBytes Box(std::int32_t type = 0, std::uint32_t flags = OBJF_ENABLED | OBJF_PRINT,
                         std::int32_t onoff = 0, std::int32_t group = 0, std::int32_t exclusive = 0,
                         const std::string& name = "Ja", const std::string& cmds1 = "",
                         const std::string& cmds2 = "") {
    RecordBytes r(CHECKBOX);
    r.Rect(100, 50, 120, 70).U4(4, static_cast<std::uint32_t>(type)).U4(2, 0).S1(3, name).U4(5, flags);
    r.S4(124, 0).S4(106, onoff).S4(101, group).S1(200, cmds1).S1(201, cmds2).S4(138, 44).S1(130, "").S4(147, exclusive);
    return r;
  }
  CheckBoxObjectC& B(Word id) { return Get<CheckBoxObjectC>(id); }
  static std::vector<std::string> Shapes(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind("Rectangle", 0) == 0 || c.rfind("Ellipse", 0) == 0 || c.rfind("MoveTo", 0) == 0 ||
          c.rfind("LineTo", 0) == 0)
        out.push_back(c);
    return out;
  }
};

TEST_F(CheckBox, RecordBytesRoundTripAndExportInTheBoxsOrder) {
  RecordBytes r(CHECKBOX);
  r.Rect(100, 50, 120, 70).U4(4, 1).U4(2, 3).S1(3, "Ja").U4(5, 0x441).S4(124, 2).S4(106, 1).S4(101, 7);
  r.S1(200, "CMO@25@0@0@0").S1(201, "").S4(138, 44).S1(130, "@X@").S4(147, 1);
  const std::vector<std::uint8_t> bytes = r.Bytes();
  const Word id = Make(r, -1);
  ASSERT_GE(id, 0);
  EXPECT_EQ(B(id).state, 1);
  EXPECT_EQ(B(id).group, 7);
  EXPECT_EQ(B(id).mouseWord, 0x30004u);
  EXPECT_EQ(Encode(id), bytes);
  const std::vector<std::string> expected = {
      "pane=3",          "name=Ja",  "rect=100,50,120,70", "type=1",     "flags=1089",  "design=2",
      "onoff=1",         "group=7",  "cmds1=CMO@25@0@0@0", "cmds2=",     "helpid=44",   "varimp=@X@",
      "exclusive=1",
  };
  EXPECT_EQ(Export(id), expected);
  EXPECT_EQ(SendCommand(0, id, CM_GETPROPERTY, 138, 0, 0), 44);
  EXPECT_EQ(SendCommand(0, id, CM_GETKIND, 0, 0, 0), CHECKBOX);
}

TEST_F(CheckBox, PaintFollowsTypeStateAndMode) {
  const QKernelC& k = kernel();
  // Screen, square, on, enabled, not focused: background, box, frame, cross
  // inside the frame's border of 2.
  const Word on = Make(Box(0, OBJF_ENABLED | OBJF_PRINT, 1));
  std::vector<std::string> calls = Paint(on, PAINT_SCREEN);
  EXPECT_TRUE(Has(calls, Brush(k.formBrush)));
  EXPECT_TRUE(Has(calls, Pen(k.formPen)));
  EXPECT_EQ(Shapes(calls), (std::vector<std::string>{"Rectangle 100 50 120 70", "Rectangle 100 50 120 70",
                                                     "MoveTo 103 53", "LineTo 116 66", "MoveTo 103 66",
                                                     "LineTo 116 53"}));
  EXPECT_FALSE(CallsWith(calls, "BitBlt").empty());  // the frame
  EXPECT_EQ(Paint(on, PAINT_DESIGN), calls);

  // Disabled: a background box without frame, the cross from the edge.
  const Word disabled = Make(Box(0, OBJF_PRINT, 1));
  EXPECT_EQ(Shapes(Paint(disabled, PAINT_SCREEN)),
            (std::vector<std::string>{"Rectangle 100 50 120 70", "Rectangle 100 50 120 70", "MoveTo 101 51",
                                      "LineTo 118 68", "MoveTo 101 68", "LineTo 118 51"}));

  // Printer: square with a thin pen, circle with a thick one, type 2 the
  // cross alone and nothing when off; nothing without OBJF_PRINT.
  const std::vector<std::string> cross = {"MoveTo 101 51", "LineTo 119 69", "MoveTo 101 69", "LineTo 119 51"};
  std::vector<std::string> square = {"Rectangle 100 50 120 70"};
  square.insert(square.end(), cross.begin(), cross.end());
  EXPECT_EQ(Shapes(Paint(on, PAINT_PRINTER)), square);
  calls = Paint(Make(Box(1, OBJF_PRINT, 0)), PAINT_PRINTER);
  EXPECT_EQ(Shapes(calls), (std::vector<std::string>{"Ellipse 100 50 120 70"}));
  EXPECT_TRUE(Has(calls, Pen(k.blackPens[1])));
  EXPECT_EQ(Shapes(Paint(Make(Box(2, OBJF_PRINT, 1)), PAINT_PRINTER)), cross);
  EXPECT_TRUE(Shapes(Paint(Make(Box(2, OBJF_PRINT, 0)), PAINT_PRINTER)).empty());
  EXPECT_TRUE(Paint(Make(Box(0, OBJF_ENABLED, 1)), PAINT_PRINTER).empty());

  // A focused circle: white inside and a second ring in the background pen.
  const Word circle = Make(Box(1));
  SendCommand(H_CMO(), circle, CM_TAKEFOCUS, 0, 0, 0);
  EXPECT_EQ(Shapes(Paint(circle, PAINT_SCREEN)),
            (std::vector<std::string>{"Rectangle 100 50 120 70", "Ellipse 100 50 120 70", "Ellipse 101 51 119 69"}));
}

TEST_F(CheckBox, AClickSwitchesStoresPostsThroughTheGateAndRaisesTheEvent) {
  // The first command reads no pointer and is posted; the second would hand
  // a number to the command handler as a script entry text and is refused.
  const Word id = Make(Box(0, OBJF_ENABLED | OBJF_STOREVAR, 0, 0, 0, "Ja", "CMO@25@0@0@0", "CMO@179@0@4096@0"));
  TakeQueue();
  kernel().modified = 0;
  Mouse(id, MEV_LBUTTONDOWN);
  EXPECT_EQ(B(id).state, 1);
  EXPECT_EQ(B(id).focused, 1);
  EXPECT_EQ(kernel().focusId, id);
  EXPECT_EQ(kernel().modified, 1);
  EXPECT_EQ(spy_.events, std::vector<std::string>{"SysOnClicked Ja"});
  std::vector<CommandRec> q = TakeQueue();
  EXPECT_EQ(Count(q, H_CMO(), CM_NOP), 1);
  EXPECT_EQ(Count(q, H_CMO(), CM_EXEC_SKRIPT), 0);
  char stored[8] = {};
  GlobToStr(stored, static_cast<GlobalHandle>(SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>("Ja"), 0, 0)),
            0, sizeof stored);
  EXPECT_STREQ(stored, "1");

  // Off again: the second string is for switching on (secondOnOff 0), so
  // nothing is posted; with secondOnOff set it is the one tried.
  Mouse(id, MEV_LBUTTONDOWN);
  EXPECT_EQ(B(id).state, 0);
  EXPECT_TRUE(TakeQueue().empty());
  SendCommand(0, id, CM_ACTION, CHECKBOX_ACTION_SECOND_OFF, 1, 0);
  Mouse(id, MEV_LBUTTONDOWN);  // on: the first
  EXPECT_EQ(Count(TakeQueue(), H_CMO(), CM_NOP), 1);

  // Other events only mark the form modified; a disabled box ignores all,
  // also the space bar.
  Mouse(id, MEV_LBUTTONUP);
  EXPECT_EQ(B(id).state, 1);
  const Word off = Make(Box(0, 0));
  kernel().modified = 0;
  SendCommand(H_KMO(), off, CM_CHAR, ' ', 0, 0);
  DrainQueue();
  EXPECT_EQ(B(off).state, 0);
  EXPECT_EQ(kernel().modified, 0);
  // The space bar clicks an enabled box through the queue.
  SendCommand(H_KMO(), id, CM_CHAR, ' ', 0, 0);
  DrainQueue();
  EXPECT_EQ(B(id).state, 0);
}

TEST_F(CheckBox, GroupsMirrorAndExclusiveGroupsActAsRadioButtons) {
  const Word a = Make(Box(0, OBJF_ENABLED, 0, 5));
  const Word b = Make(Box(0, OBJF_ENABLED, 0, 5));
  const Word other = Make(Box(0, OBJF_ENABLED, 0, 6));
  Mouse(a, MEV_LBUTTONDOWN);
  EXPECT_EQ(B(b).state, 1);
  EXPECT_EQ(B(other).state, 0);
  SetText(b, "0");
  EXPECT_EQ(B(a).state, 0);
  SetText(b, "kein Wert");  // not a number: off
  EXPECT_EQ(B(b).state, 0);

  const Word r1 = Make(Box(0, OBJF_ENABLED, 1, 9, 1));
  const Word r2 = Make(Box(0, OBJF_ENABLED, 0, 9, 1));
  const Word r3 = Make(Box(0, OBJF_ENABLED, 0, 9, 1));
  Mouse(r2, MEV_LBUTTONDOWN);
  EXPECT_EQ(B(r1).state, 0);
  EXPECT_EQ(B(r2).state, 1);
  EXPECT_EQ(B(r3).state, 0);
  Mouse(r2, MEV_LBUTTONDOWN);  // off again: the others stay off
  EXPECT_EQ(B(r1).state + B(r2).state + B(r3).state, 0);
  // Switching one on by data, then setting another's data to "0" or
  // committing it while it is off changes nobody else.
  SetText(r3, "1");
  EXPECT_EQ(B(r3).state, 1);
  spy_.relays.clear();
  SetText(r1, "0");
  SendCommand(H_CMO(), r1, CM_TAKEFOCUS, 0, 0, 0);
  SendCommand(0, r1, CM_COMMIT, 0, 0, 0);
  EXPECT_TRUE(spy_.relays.empty());
  EXPECT_EQ(B(r3).state, 1);
}

// After Tab the keyboard handler still names the box; when the focus order
// comes back to it, CM_TAKEFOCUS must leave it looking focused.
TEST_F(CheckBox, TakingTheFocusBackKeepsTheFocusLook) {
  const Word id = Make(Box());
  SendCommand(H_CMO(), id, CM_TAKEFOCUS, 0, 0, 0);
  ASSERT_EQ(B(id).focused, 1);
  SendCommand(H_KMO(), id, CM_CHAR, 9, 0, 0);
  EXPECT_EQ(B(id).focused, 0);
  EXPECT_EQ(Count(TakeQueue(), H_CMO(), CM_FOCUSNEXT), 1);
  SendCommand(H_CMO(), id, CM_TAKEFOCUS, 0, 0, 0);
  EXPECT_EQ(B(id).focused, 1);
  EXPECT_EQ(kernel().focusId, id);
  // Up moves backwards; F1 asks the view for the help topic.
  SendCommand(H_KMO(), id, CM_KEYDOWN, VK_UP, 0, 0);
  EXPECT_EQ(Count(TakeQueue(), H_CMO(), CM_FOCUSPREV), 1);
  view().Clear();
  SendCommand(H_KMO(), id, CM_KEYDOWN, VK_F1, 0, 0);
  const auto sent = view().CallsOf(ViewCall::Kind::Send);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, VCMD_HELP);
  EXPECT_EQ(sent[0].param, 44);
  EXPECT_EQ(SendCommand(0, id, CM_SETFLAGS, OBJF_ENABLED | OBJF_NOFOCUS, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, id, CM_SETFLAGS, OBJF_ENABLED, 0, 0), 1);
}

TEST_F(CheckBox, TheStoreGetsTheStateAfterALoadAndLongValuesStayInAWorkText) {
  const Word id = Make(Box(0, OBJF_ENABLED | OBJF_STOREVAR | OBJF_VARIMPORT, 1, 0, 0, "Haken"));
  SendCommand(0, id, CM_STOREVARS, 0, 0, 0);
  char stored[16] = {};
  GlobToStr(stored, static_cast<GlobalHandle>(SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>("Haken"), 0, 0)),
            0, sizeof stored);
  EXPECT_STREQ(stored, "1");

  // A stored value far longer than three digits is read into a work text.
  const std::string longValue = "12345678" + std::string(150, ' ');
  SendCommand(0, H_RMO(), CM_SETVAR, reinterpret_cast<Word>("Haken"), reinterpret_cast<Word>(longValue.c_str()), 0);
  SendCommand(0, id, CM_GLOBVARREPLACE, 0, 0, 0);
  EXPECT_EQ(B(id).state, 12345678);
  EXPECT_EQ(Data(id), "12345678");
  SendCommand(0, id, CM_RESET, 0, 0, 0);
  EXPECT_EQ(Data(id), "0");
  EXPECT_EQ(SendCommand(0, id, CM_ACTION, CHECKBOX_ACTION_STATE, 0, 0), 0);
}

}  // namespace

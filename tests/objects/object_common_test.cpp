// The behaviour every kind shares: the default command handler, repaint
// requests, value-group relays (object 0 included), the store link with its
// cuts, the mouse capture given up by its holder, script event texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "kernel/object_factory.h"
#include "objects/object_common.h"
#include "platform/draw_recording_dc.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/probes.h"

namespace {

// A kind number no real kind uses: the probes below live there.
constexpr int kProbeKind = 29;

// Relays its group value through the shared helpers as FIELD does, and
// records the relays it receives.
class GroupProbe : public FormObjectC {
 public:
  // A relay arrives as CM_VALUECHANGED with the text's address in p2; it is copied into a string,
  // so the record does not depend on how long the sender keeps the text. CM_AFTERLOAD makes the
  // probe relay its own value, which lets a test choose the moment.
  Word Receive(Word self, Word cmd, Word p1, Word p2, Word p3) override {
    if (cmd == CM_VALUECHANGED) {
      received.push_back(reinterpret_cast<const char*>(p2));
      return RC_DONE;
    }
    if (cmd == CM_AFTERLOAD) {
      // The group number 7 is the same for all probes, so two of them in one kernel hear each
      // other.
      RelayToGroup(self, kProbeKind, 7, value.c_str());
      return RC_DONE;
    }
    return DefaultCommandHandler(self, cmd, p1, p2, &viewRect, &pageRect, &flags, 0, kProbeKind);
  }
  std::string value;
  std::vector<std::string> received;
};

class ObjectCommon : public KernelFixture {
 protected:
  void SetUp() override {
    InstallKernelHandlers(kernel());
    StartView();
    RegisterObjectKind(kProbeKind, [] { return static_cast<FormObjectC*>(new GroupProbe); });
  }
  // A null factory replaces the probe's, so the registration does not carry over into tests that
  // run later in this process.
  void TearDown() override { RegisterObjectKind(kProbeKind, nullptr); }
  // The downcast is unchecked, so id must belong to an object created with kProbeKind.
  GroupProbe& Probe(Word id) { return *static_cast<GroupProbe*>(kernel().Object(id)); }
};

// The handler works on the caller's rectangles and flags by pointer, so later steps build on what
// earlier ones left. Its last two arguments are the answers to CM_CANFOCUS and CM_GETKIND, 5 and
// 16 in the rows.
TEST_F(ObjectCommon, DefaultHandlerAnswersByCommand) {
  Rect32 page{10, 20, 110, 60};
  Rect32 view{};
  std::uint32_t flags = 0x40;
  struct Row {
    Word cmd;
    Word expected;
  } rows[] = {
      {CM_ACTION, RC_IGNORED}, {CM_GETDATA, 0}, {CM_CANFOCUS, 5}, {CM_GETFLAGS, 0x40},
      {CM_GETKIND, 16},        {69, 0},         {2, 0},           {71, 0},
      {1000, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DefaultCommandHandler(3, row.cmd, 0, 0, &view, &page, &flags, 5, 16), row.expected) << row.cmd;
  }
  // Zoom is a percentage: at 200 the page rect 10,20,110,60 becomes the view rect 20,40,220,120.
  // That view rect stays after the zoom is set back, so CM_GETPOS is seen to copy the page (right
  // 110) and CM_GETRECT the view (right 220).
  g_shared.zoom = 200.0f;
  EXPECT_EQ(DefaultCommandHandler(3, CM_ZOOM, 0, 0, &view, &page, &flags, 0, 16), 0);
  EXPECT_EQ(view.left, 20);
  EXPECT_EQ(view.bottom, 120);
  g_shared.zoom = 100.0f;
  Rect32 out{};
  EXPECT_EQ(DefaultCommandHandler(3, CM_GETPOS, 0, reinterpret_cast<Word>(&out), &view, &page, &flags, 0, 16), 1);
  EXPECT_EQ(out.right, 110);
  EXPECT_EQ(DefaultCommandHandler(3, CM_GETRECT, 0, reinterpret_cast<Word>(&out), &view, &page, &flags, 0, 16), 1);
  EXPECT_EQ(out.right, 220);
  EXPECT_EQ(DefaultCommandHandler(3, CM_SETFLAGS, 0x21, 0, &view, &page, &flags, 0, 16), 0);
  EXPECT_EQ(flags, 0x21u);
  // No rectangle to copy to: nothing happens.
  EXPECT_EQ(DefaultCommandHandler(3, CM_GETPOS, 0, 0, &view, &page, &flags, 0, 16), 0);
}

TEST_F(ObjectCommon, OnlyDesignPaintDrawsTheOutlineInsideRightAndBottom) {
  Rect32 page{10, 20, 110, 60}, view{10, 20, 110, 60};
  std::uint32_t flags = 0;
  for (const Word mode : {PAINT_PRINTER, PAINT_SCREEN}) {
    RecordingDc dc;
    DefaultCommandHandler(1, CM_PAINT, mode, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), &view, &page, &flags, 0, 0);
    EXPECT_TRUE(dc.Calls().empty()) << mode;
  }
  RecordingDc dc;
  DefaultCommandHandler(1, CM_PAINT, PAINT_DESIGN, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), &view, &page,
                        &flags, 0, 0);
  const std::vector<std::string> expected = {
      "SelectPen pen(solid,1,0,255,0)", "MoveTo 10 20", "LineTo 109 20", "LineTo 109 59",
      "LineTo 10 59",                   "LineTo 10 20",
  };
  // The size check must stop the test, since begin() + 6 would otherwise run past a shorter list.
  // Calls after the first six are not compared.
  ASSERT_GE(dc.Calls().size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(dc.Calls().begin(), dc.Calls().begin() + 6), expected);
}

TEST_F(ObjectCommon, SetPosInvalidatesTheOldPlaceThenRequestsTheNewOne) {
  Rect32 page{10, 20, 110, 60}, vr{10, 20, 110, 60}, next{200, 300, 250, 320};
  std::uint32_t flags = 0;
  const Word id = CreateObject(kProbeKind, 0);
  // Drops the calls recorded up to here, so rects[0] belongs to CM_SETPOS and not to the creation.
  view().Clear();
  DefaultCommandHandler(id, CM_SETPOS, 0, reinterpret_cast<Word>(&next), &vr, &page, &flags, 0, 0);
  const auto rects = view().CallsOf(ViewCall::Kind::InvalidateRect);
  ASSERT_GE(rects.size(), 1u);
  EXPECT_TRUE(rects[0].erase);
  // Left 10 is the old position: if the rectangles were overwritten before this request, the old
  // place would stay on the screen.
  EXPECT_EQ(rects[0].rect.left, 10);
  EXPECT_EQ(page.left, 200);
  EXPECT_EQ(vr.bottom, 320);
}

TEST_F(ObjectCommon, RelaysOfObjectZeroAndToObjectZeroAreNotLost) {
  const Word a = CreateObject(kProbeKind, 0);
  const Word b = CreateObject(kProbeKind, 0);
  // The test rests on the first object having id 0, the value that a check for a sender or
  // receiver could mistake for no object.
  ASSERT_EQ(a, 0);
  Probe(a).value = "from zero";
  Probe(b).value = "from one";
  SendCommand(0, a, CM_AFTERLOAD, 0, 0, 0);
  SendCommand(0, b, CM_AFTERLOAD, 0, 0, 0);
  // Each hears the other, neither hears itself.
  EXPECT_EQ(Probe(a).received, std::vector<std::string>{"from one"});
  EXPECT_EQ(Probe(b).received, std::vector<std::string>{"from zero"});
  // No group: no relay.
  RelayToGroup(b, kProbeKind, 0, "x");
  EXPECT_EQ(Probe(a).received.size(), 1u);
}

TEST_F(ObjectCommon, StoreLinkCutsWhatItImports) {
  SendCommand(0, H_RMO(), CM_SETVAR, reinterpret_cast<Word>("Ort"), reinterpret_cast<Word>("Hamburg"), 0);
  char text[200] = "old";
  // Two limits apply and the smaller wins: the maximum length given last, and the buffer size less
  // one for the NUL. "Hamburg" becomes "Ham" through a maximum of 3 here, and again below through
  // a buffer of 4.
  EXPECT_TRUE(ImportStoredValue(1, "Ort", text, sizeof text, 3));
  EXPECT_STREQ(text, "Ham");
  EXPECT_TRUE(ImportStoredValue(1, "Ort", text, sizeof text, 0));
  EXPECT_STREQ(text, "");  // a maximum of 0 imports nothing
  EXPECT_TRUE(ImportStoredValue(1, "Ort", text, 4, 199));
  EXPECT_STREQ(text, "Ham");  // never beyond the buffer
  std::strcpy(text, "kept");
  // An unknown or empty name returns false and leaves the text as it was, unlike a maximum of 0,
  // which succeeds and empties it.
  EXPECT_FALSE(ImportStoredValue(1, "Unbekannt", text, sizeof text, 199));
  EXPECT_FALSE(ImportStoredValue(1, "", text, sizeof text, 199));
  EXPECT_STREQ(text, "kept");

  // An expansion longer than a work text is cut at 199 characters.
  const std::string longValue(300, 'x');
  SendCommand(0, H_RMO(), CM_SETVAR, reinterpret_cast<Word>("Lang"), reinterpret_cast<Word>(longValue.c_str()), 0);
  // Room for 255 characters, so the cut at 199 is not caused by the destination.
  char expanded[256];
  ExpandVariables(1, "@Lang@", expanded, sizeof expanded);
  EXPECT_EQ(std::string(expanded), std::string(199, 'x'));
  ExpandVariables(1, "@Ort@!", expanded, 5);
  EXPECT_STREQ(expanded, "Hamb");
}

TEST_F(ObjectCommon, StoreValueNeedsTheFlagAndAName) {
  StoreValue(1, OBJF_STOREVAR, "A", "eins");
  StoreValue(1, 0, "B", "zwei");
  StoreValue(1, OBJF_STOREVAR, "", "drei");
  char text[20] = {};
  EXPECT_TRUE(ImportStoredValue(1, "A", text, sizeof text, 19));
  EXPECT_STREQ(text, "eins");
  EXPECT_FALSE(ImportStoredValue(1, "B", text, sizeof text, 19));
}

TEST_F(ObjectCommon, OnlyTheHolderGivesUpTheCapture) {
  CaptureMouse(4);
  ASSERT_TRUE(MouseCaptured());
  ReleaseMouseIfHeldBy(5);
  EXPECT_TRUE(MouseCaptured());
  ReleaseMouseIfHeldBy(4);
  EXPECT_FALSE(MouseCaptured());
}

TEST_F(ObjectCommon, CaretIsPlacedInClientCoordinates) {
  const Word id = CreateObject(kProbeKind, 0);
  g_shared.scrollX = 30;
  g_shared.scrollY = 40;
  CaretCreate(*kernel().Object(id), 17);
  CaretShow(*kernel().Object(id));
  // The scroll offsets are taken off the given position: 100 - 30 = 70 and 200 - 40 = 160.
  CaretPlace(*kernel().Object(id), 100, 200);
  const HeadlessView::Caret caret = view().CaretState();
  EXPECT_TRUE(caret.exists);
  EXPECT_TRUE(caret.shown);
  EXPECT_EQ(caret.height, 17);
  EXPECT_EQ(caret.x, 70);
  EXPECT_EQ(caret.y, 160);
  CaretDestroy(*kernel().Object(id));
  EXPECT_FALSE(view().CaretState().exists);
  g_shared.scrollX = g_shared.scrollY = 0;
}

// A distance from form data moves an object's view rect without running
// over the range of its coordinates.
TEST_F(ObjectCommon, AnOffsetFromFormDataIsHeldInRange) {
  const Word id = CreateObject(kProbeKind, 0);
  // 0xdeadbeef as a signed 32-bit distance is -559038737; four steps add up to -2236154948, which
  // is below INT32_MIN, so top stops at that limit.
  for (int i = 0; i < 4; ++i) SendCommandFromData(0, H_CMO(), CM_OFFSETOBJECT, id, static_cast<Word>(0xdeadbeef), 0);
  EXPECT_EQ(kernel().Object(id)->viewRect.top, INT32_MIN);
  // From INT32_MIN the first step gives -1 and the second 2147483646; the third would pass
  // INT32_MAX and is held there.
  SendCommandFromData(0, H_CMO(), CM_OFFSETOBJECT, id, 0x7fffffff, 0);
  SendCommandFromData(0, H_CMO(), CM_OFFSETOBJECT, id, 0x7fffffff, 0);
  SendCommandFromData(0, H_CMO(), CM_OFFSETOBJECT, id, 0x7fffffff, 0);
  EXPECT_EQ(kernel().Object(id)->viewRect.top, INT32_MAX);
}

TEST(ObjectCommonTexts, ScriptEntriesAndRepaintModes) {
  EXPECT_EQ(ScriptEntry("SysOnClicked", "Knopf"), "SysOnClicked Knopf");
  EXPECT_EQ(ScriptEntry("SysOnClicked", ""), "SysOnClicked ");
  // OBJF_ERASE raises the repaint mode from 1 to 3, while font numbers outside 0 to 49 take the
  // nearer end.
  EXPECT_EQ(RepaintModeOf(0), 1);
  EXPECT_EQ(RepaintModeOf(OBJF_ERASE | OBJF_ENABLED), 3);
  EXPECT_EQ(ClampedFont(-3), 0);
  EXPECT_EQ(ClampedFont(77), 49);
  char text[8] = "abcdefg";
  CutText(text, sizeof text, 3);
  EXPECT_STREQ(text, "abc");
}

}  // namespace

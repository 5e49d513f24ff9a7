// The graphics handler's bookkeeping: repaint requests, zoom with fonts and
// pens, page size, scrolling, hit tests and page switching.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "records/font_list.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "handlers/graphics_handler.h"
#include "kernel/kernel.h"
#include "platform/draw_objects.h"
#include "platform/view_window.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Packs x into the low 16 bits and y into the bits above, so Point(50, 30) is 50 + 30 * 65536 =
// 1966130. Both must be non-negative and x below 65536: a negative x would set the upper bits and
// destroy y.
Word Point(int x, int y) { return static_cast<Word>(x | (y << 16)); }

class Graphics : public HandlerFixture {
 protected:
  void SetUp() override { Start(); }
  // Picks the recorded Send calls with one id and keeps their order. Other kinds of view call,
  // such as Invalidate, are left out, so an empty result does not mean that the view was left
  // alone.
  std::vector<ViewCall> Sent(int id) {
    std::vector<ViewCall> calls;
    for (const ViewCall& call : view().CallsOf(ViewCall::Kind::Send)) {
      if (call.id == id) calls.push_back(call);
    }
    return calls;
  }
};

TEST_F(Graphics, ARepaintRequestQueuesTheObjectAndInvalidatesItsWindowRectangleWithoutErasing) {
  // The rectangle is in page coordinates. The scroll origin (10, 5) is subtracted from it to get
  // the window rectangle: 100 - 10 = 90, 100 - 5 = 95, 200 - 10 = 190, 150 - 5 = 145.
  ProbeObject* probe = AddProbe(TEXT, 0, Rect32{100, 100, 200, 150});
  g_shared.scrollX = 10;
  g_shared.scrollY = 5;
  view().Clear();

  EXPECT_EQ(SendCommand(0, H_GMO(), CM_INVALIDATE, 0, 0x11, 0), RC_DONE);
  // The stored flags are the requested 0x11 plus 0x1000, which marks the object as queued.
  EXPECT_EQ(probe->repaintFlags, 0x1011);
  EXPECT_EQ(kernel().pendingRepaints, 1);
  auto rects = view().CallsOf(ViewCall::Kind::InvalidateRect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].rect, (DrawRect{90, 95, 190, 145}));
  EXPECT_FALSE(rects[0].erase);

  // In tab-order mode the rectangle grows upwards by the tag.
  kernel().tabOrderMode = 1;
  view().Clear();
  SendCommand(0, H_GMO(), CM_INVALIDATE, 0, 0x1, 0);
  rects = view().CallsOf(ViewCall::Kind::InvalidateRect);
  ASSERT_EQ(rects.size(), 1u);
  // The scroll origin still applies: 100 - 5 = 95, and the tag takes another 5 above that.
  EXPECT_EQ(rects[0].rect.top, 90);

  // Queue only: counted and queued, nothing invalidated.
  view().Clear();
  SendCommand(0, H_GMO(), CM_INVALIDATE, 0, 0x2000, 0);
  // The new flags replace the old ones: 0x2000 plus the queued mark 0x1000, with nothing left of
  // the earlier 0x1.
  EXPECT_EQ(probe->repaintFlags, 0x3000);
  // All three requests count, although they concern the same object, so this is a number of
  // requests and not of objects.
  EXPECT_EQ(kernel().pendingRepaints, 3);
  EXPECT_TRUE(view().CallsOf(ViewCall::Kind::InvalidateRect).empty());
}

TEST_F(Graphics, ARepaintRequestForAnObjectOnAnotherPageOnlyStoresItsFlags) {
  ProbeObject* probe = AddProbe(TEXT, 1, Rect32{0, 0, 10, 10});
  view().Clear();
  SendCommand(0, H_GMO(), CM_INVALIDATE, 0, 0x11, 0);
  // No 0x1000 here: the object sits on page 1 while page 0 is shown, so it is not queued and the
  // pending count stays at zero.
  EXPECT_EQ(probe->repaintFlags, 0x11);
  EXPECT_EQ(kernel().pendingRepaints, 0);
  EXPECT_TRUE(view().CallsOf(ViewCall::Kind::InvalidateRect).empty());
}

TEST_F(Graphics, InvalidateIgnoresAnIdOutOfRangeOrAnEmptySlot) {
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10});
  view().Clear();
  // In turn: a negative id, a slot with no object in it, an id beyond the table, a handler's id
  // and a huge positive one. The answer is RC_DONE for each, so a sender cannot tell from it that
  // the request was dropped.
  for (Word id : {Word{-1}, Word{5}, Word{kernel().maxObjects + 1}, H_CMO(), Word{0x7FFFFFFF}}) {
    EXPECT_EQ(SendCommand(0, H_GMO(), CM_INVALIDATE, id, 0x11, 0), RC_DONE) << id;
  }
  EXPECT_EQ(kernel().pendingRepaints, 0);
  EXPECT_TRUE(view().Calls().empty());
}

TEST_F(Graphics, RepaintPageQueuesTheObjectsWithARepaintModeAndUpdatesTheView) {
  ProbeObject* a = AddProbe(TEXT, 0, Rect32{});
  ProbeObject* b = AddProbe(TEXT, 0, Rect32{});
  // Only this object has a repaint mode, so only it gains the queued mark; the other one keeps its
  // zero flags and is not counted.
  a->repaintFlags = 0x1;
  JournalHandlers();
  view().Clear();

  SendCommand(0, H_GMO(), CM_REPAINTPAGE, 0, 0, 0);
  EXPECT_EQ(a->repaintFlags, 0x1001);
  EXPECT_EQ(b->repaintFlags, 0);
  EXPECT_EQ(kernel().pendingRepaints, 1);
  ASSERT_EQ(view().CallsOf(ViewCall::Kind::Invalidate).size(), 1u);
  EXPECT_TRUE(view().CallsOf(ViewCall::Kind::Invalidate)[0].erase);
  EXPECT_EQ(view().CallsOf(ViewCall::Kind::UpdateNow).size(), 1u);
  EXPECT_EQ(JournalOf("EMO"), (Lines{"EMO 35 0 from GMO"}));

  view().Clear();
  // With 1 as the first parameter the immediate update of the view is left out.
  SendCommand(0, H_GMO(), CM_REPAINTPAGE, 1, 0, 0);
  EXPECT_TRUE(view().CallsOf(ViewCall::Kind::UpdateNow).empty());
}

TEST_F(Graphics, TheTickUpdatesTheViewOnlyWhileRepaintsArePending) {
  view().Clear();
  kernel().Tick();
  EXPECT_TRUE(view().CallsOf(ViewCall::Kind::UpdateNow).empty());
  AddProbe(TEXT, 0, Rect32{});
  SendCommand(0, H_GMO(), CM_INVALIDATE, 0, 1, 0);
  kernel().Tick();
  EXPECT_EQ(view().CallsOf(ViewCall::Kind::UpdateNow).size(), 1u);
}

// One zoom and what it should give. The width factor is the zoom divided by 100 without remainder,
// but at least 1. The black pens follow that factor from creator version 0x4502 on; with the older
// versions listed below they stay at factor 1.
struct PenCase {
  int zoom;
  std::uint32_t creatorVersion;
  int factor;      // the pen width factor
  int penFactor;   // what the ten black pens are multiplied by
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of PenCase.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const PenCase& c, std::ostream* os) {
  *os << "zoom " << c.zoom << ", creator version " << c.creatorVersion;
}

class ZoomPens : public Graphics, public ::testing::WithParamInterface<PenCase> {};

TEST_P(ZoomPens, TheTenBlackPensFollowTheZoomOnlyForNewerCreatorVersions) {
  const PenCase& c = GetParam();
  // Must be set before the zoom, because the pens checked below are the ones that command leaves
  // behind.
  kernel().formSetup.creatorversion = c.creatorVersion;
  SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 1, c.zoom, 0);
  EXPECT_EQ(g_shared.penWidthFactor, c.factor);
  for (int i = 0; i < BLACK_PEN_COUNT; ++i) {
    const auto pen = PenOf(kernel().blackPens[i]);
    ASSERT_TRUE(pen.has_value()) << i;
    // Pen i has the basic width i + 1. At 457 % and version 0x4600 the factor is 4, so the widths
    // run 4, 8, 12 and so on.
    EXPECT_EQ(pen->width, (i + 1) * c.penFactor) << "pen " << i;
    EXPECT_EQ(pen->color, Rgb(0, 0, 0));
  }
}

// 0x4501 and 0x4502 at the same 250 % pin down both sides of the version limit. 457 shows that the
// factor is cut off and not rounded, and 50 that it does not fall to 0.
INSTANTIATE_TEST_SUITE_P(Zooms, ZoomPens,
                         ::testing::Values(PenCase{150, 0x4502, 1, 1}, PenCase{250, 0x4502, 2, 2},
                                           PenCase{250, 0x4501, 2, 1}, PenCase{250, 0, 2, 1},
                                           PenCase{457, 0x4600, 4, 4}, PenCase{50, 0x4600, 1, 1}));

TEST_F(Graphics, ZoomRebuildsTheFontsSizesThePageAndTellsObjectsAndEditor) {
  kernel().fontList.count = 1;
  // The fifth and the three preceding values reappear below as the font's height 20 and its colour
  // (0, 0, 255).
  kernel().fontList.SetDescription(0, "'Arial',0,0,255,20,0,0,0,400,0,0,0");
  ProbeObject* probe = AddProbe(TEXT, 0, Rect32{10, 20, 30, 40});
  JournalHandlers();
  Journal().clear();
  view().Clear();

  EXPECT_EQ(SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 1, 200, 0), RC_DONE);
  EXPECT_FLOAT_EQ(g_shared.zoom, 200.0f);
  EXPECT_EQ(g_shared.zoomedWidth, 2100);
  EXPECT_EQ(g_shared.zoomedHeight, 2970);
  const auto font = FontOf(kernel().fontSlots.fonts[0].font);
  ASSERT_TRUE(font.has_value());
  EXPECT_EQ(font->height, 39);  // 20 at 200 %, one step smaller
  EXPECT_EQ(kernel().fontSlots.fonts[0].colour, Rgb(0, 0, 255));
  // The object's right edge 30 doubles with the zoom; nothing is scrolled here, so no origin is
  // subtracted.
  EXPECT_EQ(probe->viewRect.right, 60);
  // The order matters: the objects get the zoom through CMO before the editor hears of it from
  // GMO.
  EXPECT_EQ(JournalOfCommands({CM_ZOOM}), (Lines{"GMO 46 1 from shell", "obj0 46 1 from CMO", "EMO 46 1 from GMO"}));
  EXPECT_EQ(view().CallsOf(ViewCall::Kind::Invalidate).size(), 1u);
  EXPECT_EQ(view().CallsOf(ViewCall::Kind::UpdateNow).size(), 1u);
  EXPECT_EQ(kernel().pendingRepaints, 0);

  // Without the repaint flag: no repaint, no editor; zoom 0 keeps the zoom.
  Journal().clear();
  view().Clear();
  SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 0, 0, 0);
  EXPECT_FLOAT_EQ(g_shared.zoom, 200.0f);
  EXPECT_EQ(FontOf(kernel().fontSlots.fonts[0].font)->height, 40);  // no adjustment
  EXPECT_TRUE(JournalOf("EMO").empty());
  EXPECT_TRUE(view().Calls().empty());
}

TEST_F(Graphics, ANegativeZoomIsRefused) {
  // A negative value is not clamped to ZOOM_MIN like a small positive one: the command leaves the
  // zoom and the page size as they were.
  SendCommand(0, H_GMO(), CM_ZOOM, 1, -50, 0);
  EXPECT_FLOAT_EQ(g_shared.zoom, 100.0f);
  EXPECT_EQ(g_shared.zoomedWidth, 1050);
}

// Zooms out of range are held to ZOOM_MIN..ZOOM_MAX, from the view or the
// settings as from a command string in a form: at 125000 % an ordinary font
// of height 20 and the page would leave every sane size.
TEST_F(Graphics, AZoomOutOfRangeIsClampedFromEverySource) {
  kernel().fontList.count = 1;
  kernel().fontList.SetDescription(0, "'Arial',0,0,0,20,0,0,0,400,0,0,0");
  struct Case {
    // The fields are separated by @: target, command, then three parameters. The %d takes the
    // handler's id, and 46 is the zoom command, as the journal lines above show.
    const char* command;  // a command string to H_GMO (%d), or nullptr: sent by the shell
    Word asked;
    float zoom;
  } cases[] = {
      {nullptr, 125000, ZOOM_MAX}, {nullptr, 1, ZOOM_MIN}, {nullptr, ZOOM_MAX, ZOOM_MAX},
      {nullptr, ZOOM_MIN, ZOOM_MIN}, {"%d@46@1@125000@0", 0, ZOOM_MAX}, {"%d@46@0@9@0", 0, ZOOM_MIN},
      {nullptr, 0x7FFFFFFF, ZOOM_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command ? c.command : std::to_string(c.asked));
    // Back to 100 % before each case, so that a command without effect cannot pass on the zoom
    // left by the case before.
    SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 0, 100, 0);
    if (c.command) {
      char text[64];
      std::snprintf(text, sizeof text, c.command, static_cast<int>(H_GMO()));
      CommandRec rec{};
      ASSERT_EQ(ParseCommandString(text, sizeof text, &rec), 1);
      // Commands parsed from text go in through this entry, not through SendCommand, so the limits
      // are checked on both ways in.
      EXPECT_EQ(SendCommandFromData(0, rec.target, rec.cmd, rec.p1, rec.p2, rec.p3), RC_DONE);
    } else {
      SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 1, c.asked, 0);
    }
    EXPECT_FLOAT_EQ(g_shared.zoom, c.zoom);
    const int zoom = static_cast<int>(c.zoom);
    EXPECT_EQ(g_shared.zoomedWidth, zoom * 1050 / 100);
    EXPECT_EQ(g_shared.penWidthFactor, std::max(1, zoom / 100));
    const auto font = FontOf(kernel().fontSlots.fonts[0].font);
    ASSERT_TRUE(font.has_value());
    EXPECT_LE(font->height, 20 * zoom / 100);  // built at the clamped zoom, less the adjustment
    EXPECT_GE(font->height, 20 * zoom / 100 - 2);
    // Zoom 0 keeps the (clamped) zoom.
    SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 0, 0, 0);
    EXPECT_FLOAT_EQ(g_shared.zoom, c.zoom);
  }
}

TEST_F(Graphics, SetPageSizeWithTheCurrentSizeDoesNothing) {
  // Serves as a marker: a real change of page size sets the scroll origin to 0, as the second half
  // shows, so a surviving 30 proves that nothing was done.
  g_shared.scrollX = 30;
  view().Clear();
  SendCommand(0, H_GMO(), CM_SETPAGESIZE, 1050, 1485, 0);
  EXPECT_TRUE(view().Calls().empty());
  EXPECT_EQ(g_shared.scrollX, 30);

  SendCommand(0, H_GMO(), CM_SETPAGESIZE, 1485, 1050, 0);
  EXPECT_EQ(g_shared.pageWidth, 1485);
  EXPECT_EQ(g_shared.zoomedWidth, 1485);
  EXPECT_EQ(g_shared.zoomedHeight, 1050);
  EXPECT_EQ(g_shared.scrollX, 0);
  EXPECT_EQ(Sent(VCMD_SYNCSCROLL).size(), 1u);
  EXPECT_EQ(view().CallsOf(ViewCall::Kind::Invalidate).size(), 1u);  // CM_REPAINTPAGE
}

TEST_F(Graphics, ShowPointKeepsThePointVisible) {
  g_shared.clientWidth = 400;
  g_shared.clientHeight = 300;
  SendCommand(0, H_GMO(), CM_SHOWPOINT, 1, Point(50, 30), 0);
  EXPECT_EQ(g_shared.scrollX, 0);
  EXPECT_EQ(g_shared.scrollY, 0);
  SendCommand(0, H_GMO(), CM_SHOWPOINT, 1, Point(500, 400), 0);
  // With 1 as the first parameter the origin lands 100 before the point on both axes: 500 - 100 =
  // 400 and 400 - 100 = 300.
  EXPECT_EQ(g_shared.scrollX, 400);
  EXPECT_EQ(g_shared.scrollY, 300);

  view().Clear();
  SendCommand(0, H_GMO(), CM_SHOWPOINT, 0, Point(450, 350), 0);  // inside: nothing moves
  EXPECT_EQ(g_shared.scrollX, 400);
  EXPECT_TRUE(view().Calls().empty());
  SendCommand(0, H_GMO(), CM_SHOWPOINT, 0, Point(790, 350), 0);  // past the right edge less 20
  // The window covers 400 to 800, so the limit is 780 and 790 is past it. The point is then
  // centred: 790 - 400 / 2 = 590 and 350 - 300 / 2 = 200. The vertical origin moves too, although
  // 350 was in view.
  EXPECT_EQ(g_shared.scrollX, 590);
  EXPECT_EQ(g_shared.scrollY, 200);
  EXPECT_EQ(Sent(VCMD_SYNCSCROLL).size(), 1u);

  // With showPoint at 0 the command does nothing; otherwise the point (0, 0) would have pulled the
  // origin back.
  g_shared.showPoint = 0;
  SendCommand(0, H_GMO(), CM_SHOWPOINT, 1, Point(0, 0), 0);
  EXPECT_EQ(g_shared.scrollX, 590);
}

TEST_F(Graphics, ScrollOriginCanBeKeptRestoredAndReset) {
  g_shared.scrollX = 12;
  g_shared.scrollY = 34;
  SendCommand(0, H_GMO(), CM_SAVESCROLL, 0, 0, 0);
  // The first parameter 1 resets the origin without telling the view; the call with 0 at the end
  // of this test also sends the sync.
  SendCommand(0, H_GMO(), CM_SCROLLHOME, 1, 0, 0);
  EXPECT_EQ(g_shared.scrollX, 0);
  EXPECT_TRUE(Sent(VCMD_SYNCSCROLL).empty());
  SendCommand(0, H_GMO(), CM_RESTORESCROLL, 0, 0, 0);
  EXPECT_EQ(g_shared.scrollX, 12);
  EXPECT_EQ(g_shared.scrollY, 34);
  EXPECT_EQ(Sent(VCMD_SYNCSCROLL).size(), 1u);
  SendCommand(0, H_GMO(), CM_RESETSCROLL, 0, 0, 0);
  EXPECT_EQ(g_shared.scrollY, 0);
  EXPECT_EQ(Sent(VCMD_SYNCSCROLL).size(), 2u);
  g_shared.scrollX = 12;
  SendCommand(0, H_GMO(), CM_SCROLLHOME, 0, 0, 0);
  EXPECT_EQ(g_shared.scrollX, 0);
  EXPECT_EQ(Sent(VCMD_SYNCSCROLL).size(), 3u);
}

TEST_F(Graphics, AScrollIsPassedOnToEveryObject) {
  AddProbe(TEXT, 0, Rect32{});
  AddProbe(TEXT, 1, Rect32{});
  Journal().clear();
  EXPECT_EQ(SendCommand(SENDER_SHELL, H_GMO(), CM_SCROLLED, 0, 0, 0), RC_DONE);
  // The object on page 1 is told as well, though page 0 is shown. The handlers are not journalled
  // in this test, so only the objects' lines appear.
  EXPECT_EQ(Journal(), (Lines{"obj0 35 0 from GMO", "obj1 35 0 from GMO"}));
}

TEST_F(Graphics, ObjectAtFindsTheTopmostObjectUnderThePoint) {
  AddProbe(FIELD, 0, Rect32{0, 0, 100, 100});
  AddProbe(TEXT, 0, Rect32{50, 50, 150, 150});
  AddProbe(FIELD, 1, Rect32{0, 0, 200, 200});  // another page
  // Slots 0 and 1 overlap at (60, 60) and the later slot wins. The first parameter filters by
  // object type, with -1 for any type, which is why asking for FIELD finds slot 0 beneath.
  EXPECT_EQ(SendCommand(0, H_GMO(), CM_OBJECTAT, -1, Point(60, 60), 0), 1);
  EXPECT_EQ(SendCommand(0, H_GMO(), CM_OBJECTAT, FIELD, Point(60, 60), 0), 0);
  EXPECT_EQ(SendCommand(0, H_GMO(), CM_OBJECTAT, -1, Point(100, 100), 0), 1);  // edges count
  EXPECT_EQ(SendCommand(0, H_GMO(), CM_OBJECTAT, FIELD, Point(120, 120), 0), ID_NONE);
  EXPECT_EQ(SendCommand(0, H_GMO(), CM_OBJECTAT, -1, Point(180, 180), 0), ID_NONE);
}

TEST_F(Graphics, PageSwitchingDropsTheFocusDeliversTheQueueAndFocusesTheNewPage) {
  AddProbe(TEXT, 0, Rect32{});
  // This object refuses the focus, so the search on the new page has to go on to slot 2.
  AddProbe(TEXT, 1, Rect32{})->canFocus = 0;
  AddProbe(TEXT, 1, Rect32{});
  g_shared.autoFocus = 1;
  g_shared.scrollY = 80;
  JournalHandlers();
  Journal().clear();
  view().Clear();

  EXPECT_EQ(SendCommand(SENDER_SHELL, H_GMO(), CM_GOTOPAGE, 1, 0, 0), RC_DONE);
  EXPECT_EQ(kernel().currentPage, 1);
  // This parameter is the view's address, which can differ between runs, so the expected line is
  // built here.
  const std::string viewWord = std::to_string(reinterpret_cast<Word>(&view()));
  EXPECT_EQ(Journal(), (Lines{"GMO 107 1 from shell", "KMO 41 -1 from GMO", "CMO 95 0 from GMO",
                              "GMO 95 " + viewWord + " from GMO", "obj1 7 0 from GMO", "obj2 7 0 from GMO",
                              "GMO 84 0 from GMO"}));
  // The focus command is posted, not sent, so it is missing from the journal and has to be taken
  // from the queue.
  CommandRec posted;
  ASSERT_EQ(PopCommand(&posted), 1);
  EXPECT_EQ(posted.target, 2);
  EXPECT_EQ(posted.cmd, CM_TAKEFOCUS);
  EXPECT_EQ(g_shared.scrollY, 0);
  const auto sent = view().CallsOf(ViewCall::Kind::Send);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].id, VCMD_FOCUSCHANGED);
  EXPECT_EQ(sent[1].id, VCMD_SYNCSCROLL);
  EXPECT_EQ(sent[2].id, VCMD_PAGECHANGED);
}

TEST_F(Graphics, PageSwitchingInDesignModeWithAutomaticGlobalDataDropsTheSelection) {
  AddProbe(TEXT, 0, Rect32{});
  kernel().designMode = 1;
  kernel().formSetup.autospglobalin = 1;
  JournalHandlers();
  Journal().clear();

  SendCommand(SENDER_SHELL, H_GMO(), CM_GOTOPAGE, 2, 0, 0);
  // Only the start of the journal is compared: the selection is dropped and the object on the old
  // page gets its command before the queue is delivered.
  const Lines head(Journal().begin(), Journal().begin() + 5);
  EXPECT_EQ(head, (Lines{"GMO 107 2 from shell", "EMO 111 0 from GMO", "obj0 65 0 from GMO",
                         "CMO 95 0 from GMO", "CMO 95 0 from GMO"}));
  EXPECT_TRUE(JournalOfCommands({CM_CANFOCUS}).empty());
}

TEST_F(Graphics, PageSwitchingWhilePaintingIsLockedStopsAfterThePageChange) {
  kernel().paintLock = 1;
  view().Clear();
  SendCommand(SENDER_SHELL, H_GMO(), CM_GOTOPAGE, 3, 0, 0);
  // The lock does not prevent the switch itself; it only cuts off the steps after it, so no scroll
  // sync or page news reaches the view.
  EXPECT_EQ(kernel().currentPage, 3);
  // Only the keyboard handler's news of the dropped focus, no page change.
  const auto sent = view().CallsOf(ViewCall::Kind::Send);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, VCMD_FOCUSCHANGED);
  EXPECT_EQ(sent[0].param, -1);
}

TEST_F(Graphics, PreviousAndNextPageMoveByOneAndTheShellAsksWhetherThereIsOne) {
  // The highest page with an object on it counts as the last one, so this makes page 2 the last.
  AddProbe(TEXT, 2, Rect32{});
  EXPECT_EQ(SendCommand(0, H_GMO(), CM_HASPREVPAGE, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, H_GMO(), CM_HASNEXTPAGE, 0, 0, 0), 1);
  SendCommand(0, H_GMO(), CM_PREVPAGE, 0, 0, 0);  // on page 0: nothing
  EXPECT_EQ(kernel().currentPage, 0);
  SendCommand(0, H_GMO(), CM_NEXTPAGE, 0, 0, 0);
  SendCommand(0, H_GMO(), CM_NEXTPAGE, 0, 0, 0);
  EXPECT_EQ(kernel().currentPage, 2);
  EXPECT_EQ(SendCommand(0, H_GMO(), CM_HASNEXTPAGE, 0, 0, 0), 0);
  SendCommand(0, H_GMO(), CM_NEXTPAGE, 0, 0, 0);  // the last page still switches
  EXPECT_EQ(kernel().currentPage, 3);
  EXPECT_EQ(SendCommand(0, H_GMO(), CM_HASPREVPAGE, 0, 0, 0), 1);
  SendCommand(0, H_GMO(), CM_PREVPAGE, 0, 0, 0);
  EXPECT_EQ(kernel().currentPage, 2);
}

TEST_F(Graphics, ConstructMakesTheGridPensAndDestructDeletesThem) {
  const auto major = PenOf(kernel().gridMajorPen);
  const auto minor = PenOf(kernel().gridMinorPen);
  ASSERT_TRUE(major.has_value());
  ASSERT_TRUE(minor.has_value());
  EXPECT_EQ(major->color, Rgb(128, 255, 255));
  EXPECT_EQ(minor->color, Rgb(128, 192, 192));
  SendCommand(0, H_GMO(), CM_DESTRUCT, 0, 0, 0);
  EXPECT_FALSE(PenOf(kernel().gridMajorPen).has_value());
  // Constructs the handler again, so that the fixture is taken down with its pens in place.
  SendCommand(0, H_GMO(), CM_CONSTRUCT, 0, 0, 0);
}

}  // namespace

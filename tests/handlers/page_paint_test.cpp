// Painting the current page: which objects are painted and how, the design
// overlay (grid, margins, guides), the tab-order tags, and a page drawn
// through the Qt device context onto an image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/gdi.h"
#include "handlers/graphics_handler.h"
#include "kernel/kernel.h"
#include "platform/draw_recording_dc.h"
#include "tests/handlers/handler_fixture.h"

#if QUOLL_HANDLERS_TESTS_QT
#include <QGuiApplication>
#include <QImage>
#include <memory>

#include "platform/qt/qt_dc.h"
#endif

namespace {

using Lines = std::vector<std::string>;

class PagePaint : public HandlerFixture {
 protected:
  void SetUp() override { Start(); }
  void Paint(Dc& dc) { SendCommand(SENDER_SHELL, H_GMO(), CM_PAINTPAGE, 0, reinterpret_cast<Word>(&dc), 0); }
  // "<cmd> <mode> <fresh>" of every CM_PAINT a probe received.
  void WatchPaints(ProbeObject* probe, Word id) {
    probe->onReceive = [this, id](Word cmd, Word p1, Word, Word p3) {
      if (cmd == CM_PAINT) paints.push_back("obj" + std::to_string(id) + " mode " + std::to_string(p1) + " fresh " + std::to_string(p3));
    };
  }
  // Whether lines holds expected as a contiguous run.
  static bool HasRun(const Lines& lines, const Lines& expected) {
    return std::search(lines.begin(), lines.end(), expected.begin(), expected.end()) != lines.end();
  }
  Lines paints;
};

TEST_F(PagePaint, AFreshPaintPaintsEveryObjectOfThePageWithARepaintModeFillingFirstWhereAsked) {
  ProbeObject* filled = AddProbe(TEXT, 0, Rect32{10, 10, 50, 30});
  ProbeObject* plain = AddProbe(TEXT, 0, Rect32{60, 10, 90, 30});
  ProbeObject* idle = AddProbe(TEXT, 0, Rect32{});
  ProbeObject* hidden = AddProbe(TEXT, 0, Rect32{}, OBJF_HIDDEN);
  ProbeObject* elsewhere = AddProbe(TEXT, 1, Rect32{});
  filled->repaintFlags = REPAINT_FILL | REPAINT_PAINT;
  plain->repaintFlags = REPAINT_PAINT;
  hidden->repaintFlags = REPAINT_PAINT;
  elsewhere->repaintFlags = REPAINT_PAINT;
  for (Word id = 0; id < 5; ++id) WatchPaints(Probe(id), id);
  RecordingDc dc;

  Paint(dc);
  EXPECT_EQ(paints, (Lines{"obj0 mode 1 fresh 1", "obj1 mode 1 fresh 1"}));
  const Lines expected = {
      "SelectPen " + DescribePen(kernel().formPen),
      "SelectBrush " + DescribeBrush(kernel().formBrush),
      "Rectangle 10 10 50 30",
      "SelectBrush brush(solid,255,255,255)",
      "SelectPen pen(solid,1,0,0,0)",
      "FillRect 12 12 48 28 brush(solid,0,0,255)",  // the object paints itself
      "FillRect 62 12 88 28 brush(solid,0,0,255)",
  };
  EXPECT_EQ(dc.Calls(), expected);
  EXPECT_EQ(filled->repaintFlags, REPAINT_FILL | REPAINT_PAINT);  // the queued mark is gone, the mode stays
  EXPECT_EQ(idle->repaintFlags, 0);
  EXPECT_EQ(hidden->repaintFlags, REPAINT_PAINT | REPAINT_QUEUED);
  EXPECT_EQ(kernel().pendingRepaints, 0);
}

TEST_F(PagePaint, APaintWithRequestsPendingPaintsOnlyTheQueuedObjects) {
  AddProbe(TEXT, 0, Rect32{})->repaintFlags = REPAINT_PAINT;
  AddProbe(TEXT, 0, Rect32{});
  WatchPaints(Probe(0), 0);
  WatchPaints(Probe(1), 1);
  SendCommand(1, H_GMO(), CM_INVALIDATE, 1, REPAINT_PAINT, 0);
  RecordingDc dc;

  Paint(dc);
  EXPECT_EQ(paints, (Lines{"obj1 mode 1 fresh 0"}));

  // After scrolling every object with a repaint mode again, as fresh.
  paints.clear();
  SendCommand(1, H_GMO(), CM_INVALIDATE, 1, REPAINT_PAINT, 0);
  SendCommand(SENDER_SHELL, H_GMO(), CM_SCROLLPAINT, 0, 0, 0);
  Paint(dc);
  EXPECT_EQ(paints, (Lines{"obj0 mode 1 fresh 1", "obj1 mode 1 fresh 1"}));
}

TEST_F(PagePaint, AFullRepaintPaintsEveryObjectOfThePage) {
  AddProbe(TEXT, 0, Rect32{});
  AddProbe(TEXT, 1, Rect32{});
  WatchPaints(Probe(0), 0);
  SendCommand(0, H_GMO(), CM_UPDATE, 1, 0, 0);
  RecordingDc dc;
  Paint(dc);
  EXPECT_EQ(paints, (Lines{"obj0 mode 1 fresh 1"}));
  EXPECT_EQ(Probe(0)->repaintFlags, REPAINT_PAINT);
  EXPECT_EQ(kernel().fullRepaint, 0);
}

TEST_F(PagePaint, NothingIsPaintedWhilePaintingIsLockedOrFrozen) {
  AddProbe(TEXT, 0, Rect32{})->repaintFlags = REPAINT_PAINT;
  RecordingDc dc;
  SendCommand(0, H_GMO(), CM_LOCK, 1, 0, 0);
  Paint(dc);
  SendCommand(0, H_GMO(), CM_LOCK, 0, 0, 0);
  SendCommand(0, H_GMO(), CM_FREEZE, 1, 0, 0);
  Paint(dc);
  EXPECT_TRUE(dc.Calls().empty());
  SendCommand(0, H_GMO(), CM_FREEZE, 0, 0, 0);
  Paint(dc);
  EXPECT_FALSE(dc.Calls().empty());
}

TEST_F(PagePaint, DesignModeDrawsTheGridMarginsAndGuidesFirstAndPaintsObjectsInDesignMode) {
  kernel().designMode = 1;
  kernel().formSetup.snap = 10;
  kernel().formSetup.lmargin = 10;
  kernel().formSetup.rmargin = 50;
  kernel().formSetup.tmargin = 20;
  kernel().formSetup.bmargin = 85;
  kernel().formSetup.hguide2 = 100;
  kernel().formSetup.vguide1 = 40;
  g_shared.clientWidth = 100;
  g_shared.clientHeight = 60;
  AddProbe(TEXT, 0, Rect32{20, 20, 40, 40})->repaintFlags = REPAINT_PAINT;
  WatchPaints(Probe(0), 0);
  RecordingDc dc;

  Paint(dc);
  EXPECT_EQ(paints, (Lines{"obj0 mode 2 fresh 1"}));
  const Lines& calls = dc.Calls();
  const std::string major = "SelectPen " + DescribePen(kernel().gridMajorPen);
  const std::string minor = "SelectPen " + DescribePen(kernel().gridMinorPen);
  EXPECT_EQ(major, "SelectPen pen(solid,1,128,255,255)");
  EXPECT_TRUE(HasRun(calls, {"SelectFont " + DescribeFont(kernel().labelFont), "SetTextColor rgb(0,0,0)",
                             "SetBkMode transparent", minor, "MoveTo 0 0", "LineTo 0 60"}));
  // Every 50 page units a major line with its number, one pixel right of it.
  EXPECT_TRUE(HasRun(calls, {major, "MoveTo 50 0", "LineTo 50 60", "TextOut 51 0 \"1\""}));
  EXPECT_TRUE(HasRun(calls, {minor, "MoveTo 90 0", "LineTo 90 60", minor, "MoveTo 0 0", "LineTo 100 0"}));
  EXPECT_TRUE(HasRun(calls, {major, "MoveTo 0 50", "LineTo 100 50", "TextOut 1 51 \"1\""}));
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("LineTo", 0) == 0; }),
            10 + 6 + 2);  // vertical, horizontal grid lines, two guides
  EXPECT_TRUE(HasRun(calls, {"SelectPen pen(solid,1,255,0,0)", "Polyline 10,20 1000,20 1000,1400 10,1400 10,20",
                             "SelectPen pen(dot,1,255,0,0)", "MoveTo 10 100", "LineTo 1000 100", "MoveTo 40 20",
                             "LineTo 40 1400"}));
  // The pen, font and colours of the device context are put back before the objects paint.
  EXPECT_TRUE(HasRun(calls, {"SelectPen pen(solid,1,0,0,0)", "SelectBrush brush(solid,255,255,255)"}));
  EXPECT_EQ(calls.back(), "FillRect 22 22 38 38 brush(solid,0,0,255)");
}

TEST_F(PagePaint, TheGridFollowsTheZoomAndTheScrollOrigin) {
  kernel().designMode = 1;
  kernel().formSetup.snap = 25;
  SendCommand(0, H_GMO(), CM_ZOOM, 0, 200, 0);
  g_shared.scrollX = 120;
  g_shared.scrollY = 0;
  g_shared.clientWidth = 90;
  g_shared.clientHeight = 0;
  RecordingDc dc;
  Paint(dc);
  // From the snap step at the origin (page 50, zoomed 100) to the client's
  // right edge (zoomed 210): page 50 and 100 are major lines, 75 a minor one.
  EXPECT_TRUE(HasRun(dc.Calls(), {"SelectPen pen(solid,1,128,255,255)", "MoveTo 100 0", "LineTo 100 0",
                                  "TextOut 101 0 \"1\"", "SelectPen pen(solid,1,128,192,192)", "MoveTo 150 0",
                                  "LineTo 150 0", "SelectPen pen(solid,1,128,255,255)", "MoveTo 200 0", "LineTo 200 0",
                                  "TextOut 201 0 \"2\"", "SelectPen pen(solid,1,255,0,0)"}));
}

TEST_F(PagePaint, TabOrderTagsShowEachNumberInTheColourOfItsState) {
  kernel().tabOrderMode = 1;
  kernel().tabOrderNext = 3;
  ProbeObject* fresh = AddProbe(TEXT, 0, Rect32{10, 20, 50, 40});
  ProbeObject* last = AddProbe(TEXT, 0, Rect32{100, 20, 150, 40});
  ProbeObject* earlier = AddProbe(TEXT, 0, Rect32{200, 20, 250, 40});
  AddProbe(TEXT, 0, Rect32{300, 20, 350, 40});  // no tab number: no tag
  fresh->tabOrder = 7;
  last->tabOrder = 2;
  last->editorWord = 1;
  earlier->tabOrder = 1;
  earlier->editorWord = 1;
  for (Word id = 0; id < 4; ++id) Probe(id)->repaintFlags = REPAINT_PAINT;
  RecordingDc dc;

  Paint(dc);
  const std::string blue = "SelectPen pen(solid,1,0,0,255)";
  EXPECT_TRUE(HasRun(dc.Calls(), {blue, "SelectBrush brush(solid,0,255,0)", "RoundRect 10 15 35 30 6 6",
                                  "SelectFont " + DescribeFont(kernel().labelFont), "SetTextColor rgb(0,0,255)",
                                  "SetBkMode transparent", "DrawText 10 15 35 30 0x25 \"7\""}));
  EXPECT_TRUE(HasRun(dc.Calls(), {blue, "SelectBrush brush(solid,255,255,0)", "RoundRect 100 15 125 30 6 6"}));
  EXPECT_TRUE(HasRun(dc.Calls(), {blue, "SelectBrush brush(solid,255,0,0)", "RoundRect 200 15 225 30 6 6"}));
  EXPECT_NE(std::find(dc.Calls().begin(), dc.Calls().end(), "SetTextColor rgb(255,255,0)"), dc.Calls().end());
  EXPECT_EQ(std::count_if(dc.Calls().begin(), dc.Calls().end(),
                          [](const std::string& c) { return c.rfind("RoundRect", 0) == 0; }),
            3);
}

#if QUOLL_HANDLERS_TESTS_QT
ColorRef PixelAt(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return Rgb(qRed(p), qGreen(p), qBlue(p));
}

// The page background is the view's: its erase step fills the page in the
// form colour before the paint. What the kernel paints is the design grid and
// margins, then per object the fill in the form colour (repaint bit 0x10)
// over the grid, then the object itself. The image starts in a colour of its
// own, so that everything the kernel leaves alone shows.
TEST_F(PagePaint, APageDrawnOntoAnImageShowsTheGridThenTheFormColourFillThenTheObject) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::unique_ptr<QGuiApplication> app;
  if (QGuiApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "handlers_tests";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  const ColorRef formColour = Rgb(10, 200, 30);
  const ColorRef erased = Rgb(255, 255, 255);  // what the view's erase step left
  const ColorRef minorLine = Rgb(128, 192, 192), majorLine = Rgb(128, 255, 255);
  RebuildFormBrushAndPen(kernel(), formColour);
  kernel().designMode = 1;
  kernel().formSetup.snap = 10;
  g_shared.clientWidth = 120;
  g_shared.clientHeight = 90;
  AddProbe(TEXT, 0, Rect32{20, 25, 60, 55})->repaintFlags = REPAINT_FILL | REPAINT_PAINT;
  AddProbe(TEXT, 0, Rect32{72, 25, 112, 55})->repaintFlags = REPAINT_PAINT;  // no fill asked

  QImage image(120, 90, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  {
    QtImageDc dc(image);
    Paint(dc);
  }
  // Outside the objects only the grid is drawn; the background stays the view's.
  EXPECT_EQ(PixelAt(image, 35, 15), erased);
  EXPECT_EQ(PixelAt(image, 65, 85), erased);
  EXPECT_EQ(PixelAt(image, 30, 15), minorLine);
  EXPECT_EQ(PixelAt(image, 50, 15), majorLine);
  // The filled object: outline and inside in the form colour, over the grid
  // line at x = 30, and the object's own paint on top.
  EXPECT_EQ(PixelAt(image, 20, 25), formColour);
  EXPECT_EQ(PixelAt(image, 25, 26), formColour);
  EXPECT_EQ(PixelAt(image, 30, 26), formColour);
  EXPECT_EQ(PixelAt(image, 40, 40), Rgb(0, 0, 255));
  // The object without the fill bit: the grid and the background show through
  // around its own paint.
  EXPECT_EQ(PixelAt(image, 80, 26), minorLine);
  EXPECT_EQ(PixelAt(image, 75, 26), erased);
  EXPECT_EQ(PixelAt(image, 90, 40), Rgb(0, 0, 255));
}
#endif

}  // namespace

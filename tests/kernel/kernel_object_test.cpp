// The kernel object: the id space from MAXOBJECTS, construction of the
// handlers, activation, the tick and the GDI set.
#include <string>

#include "kernel/gdi.h"
#include "platform/draw_objects.h"
#include "tests/kernel/kernel_test_helpers.h"

namespace {

// Tests one kernel at a time, and several in a row where a test restarts it with other settings.
// Most tests put recorders into handler slots, drive the kernel by its own methods or by
// SendCommand, and then read back which commands arrived and with which parameters. The handler
// ids are derived from the size of the current table, so they have to be asked for again after
// each RestartKernel. The GDI tests work with differences of live-object counts, so a leaked or
// doubly made pen shows up as a wrong number.
class KernelObjectTest : public KernelBusFixture {};

// One settings text and the table size M expected from it, after a low value is raised to 10000 or
// a high one is cut to MAXOBJECTS_MAX.
struct SizeCase {
  const char* ini;
  std::int32_t maxObjects;
};

TEST_F(KernelObjectTest, MaxObjectsGivesTheTableSizeAndTheHandlerIds) {
  const SizeCase cases[] = {
      {"", 100000},                               // no settings file
      {"MAXOBJECTS=5000\r\n", 10000},             // below the minimum
      {"MAXOBJECTS=10000\r\n", 10000},
      {"MAXOBJECTS=250000\r\n", 250000},
      {"MAXOBJECTS=abc\r\n", 10000},              // not a number: 0, raised to the minimum
      {"MAXOBJECTS=10000000\r\n", 10000000},
      {"MAXOBJECTS=2000000000\r\n", MAXOBJECTS_MAX},  // clamped, not 16 GB of table
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.ini);
    RestartKernel(c.ini);
    // The ids lie at fixed distances below M, so M = 10000 gives 9001 for H_CMO, 9008 for H_RMO
    // and 9100 for H_AG1.
    const Word m = c.maxObjects;
    EXPECT_EQ(kernel().GetMaxObjects(), m);
    EXPECT_EQ(H_CMO(), m - 999);
    EXPECT_EQ(H_RMO(), m - 992);
    EXPECT_EQ(H_AG1(), m - 900);
    // The table has M + 1 slots: the last one is a valid (empty) slot.
    EXPECT_EQ(kernel().Object(m), nullptr);
    // The slot is written directly and highestId is not raised, so the answer 3 shows that a
    // command reaches the last slot whatever highestId says.
    kernel().objects[m] = new RecordingObject(3);
    EXPECT_EQ(SendCommand(0, m, 600, 0, 0, 0), 3);
  }
  RestartKernel("MAXOBJECTS=5000\r\n");
  EXPECT_EQ(H_CMO(), 9001);
  EXPECT_EQ(H_RMO(), 9008);
  RestartKernel("");
  EXPECT_EQ(H_CMO(), 99001);
}

TEST_F(KernelObjectTest, ATableThatCannotBeAllocatedEndsStartUpWithPanic) {
  SimulateObjectTableFailure(true);
  // The exception leaves the constructor, so failing never becomes a complete object and its
  // destructor does not run. The failure switch is turned off directly afterwards so that later
  // kernels can get their table.
  EXPECT_THROW(QKernelC failing, KernelStartError);
  SimulateObjectTableFailure(false);
  ASSERT_EQ(PanicTexts().size(), 1u);
  EXPECT_EQ(PanicTexts()[0], "Die Objekttabelle konnte nicht angelegt werden. Speicher voll !");
  EXPECT_EQ(g_kernel, &kernel());  // the running kernel is untouched
}

TEST_F(KernelObjectTest, ConstructionSetsTheDocumentedWords) {
  QKernelC& k = kernel();
  EXPECT_EQ(k.formVersion, 18178u);
  EXPECT_EQ(k.copyOffsetX, 0);
  EXPECT_EQ(k.copyOffsetY, 10);
  EXPECT_EQ(k.autoCalculate, 1);
  EXPECT_EQ(k.runFormLoad, 1);
  // The value for no object is -1, because 0 is a valid object id.
  EXPECT_EQ(k.listChoiceObject, -1);
  EXPECT_EQ(k.hostFlag, 0);
  EXPECT_EQ(k.viewActive, 0);
  EXPECT_EQ(k.queueCount, 0u);
  EXPECT_EQ(k.viewWnd, nullptr);
  EXPECT_EQ(g_shared.penWidthFactor, 1);
  EXPECT_EQ(g_kernel, &k);
}

TEST_F(KernelObjectTest, HandlersAreConstructedAndDestructedInOrder) {
  std::vector<std::pair<int, SeenCommand>> calls;
  for (int slot = 0; slot < HANDLER_SLOTS; ++slot) {
    RecordingHandler* h = RecordHandler(slot);
    // All recorders append to one list, since their separate seen lists could not show the order
    // across slots. This reply also replaces the queue-draining one that RecordHandler gives
    // SLOT_CMO.
    h->reply = [slot, &calls](const SeenCommand& c) {
      calls.push_back({slot, c});
      return RC_DONE;
    };
  }
  StartView();
  const Word view = reinterpret_cast<Word>(&this->view());
  // Only SLOT_GMO is given the view's address. As every slot holds a recorder, the size check also
  // fails if a slot outside this list is called.
  const std::vector<std::pair<int, Word>> expected = {
      {SLOT_CMO, 0}, {SLOT_GMO, view}, {SLOT_HMO, 0}, {SLOT_KMO, 0}, {SLOT_TMO, 0}, {SLOT_RMO, 0}};
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(calls[i].first, expected[i].first);
    EXPECT_EQ(calls[i].second.cmd, CM_CONSTRUCT);
    EXPECT_EQ(calls[i].second.p1, expected[i].second);
  }
  calls.clear();
  // Destruction runs through the slots in the same order as construction, not in reverse, and
  // passes the same parameters.
  kernel().DestructHandlers();
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(calls[i].first, expected[i].first);
    EXPECT_EQ(calls[i].second.cmd, CM_DESTRUCT);
    EXPECT_EQ(calls[i].second.p1, expected[i].second);
  }
  // The replies hold a reference to the local calls, while the kernel owns the handlers and
  // outlives this test body. They must be gone before calls is destroyed.
  for (int slot = 0; slot < HANDLER_SLOTS; ++slot) kernel().InstallHandler(slot, nullptr);
}

TEST_F(KernelObjectTest, ActivateRepaintsTheWholePageOnlyWhenActivated) {
  RecordingHandler* cmo = RecordHandler(SLOT_CMO);
  RecordingHandler* gmo = RecordHandler(SLOT_GMO);
  kernel().Activate(1);
  EXPECT_EQ(kernel().viewActive, 1);
  EXPECT_EQ(CommandsOf(cmo->seen, CM_ACTIVATE).size(), 1u);
  ASSERT_EQ(CommandsOf(gmo->seen, CM_REPAINTPAGE).size(), 1u);
  EXPECT_EQ(CommandsOf(gmo->seen, CM_REPAINTPAGE)[0].p1, 1);
  kernel().Activate(0);
  EXPECT_EQ(kernel().viewActive, 0);
  EXPECT_EQ(CommandsOf(cmo->seen, CM_DEACTIVATE).size(), 1u);
  // The count is still the 1 from the activation, so deactivating has added no repaint.
  EXPECT_EQ(CommandsOf(gmo->seen, CM_REPAINTPAGE).size(), 1u);
}

TEST_F(KernelObjectTest, TicksWhileInactiveOrInDesignModeDoNotReachTheTimers) {
  RecordingHandler* cmo = RecordHandler(SLOT_CMO);
  RecordingHandler* gmo = RecordHandler(SLOT_GMO);
  RecordingHandler* tmo = RecordHandler(SLOT_TMO);
  kernel().InitGdi(0, &view());
  struct Step {
    int active, design;
    bool timers;
  };
  // These are all four combinations of the two flags. Only an active view outside design mode lets
  // the tick through to SLOT_TMO, while SLOT_CMO and SLOT_GMO get it each time.
  const Step steps[] = {{0, 0, false}, {1, 1, false}, {0, 1, false}, {1, 0, true}};
  for (const Step& s : steps) {
    kernel().viewActive = s.active;
    kernel().designMode = s.design;
    cmo->seen.clear();
    gmo->seen.clear();
    tmo->seen.clear();
    kernel().Tick();
    EXPECT_EQ(CommandsOf(cmo->seen, CM_TICK).size(), 1u);
    ASSERT_EQ(CommandsOf(gmo->seen, CM_TICK).size(), 1u);
    EXPECT_EQ(CommandsOf(gmo->seen, CM_TICK)[0].p1, reinterpret_cast<Word>(&view()));
    EXPECT_EQ(CommandsOf(tmo->seen, CM_TICK).size(), s.timers ? 1u : 0u)
        << s.active << s.design;
  }
}

TEST_F(KernelObjectTest, TheDefaultCommandHandlerOnlyDrainsTheQueue) {
  RecordingObject* object = PlaceObject(0);
  // No recorder sits in SLOT_CMO here, so the default handler is at work. The posted command waits
  // in the queue until CM_TICK drains it into the object.
  PostCommand(0, 0, 600, 0, 0, 0);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_TICK, 0, 0, 0), RC_DONE);
  EXPECT_EQ(object->seen.size(), 1u);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_LOADPAGE, 0, 0, 0), RC_UNKNOWN);
  for (int slot : {SLOT_GMO, SLOT_HMO, SLOT_KMO, SLOT_EMO}) {
    EXPECT_EQ(SendCommand(0, HandlerId(slot), CM_CONSTRUCT, 0, 0, 0), RC_UNKNOWN);
  }
}

TEST_F(KernelObjectTest, InstallingNothingPutsTheDefaultHandlerBack) {
  RecordHandler(SLOT_NMO, 5);
  EXPECT_EQ(SendCommand(0, H_NMO(), CM_RESET, 0, 0, 0), 5);
  // A null handler does not leave the slot empty: the answer changes from the recorder's 5 to the
  // default name handler's RC_DONE.
  kernel().InstallHandler(SLOT_NMO, nullptr);
  EXPECT_EQ(SendCommand(0, H_NMO(), CM_RESET, 0, 0, 0), RC_DONE);
}

TEST_F(KernelObjectTest, InitGdiMakesTheSetAndTheKernelReleasesAllOfIt) {
  RestartKernel("");
  const GdiCounts before = LiveGdiObjects();
  // The colours and the width factor must be set before InitGdi, which uses them for the form
  // brush, the form pen and the black pens.
  kernel().formSetup.bgred = 10;
  kernel().formSetup.bggreen = 20;
  kernel().formSetup.bgblue = 30;
  g_shared.penWidthFactor = 2;
  EXPECT_EQ(kernel().InitGdi(0, &view()), 1);
  const GdiCounts made = LiveGdiObjects();
  EXPECT_EQ(made.brushes - before.brushes, 6);
  EXPECT_EQ(made.pens - before.pens, 8 + BLACK_PEN_COUNT);
  EXPECT_EQ(made.fonts - before.fonts, 1);

  EXPECT_EQ(BrushOf(kernel().grayBrush)->color, Rgb(192, 192, 192));
  EXPECT_EQ(BrushOf(kernel().formBrush)->color, Rgb(10, 20, 30));
  EXPECT_EQ(PenOf(kernel().formPen)->color, Rgb(10, 20, 30));
  EXPECT_EQ(PenOf(kernel().redDotPen)->style, PenStyle::Dot);
  EXPECT_EQ(PenOf(kernel().bluePen)->color, Rgb(0, 0, 255));
  // Pen i is the factor times i + 1 wide: factor 2 gives 2, 4, 6 and so on, and after the rebuild
  // with factor 4 pen 9 is 40 wide.
  for (int i = 0; i < BLACK_PEN_COUNT; ++i) EXPECT_EQ(PenOf(kernel().blackPens[i])->width, 2 * (i + 1));
  const FontDesc font = *FontOf(kernel().labelFont);
  EXPECT_EQ(font.height, -12);
  EXPECT_EQ(font.weight, 800);
  EXPECT_STREQ(font.face, "Arial");
  EXPECT_EQ(font.quality, DRAFT_QUALITY);
  EXPECT_EQ(font.outPrecision, OUT_TT_PRECIS);

  RebuildFormBrushAndPen(kernel(), Rgb(1, 2, 3));
  RebuildBlackPens(kernel(), 4);
  // The count stays level only if the rebuilds release each old pen they replace.
  EXPECT_EQ(LiveGdiObjects().pens, made.pens);
  EXPECT_EQ(PenOf(kernel().blackPens[9])->width, 40);

  RestartKernel("");  // the old kernel's destructor releases the set
  EXPECT_EQ(LiveGdiObjects().pens, before.pens);
  EXPECT_EQ(LiveGdiObjects().brushes, before.brushes);
  EXPECT_EQ(LiveGdiObjects().fonts, before.fonts);
  EXPECT_EQ(LiveGdiObjects().bitmaps, before.bitmaps);
}

}  // namespace

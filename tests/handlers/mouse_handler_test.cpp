// The mouse handler: hit test, button routing, hover with enter, leave and
// cursors, capture, tracking of the next left click, the lock and the
// validity window.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "handlers/mouse_handler.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_helpers.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "kernel/object_factory.h"
#include "platform/user_interface.h"
#include "platform/view_window.h"
#include "tests/handlers/handler_fixture.h"
#include "tests/handlers/recording_probe.h"

namespace {

// p2 is printed as a point because CM_MOUSE packs x and y into it. For a command that carries
// something else in p2 the two numbers mean nothing.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{to " << s.target << " cmd " << s.cmd << " p1 " << s.p1 << " p2 (" << PointX(s.p2) << ","
      << PointY(s.p2) << ") from " << SenderName(s.sender) << "}";
}

// A form object kind for these tests: keeps the mouse word the test gives it
// and records every command; onReceive, when set, runs after the record.
class MouseProbe : public FormObjectC {
 public:
  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word) override {
    // Recorded before the callback runs, so whatever the callback sets off stands later in the
    // record.
    g_seen.push_back(Seen{selfId, cmd, p1, p2, g_kernel->lastSender});
    if (onReceive) onReceive(cmd);
    return RC_DONE;
  }
  // The record is not read: these probes get their properties from Add, and only the view
  // rectangle is derived here.
  void Init(Word, const InputRecord&) override { ZoomRect(&viewRect, &pageRect); }

  std::function<void(Word cmd)> onReceive;
};

FormObjectC* MakeMouseProbe() { return new MouseProbe; }

constexpr int kProbeKind = CHECKBOX;

// A point as the window reports it, before the handler adds the scroll origin.
Word Client(int x, int y) { return PackPoint(x, y); }

class Mouse : public HandlerFixture {
 protected:
  Mouse() {
    g_seen.clear();
    RegisterObjectKind(kProbeKind, MakeMouseProbe);
  }
  ~Mouse() override { RegisterObjectKind(kProbeKind, nullptr); }
  void SetUp() override { Start(); }

  // A probe on page with its page rectangle and mouse word.
  Word Add(Rect32 pageRect, std::uint32_t mouseWord, std::uint32_t flags = 0, int page = 0) {
    const Word id = CreateObject(kProbeKind, page);
    FormObjectC* object = kernel().Object(id);
    object->pageRect = pageRect;
    // The object was zoomed at creation with the rectangle it had then. Hit tests use the view
    // rectangle, so it has to be derived again from the new page rectangle.
    ZoomRect(&object->viewRect, &object->pageRect);
    object->mouseWord = mouseWord;
    object->flags = flags;
    return id;
  }
  MouseProbe* ProbeAt(Word id) { return dynamic_cast<MouseProbe*>(kernel().Object(id)); }

  Word Send(Word cmd, Word p1 = 0, Word p2 = 0) { return SendCommand(SENDER_SHELL, H_HMO(), cmd, p1, p2, 0); }
  Word Move(int x, int y) { return Send(CM_MOUSEMOVE, Client(x, y)); }

  // What reached the probes (and the recording slot) since the last call.
  std::vector<Seen> Take() {
    // Empties the shared record, so each call covers only the commands since the previous one.
    std::vector<Seen> seen;
    seen.swap(g_seen);
    return seen;
  }
  std::vector<CursorId> CursorsShown() {
    std::vector<CursorId> shown;
    for (const UiCall& call : platform().ui.Calls()) {
      if (call.kind == UiCall::Kind::SetCursor) shown.push_back(static_cast<CursorId>(call.a));
    }
    // Drops all recorded user interface calls, not just the cursor ones. Several tests call this
    // only to forget the cursors set during setup.
    platform().ui.Clear();
    return shown;
  }
};

// Builds the record expected for a delivered event: the event bit in p1, the packed point in p2.
// For an object found by the hit test, x and y count from the corner of its view rectangle.
Seen MouseEvent(Word to, std::uint32_t event, int x, int y) {
  return Seen{to, CM_MOUSE, static_cast<Word>(event), PackPoint(x, y), g_kernel != nullptr ? H_HMO() : 0};
}
// Enter and leave are commands of their own and carry no point, so p1 and p2 are both 0.
Seen Notice(Word to, Word cmd) { return Seen{to, cmd, 0, 0, H_HMO()}; }

// ---- hit test and button routing --------------------------------------------

struct HitObject {
  // The position in a case's list becomes the object's id, because the objects are added in that
  // order to an empty kernel. Priority and expected refer to these positions.
  Rect32 rect;
  std::uint32_t mouseWord;
  std::uint32_t flags = 0;
  int page = 0;
};

struct HitCase {
  const char* what;
  std::vector<HitObject> objects;
  Word priority;  // -1 none
  Word cmd;
  int x, y;
  Word expected;  // the object that gets CM_MOUSE, or ID_NONE
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.what; }

class HitTest : public Mouse, public ::testing::WithParamInterface<HitCase> {};

// Maps a button command to the bit that an object must have in its mouse word to receive it. The
// default branch serves CM_RBUTTONDOWN, the one button command of the cases without a label.
std::uint32_t EventOf(Word cmd) {
  switch (cmd) {
    case CM_LBUTTONUP: return MEV_LBUTTONUP;
    case CM_LBUTTONDOWN: return MEV_LBUTTONDOWN;
    case CM_LBUTTONDBLCLK: return MEV_LBUTTONDBLCLK;
    case CM_RBUTTONUP: return MEV_RBUTTONUP;
    default: return MEV_RBUTTONDOWN;
  }
}

TEST_P(HitTest, TheButtonEventReachesTheObjectFoundWithTheRelativePoint) {
  const HitCase& c = GetParam();
  for (const HitObject& o : c.objects) Add(o.rect, o.mouseWord, o.flags, o.page);
  ASSERT_EQ(Send(CM_SETPRIORITYOBJECT, c.priority), RC_DONE);

  EXPECT_EQ(Send(c.cmd, Client(c.x, c.y)), RC_DONE);
  // The event is noted in the kernel before it matters whether an object was hit, so this holds
  // for the ID_NONE cases too.
  EXPECT_EQ(kernel().mouseEvent, static_cast<std::int32_t>(EventOf(c.cmd)));
  const std::vector<Seen> seen = Take();
  if (c.expected == ID_NONE) {
    EXPECT_TRUE(seen.empty()) << c.what;
    return;
  }
  // In the first case the click at 60,70 hits object 1, whose view rectangle starts at 50,50, so
  // the expected point is 10,20.
  const Rect32& r = kernel().Object(c.expected)->viewRect;
  EXPECT_EQ(seen, (std::vector<Seen>{MouseEvent(c.expected, EventOf(c.cmd), c.x - r.left, c.y - r.top)}))
      << c.what;
}

constexpr std::uint32_t kLeft = MEV_LBUTTONDOWN | MEV_LBUTTONUP;

// The cases fix the order of the search. The priority object is tried first and must be on the
// current page, under the point and want the event, but may be hidden. Then the ids are tried from
// the highest down, and there hidden objects are skipped as well. Rectangles include their right
// and bottom edges: 100,100 hits 0,0 to 100,100 and x 101 misses.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTest,
    ::testing::Values(
        HitCase{"the higher id wins among overlapping objects",
                {{{0, 0, 100, 100}, kLeft}, {{50, 50, 150, 150}, kLeft}}, -1, CM_LBUTTONDOWN, 60, 70, 1},
        HitCase{"a priority object under the point wins over a higher id",
                {{{0, 0, 100, 100}, kLeft}, {{50, 50, 150, 150}, kLeft}}, 0, CM_LBUTTONUP, 60, 70, 0},
        HitCase{"a priority object away from the point is passed over",
                {{{0, 0, 100, 100}, kLeft}, {{50, 50, 150, 150}, kLeft}}, 0, CM_LBUTTONDOWN, 120, 130, 1},
        HitCase{"a priority object on another page is passed over",
                {{{0, 0, 100, 100}, kLeft, 0, 1}, {{50, 50, 150, 150}, kLeft}}, 0, CM_LBUTTONDOWN, 60, 70, 1},
        HitCase{"a priority object that does not want the event is passed over",
                {{{0, 0, 100, 100}, MEV_RBUTTONDOWN}, {{50, 50, 150, 150}, kLeft}}, 0, CM_LBUTTONDOWN, 60,
                70, 1},
        HitCase{"a priority object is taken even when hidden",
                {{{0, 0, 100, 100}, kLeft, OBJF_HIDDEN}, {{50, 50, 150, 150}, kLeft}}, 0, CM_LBUTTONDOWN,
                60, 70, 0},
        HitCase{"a hidden object is left out",
                {{{0, 0, 100, 100}, kLeft}, {{50, 50, 150, 150}, kLeft, OBJF_HIDDEN}}, -1, CM_LBUTTONDOWN,
                60, 70, 0},
        HitCase{"an object on another page is left out",
                {{{0, 0, 100, 100}, kLeft}, {{50, 50, 150, 150}, kLeft, 0, 1}}, -1, CM_LBUTTONDOWN, 60, 70,
                0},
        HitCase{"an object that does not want the event is left out",
                {{{0, 0, 100, 100}, kLeft}, {{50, 50, 150, 150}, MEV_RBUTTONUP | MEV_MOVE}}, -1,
                CM_LBUTTONDOWN, 60, 70, 0},
        HitCase{"the right and bottom edges belong to the rectangle", {{{0, 0, 100, 100}, kLeft}}, -1,
                CM_LBUTTONUP, 100, 100, 0},
        HitCase{"a point beyond the edge hits nothing", {{{0, 0, 100, 100}, kLeft}}, -1, CM_LBUTTONUP, 101,
                50, ID_NONE},
        HitCase{"a right button down reaches an object that wants it",
                {{{10, 10, 100, 100}, MEV_RBUTTONDOWN}}, -1, CM_RBUTTONDOWN, 20, 30, 0},
        HitCase{"a right button up reaches an object that wants it",
                {{{10, 10, 100, 100}, MEV_RBUTTONUP}}, -1, CM_RBUTTONUP, 20, 30, 0},
        HitCase{"a double click reaches an object that wants it",
                {{{10, 10, 100, 100}, MEV_LBUTTONDBLCLK}}, -1, CM_LBUTTONDBLCLK, 20, 30, 0},
        HitCase{"an object with mouse word 0 is never hit", {{{10, 10, 100, 100}, 0}}, -1, CM_LBUTTONDOWN,
                20, 30, ID_NONE}));

TEST_F(Mouse, ThePointIsInZoomedUnitsWithTheScrollOriginAddedAndRelativeToTheViewRectangle) {
  // Set before Add, which derives the view rectangle with the zoom in force at that moment.
  SendCommand(SENDER_SHELL, H_GMO(), CM_ZOOM, 0, 200, 0);
  const Word id = Add(Rect32{50, 50, 100, 75}, kLeft);  // view rectangle 100,100 .. 200,150
  // The scroll origin is in zoomed units and is added without scaling: 80 + 30 and 70 + 40 give
  // 110,110, which is 10,10 from the corner at 100,100.
  g_shared.scrollX = 30;
  g_shared.scrollY = 40;
  Take();
  Send(CM_LBUTTONDOWN, Client(80, 70));  // zoomed 110, 110
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(id, MEV_LBUTTONDOWN, 10, 10)}));
  Send(CM_LBUTTONDOWN, Client(60, 50));  // zoomed 90, 90: outside
  EXPECT_TRUE(Take().empty());
}

TEST_F(Mouse, TheHandlerAnswersDoneToItsCommandsAndUnknownToTheRest) {
  // With p1 and p2 both 0, the lock is lifted, the capture released and tracking cancelled, so no
  // command in the list blocks the ones after it. CM_DESTRUCT stands last because it destroys the
  // cursors.
  for (Word cmd : {CM_CONSTRUCT, CM_RESET, CM_LOCK, CM_CAPTUREMOUSE, CM_TRACKWINDOW, CM_TRACKOBJECT,
                   CM_LBUTTONUP, CM_LBUTTONDOWN, CM_LBUTTONDBLCLK, CM_RBUTTONUP, CM_RBUTTONDOWN,
                   CM_MOUSEMOVE, CM_SETPRIORITYOBJECT, CM_DESTRUCT}) {
    EXPECT_EQ(Send(cmd), RC_DONE) << cmd;
  }
  // CM_MOUSE is what this handler sends to objects; sent to the handler itself it is unknown.
  for (Word cmd : {CM_RBUTTONDBLCLK, CM_MOUSE, CM_TICK, CM_SETFOCUS}) EXPECT_EQ(Send(cmd), RC_UNKNOWN) << cmd;
}

// ---- validity window and lock ----------------------------------------------

TEST_F(Mouse, OutsideTheValidityWindowClicksReachNoObjectButHoverAndCursorsGoOn) {
  const Word id = Add(Rect32{0, 0, 100, 100}, MouseWordOf(MCURSOR_IBEAM, kLeft | MEV_MOVE));
  kernel().formSetup.outofvalidity = 1;
  for (Word cmd : {CM_LBUTTONDOWN, CM_LBUTTONUP, CM_LBUTTONDBLCLK, CM_RBUTTONDOWN, CM_RBUTTONUP}) {
    Send(cmd, Client(10, 10));
    EXPECT_EQ(kernel().mouseEvent, static_cast<std::int32_t>(EventOf(cmd))) << "the event is still noted";
  }
  EXPECT_TRUE(Take().empty());
  // Called only to discard the cursor calls recorded so far.
  CursorsShown();

  // The flag stops clicks only: the same object still gets its move and its I-beam is shown.
  Move(10, 20);
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(id, MEV_MOVE, 10, 20)}));
  EXPECT_EQ(platform().ui.CurrentCursor(), CURSOR_IBEAM);
}

TEST_F(Mouse, TheLockDropsButtonsAndMovesUntilItIsLifted) {
  const Word id = Add(Rect32{0, 0, 100, 100}, kLeft | MEV_MOVE);
  Send(CM_LOCK, 1);
  Send(CM_LBUTTONDOWN, Client(10, 10));
  Move(10, 10);
  EXPECT_TRUE(Take().empty());
  Send(CM_LOCK, 0);
  Send(CM_LBUTTONDOWN, Client(10, 10));
  // One event for two clicks and a move: what was dropped under the lock is not delivered later.
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(id, MEV_LBUTTONDOWN, 10, 10)}));
}

// ---- hover and cursors ---------------------------------------------------------

TEST_F(Mouse, AnObjectWantingMovesWithTheIBeamShowsItAndGetsTheRelativeMove) {
  // The mouse word written out as a number: the upper half is 1, the cursor index checked below,
  // and the lower half asks for moves and nothing else.
  const Word id = Add(Rect32{100, 50, 200, 150}, 0x00010010);
  CursorsShown();
  // The view rectangle starts at 100,50, so 130,60 arrives as 30,10.
  Move(130, 60);
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(id, MEV_MOVE, 30, 10)}));
  EXPECT_EQ(platform().ui.CurrentCursor(), CURSOR_IBEAM);
  EXPECT_EQ(kernel().hoverId, id);
  EXPECT_EQ(kernel().cursorIndex, 1);

  Move(10, 10);  // off every object: the arrow again
  EXPECT_TRUE(Take().empty()) << "no leave for an object that does not want it";
  EXPECT_EQ(platform().ui.CurrentCursor(), CURSOR_ARROW);
  EXPECT_EQ(kernel().hoverId, -1);
  EXPECT_EQ(kernel().cursorIndex, 0);
}

TEST_F(Mouse, MovingFromAnObjectWantingLeaveToOneWantingEnterLeavesThenEntersWithoutAMove) {
  const Word a = Add(Rect32{0, 0, 100, 100}, MEV_LEAVE | MEV_MOVE);
  const Word b = Add(Rect32{200, 0, 300, 100}, MEV_ENTER | MEV_MOVE);
  Move(10, 10);
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(a, MEV_MOVE, 10, 10)}));

  // One move, two notices: a is told first that the pointer left, then b that it came. The enter
  // takes the place of the move, although b asked for moves as well.
  Move(210, 10);
  EXPECT_EQ(Take(), (std::vector<Seen>{Notice(a, CM_MOUSELEAVE), Notice(b, CM_MOUSEENTER)}));
  EXPECT_EQ(kernel().hoverId, b);

  Move(220, 30);  // already entered: now it gets moves
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(b, MEV_MOVE, 20, 30)}));
}

TEST_F(Mouse, LeavingToNoObjectTellsTheHoveredObjectOnce) {
  const Word a = Add(Rect32{0, 0, 100, 100}, MEV_LEAVE | MEV_ENTER);
  Move(10, 10);
  EXPECT_EQ(Take(), (std::vector<Seen>{Notice(a, CM_MOUSEENTER)}));
  Move(10, 20);
  EXPECT_TRUE(Take().empty()) << "no second enter, and it wants no moves";
  Move(500, 500);
  // After the first move outside, no object is hovered any more, so this second one has nobody to
  // tell.
  Move(510, 500);
  EXPECT_EQ(Take(), (std::vector<Seen>{Notice(a, CM_MOUSELEAVE)}));
}

TEST_F(Mouse, AnObjectWantingOnlyRightButtonUpOrDoubleClicksIsNotHovered) {
  // The I-beam in the mouse word has no effect here, because an object that asks for these two
  // events alone is not considered for hovering. An object that wants left button downs is, as the
  // cursor test below shows.
  const Word a = Add(Rect32{0, 0, 100, 100}, MouseWordOf(MCURSOR_IBEAM, MEV_RBUTTONUP | MEV_LBUTTONDBLCLK));
  Move(10, 10);
  EXPECT_EQ(kernel().hoverId, -1);
  EXPECT_EQ(platform().ui.CurrentCursor(), CURSOR_ARROW);
  Send(CM_RBUTTONUP, Client(10, 10));  // but it still gets its clicks
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(a, MEV_RBUTTONUP, 10, 10)}));
}

TEST_F(Mouse, AfterResetTheFormerlyHoveredObjectGetsNoLeave) {
  Add(Rect32{0, 0, 100, 100}, MEV_LEAVE | MEV_MOVE);
  Move(10, 10);
  Take();
  Send(CM_RESET);
  EXPECT_EQ(kernel().hoverId, -1);
  Move(500, 500);
  // Covers the reset as well as the move after it: the hovered object is forgotten without a
  // CM_MOUSELEAVE, though it asked for one.
  EXPECT_TRUE(Take().empty());
}

TEST_F(Mouse, TheEightCursorsAreTheArrowTheIBeamAndTheProgramCursorsTwoToSeven) {
  std::vector<std::string> loaded;
  // The cursors are loaded while the fixture starts, so the recorded calls must be read before
  // anything clears them.
  for (const UiCall& call : platform().ui.Calls()) {
    if (call.kind == UiCall::Kind::LoadCursor) loaded.push_back(call.text);
  }
  EXPECT_EQ(loaded, (std::vector<std::string>{"cursor2", "cursor3", "cursor4", "cursor5", "cursor6", "cursor7"}));
  EXPECT_EQ(kernel().cursors[0], CURSOR_ARROW);
  EXPECT_EQ(kernel().cursors[1], CURSOR_IBEAM);

  Add(Rect32{0, 0, 100, 100}, MouseWordOf(MCURSOR_3, MEV_LBUTTONDOWN));
  CursorsShown();
  Move(10, 10);
  EXPECT_EQ(platform().ui.CurrentCursor(), kernel().cursors[3]);
  EXPECT_NE(kernel().cursors[3], CURSOR_NONE);

  // Copied before CM_DESTRUCT, so the comparison does not depend on what the kernel's table holds
  // afterwards.
  const CursorId programCursors[] = {kernel().cursors[2], kernel().cursors[3], kernel().cursors[4],
                                     kernel().cursors[5], kernel().cursors[6], kernel().cursors[7]};
  platform().ui.Clear();
  Send(CM_DESTRUCT);
  std::vector<CursorId> destroyed;
  for (const UiCall& call : platform().ui.Calls()) {
    if (call.kind == UiCall::Kind::DestroyCursor) destroyed.push_back(static_cast<CursorId>(call.a));
  }
  // The arrow and the I-beam are missing from the list on purpose: only the cursors that were
  // loaded for the program are destroyed.
  EXPECT_EQ(destroyed, std::vector<CursorId>(std::begin(programCursors), std::end(programCursors)));
}

// A mouse word's cursor half has 16 bits; there are eight cursors.
TEST_F(Mouse, ACursorIndexBeyondTheEightCursorsShowsTheArrow) {
  // Valid indexes run from 0 to 7. Index 9 lies just outside and 0xFFFF is the largest the half
  // can hold; both must fall back to 0 before the cursor table is read.
  Add(Rect32{0, 0, 100, 100}, MouseWordOf(9, MEV_MOVE));
  Add(Rect32{200, 0, 300, 100}, MouseWordOf(0xFFFF, MEV_MOVE));
  Move(10, 10);
  EXPECT_EQ(platform().ui.CurrentCursor(), CURSOR_ARROW);
  EXPECT_EQ(kernel().cursorIndex, 0);
  Move(210, 10);
  EXPECT_EQ(platform().ui.CurrentCursor(), CURSOR_ARROW);
}

TEST_F(Mouse, AnObjectDeletedByTheLeaveOfAnotherIsNotEntered) {
  const Word a = Add(Rect32{0, 0, 100, 100}, MEV_LEAVE | MEV_MOVE);
  const Word b = Add(Rect32{200, 0, 300, 100}, MEV_ENTER | MEV_MOVE);
  // Object b is deleted while the handler is between the leave and the enter. The handler has to
  // look b up again after sending the leave, since a pointer taken before it would refer to a
  // deleted object.
  ProbeAt(a)->onReceive = [this, b](Word cmd) {
    if (cmd == CM_MOUSELEAVE) SendCommand(0, H_CMO(), CM_DELETEOBJECT, b, 1, 0);
  };
  Move(10, 10);
  Take();
  Move(210, 10);
  const std::vector<Seen> seen = Take();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), Notice(a, CM_MOUSELEAVE));
  // Searches all records, because the deletion may send further commands to the probes after the
  // leave.
  for (const Seen& s : seen) EXPECT_NE(s.cmd, CM_MOUSEENTER);
  EXPECT_EQ(kernel().Object(b), nullptr);
}

// ---- capture -------------------------------------------------------------------

TEST_F(Mouse, TheCaptureTargetGetsEveryEventWithTheAbsolutePointUntilReleased) {
  const Word target = Add(Rect32{0, 0, 10, 10}, 0);  // wants nothing
  const Word other = Add(Rect32{100, 100, 200, 200}, kLeft | MEV_MOVE | MEV_ENTER);
  g_shared.scrollX = 5;
  g_shared.scrollY = 7;
  // p1 names the target and p2 switches the capture on. From here the hit test and the mouse words
  // are bypassed: the target wants no events and the clicks fall outside its rectangle.
  Send(CM_CAPTUREMOUSE, target, 1);
  Send(CM_LBUTTONDOWN, Client(150, 150));
  Move(160, 170);
  Send(CM_RBUTTONUP, Client(1, 2));
  // The scroll origin is still added: 150,150 becomes 155,157, and 1,2 becomes 6,9.
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(target, MEV_LBUTTONDOWN, 155, 157),
                                       MouseEvent(target, MEV_MOVE, 165, 177),
                                       MouseEvent(target, MEV_RBUTTONUP, 6, 9)}));
  EXPECT_EQ(kernel().hoverId, -1) << "no hover tracking while captured";

  // p2 0 releases the capture. The same click then goes through the hit test and reaches other,
  // counted from its corner at 100,100: 155 - 100 and 157 - 100 give 55,57.
  Send(CM_CAPTUREMOUSE, 0, 0);
  Send(CM_LBUTTONDOWN, Client(150, 150));
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(other, MEV_LBUTTONDOWN, 55, 57)}));
}

TEST_F(Mouse, TheLayoutEditorHoldingTheCaptureGetsTheEvents) {
  kernel().InstallHandler(SLOT_EMO, std::make_unique<RecordingSlot>());
  // Lies under the click and wants it, so it would be recorded too if the capture did not take
  // precedence.
  Add(Rect32{0, 0, 100, 100}, kLeft);
  Send(CM_CAPTUREMOUSE, H_EMO(), 1);
  Send(CM_LBUTTONDOWN, Client(10, 20));
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(H_EMO(), MEV_LBUTTONDOWN, 10, 20)}));
}

TEST_F(Mouse, TheLockDropsEventsOfTheCaptureToo) {
  const Word target = Add(Rect32{0, 0, 10, 10}, 0);
  Send(CM_CAPTUREMOUSE, target, 1);
  // The lock is checked before the capture, so even a captured pointer delivers nothing while it
  // is on.
  Send(CM_LOCK, 1);
  Send(CM_LBUTTONDOWN, Client(1, 1));
  Move(1, 1);
  EXPECT_TRUE(Take().empty());
}

// ---- tracking ------------------------------------------------------------------

constexpr Word kTrackedCommand = 5001;

TEST_F(Mouse, WithTrackingArmedOtherInputIsDroppedAndTheNextLeftClickGoesToTheTargetOnly) {
  const Word tracked = Add(Rect32{0, 0, 10, 10}, 0);
  const Word under = Add(Rect32{100, 100, 200, 200}, kLeft | MEV_RBUTTONDOWN | MEV_MOVE);
  g_shared.scrollY = 3;
  // p1 is the target and p2 the command it will receive. Arming also sets the mouse lock, which is
  // what holds back the right click, the move and the left button up below; only a left button
  // down gets through.
  EXPECT_EQ(Send(CM_TRACKOBJECT, tracked, kTrackedCommand), RC_DONE);
  EXPECT_EQ(kernel().mouseLock, 1);
  Send(CM_RBUTTONDOWN, Client(150, 150));
  Move(150, 150);
  Send(CM_LBUTTONUP, Client(150, 150));
  EXPECT_TRUE(Take().empty());

  Send(CM_LBUTTONDOWN, Client(150, 150));
  // The target receives its own command instead of CM_MOUSE, with p1 0 and the point in p2
  // unreduced by any rectangle: 150, and 150 + 3 for the scroll.
  EXPECT_EQ(Take(), (std::vector<Seen>{Seen{tracked, kTrackedCommand, 0, PackPoint(150, 153), H_HMO()}}));
  EXPECT_EQ(kernel().trackingOn, 0);
  EXPECT_EQ(kernel().mouseLock, 0);

  Send(CM_LBUTTONDOWN, Client(150, 150));  // one shot: the next click is an ordinary one
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(under, MEV_LBUTTONDOWN, 50, 53)}));
}

TEST_F(Mouse, ObjectZeroCanBeTheTrackingTarget) {
  const Word tracked = Add(Rect32{0, 0, 10, 10}, 0);
  // Id 0 is an ordinary object, so a target of 0 cannot serve as the sign that no tracking is
  // armed; the kernel keeps trackingOn for that.
  ASSERT_EQ(tracked, 0);
  Send(CM_TRACKOBJECT, tracked, kTrackedCommand);
  Send(CM_LBUTTONDOWN, Client(40, 50));
  EXPECT_EQ(Take(), (std::vector<Seen>{Seen{0, kTrackedCommand, 0, PackPoint(40, 50), H_HMO()}}));
}

TEST_F(Mouse, TrackingWithCommandZeroCancelsAndUnlocks) {
  const Word tracked = Add(Rect32{0, 0, 10, 10}, 0);
  const Word under = Add(Rect32{100, 100, 200, 200}, kLeft);
  Send(CM_TRACKOBJECT, tracked, kTrackedCommand);
  // Command 0 ends the request and takes off the lock that came with it. Without the unlock the
  // following click would be dropped.
  Send(CM_TRACKOBJECT, tracked, 0);
  EXPECT_EQ(kernel().mouseLock, 0);
  Send(CM_LBUTTONDOWN, Client(150, 150));
  EXPECT_EQ(Take(), (std::vector<Seen>{MouseEvent(under, MEV_LBUTTONDOWN, 50, 50)}));

  Send(CM_TRACKWINDOW, reinterpret_cast<Word>(&view()), VCMD_FOCUSCHANGED);
  // The window form of the request is cancelled in the same way. The click after it is posted to
  // no window and reaches the object under the point.
  Send(CM_TRACKWINDOW, 0, 0);
  view().Clear();
  Send(CM_LBUTTONDOWN, Client(150, 150));
  EXPECT_TRUE(view().Posted().empty());
  EXPECT_EQ(Take().size(), 1u);
}

TEST_F(Mouse, TheTrackedReceiverMayArmTrackingAgain) {
  const Word tracked = Add(Rect32{0, 0, 10, 10}, 0);
  // The callback arms a new request while the first is being delivered. This works only because
  // the handler clears the old request before it sends; clearing afterwards would wipe out the new
  // one. The first click therefore brings 5001 and the second 5002.
  ProbeAt(tracked)->onReceive = [this, tracked](Word cmd) {
    if (cmd == kTrackedCommand) SendCommand(tracked, H_HMO(), CM_TRACKOBJECT, tracked, kTrackedCommand + 1, 0);
  };
  Send(CM_TRACKOBJECT, tracked, kTrackedCommand);
  Send(CM_LBUTTONDOWN, Client(1, 1));
  Send(CM_LBUTTONDOWN, Client(2, 2));
  const std::vector<Seen> seen = Take();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].cmd, kTrackedCommand);
  EXPECT_EQ(seen[1].cmd, kTrackedCommand + 1);
  EXPECT_EQ(seen[1].p2, PackPoint(2, 2));
}

TEST_F(Mouse, ATrackedCommandWhoseP2IsReadAsAPointerIsNotDeliveredWithThePoint) {
  const Word tracked = Add(Rect32{0, 0, 10, 10}, 0);
  // CM_SETPOS takes p2 as the address of a rectangle. The packed point 40,50 would be used as that
  // address, so the command must not be sent.
  Send(CM_TRACKOBJECT, tracked, CM_SETPOS);
  Send(CM_LBUTTONDOWN, Client(40, 50));
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(kernel().mouseLock, 0) << "the tracking is over all the same";
}

TEST_F(Mouse, TrackingToTheViewPostsTheMessageWithTheZoomedPoint) {
  g_shared.scrollX = 10;
  // The window is passed as its address in p1 and the message to post in p2.
  Send(CM_TRACKWINDOW, reinterpret_cast<Word>(&view()), VCMD_ACTIVATEOBJECT);
  view().Clear();
  Send(CM_RBUTTONDOWN, Client(40, 50));
  EXPECT_TRUE(view().Posted().empty());
  Send(CM_LBUTTONDOWN, Client(40, 50));
  const std::vector<CommandRec> posted = view().Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].cmd, VCMD_ACTIVATEOBJECT);
  // For a window the point travels in p1, whereas an object gets it in p2. The scroll adds 10 to x
  // only, so 40,50 becomes 50,50.
  EXPECT_EQ(posted[0].p1, PackPoint(50, 50));
  EXPECT_EQ(kernel().trackingOn, 0);
  EXPECT_EQ(kernel().trackWindow, 0);
}

TEST_F(Mouse, TrackingToAWindowThatIsNotTheViewOrWithAPointerMessageReachesNoWindow) {
  // Its address is a nonzero word that is not the view's, which makes it a stranger that must be
  // told apart by comparison, not by a test for 0.
  int notAWindow = 0;
  for (const auto& [window, message] :
       {std::pair{reinterpret_cast<Word>(&notAWindow), Word{VCMD_ACTIVATEOBJECT}},
        {reinterpret_cast<Word>(&view()), Word{VCMD_OPENURL}}}) {
    Send(CM_TRACKWINDOW, window, message);
    view().Clear();
    Send(CM_LBUTTONDOWN, Client(40, 50));
    EXPECT_TRUE(view().Posted().empty()) << message;
    // Holds whether the request was refused at once or ended with the click; in both cases the
    // mouse must not stay locked.
    EXPECT_EQ(kernel().mouseLock, 0);
  }
}

// ---- reset and tracking requests -------------------------------------------

TEST_F(Mouse, ResetForgetsThePriorityObjectWithTheHoveredOne) {
  const Word id = Add(Rect32{0, 0, 100, 100}, MouseWordOf(MCURSOR_ARROW, kLeft | MEV_MOVE));
  // Reset must clear this as well as the hovered object: ids are reused from 0, so a remembered
  // one could name a different object later.
  Send(CM_SETPRIORITYOBJECT, id);
  Move(10, 10);
  Send(CM_RESET);
  EXPECT_EQ(kernel().hoverId, -1);
  EXPECT_EQ(kernel().priorityObject, -1);
}

TEST_F(Mouse, TrackingIsArmedOnlyForTheViewAndItsViewCommands) {
  int notAWindow = 0;
  // The range of accepted messages includes both ends, VCMD_FIRST and VCMD_LAST, and the values
  // next to them outside are refused. An accepted message is still refused for a window other than
  // the view, including 0.
  const struct {
    Word window;
    Word message;
    bool armed;
  } rows[] = {
      {reinterpret_cast<Word>(&view()), VCMD_FIRST, true},
      {reinterpret_cast<Word>(&view()), VCMD_LAST, true},
      {reinterpret_cast<Word>(&view()), VCMD_FIRST - 1, false},
      {reinterpret_cast<Word>(&view()), VCMD_LAST + 1, false},
      {reinterpret_cast<Word>(&view()), CM_DELETEOBJECT, false},
      {reinterpret_cast<Word>(&notAWindow), VCMD_ACTIVATEOBJECT, false},
      {0, VCMD_ACTIVATEOBJECT, false},
  };
  for (const auto& row : rows) {
    // Disarms first, so a request armed by the previous row cannot pass for one armed by this row.
    Send(CM_TRACKWINDOW, 0, 0);
    const Word answer = Send(CM_TRACKWINDOW, row.window, row.message);
    EXPECT_EQ(kernel().trackingOn, row.armed ? 1 : 0) << row.message;
    EXPECT_EQ(kernel().mouseLock, row.armed ? 1 : 0) << row.message;
    // A refusal answers 0 where arming answers RC_DONE, so the sender can tell that no click will
    // be delivered.
    EXPECT_EQ(answer, row.armed ? RC_DONE : 0) << row.message;
  }
  Send(CM_TRACKWINDOW, 0, 0);
}

}  // namespace

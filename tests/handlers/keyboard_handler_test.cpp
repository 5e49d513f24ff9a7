// The keyboard handler: the focus, characters and keys with the modifiers,
// TAB without a focus, the listener and the validity window.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "handlers/keyboard_handler.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/object_constants.h"
#include "platform/virtual_keys.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "kernel/object_factory.h"
#include "platform/view_window.h"
#include "tests/handlers/handler_fixture.h"
#include "tests/handlers/recording_probe.h"

namespace {

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{to " << s.target << " cmd " << s.cmd << " p1 " << s.p1 << " p2 " << s.p2 << " from "
      << SenderName(s.sender) << "}";
}

// A form object kind for these tests: records every command; takes the focus
// (CM_CANFOCUS 1) unless canFocus is cleared.
class KeyProbe : public FormObjectC {
 public:
  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word) override {
    // Questions such as CM_CANFOCUS are recorded like any other command, so a test that triggers a
    // focus search has to pick out the commands it cares about.
    g_seen.push_back(Seen{selfId, cmd, p1, p2, g_kernel->lastSender});
    return cmd == CM_CANFOCUS ? canFocus : RC_DONE;
  }
  Word canFocus = 1;
};

FormObjectC* MakeKeyProbe() { return new KeyProbe; }

constexpr int kProbeKind = CHECKBOX;
constexpr Word kLetterA = 'a';
constexpr Word kVkLeft = 0x25;

class Keyboard : public HandlerFixture {
 protected:
  Keyboard() {
    // The record is shared by all tests in the program; what an earlier test left would show up in
    // the first Take.
    g_seen.clear();
    RegisterObjectKind(kProbeKind, MakeKeyProbe);
  }
  ~Keyboard() override { RegisterObjectKind(kProbeKind, nullptr); }
  void SetUp() override { Start(); }

  // count probes on the current page, enabled (tab stops).
  void AddProbes(int count) {
    // The tests count on ids going up from 0 in an empty kernel: AddProbes(3) makes objects 0, 1
    // and 2.
    for (int i = 0; i < count; ++i) {
      const Word id = CreateObject(kProbeKind, 0);
      kernel().Object(id)->flags = OBJF_ENABLED;
    }
  }
  KeyProbe* ProbeAt(Word id) { return dynamic_cast<KeyProbe*>(kernel().Object(id)); }

  // The sender matters for the focus commands, so tests pass the object's id both as p1 and as the
  // sender when an object speaks for itself.
  Word Send(Word cmd, Word p1 = 0, Word sender = SENDER_SHELL) {
    return SendCommand(sender, H_KMO(), cmd, p1, 0, 0);
  }
  std::vector<Seen> Take() {
    // Swapping empties the shared record, so each call returns only what arrived since the one
    // before. Tests also call it just to discard setup traffic.
    std::vector<Seen> seen;
    seen.swap(g_seen);
    return seen;
  }
  std::vector<Word> FocusChangesToldTheView() {
    std::vector<Word> told;
    for (const ViewCall& call : view().CallsOf(ViewCall::Kind::Send)) {
      if (call.id == VCMD_FOCUSCHANGED) told.push_back(call.param);
    }
    // Clears everything the view has recorded, not only the focus messages, so the next call
    // reports later changes alone.
    view().Clear();
    return told;
  }
};

Seen FromKmo(Word to, Word cmd, Word p1, Word p2 = 0) { return Seen{to, cmd, p1, p2, H_KMO()}; }

// ---- focus ---------------------------------------------------------------------

TEST_F(Keyboard, TakingTheFocusTellsThePreviousHolderWithTheNewIdAndTheView) {
  AddProbes(6);
  // Nobody holds the focus yet, so no CM_FOCUSLOST goes out. The next request, by 5, finds 3 as
  // the holder and tells it p1 5, the id of its successor.
  EXPECT_EQ(Send(CM_SETFOCUS, 3, 3), RC_DONE);
  EXPECT_TRUE(Take().empty()) << "the new holder is not told";
  EXPECT_EQ(FocusChangesToldTheView(), std::vector<Word>{3});

  EXPECT_EQ(Send(CM_SETFOCUS, 5, 5), RC_DONE);
  EXPECT_EQ(Take(), (std::vector<Seen>{FromKmo(3, CM_FOCUSLOST, 5)}));
  EXPECT_EQ(FocusChangesToldTheView(), std::vector<Word>{5});
  EXPECT_EQ(kernel().focusId, 5);

  // Asking again while holding it: the holder is told all the same.
  Send(CM_SETFOCUS, 5, 5);
  EXPECT_EQ(Take(), (std::vector<Seen>{FromKmo(5, CM_FOCUSLOST, 5)}));
}

TEST_F(Keyboard, DroppingTheFocusWithoutAHolderTellsOnlyTheView) {
  AddProbes(2);
  // Drops what starting the view and adding the probes may have recorded, so that only the -1 of
  // the next command is counted.
  view().Clear();
  EXPECT_EQ(Send(CM_SETFOCUS, -1), RC_DONE);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(FocusChangesToldTheView(), std::vector<Word>{-1});
  EXPECT_EQ(kernel().focusId, -1);
}

TEST_F(Keyboard, OnlyTheHolderCanKillTheFocus) {
  AddProbes(3);
  Send(CM_SETFOCUS, 1, 1);
  Take();
  view().Clear();
  // The answer tells the two cases apart: RC_HANDLED when object 2 asks while 1 holds the focus
  // and nothing changes, RC_DONE when the holder itself gives it up.
  EXPECT_EQ(Send(CM_KILLFOCUS, 2, 2), RC_HANDLED);
  EXPECT_EQ(kernel().focusId, 1);
  EXPECT_EQ(Send(CM_KILLFOCUS, 1, 1), RC_DONE);
  EXPECT_EQ(kernel().focusId, -1);
  EXPECT_TRUE(Take().empty()) << "killing the focus tells nobody";
  EXPECT_TRUE(FocusChangesToldTheView().empty());
}

// ---- characters and keys -------------------------------------------------------

TEST_F(Keyboard, CharactersAndKeysGoToTheFocusWithTheModifiers) {
  AddProbes(2);
  Send(CM_SETFOCUS, 1, 1);
  // Sent before any modifiers are set, so it arrives with p2 0. The modifiers are kernel state and
  // stay on for both later events, which carry Shift and Ctrl together in p2.
  EXPECT_EQ(Send(CM_CHAR, kLetterA), RC_HANDLED);
  EXPECT_EQ(Send(CM_SETMODIFIERS, KEYMOD_SHIFT | KEYMOD_CTRL), RC_HANDLED);
  EXPECT_EQ(Send(CM_KEYDOWN, kVkLeft), RC_HANDLED);
  EXPECT_EQ(Send(CM_CHAR, CHAR_TAB), RC_HANDLED);
  EXPECT_EQ(Take(), (std::vector<Seen>{FromKmo(1, CM_CHAR, kLetterA, 0),
                                       FromKmo(1, CM_KEYDOWN, kVkLeft, KEYMOD_SHIFT | KEYMOD_CTRL),
                                       FromKmo(1, CM_CHAR, CHAR_TAB, KEYMOD_SHIFT | KEYMOD_CTRL)}));
  EXPECT_EQ(kernel().queueCount, 0u) << "a TAB with a focus is the holder's";
}

TEST_F(Keyboard, WithoutAFocusCharactersAndKeysReachNobody) {
  AddProbes(2);
  Send(CM_CHAR, kLetterA);
  Send(CM_KEYDOWN, kVkLeft);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(kernel().queueCount, 0u);
}

TEST_F(Keyboard, TheLayoutEditorAsTheFocusGetsCharactersAndKeys) {
  // The recording slot writes to the same record as the probes. H_EMO is a handler's id and not an
  // object's, so this covers delivery to a focus that is no form object.
  kernel().InstallHandler(SLOT_EMO, std::make_unique<RecordingSlot>());
  Send(CM_SETFOCUS, H_EMO(), H_EMO());
  Send(CM_KEYDOWN, kVkLeft);
  Send(CM_CHAR, kLetterA);
  EXPECT_EQ(Take(), (std::vector<Seen>{FromKmo(H_EMO(), CM_KEYDOWN, kVkLeft), FromKmo(H_EMO(), CM_CHAR, kLetterA)}));
}

TEST_F(Keyboard, OutsideTheValidityWindowCharactersAreDroppedButKeysStillArrive) {
  AddProbes(1);
  Send(CM_SETFOCUS, 0, 0);
  kernel().formSetup.outofvalidity = 1;
  // RC_DONE marks the dropped character; one that is delivered answers RC_HANDLED, as the tests
  // above expect.
  EXPECT_EQ(Send(CM_CHAR, kLetterA), RC_DONE);
  Send(CM_KEYDOWN, kVkLeft);
  EXPECT_EQ(Take(), (std::vector<Seen>{FromKmo(0, CM_KEYDOWN, kVkLeft)}));

  // With the focus gone, a TAB would normally post CM_FOCUSNEXT. The empty queue shows that the
  // validity check comes before that step.
  Send(CM_SETFOCUS, -1);
  Send(CM_CHAR, CHAR_TAB);
  EXPECT_EQ(kernel().queueCount, 0u) << "not even a TAB moves the focus";
}

// TAB without a focus posts CM_FOCUSNEXT from H_GMO, an id above every
// object: the next tick focuses the first focusable object after object 0.
struct TabCase {
  const char* what;
  std::vector<Word> refusing;  // of the three probes 0, 1, 2
  Word expected;               // gets CM_TAKEFOCUS; ID_NONE: nobody
};

void PrintTo(const TabCase& c, std::ostream* os) { *os << c.what; }

class TabWithoutFocus : public Keyboard, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabWithoutFocus, TheNextTickFocusesTheFirstFocusableObjectAfterObjectZero) {
  const TabCase& c = GetParam();
  AddProbes(3);
  for (Word id : c.refusing) ProbeAt(id)->canFocus = 0;
  // The TAB only queues a command. No probe is asked until the Tick below takes it out, which is
  // why the queue can be inspected in between.
  EXPECT_EQ(Send(CM_CHAR, CHAR_TAB), RC_HANDLED);
  ASSERT_EQ(kernel().queueCount, 1u);
  EXPECT_EQ(kernel().queue[kernel().queueRead].sender, H_GMO());
  EXPECT_EQ(kernel().queue[kernel().queueRead].target, H_CMO());
  EXPECT_EQ(kernel().queue[kernel().queueRead].cmd, CM_FOCUSNEXT);
  Take();

  kernel().Tick();
  std::vector<Word> taken;
  for (const Seen& s : Take()) {
    // The search also sends CM_CANFOCUS to the candidates, and those records are left out here.
    if (s.cmd == CM_TAKEFOCUS) taken.push_back(s.target);
  }
  EXPECT_EQ(taken, c.expected == ID_NONE ? std::vector<Word>{} : std::vector<Word>{c.expected}) << c.what;
}

// Object 0 is the starting point and is tried last. With 1 refusing, the search goes from 1 to 2;
// with 1 and 2 refusing, it wraps round to 0; with all three refusing, no CM_TAKEFOCUS is sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabWithoutFocus,
    ::testing::Values(TabCase{"object 1 comes first", {}, 1},
                      TabCase{"the search goes on up the ids", {1}, 2},
                      TabCase{"object 0 only when no other qualifies", {1, 2}, 0},
                      TabCase{"nobody when nothing takes the focus", {0, 1, 2}, ID_NONE}));

TEST_F(Keyboard, OtherCharactersWithoutAFocusPostNothing) {
  AddProbes(2);
  for (Word c : {Word{' '}, Word{13}, Word{27}, kLetterA}) Send(CM_CHAR, c);
  EXPECT_EQ(kernel().queueCount, 0u);
}

// ---- listener, reset, answers ------------------------------------------------

TEST_F(Keyboard, TheListenerGetsTheNotificationUntilReset) {
  AddProbes(3);
  // A notification without a listener is still answered RC_HANDLED, so the sender cannot tell from
  // the answer whether anybody got it.
  EXPECT_EQ(Send(CM_NOTIFYLISTENER, 7), RC_HANDLED);
  EXPECT_TRUE(Take().empty()) << "no listener yet";

  EXPECT_EQ(Send(CM_SETLISTENER, 2), RC_DONE);
  Send(CM_NOTIFYLISTENER, 7);
  EXPECT_EQ(Take(), (std::vector<Seen>{FromKmo(2, CM_NOTIFYLISTENER, 7)}));

  Send(CM_SETFOCUS, 1, 1);
  EXPECT_EQ(Send(CM_RESET), RC_DONE);
  EXPECT_EQ(kernel().focusId, -1);
  EXPECT_EQ(kernel().keyListener, -1);
  Send(CM_NOTIFYLISTENER, 7);
  Send(CM_CHAR, kLetterA);
  // Nothing has been taken since before the reset, so this also shows that object 1 lost the focus
  // without a CM_FOCUSLOST.
  EXPECT_TRUE(Take().empty());
}

TEST_F(Keyboard, ConstructStartsWithoutFocusListenerOrModifiers) {
  AddProbes(1);
  Send(CM_SETFOCUS, 0, 0);
  Send(CM_SETLISTENER, 0);
  Send(CM_SETMODIFIERS, KEYMOD_CTRL);
  EXPECT_EQ(Send(CM_CONSTRUCT), RC_HANDLED);
  EXPECT_EQ(kernel().focusId, -1);
  EXPECT_EQ(kernel().keyListener, -1);
  EXPECT_EQ(kernel().modifiers, 0u);
  EXPECT_EQ(Send(CM_DESTRUCT), RC_HANDLED);
  // CM_FOCUSNEXT is meant for the command handler and CM_FOCUSLOST is something this handler
  // sends, so neither is accepted here.
  for (Word cmd : {CM_MOUSEMOVE, CM_TICK, CM_FOCUSNEXT, CM_FOCUSLOST}) EXPECT_EQ(Send(cmd), RC_UNKNOWN) << cmd;
}

// ---- outside the validity window ----------------------------------------------

TEST_F(Keyboard, OutsideTheValidityWindowOnlyKeysThatChangeNoTextGoOn) {
  AddProbes(1);
  Send(CM_SETFOCUS, 0, 0);
  kernel().formSetup.outofvalidity = 1;
  // The modifiers decide as much as the key: Insert with Ctrl copies and goes on, Insert with
  // Shift pastes and is held back. The same split separates Ctrl+C from Ctrl+X and Ctrl+V.
  const struct {
    Word key;
    Word modifiers;
    bool forwarded;
  } rows[] = {
      {VK_LEFT, 0, true},      {VK_RIGHT, KEYMOD_SHIFT, true}, {VK_HOME, 0, true}, {VK_END, 0, true},
      {VK_UP, 0, true},        {VK_DOWN, 0, true},             {VK_TAB, 0, true},  {VK_F1, 0, true},
      {'C', KEYMOD_CTRL, true}, {VK_INSERT, KEYMOD_CTRL, true}, {VK_DELETE, 0, false},
      {'X', KEYMOD_CTRL, false}, {'V', KEYMOD_CTRL, false},     {VK_INSERT, KEYMOD_SHIFT, false},
      {VK_BACK, 0, false},     {'A', 0, false},
  };
  for (const auto& row : rows) {
    // Empties the record so that the count below belongs to this row's key alone; setting the
    // modifiers reaches no probe.
    Take();
    Send(CM_SETMODIFIERS, row.modifiers);
    Send(CM_KEYDOWN, row.key);
    EXPECT_EQ(Take().size(), row.forwarded ? 1u : 0u) << row.key << " " << row.modifiers;
  }
  // Inside the window every key goes on.
  kernel().formSetup.outofvalidity = 0;
  Send(CM_SETMODIFIERS, 0);
  Take();
  // Delete was held back in the table above, so its arrival here shows that the flag is looked at
  // for each key.
  Send(CM_KEYDOWN, VK_DELETE);
  EXPECT_EQ(Take().size(), 1u);
}

}  // namespace

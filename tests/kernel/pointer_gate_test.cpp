// The pointer gate for commands whose parameters come from form data.
#include "kernel/pointer_gate.h"
#include "platform/view_window.h"
#include "tests/kernel/kernel_test_helpers.h"

namespace {

// Asks whether a command with its three parameters may pass from form data to a given receiver.
// PointerGateAllows is called directly for the tables of cases; SendCommandFromData and
// PostCommandFromData show a refusal as their callers see it, ID_NONE from a send and 0 from a
// post. A posted command is judged when it is queued and again when Tick delivers it, since its
// slot may have changed hands. Recording handlers and objects keep what reached them, so an empty
// list proves that a refused command stopped before its receiver.
class PointerGateTest : public KernelBusFixture {};

TEST_F(PointerGateTest, APointerTakingCommandFromDataIsRefusedUnlessItsPointersAre0) {
  RecordingHandler* rmo = RecordHandler(SLOT_RMO);
  RecordingHandler* cmo = RecordHandler(SLOT_CMO);
  EXPECT_EQ(SendCommandFromData(0, H_RMO(), CM_SETVAR, 0x1000, 0x2000, 0), ID_NONE);
  EXPECT_EQ(SendCommandFromData(0, H_RMO(), CM_GETVAR, 0x1000, 0, 0), ID_NONE);
  EXPECT_EQ(PostCommandFromData(0, -1, CM_LOADPAGE, 0, 0x1234, 0), 0);  // alias of H_CMO
  EXPECT_EQ(kernel().queueCount, 0u);
  EXPECT_TRUE(rmo->seen.empty());

  EXPECT_EQ(SendCommandFromData(0, H_RMO(), CM_GETVAR, 0, 0, 0), RC_DONE);
  // The same command as above passes once p2 is 0, although p1 and p3 are set: the gate looks at
  // the parameter, not just at the command.
  EXPECT_EQ(PostCommandFromData(0, -1, CM_LOADPAGE, 3, 0, 1), 1);  // a form number
  kernel().Tick();
  EXPECT_EQ(CommandsOf(cmo->seen, CM_LOADPAGE).size(), 1u);
}

struct GateCase {
  const char* what;
  int receiver;  // handler slot, or -1 for the object in slot 1 (a COMBOFIELD), -2 for slot 2
  Word cmd, p1, p2, p3;
  bool allowed;
};

TEST_F(PointerGateTest, TheTableKnowsWhichReceiverReadsWhichParameter) {
  // Both objects must stand in their slots before the gate is asked, because its answer depends on
  // the kind found there.
  PlaceObject(1, "Liste", COMBOFIELD);
  PlaceObject(2, "Box", CHECKBOX);
  // Often one parameter decides about another. CM_ACTION to the combo field with p2 = 0x5000 is
  // refused for p1 = 1 and 2 but passes for 3, and CM_POSTVIEWCMD turns on the view command in p1.
  const GateCase cases[] = {
      {"state of a check box", -2, CM_ACTION, 1, 1, 0, true},
      {"text of a combo field", -1, CM_ACTION, 1, 0x5000, 0, false},
      {"list of a combo field", -1, CM_ACTION, 2, 0x5000, 0, false},
      {"other action of a combo field", -1, CM_ACTION, 3, 0x5000, 0, true},
      {"object text", -2, CM_SETDATA, 0, 0x5000, 0, false},
      {"object handle", -2, CM_SETDATA, 77, 0, 0, true},
      {"object rectangle", -2, CM_SETPOS, 0, 0x5000, 0, false},
      {"group relay to objects", -2, CM_VALUECHANGED, 1, 0x5000, 0, false},
      {"relay link id to H_CMO", SLOT_CMO, CM_VALUECHANGED, 4, 9, 0, true},
      {"relay text to H_CMO", SLOT_CMO, CM_VALUECHANGED, 4, 9, 0x5000, false},
      {"print through the view", SLOT_CMO, CM_POSTVIEWCMD, VCMD_PRINT, 0, 0, true},
      {"activate an object through the view", SLOT_CMO, CM_POSTVIEWCMD, VCMD_ACTIVATEOBJECT, 5, 0, true},
      {"choice list through the view", SLOT_CMO, CM_POSTVIEWCMD, VCMD_CHOOSELIST, 0x5000, 0, false},
      {"web address through the view", SLOT_CMO, CM_POSTVIEWCMD, VCMD_OPENURL, 0x5000, 0, false},
      {"page switch", SLOT_GMO, CM_GOTOPAGE, 2, 0, 0, true},
      {"print record", SLOT_GMO, CM_PRINT, 0, 0x5000, 0, false},
      {"printer name", SLOT_GMO, CM_PRINTDIRECT, 0, 0x5000, 2, false},
      {"print form range", SLOT_GMO, CM_PRINTFORM, 0, 0, 2, true},
      {"device context", SLOT_GMO, CM_PAINTPAGE, 0, 0x5000, 0, false},
      {"name lookup", SLOT_NMO, CM_FINDNAME, 0, 0x5000, 0, false},
      {"timer record", SLOT_TMO, CM_ADDTIMER, 0, 0x5000, 0, false},
      {"kill timers", SLOT_TMO, CM_KILLTIMERS, 3, 0, 0, true},
      {"expand", SLOT_RMO, CM_EXPANDVARS, 0, 0, 200, true},
      {"tracking window", SLOT_HMO, CM_TRACKWINDOW, 0x5000, 1, 0, false},
      {"modifiers, same number as CM_SETFLAGS", SLOT_KMO, CM_SETMODIFIERS, 3, 0, 0, true},
  };
  for (const GateCase& c : cases) {
    // Object ids are plain slot numbers, so a handler's slot has to go through HandlerId; used
    // raw, it could be taken for an object.
    const Word target = c.receiver == -1 ? 1 : c.receiver == -2 ? 2 : HandlerId(c.receiver);
    EXPECT_EQ(PointerGateAllows(target, c.cmd, c.p1, c.p2, c.p3), c.allowed) << c.what;
  }
}

TEST_F(PointerGateTest, RowsMatchTheLow32BitsThatTheReceiverSees) {
  // CM_POSTVIEWCMD hands p1 on to the view as an int: a word whose high bits
  // differ from VCMD_PASSWORD's is VCMD_PASSWORD to the view.
  static_assert(sizeof(Word) == 8, "a word wider than the int the receiver narrows it to");
  // Adding or subtracting multiples of 2^32 leaves the low 32 bits alone, so VCMD_PASSWORD - 3 *
  // high still narrows to VCMD_PASSWORD.
  const Word high = Word{1} << 32;
  struct Case {
    const char* what;
    Word cmd, p1;
    bool allowed;
  };
  // The print row passes with p2 = 0x5000, so high bits alone do not cause a refusal; they are
  // ignored when the row is looked up. The last row shows the same narrowing for the command
  // number.
  const Case cases[] = {
      {"password dialog, bit 32 set", CM_POSTVIEWCMD, VCMD_PASSWORD + high, false},
      {"password dialog, high bits all set", CM_POSTVIEWCMD, VCMD_PASSWORD - 3 * high, false},
      {"web address, bit 40 set", CM_POSTVIEWCMD, VCMD_OPENURL + (Word{1} << 40), false},
      {"print, bit 32 set", CM_POSTVIEWCMD, VCMD_PRINT + high, true},
      {"the command number, bit 32 set", CM_EXEC_SKRIPT + high, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointerGateAllows(H_CMO(), c.cmd, c.p1, 0x5000, 0), c.allowed) << c.what;
  }
  RecordingHandler* cmo = RecordHandler(SLOT_CMO);
  EXPECT_EQ(PostCommandFromData(0, H_CMO(), CM_POSTVIEWCMD, VCMD_PASSWORD + high, 0x5000, 0), 0);
  EXPECT_EQ(SendCommandFromData(0, H_CMO(), CM_POSTVIEWCMD, VCMD_PASSWORD + high, 0x5000, 0), ID_NONE);
  // Without this tick a command wrongly queued by the post would stay unseen, and the empty list
  // would prove nothing.
  kernel().Tick();
  EXPECT_TRUE(CommandsOf(cmo->seen, CM_POSTVIEWCMD).empty());
}

TEST_F(PointerGateTest, AgentsAndFreeSlotsAreHeldToEveryRowOfTheCommand) {
  // A row counts here even if it belongs to another receiver: CM_ACTION with p1 = 1 is refused as
  // for a combo field, while p1 = 5 passes.
  EXPECT_FALSE(PointerGateAllows(H_AG1(), CM_SETVAR, 1, 0, 0));
  EXPECT_FALSE(PointerGateAllows(H_AG1(), CM_ACTION, 1, 0x5000, 0));
  EXPECT_TRUE(PointerGateAllows(H_AG1(), CM_ACTION, 5, 0x5000, 0));
  // A free slot may hold an object of any kind when a posted command arrives.
  EXPECT_FALSE(PointerGateAllows(40, CM_ACTION, 1, 0x5000, 0));
  EXPECT_TRUE(PointerGateAllows(TARGET_NOBODY, CM_SETVAR, 1, 2, 3));
}

TEST_F(PointerGateTest, APostedCommandFromDataIsCheckedAgainForTheReceiverAtDelivery) {
  RecordHandler(SLOT_CMO);
  RecordingObject* box = PlaceObject(3, "Box", CHECKBOX);
  EXPECT_EQ(PostCommandFromData(0, 3, CM_ACTION, 1, 0x5000, 0), 1);  // fine for a check box
  // Before the tick the slot gets a combo field, which reads p2 as a text.
  delete box;
  // The queued command names just slot 3, so it would now reach this object. The check at delivery
  // finds a COMBOFIELD with p1 = 1 and drops the command.
  RecordingObject* combo = PlaceObject(3, "Liste", COMBOFIELD);
  kernel().Tick();
  EXPECT_TRUE(combo->seen.empty());
}

}  // namespace

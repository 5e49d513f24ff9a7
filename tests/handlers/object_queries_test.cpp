// The command handler's commands about objects and the object table, the
// mandatory check, relays, view commands and the numbers it does not handle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "platform/view_window.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Each test starts from a freshly started kernel with no probes of its own. The first AddProbe
// therefore gets id 0 and later ones count up, which is what the literal ids in the tests rely on.
class ObjectQueries : public HandlerFixture {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(ObjectQueries, TheMandatoryCheckAsksOnlyTheFields) {
  EXPECT_EQ(SendCommand(SENDER_SHELL, H_CMO(), CM_CHECKMANDATORY, 0, 0, 0), 1);  // no fields at all

  // Object 0 would refuse if it were asked, so the answer 1 below shows that its kind kept it out
  // of the check.
  AddProbe(TEXT, 0, Rect32{})->mandatoryFilled = 0;  // not a field: not asked
  AddProbe(FIELD, 1, Rect32{});
  EXPECT_EQ(SendCommand(SENDER_SHELL, H_CMO(), CM_CHECKMANDATORY, 0, 0, 0), 1);

  // Object 2 refuses and object 3 would accept. Object 3 is there to show that the check stops at
  // the first refusal, since it is missing from the journal below. Objects 1 and 2 lie on
  // different pages, so the page does not limit the check.
  AddProbe(FIELD, 2, Rect32{})->mandatoryFilled = 0;
  AddProbe(FIELD, 0, Rect32{});
  // The check that succeeded above has already asked object 1. Without clearing, its entry would
  // appear twice.
  Journal().clear();
  EXPECT_EQ(SendCommand(SENDER_SHELL, H_CMO(), CM_CHECKMANDATORY, 0, 0, 0), 0);
  EXPECT_EQ(JournalOfCommands({CM_CHECKMANDATORY}), (Lines{"obj1 173 0 from CMO", "obj2 173 0 from CMO"}));
}

TEST_F(ObjectQueries, GetCountAnswersTheQueuedCommandsBeforeTheTick) {
  for (int i = 0; i < 3; ++i) PostCommand(0, H_CMO(), CM_NOP, 0, 0, 0);
  // The first parameter selects what is counted: with 1 the three posted commands are reported,
  // with 0 the answer is 0 although they are still queued.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETCOUNT, 1, 0, 0), 3);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETCOUNT, 0, 0, 0), 0);
  kernel().Tick();
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETCOUNT, 1, 0, 0), 0);
}

TEST_F(ObjectQueries, QueriesOnIdsOutsideTheTableOrEmptySlotsAnswerTheirRefusal) {
  AddProbe(TEXT, 0, Rect32{10, 20, 30, 40});
  AddProbe(TEXT, 0, Rect32{});
  // The slot has to be nulled by hand straight after the delete, because the queries below look
  // into slot 1 and would otherwise find a dangling pointer.
  delete kernel().objects[1];
  kernel().objects[1] = nullptr;  // highestId stays 1, slot 1 is empty

  Rect32 rect{};
  // Pointers travel through the bus as plain Words. The handler writes into rect during the call,
  // so it can be read as soon as SendCommand returns.
  const Word r = reinterpret_cast<Word>(&rect);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETPOS, 0, r, 0), 1);
  EXPECT_EQ(rect.right, 30);  // the view rectangle at zoom 100
  // Three ways to miss: 1 is an empty slot within the range, 2 lies above highestId and -1 below
  // the table.
  for (Word id : {Word{1}, Word{2}, Word{-1}}) {
    EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETPOS, id, r, 0), -1) << id;
    EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETKIND, id, 0, 0), ID_NONE) << id;
    EXPECT_EQ(SendCommand(0, H_CMO(), CM_OBJECTEXISTS, id, 0, 0), 0) << id;
  }
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETKIND, 0, 0, 0), TEXT);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_OBJECTEXISTS, 0, 0, 0), 1);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_OBJECTEXISTS, kernel().maxObjects + 1, 0, 0), 0);

  // Outside 0..highestId: -1; an empty slot within it is left alone.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SETHIDDEN, 2, 1, 0), -1);
  // RC_DONE does not prove that an object was there: the empty slot gets the same answer as object
  // 0 on the next line.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SETHIDDEN, 1, 1, 0), RC_DONE);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SETHIDDEN, 0, 1, 0), RC_DONE);
  EXPECT_TRUE(Probe(0)->flags & OBJF_HIDDEN);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SETHIDDEN, 0, 0, 0), RC_DONE);
  EXPECT_FALSE(Probe(0)->flags & OBJF_HIDDEN);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_OFFSETOBJECT, -1, 5, 0), -1);
  // The second parameter shifts the object vertically: top 20 + 5 = 25, bottom 40 + 5 = 45.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_OFFSETOBJECT, 0, 5, 0), RC_DONE);
  EXPECT_EQ(Probe(0)->viewRect.top, 25);
  EXPECT_EQ(Probe(0)->viewRect.bottom, 45);

  // Unlike hiding, deleting refuses an empty slot with -1, and the highest id stays 1.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_DELETEOBJECT, 1, 0, 0), -1);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETMAXID, 0, 0, 0), 1);
}

TEST_F(ObjectQueries, FindByKindAndByYSearchFromTheFirstId) {
  AddProbe(TEXT, 0, Rect32{0, 100, 10, 110});   // 0
  AddProbe(FIELD, 1, Rect32{0, 100, 10, 110});  // 1, another page
  AddProbe(FIELD, 0, Rect32{0, 200, 10, 210}, OBJF_HIDDEN | OBJF_ENABLED);  // 2, hidden
  AddProbe(FIELD, 0, Rect32{0, 300, 10, 310});  // 3

  // The parameters are first id, kind and page. From id 0, object 0 has the wrong kind and object
  // 1 the wrong page, so 2 is found; being hidden does not exclude it here.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_FINDBYKIND, 0, FIELD, 0), 2);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_FINDBYKIND, 0, FIELD, 1), 1);
  // The first id is itself part of the search.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_FINDBYKIND, 3, FIELD, 0), 3);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_FINDBYKIND, 4, FIELD, 1), ID_NONE);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_FINDBYKIND, -1, FIELD, 1), ID_NONE);

  // The range is half open and compared with the top edge: 100 lies within 100 to 101.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_FINDBYY, 0, 100, 101), 0);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_FINDBYY, 1, 100, 400), 3);  // 1 is on page 1, 2 is hidden
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_FINDBYY, 0, 101, 300), ID_NONE);  // the upper bound is excluded
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_FINDBYY, -1, 0, 400), ID_NONE);
}

TEST_F(ObjectQueries, DeletingAnObjectDestructsItResetsTheMouseAndRepaints) {
  AddProbe(TEXT, 0, Rect32{});
  JournalHandlers();
  Journal().clear();
  view().Clear();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_DELETEOBJECT, 0, 0, 0), RC_DONE);
  // The order matters: the object gets its destruct command while it still exists, then the mouse
  // handler is reset, and the repaint is requested last.
  EXPECT_EQ(Journal(), (Lines{"CMO 19 0 from 0", "obj0 4 0 from CMO", "HMO 17 0 from CMO", "GMO 53 0 from CMO"}));
  EXPECT_EQ(kernel().Object(0), nullptr);
  const auto invalidated = view().CallsOf(ViewCall::Kind::Invalidate);
  ASSERT_EQ(invalidated.size(), 1u);
  EXPECT_TRUE(invalidated[0].erase);

  AddProbe(TEXT, 0, Rect32{});
  Journal().clear();
  // A second parameter of 1 deletes without sending the graphics handler anything.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_DELETEOBJECT, 0, 1, 0), RC_DONE);
  EXPECT_TRUE(JournalOf("GMO").empty());
}

TEST_F(ObjectQueries, AValueChangeIsRelayedToTheOtherObjectsOfItsKind) {
  AddProbe(FIELD, 0, Rect32{});
  AddProbe(TEXT, 0, Rect32{});
  AddProbe(FIELD, 1, Rect32{});
  std::string relayed;
  // The relay flag can only be observed from inside the receiver, as it is back to 0 once
  // SendCommand returns. The text arrives here as p2 although it was sent as the third parameter,
  // because the kind is dropped on the way.
  Probe(2)->onReceive = [&](Word cmd, Word, Word p2, Word) {
    if (cmd == CM_VALUECHANGED) relayed = std::to_string(kernel().relaying) + " " + reinterpret_cast<const char*>(p2);
  };
  const char* text = "neu";
  Journal().clear();

  // Sent by object 0 itself: every other field gets it, with the relay flag set.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_VALUECHANGED, FIELD, 42, reinterpret_cast<Word>(text)), RC_DONE);
  // Object 0 is skipped as the sender and object 1 for its kind. Object 2 is reached although it
  // lies on another page.
  EXPECT_EQ(JournalOfCommands({CM_VALUECHANGED}), (Lines{"obj2 59 42 from CMO"}));
  EXPECT_EQ(relayed, "1 neu");
  EXPECT_EQ(kernel().relaying, 0);
}

TEST_F(ObjectQueries, ActivationReachesEveryObjectAndInDesignModeTheEditor) {
  AddProbe(TEXT, 0, Rect32{});
  JournalHandlers();
  Journal().clear();
  kernel().Activate(1);
  // Design mode is switched on between the two activations, so the single EMO entry below belongs
  // to the second.
  kernel().designMode = 1;
  kernel().Activate(0);
  EXPECT_EQ(JournalOfCommands({CM_ACTIVATE}), (Lines{"CMO 64 0 from 0", "obj0 64 1 from CMO", "obj0 64 0 from CMO", "EMO 64 0 from CMO"}));
}

TEST_F(ObjectQueries, InsertSpaceMovesTheVisibleObjectsOfThePageFromAnEdgeDown) {
  AddProbe(TEXT, 0, Rect32{0, 50, 10, 60});
  AddProbe(TEXT, 0, Rect32{0, 100, 10, 110});
  AddProbe(TEXT, 0, Rect32{0, 120, 10, 130}, OBJF_HIDDEN);
  AddProbe(TEXT, 1, Rect32{0, 120, 10, 130});

  // Space of 25 is inserted at y = 100. Object 1 starts exactly on the edge and still moves, from
  // 100..110 to 125..135. Object 0 lies above the edge, object 2 is hidden and object 3 is on
  // another page, so they stay.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_INSERTSPACE, 25, 100, 0), RC_DONE);
  EXPECT_EQ(Probe(0)->pageRect.top, 50);
  EXPECT_EQ(Probe(1)->pageRect.top, 125);
  EXPECT_EQ(Probe(1)->pageRect.bottom, 135);
  EXPECT_EQ(Probe(2)->pageRect.top, 120);
  EXPECT_EQ(Probe(3)->pageRect.top, 120);
  EXPECT_EQ(JournalOf("obj1 49"), (Lines{"obj1 49 0 from EMO"}));
}

TEST_F(ObjectQueries, ViewCommandsFromFormDataPassThePointerGate) {
  // For these two view commands a nonzero value arriving from form data is refused, and nothing
  // reaches the view's queue.
  EXPECT_EQ(SendCommandFromData(0, H_CMO(), CM_POSTVIEWCMD, VCMD_CHOOSELIST, 0x1234, 0), ID_NONE);
  EXPECT_EQ(SendCommandFromData(0, H_CMO(), CM_POSTVIEWCMD, VCMD_SETUIFLAG, 0x1234, 0), ID_NONE);
  EXPECT_TRUE(view().Posted().empty());

  // The gate depends on the view command: 7 passes as a plain value for VCMD_PRINT, and CHOOSELIST
  // passes once its value is 0.
  EXPECT_EQ(SendCommandFromData(0, H_CMO(), CM_POSTVIEWCMD, VCMD_PRINT, 7, 0), RC_DONE);
  EXPECT_EQ(SendCommandFromData(0, H_CMO(), CM_POSTVIEWCMD, VCMD_CHOOSELIST, 0, 0), RC_DONE);
  const auto posted = view().Posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].cmd, VCMD_PRINT);
  EXPECT_EQ(posted[0].p1, 7);
  EXPECT_EQ(posted[1].cmd, VCMD_CHOOSELIST);
}

TEST_F(ObjectQueries, SmallQueriesAnswerTheKernelsWords) {
  char folderText[FOLDER_SIZE];
  // Only the buffer's address is sent, no length, so the caller must provide room for FOLDER_SIZE
  // characters.
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETCURDIR, 0, reinterpret_cast<Word>(folderText), 0), RC_DONE);
  EXPECT_STREQ(folderText, ".\\");
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_GETVIEWWND, 0, 0, 0), reinterpret_cast<Word>(&view()));
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_SETHOSTFLAG, 5, 0, 0), RC_DONE);
  EXPECT_EQ(kernel().hostFlag, 5);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_NOP, 0, 0, 0), RC_DONE);
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_EXEC_SKRIPT, 7, 0, 0), RC_DONE);

  AddProbe(TEXT, 0, Rect32{})->flags |= OBJF_MARK;
  EXPECT_EQ(SendCommand(0, H_CMO(), CM_CLEARMARKS, 0, 0, 0), RC_DONE);
  EXPECT_FALSE(Probe(0)->flags & OBJF_MARK);
}

TEST_F(ObjectQueries, NumbersTheHandlersDoNotHandleAreAnsweredUnknown) {
  // Besides 0 and 500 the list holds named commands, so having a constant does not mean that this
  // handler answers it.
  for (Word cmd : {Word{0}, CM_ACTION, CM_GETDATA, CM_RESET, CM_PAINT, CM_LBUTTONUP, Word{500}}) {
    EXPECT_EQ(SendCommand(0, H_CMO(), cmd, 0, 0, 0), RC_UNKNOWN) << cmd;
  }
  for (Word cmd : {Word{0}, CM_RESET, CM_LOADPAGE, Word{500}}) {
    EXPECT_EQ(SendCommand(0, H_GMO(), cmd, 0, 0, 0), RC_UNKNOWN) << cmd;
  }
}

}  // namespace

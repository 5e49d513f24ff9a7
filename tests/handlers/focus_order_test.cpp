// The focus order of CM_FOCUSNEXT and CM_FOCUSPREV.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/kernel.h"
#include "platform/view_window.h"
#include "tests/handlers/handler_fixture.h"

namespace {

// Objects of a case, one letter each, in id order:
//   F focusable, N enabled but refusing CM_CANFOCUS, H hidden, D not enabled,
//   P on page 1 (the current page is 0).
struct FocusCase {
  const char* what;
  const char* objects;
  Word sender;
  Word cmd;
  Word expected;  // the object that gets CM_TAKEFOCUS, or ID_NONE for none
};

void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.what; }

class FocusOrder : public HandlerFixture, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusOrder, TheNextCandidateGetsTheFocusPostedAndTheViewIsTold) {
  const FocusCase& c = GetParam();
  Start();
  for (const char* o = c.objects; *o != '\0'; ++o) {
    std::uint32_t flags = OBJF_ENABLED;
    if (*o == 'H') flags |= OBJF_HIDDEN;
    if (*o == 'D') flags = 0;
    ProbeObject* probe = AddProbe(TEXT, *o == 'P' ? 1 : 0, Rect32{0, 0, 10, 10}, flags);
    probe->canFocus = *o == 'N' ? 0 : 1;
  }
  view().Clear();

  EXPECT_EQ(SendCommand(c.sender, H_CMO(), c.cmd, 0, 0, 0), RC_DONE);
  const auto sent = view().CallsOf(ViewCall::Kind::Send);
  if (c.expected == ID_NONE) {
    EXPECT_EQ(kernel().queueCount, 0u) << c.what;
    EXPECT_TRUE(sent.empty()) << c.what;
    return;
  }
  ASSERT_EQ(kernel().queueCount, 1u) << c.what;
  CommandRec posted;
  PopCommand(&posted);
  EXPECT_EQ(posted.target, c.expected) << c.what;
  EXPECT_EQ(posted.cmd, CM_TAKEFOCUS) << c.what;
  EXPECT_EQ(posted.sender, H_CMO()) << c.what;
  ASSERT_EQ(sent.size(), 1u) << c.what;
  EXPECT_EQ(sent[0].id, VCMD_FOCUSCHANGED) << c.what;
  EXPECT_EQ(sent[0].param, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusOrder,
    ::testing::Values(
        FocusCase{"next from the last focusable object wraps to the first", "FFF", 2, CM_FOCUSNEXT, 0},
        FocusCase{"next goes to the following object", "FFF", 0, CM_FOCUSNEXT, 1},
        FocusCase{"next from the only focusable object goes back to it", "FNN", 0, CM_FOCUSNEXT, 0},
        FocusCase{"next sent by the shell starts the search at id 1", "FF", SENDER_SHELL, CM_FOCUSNEXT, 1},
        FocusCase{"next sent by the shell ends the search at id 0", "FN", SENDER_SHELL, CM_FOCUSNEXT, 0},
        FocusCase{"next passes over hidden, disabled, refusing objects and other pages", "FHDPNF", 0,
                  CM_FOCUSNEXT, 5},
        FocusCase{"prev goes to the object before", "FFF", 2, CM_FOCUSPREV, 1},
        FocusCase{"prev from the first object wraps to the last", "FFF", 0, CM_FOCUSPREV, 2},
        FocusCase{"prev from the only focusable object finds it once", "NFN", 1, CM_FOCUSPREV, 1},
        FocusCase{"prev sent by the shell searches down from the highest id", "FFN", SENDER_SHELL,
                  CM_FOCUSPREV, 1}));

// When no object can take the focus, nothing is posted unless the sender
// itself can take it: the shell, a handler or a refusing object gets none.
INSTANTIATE_TEST_SUITE_P(
    NoCandidatePostsNothingUnlessTheSenderIsFocusable, FocusOrder,
    ::testing::Values(
        FocusCase{"next from a refusing object with no other candidate", "NN", 1, CM_FOCUSNEXT, ID_NONE},
        FocusCase{"next from the shell when object 0 refuses", "N", SENDER_SHELL, CM_FOCUSNEXT, ID_NONE},
        FocusCase{"next from a handler", "NDH", 99001, CM_FOCUSNEXT, ID_NONE},
        FocusCase{"prev from a refusing object with no other candidate", "NN", 0, CM_FOCUSPREV, ID_NONE},
        FocusCase{"prev from the shell on an empty page", "PP", SENDER_SHELL, CM_FOCUSPREV, ID_NONE}));

}  // namespace

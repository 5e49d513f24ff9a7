// The combo field's drop-down: the left button's release asks the view for
// the list choice with a copy of the list, the view shows it through the
// list choice service, and the chosen value comes back to the field that
// asked, if it is still there and still asking.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "combo_fixture.h"
#include "kernel/object_constants.h"
#include "platform/global_memory.h"
#include "tests/support/probes.h"

namespace {

class ComboList : public ComboFixture {
 protected:
  // The list handles posted to the view and not yet delivered.
  std::vector<TextHandle> PostedLists() {
    std::vector<TextHandle> lists;
    for (const CommandRec& rec : view().Posted()) {
      if (rec.cmd == VCMD_CHOOSELIST) lists.push_back(static_cast<TextHandle>(rec.p1));
    }
    return lists;
  }
  static std::string TextOf(TextHandle h) {
    char buffer[256] = {};
    GlobToStr(buffer, h, 0, sizeof buffer);
    return buffer;
  }
  void Click(Word id) {
    Send(id, CM_MOUSE, MEV_LBUTTONDOWN, 0);
    Send(id, CM_MOUSE, MEV_LBUTTONUP, 0);
  }
};

TEST_F(ComboList, TheChosenEntrysValueBecomesTheText) {
  const Word id = Make(ComboSpec{});
  ViewRunsListChoice();
  popup.QueueItem("Hamburg");
  Click(id);
  EXPECT_EQ(kernel().listChoiceObject, id);
  Deliver();
  EXPECT_EQ(Text(id), "HH");
  const std::vector<ChoiceRequest> requests = popup.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Auswahl");
  EXPECT_EQ(requests[0].items, (std::vector<std::string>{"Berlin", "Hamburg", "Bremen"}));
  EXPECT_EQ(requests[0].owner, &view());
  const DrawRect anchor{100 - g_shared.scrollX, 50 - g_shared.scrollY, 300 - g_shared.scrollX,
                        68 - g_shared.scrollY};
  EXPECT_EQ(requests[0].anchor, anchor);
}

TEST_F(ComboList, AnEntryWithoutAValueGivesTheEmptyText) {
  ComboSpec desc;
  desc.text = "vorher";
  const Word id = Make(desc);
  ViewRunsListChoice();
  popup.QueueItem("Bremen");
  Click(id);
  Deliver();
  EXPECT_EQ(Text(id), "");
}

TEST_F(ComboList, OnlyTheReleaseOpensTheListAlsoWhenDisabled) {
  ComboSpec desc;
  desc.flags = 0;  // not enabled
  const Word id = Make(desc);
  Send(id, CM_MOUSE, MEV_LBUTTONDOWN, 0);
  EXPECT_TRUE(PostedLists().empty()) << "a press alone";
  Send(id, CM_MOUSE, MEV_LBUTTONUP, 0);
  EXPECT_EQ(PostedLists().size(), 1u);
  Deliver();  // nobody answers: the copy is freed all the same
}

TEST_F(ComboList, ThePostedListIsACopyOfItsOwnThatTheViewFrees) {
  const Word id = Make(ComboSpec{});
  ViewRunsListChoice();
  Click(id);
  const std::vector<TextHandle> posted = PostedLists();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(TextOf(posted[0]), "Berlin$B@Hamburg$HH@Bremen");
  // A script replaces the list (freeing the old one) before the view runs.
  Send(id, CM_ACTION, COMBO_ACTION_SETLIST, reinterpret_cast<Word>("Kiel$KI"));
  ASSERT_TRUE(GmIsValid(posted[0], HandleKind::Text));
  popup.QueueItem("Hamburg");
  Deliver();
  EXPECT_EQ(Text(id), "HH") << "the list as it was when the field was clicked";
  EXPECT_FALSE(GmIsValid(posted[0], HandleKind::Text)) << "the view freed the copy";
}

TEST_F(ComboList, AFieldDeletedBeforeTheViewRunsGetsNothing) {
  const Word id = Make(ComboSpec{});
  ViewRunsListChoice();
  Click(id);
  const std::vector<TextHandle> posted = PostedLists();
  ASSERT_EQ(posted.size(), 1u);
  // The form is cleared and a new combo field takes the same id.
  ReleaseObjectSlot(id);
  ComboSpec other;
  other.text = "neu";
  ASSERT_EQ(Make(other), id);
  popup.QueueIndex(0);
  Deliver();
  EXPECT_TRUE(popup.Requests().empty()) << "no list shown for a field that is gone";
  EXPECT_EQ(Text(id), "neu");
  EXPECT_FALSE(GmIsValid(posted[0], HandleKind::Text));
}

TEST_F(ComboList, AnotherObjectAtTheListChoiceIdGetsNothing) {
  const Word id = Make(ComboSpec{});
  ViewRunsListChoice();
  Click(id);
  ReleaseObjectSlot(id);
  constexpr int kRecorderKind = 28;
  RegisterObjectKind(kRecorderKind, [] { return static_cast<FormObjectC*>(new RecordingObject); });
  const Word recorder = CreateObject(kRecorderKind, 0);
  ASSERT_EQ(recorder, id);
  popup.QueueIndex(1);
  Deliver();
  EXPECT_TRUE(popup.Requests().empty());
  EXPECT_TRUE(CommandsOf(static_cast<RecordingObject*>(kernel().Object(recorder))->seen, CM_ACTION).empty());
  ReleaseObjectSlot(recorder);
  RegisterObjectKind(kRecorderKind, nullptr);
}

TEST_F(ComboList, OfTwoClicksBeforeTheViewRunsOnlyTheLastIsAnswered) {
  const Word a = Make(ComboSpec{});
  ComboSpec desc;
  desc.list = "Kiel$KI@Ulm$UL";
  const Word b = Make(desc);
  ViewRunsListChoice();
  Click(a);
  Click(b);
  EXPECT_EQ(kernel().listChoiceObject, b);
  popup.QueueIndex(1);
  Deliver();
  ASSERT_EQ(popup.Requests().size(), 1u);
  EXPECT_EQ(popup.Requests()[0].items, (std::vector<std::string>{"Kiel", "Ulm"}));
  EXPECT_EQ(Text(a), "");
  EXPECT_EQ(Text(b), "UL");
}

TEST_F(ComboList, ACancelledChoiceChangesNothingAndAnsweringTwiceIsRefused) {
  const Word id = Make(ComboSpec{});
  ViewRunsListChoice();
  Click(id);
  const TextHandle copy = PostedLists().at(0);
  popup.QueueCancel();
  Deliver();
  EXPECT_EQ(Text(id), "");
  EXPECT_EQ(static_cast<ComboFieldObjectC*>(kernel().Object(id))->PendingList(), 0u);
  // The same list delivered again (a stale or forged handle) is no request.
  popup.QueueIndex(0);
  EXPECT_EQ(RunComboListChoice(&view(), static_cast<Word>(copy)), 1);
  EXPECT_EQ(RunComboListChoice(&view(), 0x7FFFFFFF), 1);
  EXPECT_EQ(RunComboListChoice(&view(), -5), 1);
  EXPECT_EQ(popup.Requests().size(), 1u);
  EXPECT_EQ(Text(id), "");
}

// A list choice that deletes the asking field while it is open, as a form
// reload running from the event loop would.
class DeletingPopup : public ChoicePopup {
 public:
  std::function<void()> whileOpen;
  int Choose(const ChoiceRequest&) override {
    if (whileOpen) whileOpen();
    return 0;
  }
};

TEST_F(ComboList, AFieldDeletedWhileTheListIsOpenGetsNothing) {
  const Word id = Make(ComboSpec{});
  ViewRunsListChoice();
  DeletingPopup deleting;
  deleting.whileOpen = [&] {
    ReleaseObjectSlot(id);
    ComboSpec other;
    other.text = "neu";
    Make(other);
  };
  SetChoicePopup(&deleting);
  Click(id);
  Deliver();
  EXPECT_EQ(Text(id), "neu");
  SetChoicePopup(&popup);
}

TEST_F(ComboList, AFieldWithoutAListPostsNoHandle) {
  ComboSpec desc;
  desc.list = nullptr;
  const Word id = Make(desc);
  ViewRunsListChoice();
  Click(id);
  EXPECT_EQ(PostedLists(), std::vector<TextHandle>{0});
  Deliver();
  EXPECT_TRUE(popup.Requests().empty());
}

}  // namespace

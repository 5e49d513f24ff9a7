/*
 * Exercises a view without a window. Sent commands go straight to the command handler and bring
 * back its answer, while posted ones wait in a queue until DeliverPosted runs them in order. Calls
 * on the view are also recorded by kind, so a test can ask afterwards what was requested and with
 * which arguments.
 */
#include "platform/headless_view.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/draw_dc.h"

namespace {

TEST(HeadlessView, SentCommandsRunAtOncePostedOnesOnlyWhenDelivered) {
  HeadlessView view;
  std::vector<std::pair<int, Word>> ran;
  view.SetCommandHandler([&](int id, Word param) -> Word {
    // The handler notes each command in order and answers 1 only for VCMD_SETUIFLAG, which shows
    // that SendViewCommand passes the handler's own answer back.
    ran.emplace_back(id, param);
    return id == VCMD_SETUIFLAG ? 1 : 0;
  });
  EXPECT_EQ(view.SendViewCommand(VCMD_SETUIFLAG, 7), 1);
  EXPECT_TRUE(view.PostViewCommand(VCMD_PRINT, 0));
  EXPECT_TRUE(view.PostViewCommand(VCMD_OPENFORM, 3));
  // Only the sent command has run so far; the two posted ones are still queued.
  ASSERT_EQ(ran.size(), 1u);
  ASSERT_EQ(view.Posted().size(), 2u);
  EXPECT_EQ(view.Posted()[1].cmd, VCMD_OPENFORM);

  // The result is the number of commands run, oldest first.
  EXPECT_EQ(view.DeliverPosted(), 2);
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[1], std::make_pair(VCMD_PRINT, Word{0}));
  EXPECT_EQ(ran[2], std::make_pair(VCMD_OPENFORM, Word{3}));
  EXPECT_TRUE(view.Posted().empty());
  // Each delivered command leaves its own record; the sent one is not among them.
  EXPECT_EQ(view.CallsOf(ViewCall::Kind::Deliver).size(), 2u);
}

TEST(HeadlessView, CommandsPostedWhileDeliveringWaitForTheNextDelivery) {
  HeadlessView view;
  int runs = 0;
  view.SetCommandHandler([&](int id, Word) -> Word {
    ++runs;
    // Posting from inside the handler adds to the queue while it is being delivered.
    if (id == VCMD_SEND) view.PostViewCommand(VCMD_PAGECHANGED, 0);
    return 0;
  });
  view.PostViewCommand(VCMD_SEND, 0);
  // A delivery covers only what was queued when it began. If it also took the new command, this
  // would be 2, and a handler that keeps posting would never let it end.
  EXPECT_EQ(view.DeliverPosted(), 1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(view.DeliverPosted(), 1);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(view.DeliverPosted(), 0);
}

TEST(HeadlessView, PostingFromAWorkerThreadIsQueued) {
  HeadlessView view;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) view.PostViewCommand(VCMD_FOCUSCHANGED, i);
  });
  // The join comes before the queue is read, so all 100 posts are in it.
  worker.join();
  EXPECT_EQ(view.Posted().size(), 100u);
  EXPECT_EQ(view.DeliverPosted(), 100) << "without a handler they still run (answer 0)";
}

TEST(HeadlessView, RecordsRepaintsCaretCaptureAndClipboard) {
  HeadlessView view;
  int paints = 0;
  view.SetPaintHandler([&] { ++paints; });
  view.Invalidate(true);
  view.InvalidateRect(DrawRect{1, 2, 30, 40}, false);
  view.UpdateNow();
  // Two invalidations followed by one UpdateNow give a single paint.
  EXPECT_EQ(paints, 1);

  view.CreateCaret(0, 14);
  view.ShowCaret();
  view.SetCaretPos(12, 5);
  // This is a copy of the state at this moment, so the later checks ask the view again after each
  // change.
  HeadlessView::Caret caret = view.CaretState();
  EXPECT_TRUE(caret.exists);
  EXPECT_TRUE(caret.shown);
  EXPECT_EQ(caret.height, 14);
  EXPECT_EQ(caret.x, 12);
  view.HideCaret();
  EXPECT_FALSE(view.CaretState().shown);
  view.DestroyCaret();
  EXPECT_FALSE(view.CaretState().exists);

  view.SetCapture();
  EXPECT_TRUE(view.HasCapture());
  view.ReleaseCapture();
  EXPECT_FALSE(view.HasCapture());

  std::string text;
  // With nothing on the clipboard, both the question and the read answer false.
  EXPECT_FALSE(view.ClipboardHasText());
  EXPECT_FALSE(view.GetClipboardText(&text));
  // The bytes above 0x7F must come back unchanged. The literal is split because the "e" would
  // otherwise be read as another hex digit of \xDF.
  EXPECT_TRUE(view.SetClipboardText("Gr\xFC\xDF" "e \x80"));
  EXPECT_TRUE(view.GetClipboardText(&text));
  EXPECT_EQ(text, "Gr\xFC\xDF" "e \x80");

  // Invalidate and InvalidateRect are recorded as different kinds, so only the call with a
  // rectangle is found here.
  std::vector<ViewCall> rects = view.CallsOf(ViewCall::Kind::InvalidateRect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].rect, (DrawRect{1, 2, 30, 40}));
  EXPECT_FALSE(rects[0].erase);
  EXPECT_TRUE(view.CallsOf(ViewCall::Kind::Invalidate).at(0).erase);
  EXPECT_EQ(view.CallsOf(ViewCall::Kind::SetCaretPos).size(), 1u);
}

TEST(HeadlessView, DeviceContextComesFromTheFactoryOrIsARecordingOne) {
  HeadlessView view;
  // No factory is set yet, so the view supplies a context itself.
  EXPECT_NE(view.GetDc(), nullptr);
  int made = 0;
  view.SetDcFactory([&]() -> std::unique_ptr<Dc> {
    ++made;
    return nullptr;  // a factory that gives nothing still leaves the caller a context
  });
  EXPECT_NE(view.GetDc(), nullptr);
  EXPECT_EQ(made, 1);
  // Both requests are recorded, whether or not a factory was asked.
  EXPECT_EQ(view.CallsOf(ViewCall::Kind::GetDc).size(), 2u);
}

}  // namespace

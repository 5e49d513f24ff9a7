#include "platform/user_interface.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MessageBoxStyle, ButtonsDefaultAndCloseAnswersFollowTheStyleBits) {
  const struct {
    std::uint32_t style;
    std::vector<int> buttons;
    int defaultAnswer;
    int closeAnswer;
  } cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OK | MB_ICONSTOP, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY, IDRETRY},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
      {MB_OK | MB_DEFBUTTON3, {IDOK}, IDOK, IDOK},  // a default beyond the buttons: the first
      {0xE, {IDOK}, IDOK, IDOK},                     // an unknown button set from a script
  };
  // Closing a box answers Cancel where the set has that button, otherwise the default button:
  // MB_OKCANCEL closes as IDCANCEL, while MB_YESNO with MB_DEFBUTTON2 closes as IDNO.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(MessageBoxButtons(c.style), c.buttons);
    EXPECT_EQ(MessageBoxDefaultAnswer(c.style), c.defaultAnswer);
    EXPECT_EQ(MessageBoxCloseAnswer(c.style), c.closeAnswer);
  }
}

TEST(RecordingUi, AnswersFromTheQueueThenTheDefaultButton) {
  RecordingUi ui;
  ui.QueueAnswer(IDNO);
  ui.QueueAnswer(IDCANCEL);
  EXPECT_EQ(ui.MessageBox(nullptr, "a", "A", MB_YESNO), IDNO);
  EXPECT_EQ(ui.MessageBox(nullptr, "b", "B", MB_YESNOCANCEL), IDCANCEL);
  // The two queued answers are used up here, so the style decides: the second button of MB_YESNO
  // is IDNO. A default set on the recorder then outranks the style, which is why the next box
  // answers IDYES.
  EXPECT_EQ(ui.MessageBox(nullptr, "c", "C", MB_YESNO | MB_DEFBUTTON2), IDNO);
  ui.SetDefaultAnswer(IDYES);
  EXPECT_EQ(ui.MessageBox(nullptr, "d", "D", MB_YESNO | MB_DEFBUTTON2), IDYES);

  std::vector<UiCall> boxes = ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, "a");
  EXPECT_EQ(boxes[0].caption, "A");
  EXPECT_EQ(boxes[0].style, MB_YESNO);
  EXPECT_EQ(boxes[0].answer, IDNO);
  EXPECT_EQ(boxes[3].answer, IDYES);
}

TEST(RecordingUi, KeepsWindows1252TextsByteForByte) {
  RecordingUi ui;
  ui.MessageBox(nullptr, "Übertragungsfehler \x80", "Achtung", MB_OK | MB_ICONEXCLAMATION);
  // The literal is split after \xDC because the following "be" are hex digits and would be read as
  // part of the escape.
  EXPECT_EQ(ui.MessageBoxes().at(0).text, "\xDC" "bertragungsfehler \x80");
}

TEST(RecordingUi, RecordsBeepsCursorsAndNestedWaitCursor) {
  RecordingUi ui;
  ui.Beep(440, 100);
  ui.MessageBeep(0);
  ui.SetWaitCursor(true);
  ui.SetWaitCursor(true);
  EXPECT_EQ(ui.WaitDepth(), 2);
  ui.SetWaitCursor(false);
  ui.SetWaitCursor(false);
  ui.SetWaitCursor(false);  // one off too many does not go below zero
  EXPECT_EQ(ui.WaitDepth(), 0);
  CursorId hand = ui.LoadCursor("cursor7");
  EXPECT_GE(hand, CURSOR_FIRST_LOADED);
  EXPECT_NE(ui.LoadCursor("cursor2"), hand);
  EXPECT_EQ(ui.LoadCursor(""), CURSOR_NONE);
  EXPECT_EQ(ui.SetCursor(hand), CURSOR_ARROW);
  EXPECT_EQ(ui.SetCursor(CURSOR_IBEAM), hand);
  EXPECT_EQ(ui.CurrentCursor(), CURSOR_IBEAM);

  std::vector<UiCall> calls = ui.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, UiCall::Kind::Beep);
  EXPECT_EQ(calls[0].a, 440);
  EXPECT_EQ(calls[0].b, 100);
  EXPECT_EQ(calls[1].kind, UiCall::Kind::MessageBeep);
  // Each call is recorded, including the surplus one that left the depth at 0: two on and three
  // off make 5.
  EXPECT_EQ(ui.CountOf(UiCall::Kind::WaitCursor), 5u);
  ui.Clear();
  EXPECT_TRUE(ui.Calls().empty());
}

TEST(RecordingUi, WorkerThreadsGetScriptedAnswersInOrder) {
  RecordingUi ui;
  for (int i = 0; i < 100; ++i) ui.QueueAnswer(i % 2 ? IDYES : IDNO);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&ui] {
      for (int i = 0; i < 25; ++i) ui.MessageBox(nullptr, "t", "T", MB_YESNO);
    });
  }
  for (auto& th : threads) th.join();
  std::vector<UiCall> boxes = ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 100u);
  // Which thread gets which answer is open, but the recorded order must match the queue order.
  // That holds only if taking an answer and storing the box happen as one step.
  for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].answer, i % 2 ? IDYES : IDNO) << i;
}

TEST(CurrentUi, InstalledImplementationIsUsedAndThePreviousOneComesBack) {
  RecordingUi mine;
  UserInterface* previous = SetUi(&mine);
  ASSERT_NE(previous, nullptr);
  mine.QueueAnswer(IDCANCEL);
  EXPECT_EQ(Ui().MessageBox(nullptr, "x", "y", MB_OKCANCEL), IDCANCEL);
  // SetUi hands back the implementation it replaces. The recorder lives on this stack frame, so it
  // must be uninstalled before the test returns.
  EXPECT_EQ(SetUi(previous), &mine);
  EXPECT_EQ(&Ui(), previous);
  EXPECT_EQ(mine.MessageBoxes().size(), 1u);
}

}  // namespace

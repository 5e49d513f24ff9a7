// The timer handler: adding, counting, firing, removing.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/timer_handler.h"
#include "tests/kernel/kernel_test_helpers.h"

namespace {

// Drives the timer handler by commands and kernel ticks. A timer is added by StartTimer or by a
// raw CM_ADDTIMER record, counts down while the view is active, and its command reaches the target
// one tick after it expires. FiringTicks runs the ticks and notes when a command arrived; Count
// and Kill ask the handler about its table. The constructor starts and activates the view, and a
// test that restarts the kernel has to do both again before timers count.
class TimerTest : public KernelBusFixture {
 protected:
  TimerTest() {
    StartView();
    kernel().Activate(1);
  }
  Word Count() { return SendCommand(0, H_TMO(), CM_GETCOUNT, 1, 0, 0); }
  Word Kill(Word target) { return SendCommand(0, H_TMO(), CM_KILLTIMERS, target, 0, 0); }
  // The ticks (1-based) at which `object` received cmd, over `ticks` ticks.
  std::vector<int> FiringTicks(RecordingObject* object, Word cmd, int ticks) {
    std::vector<int> at;
    for (int t = 1; t <= ticks; ++t) {
      // Comparing the count before and after a tick notes the tick once, even if several such
      // commands arrive in it. Numbering starts at 1 in each call.
      const std::size_t before = CommandsOf(object->seen, cmd).size();
      kernel().Tick();
      if (CommandsOf(object->seen, cmd).size() > before) at.push_back(t);
    }
    return at;
  }
};

TEST_F(TimerTest, AOneShotTimerExpiringAtTickNIsDeliveredAtTickNPlus1AndDisappears) {
  RecordingObject* clock = PlaceObject(5);
  Word sender = 0;
  clock->reply = [&sender](const SeenCommand&) {
    // The sender is read while the command is being handled, because the Count call later sends a
    // command of its own.
    sender = g_kernel->lastSender;
    return RC_DONE;
  };
  ASSERT_EQ(StartTimer(5, 3, 0, CM_TIMER, 42), 1);
  EXPECT_EQ(Count(), 1);
  // Three ticks expire it and the fourth delivers it; the two further ticks show that it does not
  // fire again.
  EXPECT_EQ(FiringTicks(clock, CM_TIMER, 6), std::vector<int>{4});
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(CommandsOf(clock->seen, CM_TIMER)[0], (SeenCommand{5, CM_TIMER, 42, 0, 0}));
  EXPECT_EQ(sender, H_TMO());
}

TEST_F(TimerTest, ARepeatingTimerReloadsAndATimerOf0TicksNeverFires) {
  RecordingObject* object = PlaceObject(1);
  StartTimer(1, 2, 1, 600, 0);
  StartTimer(1, 0, 1, 601, 0);
  StartTimer(1, 1, 1, 602, 0);
  // The timer expires at ticks 2, 4 and 6, and each delivery follows one tick later.
  const std::vector<int> every2 = {3, 5, 7};
  EXPECT_EQ(FiringTicks(object, 600, 7), every2);
  EXPECT_TRUE(CommandsOf(object->seen, 601).empty());
  EXPECT_EQ(CommandsOf(object->seen, 602).size(), 6u);  // every tick from the second on
  // The timer of 0 ticks never fires but still keeps its place in the table.
  EXPECT_EQ(Count(), 3);
}

TEST_F(TimerTest, NothingCountsBeforeActivateOrWhilePausedOrInDesignMode) {
  // The restart drops the activation made by the constructor.
  RestartKernel("");
  StartView();
  RecordingObject* object = PlaceObject(1);
  StartTimer(1, 1, 1, 600, 0);
  kernel().Tick();
  kernel().Tick();
  EXPECT_TRUE(object->seen.empty());  // the view was never activated

  kernel().Activate(1);
  SendCommand(0, H_TMO(), CM_LOCK, 1, 0, 0);
  kernel().Tick();
  kernel().Tick();
  EXPECT_TRUE(object->seen.empty());
  SendCommand(0, H_TMO(), CM_LOCK, 0, 0, 0);
  kernel().designMode = 1;
  kernel().Tick();
  EXPECT_TRUE(object->seen.empty());
  kernel().designMode = 0;
  kernel().Tick();
  kernel().Tick();
  // A timer of 1 tick needs one counted tick to expire and one to deliver. Had the design-mode
  // tick counted, its command would have arrived in the first of the last two ticks and the total
  // would be 2.
  EXPECT_EQ(CommandsOf(object->seen, 600).size(), 1u);
}

TEST_F(TimerTest, KillTimersRemovesTheFirstTimerOfTheTargetOnePerCommand) {
  RecordingObject* object = PlaceObject(3);
  StartTimer(3, 1, 1, 600, 0);
  StartTimer(4, 1, 1, 601, 0);
  StartTimer(3, 1, 1, 602, 0);
  EXPECT_EQ(Kill(3), 1);
  kernel().Tick();
  kernel().Tick();
  EXPECT_TRUE(CommandsOf(object->seen, 600).empty());  // the first added went
  EXPECT_FALSE(CommandsOf(object->seen, 602).empty());
  EXPECT_EQ(Kill(3), 1);
  EXPECT_EQ(Kill(3), 0);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Kill(4), 1);
  EXPECT_EQ(Kill(4), 0);  // no timers at all
}

TEST_F(TimerTest, ATimerOfObject65535IsAnOrdinaryTimerNotASpentMark) {
  // The limit of 100000 leaves room for an object in slot 65535.
  RestartKernel("MAXOBJECTS=100000\r\n");
  StartView();
  kernel().Activate(1);
  RecordingObject* object = PlaceObject(65535);
  StartTimer(65535, 1, 1, 600, 0);
  StartTimer(7, 5, 0, 601, 0);
  for (int t = 0; t < 4; ++t) kernel().Tick();
  // Over four ticks the deliveries come at 2, 3 and 4. The one-shot timer of 5 ticks is still
  // counting, so both remain in the table.
  EXPECT_EQ(CommandsOf(object->seen, 600).size(), 3u);  // keeps firing
  EXPECT_EQ(Count(), 2);
  // CM_KILLTIMERS(65535) removes one timer of that target, like any other.
  EXPECT_EQ(Kill(65535), 1);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Kill(65535), 0);
  EXPECT_EQ(Count(), 1);
}

TEST_F(TimerTest, ATimerRecordOfSixWordsIsReadWithoutTouchingTheBytesBehindIt) {
  // An agent passes the six 32-bit words of its own record, nothing more; the
  // buffer has exactly that size, so a read past it is seen by the sanitizer.
  RecordingObject* object = PlaceObject(2);
  auto words = std::make_unique<std::int32_t[]>(6);
  // The words are repeat, ticks, remaining, target, command and parameter. Were the 99 used as the
  // remaining count, nothing would arrive within the four ticks below.
  const std::int32_t record[6] = {0, 2, 99, 2, 600, 17};  // one-shot, 2 ticks, remaining ignored
  std::copy(record, record + 6, words.get());
  EXPECT_EQ(SendCommand(2, H_TMO(), CM_ADDTIMER, 0, reinterpret_cast<Word>(words.get()), 0), 1);
  EXPECT_EQ(FiringTicks(object, 600, 4), std::vector<int>{3});
  EXPECT_EQ(CommandsOf(object->seen, 600)[0], (SeenCommand{2, 600, 17, 0, 0}));
  EXPECT_EQ(Count(), 0);
}

TEST_F(TimerTest, The41stTimerIsRefusedWithSystemTimerStackOverflow) {
  // No objects are placed for these targets: a timer can be added without one.
  for (int i = 0; i < TIMER_MAX; ++i) ASSERT_EQ(StartTimer(i, 10, 1, 600, 0), 1);
  EXPECT_TRUE(PanicTexts().empty());
  EXPECT_EQ(StartTimer(99, 10, 1, 600, 0), 0);
  EXPECT_EQ(PanicTexts(), std::vector<std::string>{"System Timer stack overflow"});
  // The refused timer leaves the full table as it was.
  EXPECT_EQ(Count(), TIMER_MAX);
}

TEST_F(TimerTest, ResetClearsTheTableAndOtherNumbersAreUnknown) {
  StartTimer(1, 10, 1, 600, 0);
  EXPECT_EQ(SendCommand(0, H_TMO(), CM_RESET, 0, 0, 0), RC_HANDLED);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(SendCommand(0, H_TMO(), CM_GETCOUNT, 0, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, H_TMO(), CM_ADDTIMER, 0, 0, 0), 0);  // no record
  EXPECT_EQ(SendCommand(0, H_TMO(), CM_TIMER, 0, 0, 0), RC_UNKNOWN);
  EXPECT_EQ(SendCommand(0, H_TMO(), 200, 0, 0, 0), RC_UNKNOWN);
}

}  // namespace

/*
 * Checks a manual clock that stands still until told to move, and a system clock compared against
 * the C library. The manual one is tested for converting stamps to calendar fields and back, for
 * moving seconds and a millisecond tick, and for a UTC offset. The clock in use is shared state
 * behind CurrentClock(), so the last test puts the previous one back.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

TEST(ManualClock, LocalTimeAndStampsAgreeAcrossKnownDates) {
  const struct {
    // Months count from 1, weekdays from Sunday as 0, year days from 0: 29 February 2000 is a
    // Tuesday (2) and day 31 + 28 = 59.
    std::int64_t stamp;
    int year, month, day, hour, minute, second, weekday, yearDay;
  } cases[] = {
      {0, 1970, 1, 1, 0, 0, 0, 4, 0},
      {951782400, 2000, 2, 29, 0, 0, 0, 2, 59},           // leap day of a century leap year
      {1709251199, 2024, 2, 29, 23, 59, 59, 4, 59},
      {4133980799, 2100, 12, 31, 23, 59, 59, 5, 364},     // beyond 32 bits
      {-1, 1969, 12, 31, 23, 59, 59, 3, 364},             // before 1970
  };
  ManualClock clock;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    LocalTime t = clock.ToLocal(c.stamp);
    EXPECT_EQ(t.year, c.year);
    EXPECT_EQ(t.month, c.month);
    EXPECT_EQ(t.day, c.day);
    EXPECT_EQ(t.hour, c.hour);
    EXPECT_EQ(t.minute, c.minute);
    EXPECT_EQ(t.second, c.second);
    EXPECT_EQ(t.weekday, c.weekday);
    EXPECT_EQ(t.yearDay, c.yearDay);
    EXPECT_EQ(clock.FromLocal(t), c.stamp);
  }
}

TEST(ManualClock, StandsStillUntilSetOrAdvanced) {
  ManualClock clock;
  clock.SetLocal(2024, 3, 1, 12, 0, 0);
  std::int64_t start = clock.Now();
  EXPECT_EQ(clock.Now(), start);
  LocalTime t = clock.LocalNow();
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.hour, 12);

  std::uint64_t tick = clock.TickMs();
  clock.Advance(1500);
  EXPECT_EQ(clock.TickMs(), tick + 1500);
  // Now() counts whole seconds, so 1500 ms add one; the remaining 500 ms are kept and complete the
  // next second below.
  EXPECT_EQ(clock.Now(), start + 1);
  clock.Advance(500);
  EXPECT_EQ(clock.Now(), start + 2);

  clock.Set(0);
  EXPECT_EQ(clock.Now(), 0);
  EXPECT_EQ(clock.TickMs(), tick + 2000) << "setting the date does not move the tick";
}

TEST(ManualClock, UtcOffsetShiftsTheLocalTimeOnly) {
  ManualClock clock;
  clock.SetUtcOffset(3600);
  clock.SetLocal(2024, 6, 1, 0, 30, 0);
  EXPECT_EQ(clock.LocalNow().hour, 0);
  EXPECT_EQ(clock.ToLocal(clock.Now() - 3600).hour, 23);  // an hour earlier is the day before
  // 00:30 local at one hour ahead is 23:30 UTC of 31 May.
  EXPECT_EQ(clock.Now() % 86400, 23 * 3600 + 30 * 60);     // 23:30 UTC
}

TEST(SystemClock, FollowsTheCLibraryAndTicksForward) {
  SystemClock clock;
  std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  std::int64_t now = clock.Now();
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 5);
  LocalTime t = clock.ToLocal(now);
  EXPECT_EQ(clock.FromLocal(t), now);
  std::uint64_t a = clock.TickMs();
  EXPECT_GE(clock.TickMs(), a);
}

TEST(CurrentClock, InstalledManualClockIsUsedUntilRemoved) {
  ManualClock manual;
  manual.Set(1000);
  Clock* previous = SetClock(&manual);
  EXPECT_EQ(CurrentClock().Now(), 1000);
  // Restored before manual leaves scope, or the current clock would be a destroyed object.
  EXPECT_EQ(SetClock(previous), &manual);
  EXPECT_NE(CurrentClock().Now(), 1000);
}

}  // namespace

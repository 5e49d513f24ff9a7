#include "foundation/calendar.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation_fixture.h"

namespace {

CalDate Date(int day, int month, int year, int hour = 0, int minute = 0, int second = 0) {
  CalDate date;
  date.day = day;
  date.month = month;
  date.year = year;
  date.hour = hour;
  date.minute = minute;
  date.second = second;
  return date;
}

TEST(CalendarTest, LeapYearsFollowTheGregorianRule) {
  EXPECT_EQ(CalIsLeapYear(1900), 0);
  EXPECT_EQ(CalIsLeapYear(2000), 1);
  EXPECT_EQ(CalIsLeapYear(2004), 1);
  EXPECT_EQ(CalIsLeapYear(2100), 0);
  EXPECT_EQ(CalIsLeapYear(2001), 0);
}

TEST(CalendarTest, ValidityHonoursMonthLengthsAndTheYearRange) {
  struct ValidCase {
    CalDate date;
    int valid;
  };
  const ValidCase cases[] = {
      {Date(29, 2, 2001), 0}, {Date(29, 2, 2000), 1}, {Date(31, 4, 2020), 0}, {Date(31, 12, 3000), 1},
      {Date(1, 1, 3001), 0},  {Date(1, 1, 0), 1},     {Date(0, 1, 2020), 0},  {Date(1, 13, 2020), 0},
      {Date(1, 0, 2020), 0},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.date.day) + "." + std::to_string(c.date.month) + "." +
                 std::to_string(c.date.year));
    EXPECT_EQ(CalIsValid(c.date), c.valid);
  }
}

TEST(CalendarTest, TimeStampsAreSixtyFourBitAndCarryTheSevenHours) {
  struct StampCase {
    CalDate date;
    std::int32_t dayOfYear;
    std::int32_t dayNumber;
    std::int64_t stamp;
  };
  const StampCase cases[] = {
      {Date(1, 1, 1970), 1, 719162, 25200},
      {Date(1, 1, 1), 1, 0, -62135596800LL + 25200},
      {Date(31, 12, 2100, 23, 59, 59), 365, 767008, 4134005999LL},  // beyond the signed 32-bit range
      {Date(1, 3, 2000), 61, 730179, 951868800LL + 25200},
      {Date(7, 2, 2106, 6, 28, 16), 38, 768872, 4294967296LL + 25200},  // beyond the unsigned one
  };
  for (const StampCase& c : cases) {
    SCOPED_TRACE(c.dayNumber);
    CalDate date = c.date;
    EXPECT_EQ(CalTimeStamp(date), c.stamp);
    EXPECT_EQ(date.timeStamp, c.stamp);
    EXPECT_EQ(date.dayNumber, c.dayNumber);
    EXPECT_EQ(date.dayOfYear, c.dayOfYear);
  }
}

TEST(CalendarTest, OutOfRangeMonthNeverIndexesTheMonthTable) {
  CalDate late = Date(5, 13, 2021);
  EXPECT_EQ(CalDayOfYear(late), 365 + 5);
  CalDate early = Date(5, -3, 2021);
  EXPECT_EQ(CalDayOfYear(early), 5);
  EXPECT_STREQ(CalMonthName(0), "");
  EXPECT_STREQ(CalMonthName(13), "");
  EXPECT_STREQ(CalMonthName(-100000), "");
  EXPECT_EQ(CalMonthLength(13, 2020), 0);
}

TEST(CalendarTest, MonthNamesAreGerman) {
  EXPECT_STREQ(CalMonthName(1), "Januar");
  EXPECT_STREQ(CalMonthName(3), "M\xe4rz");
  EXPECT_STREQ(CalMonthName(12), "Dezember");
}

TEST(CalendarTest, ParseReadsGermanDates) {
  struct ParseCase {
    const char* text;
    int mode;
    int result;
    int day, month, year;
  };
  const ParseCase cases[] = {
      {"1.2.05", 2, 1, 1, 2, 2005},   {"1.2.95", 2, 1, 1, 2, 1995},  {"1.2.1995", 2, 1, 1, 2, 1995},
      {"31.2.2001", 2, 1, 31, 2, 2001}, {"1.13.2001", 2, 0, 1, 13, 2001}, {"32.1.2001", 3, 0, 32, 1, 2001},
      {"1.2.2501", 2, 0, 1, 2, 2501}, {"1.2.", 0, 0, 1, 2, 2000},    {"1.2.9", 2, 1, 1, 2, 2009},
      {"1.2.10", 2, 1, 1, 2, 1910},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    CalDate date = Date(9, 9, 1999, 1, 2, 3);
    EXPECT_EQ(CalParse(date, c.text, c.mode), c.result);
    EXPECT_EQ(date.day, c.day);
    EXPECT_EQ(date.month, c.month);
    EXPECT_EQ(date.year, c.year);
    EXPECT_EQ(date.hour, 1);  // the time is kept
  }
  CalDate untouched = Date(9, 9, 1999);
  EXPECT_EQ(CalParse(untouched, "1.2005", 2), 0);  // one dot only
  EXPECT_EQ(untouched.day, 9);
  EXPECT_EQ(CountDots("1.2.3."), 3);
}

using CalendarClockTest = FoundationTest;

TEST_F(CalendarClockTest, NowTakesTheClocksLocalTimeAndSeconds) {
  platform().clock.SetUtcOffset(3600);
  platform().clock.SetLocal(2024, 2, 29, 23, 30, 15);
  CalDate date;
  date.dayNumber = 17;
  CalNow(date);
  EXPECT_EQ(date.day, 29);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.hour, 23);
  EXPECT_EQ(date.minute, 30);
  EXPECT_EQ(date.second, 15);
  EXPECT_EQ(date.timeStamp, platform().clock.Now());
  EXPECT_EQ(date.dayNumber, 17);
}

}  // namespace

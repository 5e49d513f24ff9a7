#pragma once
// The calendar value: a German-style date and time with the derived day of
// the year, day number and time stamp. The derived fields are filled only by
// the functions that compute them.
#include <cstdint>

struct CalDate {
  std::int32_t day = 0;        // 1 to 31
  std::int32_t month = 0;      // 1 to 12
  std::int32_t year = 0;       // four digits
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t dayOfYear = 0;  // 1 for 1 January
  std::int32_t dayNumber = 0;  // days since 1.1.0001 (that day 0), proleptic Gregorian
  std::int64_t timeStamp = 0;  // seconds, see CalTimeStamp
};

inline constexpr std::int32_t CAL_DAYNUMBER_1970 = 719162;
// Every time stamp carries these 7 hours, also in comparisons with the present.
inline constexpr std::int64_t CAL_STAMP_OFFSET = 25200;

int CalIsLeapYear(std::int32_t year);  // 1/0
// Days of the month (1 to 12) in that year; 0 for a month out of range.
int CalMonthLength(std::int32_t month, std::int32_t year);
// 1 when year 0..3000, month 1..12, day 1..the month's length.
int CalIsValid(const CalDate& date);
// Day plus the lengths of the months before (months beyond 1..12 are clamped
// to that range, never used as an index); also stored.
std::int32_t CalDayOfYear(CalDate& date);
// y*365 + y/4 - y/100 + y/400 + dayOfYear - 1 with y = year - 1; also stores
// the day of year.
std::int32_t CalDayNumber(CalDate& date);
// (dayNumber - 719162) * 86400 + h*3600 + m*60 + s + 25200, 64-bit; also
// stores the day of year and day number.
std::int64_t CalTimeStamp(CalDate& date);
// Present local time into day..second; timeStamp := the clock's seconds
// since 1970 (without the offset); day of year and day number are kept.
void CalNow(CalDate& date);
// The German month name; "" for a month out of 1..12.
const char* CalMonthName(std::int32_t month);
// Reads "day.month.year" (atoi of each dot-separated field). Modes 2 and 3
// first require exactly two dots. Years below 10 get 2000, 10..99 get 1900
// added. 1 when the third field exists and 1<=year<=2500, 1<=month<=12,
// 1<=day<=31; the fields keep what was read either way; the time is kept.
int CalParse(CalDate& date, const char* text, int mode);
// The number of '.' characters.
int CountDots(const char* text);

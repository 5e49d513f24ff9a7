/*
 * Computes with Gregorian dates held in a CalDate and converts them from text and from the clock.
 * The derived values build on each other: CalTimeStamp calls CalDayNumber, which calls
 * CalDayOfYear, and each stores its result in the date passed in. They do not check the date
 * first, so callers that need a real date use CalIsValid. Nothing recomputes the derived fields
 * when day, month or year change later.
 */
#include "foundation/calendar.h"

#include "foundation/text_helpers.h"
#include "platform/clock.h"

namespace {

// February has its common-year length here; CalMonthLength adds the leap day.
constexpr int MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr const char* MONTH_NAMES[12] = {"Januar", "Februar", "März",     "April",
                                         "Mai",    "Juni",    "Juli",     "August",
                                         "September", "Oktober", "November", "Dezember"};

}  // namespace

int CalIsLeapYear(std::int32_t year) {
  // 2024 and 2000 are leap years, 1900 is not.
  return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0;
}

int CalMonthLength(std::int32_t month, std::int32_t year) {
  if (month < 1 || month > 12) return 0;
  return MONTH_DAYS[month - 1] + (month == 2 ? CalIsLeapYear(year) : 0);
}

int CalIsValid(const CalDate& date) {
  if (date.year < 0 || date.year > 3000 || date.month < 1 || date.month > 12) return 0;
  return date.day >= 1 && date.day <= CalMonthLength(date.month, date.year) ? 1 : 0;
}

std::int32_t CalDayOfYear(CalDate& date) {
  // Month 0 counts no months and month 13 counts all twelve. For 1 March 2024 two months are
  // added: 1 + 31 + 29 = 61.
  const std::int32_t monthsBefore = date.month < 1 ? 0 : (date.month > 12 ? 12 : date.month - 1);
  std::int32_t days = date.day;
  for (std::int32_t m = 1; m <= monthsBefore; ++m) days += CalMonthLength(m, date.year);
  date.dayOfYear = days;
  return days;
}

std::int32_t CalDayNumber(CalDate& date) {
  // Counts the complete years before the date, in 64 bits so that the product cannot overflow. For
  // 1.1.1970, y is 1969: 718685 + 492 - 19 + 4 + 1 - 1 = 719162, which is CAL_DAYNUMBER_1970.
  const std::int64_t y = static_cast<std::int64_t>(date.year) - 1;
  const std::int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + CalDayOfYear(date) - 1;
  date.dayNumber = static_cast<std::int32_t>(n);
  return date.dayNumber;
}

std::int64_t CalTimeStamp(CalDate& date) {
  // Midnight of 1.1.1970 has 0 days here and so gets the stamp 25200, the offset alone.
  const std::int64_t days = static_cast<std::int64_t>(CalDayNumber(date)) - CAL_DAYNUMBER_1970;
  date.timeStamp = days * 86400 + static_cast<std::int64_t>(date.hour) * 3600 +
                   static_cast<std::int64_t>(date.minute) * 60 + date.second + CAL_STAMP_OFFSET;
  return date.timeStamp;
}

void CalNow(CalDate& date) {
  Clock& clock = CurrentClock();
  const std::int64_t now = clock.Now();
  const LocalTime t = clock.ToLocal(now);
  date.day = t.day;
  date.month = t.month;
  date.year = t.year;
  date.hour = t.hour;
  date.minute = t.minute;
  date.second = t.second;
  date.timeStamp = now;
}

const char* CalMonthName(std::int32_t month) {
  return month >= 1 && month <= 12 ? MONTH_NAMES[month - 1] : "";
}

int CalParse(CalDate& date, const char* text, int mode) {
  if (text == nullptr) return 0;
  if ((mode == 2 || mode == 3) && CountDots(text) != 2) return 0;
  char field[64];
  GetField(field, sizeof field, text, 0, '.');
  date.day = ParseDecimal(field);
  GetField(field, sizeof field, text, 1, '.');
  date.month = ParseDecimal(field);
  const int third = GetField(field, sizeof field, text, 2, '.');
  date.year = ParseDecimal(field);
  // "5.3.7" becomes 2007 and "5.3.24" becomes 1924, while a year from 100 on is kept as read.
  if (date.year < 10) {
    date.year += 2000;
  } else if (date.year < 100) {
    date.year += 1900;
  }
  return third && date.year >= 1 && date.year <= 2500 && date.month >= 1 && date.month <= 12 &&
                 date.day >= 1 && date.day <= 31
             ? 1
             : 0;
}

int CountDots(const char* text) {
  int dots = 0;
  for (const char* p = text; p && *p; ++p) dots += *p == '.';
  return dots;
}

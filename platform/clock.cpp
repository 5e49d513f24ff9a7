/*
 * Supplies calendar time, local time and a tick, from the system or from a clock that moves only
 * on request. ManualClock does its own calendar arithmetic in UTC plus an offset, so the machine's
 * time zone has no part in it; SystemClock relies on the C library and uses that arithmetic only
 * as a fallback. Both directions count days from 1970-01-01 and must stay exact inverses.
 * CurrentClock hands out the installed clock or the system one.
 */
#include "platform/clock.h"

#include <ctime>

namespace {

LocalTime FromTm(const std::tm& tm) {
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.weekday = tm.tm_wday;
  t.yearDay = tm.tm_yday;
  return t;
}

// Floor division, so that stamps before 1970 fall on the right day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // C++ division rounds towards zero, so -1 / 86400 is 0; the correction makes it -1, and UtcOf
  // then gets second 86399 of 1969-12-31.
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month may be any
// integer; it carries into the year).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Month 13 of 2023 becomes month 1 of 2024, and month 0 becomes month 12 of the year before.
  y += FloorDiv(m - 1, 12);
  m = (m - 1) - FloorDiv(m - 1, 12) * 12 + 1;
  // Years are counted from March, so the leap day falls at the end and the month formula needs no
  // leap case. January and February therefore belong to the year before.
  y -= m <= 2 ? 1 : 0;
  std::int64_t era = FloorDiv(y, 400);
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and
  // doe 135080; 4 * 146097 + 135080 is 719468, so the result is 0.
  return era * 146097 + doe - 719468;
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The broken-down UTC time of a stamp, without the C library (no time zone).
LocalTime UtcOf(std::int64_t stamp) {
  std::int64_t days = FloorDiv(stamp, 86400);
  std::int64_t secs = stamp - days * 86400;
  std::int64_t z = days + 719468;
  std::int64_t era = FloorDiv(z, 146097);
  std::int64_t doe = z - era * 146097;
  // Takes out the leap days gathered so far within the era, so that dividing by 365 gives the
  // year, 0 to 399.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = yoe + era * 400;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2 ? 1 : 0;
  LocalTime t;
  t.year = static_cast<int>(y);
  t.month = static_cast<int>(m);
  t.day = static_cast<int>(d);
  t.hour = static_cast<int>(secs / 3600);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.second = static_cast<int>(secs % 60);
  t.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // The table is for common years; from March on, a leap year adds one day.
  t.yearDay = kBefore[m - 1] + static_cast<int>(d) - 1 + (m > 2 && IsLeap(y) ? 1 : 0);
  return t;
}

std::int64_t UtcStampOf(const LocalTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + std::int64_t{t.hour} * 3600 +
         std::int64_t{t.minute} * 60 + t.second;
}

}  // namespace

// ---- SystemClock

std::int64_t SystemClock::Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

LocalTime SystemClock::ToLocal(std::int64_t stamp) {
  std::time_t t = static_cast<std::time_t>(stamp);
  std::tm tm{};
  // If the C library can't convert the stamp, the time is given in UTC rather than left empty.
  if (localtime_r(&t, &tm) == nullptr) return UtcOf(stamp);
  return FromTm(tm);
}

std::int64_t SystemClock::FromLocal(const LocalTime& local) {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  // Lets mktime find out whether summer time applies on that date.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

std::uint64_t SystemClock::TickMs() {
  timespec ts{};
  // The monotonic clock does not jump when the system date is set, as a tick that never goes back
  // requires.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// ---- ManualClock

ManualClock::ManualClock() { SetLocal(2024, 1, 15, 10, 30, 0); }

std::int64_t ManualClock::Now() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Whole seconds, rounded down also before 1970: -1 ms is second -1.
  return FloorDiv(nowMs_, 1000);
}

LocalTime ManualClock::ToLocal(std::int64_t stamp) {
  std::lock_guard<std::mutex> guard(mutex_);
  return UtcOf(stamp + offset_);
}

std::int64_t ManualClock::FromLocal(const LocalTime& local) {
  std::lock_guard<std::mutex> guard(mutex_);
  return UtcStampOf(local) - offset_;
}

std::uint64_t ManualClock::TickMs() {
  std::lock_guard<std::mutex> guard(mutex_);
  return tickMs_;
}

void ManualClock::Set(std::int64_t stamp) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Any part of a second reached through Advance is dropped.
  nowMs_ = stamp * 1000;
}

void ManualClock::SetLocal(int year, int month, int day, int hour, int minute, int second) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  std::lock_guard<std::mutex> guard(mutex_);
  // The offset in force now is used: with 3600, 10:30 local is stored as 09:30 UTC. A later
  // SetUtcOffset keeps the stamp and shifts the local time, so set the offset first.
  nowMs_ = (UtcStampOf(t) - offset_) * 1000;
}

void ManualClock::SetUtcOffset(std::int64_t seconds) {
  std::lock_guard<std::mutex> guard(mutex_);
  offset_ = seconds;
}

void ManualClock::Advance(std::uint64_t ms) {
  std::lock_guard<std::mutex> guard(mutex_);
  nowMs_ += static_cast<std::int64_t>(ms);
  tickMs_ += ms;
}

// ---- current clock

namespace {
std::atomic<Clock*> current{nullptr};

Clock& SystemFallback() {
  static SystemClock* clock = new SystemClock();  // never destroyed
  return *clock;
}
}  // namespace

Clock& CurrentClock() {
  Clock* clock = current.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : SystemFallback();
}

Clock* SetClock(Clock* clock) {
  Clock* previous = current.exchange(clock, std::memory_order_acq_rel);
  // Never null, so the answer can be handed back to SetClock to restore the previous clock.
  return previous != nullptr ? previous : &SystemFallback();
}

#pragma once
// The clock: calendar time, local time and a millisecond tick, as a service so
// that tests set the date. One process-wide current clock; the system clock
// until a test installs a ManualClock (usually through HeadlessPlatform).
#include <atomic>
#include <cstdint>
#include <mutex>

// A broken-down local time. month 1..12, year with four digits.
struct LocalTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;   // 0 = Sunday
  int yearDay = 0;   // 0 = 1 January
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970-01-01 00:00 UTC (the C library's time()).
  virtual std::int64_t Now() = 0;
  // The local time of a time stamp.
  virtual LocalTime ToLocal(std::int64_t stamp) = 0;
  // The time stamp of a local time (fields beyond their range carry over;
  // weekday and yearDay are ignored).
  virtual std::int64_t FromLocal(const LocalTime& local) = 0;
  // Milliseconds since an arbitrary start; never goes back.
  virtual std::uint64_t TickMs() = 0;

  LocalTime LocalNow() { return ToLocal(Now()); }
};

// The real clock: time(), localtime_r/mktime in the process's time zone,
// CLOCK_MONOTONIC.
class SystemClock : public Clock {
 public:
  std::int64_t Now() override;
  LocalTime ToLocal(std::int64_t stamp) override;
  std::int64_t FromLocal(const LocalTime& local) override;
  std::uint64_t TickMs() override;
};

// A clock for tests: stands still until set or advanced. Its local time is
// UTC plus a fixed offset (0 unless set), so results do not depend on the
// machine's time zone. Thread-safe.
class ManualClock : public Clock {
 public:
  // Starts at 2024-01-15 10:30:00 local (offset 0), tick 0.
  ManualClock();
  std::int64_t Now() override;
  LocalTime ToLocal(std::int64_t stamp) override;
  std::int64_t FromLocal(const LocalTime& local) override;
  std::uint64_t TickMs() override;

  void Set(std::int64_t stamp);          // calendar time (the tick is unchanged)
  void SetLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  void SetUtcOffset(std::int64_t seconds);  // local = UTC + seconds
  void Advance(std::uint64_t ms);        // calendar time and tick move together

 private:
  mutable std::mutex mutex_;
  std::int64_t nowMs_ = 0;   // calendar time in ms
  std::uint64_t tickMs_ = 0;
  std::int64_t offset_ = 0;
};

// The current clock; never null.
Clock& CurrentClock();
// Installs clock (null: the system clock) and answers the previous one. The
// caller keeps ownership and keeps it alive while installed.
Clock* SetClock(Clock* clock);

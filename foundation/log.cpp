/*
 * Keeps the newest log entries in memory and writes them to a file only when an entry is severe
 * enough or a dump is asked for. Clients format a line and hand it with their two names to the
 * single logger, which appends it and may dump at once. One mutex guards the ring, the names and
 * the dump level, so a dump shows a consistent state and holds up other logging threads until it
 * is written.
 */
#include "foundation/log.h"

#include <cstdio>
#include <cstring>

#include "foundation/file_helpers.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"

namespace {

constexpr char LEVEL_LETTERS[] = "XGYOR";

}  // namespace

// The bound is the number of letters; without it level 5 would pick the string's terminator.
char StrixLevelLetter(std::uint32_t level) { return level < 5 ? LEVEL_LETTERS[level] : '?'; }

StrixClientC::StrixClientC() : lastLevel_(1) {
  StrCopyBounded(logical_, "?", sizeof logical_);
  StrCopyBounded(physical_, "?", sizeof physical_);
}

StrixClientC::~StrixClientC() = default;

void StrixClientC::SetNames(const char* logical, const char* physical) {
  SetLogicalName(logical);
  SetPhysicalName(physical);
}

void StrixClientC::SetLogicalName(const char* name) {
  StrCopyBounded(logical_, name ? name : "", sizeof logical_);
}

void StrixClientC::SetPhysicalName(const char* name) {
  StrCopyBounded(physical_, name ? name : "", sizeof physical_);
}

void StrixClientC::Log(const char* text, std::uint32_t level) {
  lastLevel_ = level;
  StrixLoggerC::Instance().Write(logical_, physical_, text, level);
}

void StrixClientC::LogNumber(std::int32_t number, const char* text, std::uint32_t level) {
  // Cut to 255 characters here and again in Write, where the name prefix takes its share: with the
  // names "?" and "?" the prefix is 6 characters and 249 remain for the text.
  char line[LOG_TEXT_SIZE];
  std::snprintf(line, sizeof line, "%s %d", text ? text : "", number);
  Log(line, level);
}

void StrixClientC::LogString(const char* value, const char* text, std::uint32_t level) {
  char line[LOG_TEXT_SIZE];
  std::snprintf(line, sizeof line, "%s %s", text ? text : "", value ? value : "");
  Log(line, level);
}

StrixLoggerC& StrixLoggerC::Instance() {
  // Never destroyed, so that clients may log from static destructors too.
  static StrixLoggerC* const logger = new StrixLoggerC();
  return *logger;
}

StrixLoggerC::StrixLoggerC() {
  StrCopyBounded(loggerName_, "[no logical name specified]", sizeof loggerName_);
  StrCopyBounded(physicalName_, "[no physical name specified]", sizeof physicalName_);
  StrCopyBounded(ownerName_, "[no owner name specified]", sizeof ownerName_);
  instanceName_[0] = '\0';
}

void StrixLoggerC::Write(const char* logical, const char* physical, const char* text,
                         std::uint32_t level) {
  // std::mutex is not recursive, so nothing reached while it is held may log or call a public
  // method of the logger.
  std::lock_guard lock(mutex_);
  if (count_ == LOG_RING_SIZE) {
    // Entries 1 to 999 move to 0 to 998, which keeps index 0 the oldest and frees slot 999. The
    // ranges overlap, so memcpy would not do.
    std::memmove(&entries_[0], &entries_[1], sizeof(Entry) * (LOG_RING_SIZE - 1));
    count_ = LOG_RING_SIZE - 1;
  }
  Entry& entry = entries_[count_];
  entry.time = CurrentClock().Now();
  entry.level = level;
  std::snprintf(entry.text, sizeof entry.text, "[%s.%s] %s", logical ? logical : "",
                physical ? physical : "", text ? text : "");
  ++count_;
  // Runs after the append, so the dump includes the entry that triggered it.
  if (level >= dumpLevel_) DumpLocked(level);
}

void StrixLoggerC::Dump(std::uint32_t level) {
  std::lock_guard lock(mutex_);
  DumpLocked(level);
}

// The caller must hold mutex_; Write and Dump both take it first.
void StrixLoggerC::DumpLocked(std::uint32_t level) {
  char stamp[FORMAT_TIME_SIZE];
  FormatTimeStamp(stamp, sizeof stamp, 2, 0);
  // Holds the longest name: 127 characters of instance name, 31 of stamp, 16 of fixed text with
  // the letter, and the terminator make 175 of 192 bytes.
  char name[LOG_NAME_SIZE + FORMAT_TIME_SIZE + 32];
  std::snprintf(name, sizeof name, "HbzStrix_%s_%s_%c.log", instanceName_, stamp, StrixLevelLetter(level));
  std::FILE* out = std::fopen(name, "wb");
  if (out == nullptr) return;
  std::fprintf(out, "%s\r\n%s\r\n%s\r\n", loggerName_, physicalName_, ownerName_);
  for (int i = 0; i < count_; ++i) {
    char time[FORMAT_TIME_SIZE];
    FormatTimeStamp(time, sizeof time, 0, entries_[i].time);
    std::fprintf(out, "%c %s %s\r\n", StrixLevelLetter(entries_[i].level), time, entries_[i].text);
  }
  std::fclose(out);
}

void StrixLoggerC::SetLoggerName(const char* name) {
  std::lock_guard lock(mutex_);
  StrCopyBounded(loggerName_, name ? name : "", sizeof loggerName_);
}

void StrixLoggerC::SetInstanceName(const char* name) {
  std::lock_guard lock(mutex_);
  StrCopyBounded(instanceName_, name ? name : "", sizeof instanceName_);
}

void StrixLoggerC::SetDumpLevel(std::uint32_t level) {
  std::lock_guard lock(mutex_);
  dumpLevel_ = level;
}

int StrixLoggerC::Count() {
  std::lock_guard lock(mutex_);
  return count_;
}

// Answers a copy, which stays valid after the lock is released even when the ring shifts.
StrixLoggerC::Entry StrixLoggerC::EntryAt(int index) {
  std::lock_guard lock(mutex_);
  if (index < 0 || index >= count_) return Entry{};
  return entries_[index];
}

void StrixLoggerC::Clear() {
  std::lock_guard lock(mutex_);
  // The old entries stay in memory but are out of reach, since every reader goes by count_.
  count_ = 0;
}

void StrixSetLoggerName(const char* name) { StrixLoggerC::Instance().SetLoggerName(name); }
void StrixSetInstanceName(const char* name) { StrixLoggerC::Instance().SetInstanceName(name); }
void StrixSetDumpLevel(std::uint32_t level) { StrixLoggerC::Instance().SetDumpLevel(level); }
void StrixDumpNow() { StrixLoggerC::Instance().Dump(0); }

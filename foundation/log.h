#pragma once
// The log library: every long-lived class of the shell and the transmission
// is (or holds) a StrixClientC and logs into the one process-wide ring of the
// last 1000 entries. An entry whose level reaches the dump level writes the
// whole ring to "HbzStrix_<instance>_<yyyymmdd-hhmmss>_<letter>.log" in the
// current folder. Entries are written nowhere else.
//
// Levels and letters: 0 X, 1 G, 2 Y, 3 O, 4 R. The program logs with 1
// (progress), 2 (failure) and 4 (severe); 0 only for the dump at exit.
#include <cstddef>
#include <cstdint>
#include <mutex>

inline constexpr int LOG_RING_SIZE = 1000;
inline constexpr std::size_t LOG_NAME_SIZE = 128;   // names hold 127 characters
inline constexpr std::size_t LOG_TEXT_SIZE = 256;   // entry texts hold 255; longer ones are cut
inline constexpr std::uint32_t LOG_DUMP_NEVER = 100;  // initial dump level: no entry reaches it

class StrixClientC {
 public:
  StrixClientC();  // names "?" and "?", last level 1
  virtual ~StrixClientC();

  // Copy the names, at most 127 characters each (longer ones are cut).
  void SetNames(const char* logical, const char* physical);
  void SetLogicalName(const char* name);
  void SetPhysicalName(const char* name);

  // last level := level; the entry "[logical.physical] text" goes to the ring.
  void Log(const char* text, std::uint32_t level);
  // Logs "%s %d" of the text and the number.
  void LogNumber(std::int32_t number, const char* text, std::uint32_t level);
  // Logs "%s %s" of the text and the value.
  void LogString(const char* value, const char* text, std::uint32_t level);

  const char* LogicalName() const { return logical_; }
  const char* PhysicalName() const { return physical_; }
  std::uint32_t LastLevel() const { return lastLevel_; }

 private:
  char logical_[LOG_NAME_SIZE];
  char physical_[LOG_NAME_SIZE];
  std::uint32_t lastLevel_;
};

class StrixLoggerC {
 public:
  struct Entry {
    std::int64_t time;  // seconds since 1970 (platform clock)
    std::uint32_t level;
    char text[LOG_TEXT_SIZE];
  };

  // The one logger; it exists from the first use to the end of the process.
  static StrixLoggerC& Instance();

  // Under the mutex: drops the oldest entry when the ring is full, appends
  // {now, level, "[logical.physical] text" cut to 255 characters}, and when
  // level >= the dump level writes the dump before the lock is released.
  void Write(const char* logical, const char* physical, const char* text, std::uint32_t level);

  // Writes the dump file for the level's letter (a file that cannot be opened
  // ends the dump silently). The ring is kept.
  void Dump(std::uint32_t level);

  void SetLoggerName(const char* name);
  void SetInstanceName(const char* name);
  void SetDumpLevel(std::uint32_t level);

  // Inspection (status display and tests); index 0 is the oldest entry.
  int Count();
  Entry EntryAt(int index);
  // Empties the ring (names and dump level are kept).
  void Clear();

 private:
  StrixLoggerC();
  void DumpLocked(std::uint32_t level);

  std::mutex mutex_;  // the "StrixMutex1" of the system: guards the ring and the dump
  std::uint32_t dumpLevel_ = LOG_DUMP_NEVER;
  char loggerName_[LOG_NAME_SIZE];
  char physicalName_[LOG_NAME_SIZE];
  char ownerName_[LOG_NAME_SIZE];
  char instanceName_[LOG_NAME_SIZE];
  int count_ = 0;
  Entry entries_[LOG_RING_SIZE];
};

// Free functions over the one logger.
void StrixSetLoggerName(const char* name);      // "%s-%s" of product code and build id
void StrixSetInstanceName(const char* name);    // product and edition code
void StrixSetDumpLevel(std::uint32_t level);    // start-up sets 2
void StrixDumpNow();                            // Dump(0): the file ending in _X.log
// The letter of a level ("XGYOR"); '?' beyond 4.
char StrixLevelLetter(std::uint32_t level);

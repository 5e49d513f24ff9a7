#pragma once
// The harness of the runtime-function tests: a reporter that keeps every
// line, and StackCall, which lays a call out on a stack segment the way
// compiled code does (texts in cells, variables in their slots, then the
// argument words in call order), runs one runtime function through the
// provider and checks the calling convention afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/runtime/runtime_provider.h"
#include "script/runtime/script_host_callback.h"
#include "script/script_reporter.h"
#include "script/virtual_memory.h"
#include "tests/support/kernel_fixture.h"

struct ReportedLine {
  std::uint32_t category;
  std::uint32_t level;
  std::string text;
};

// Keeps every report; message boxes go on to the kernel's callback, so the
// headless user interface sees and answers them.
class RecordingReporter : public ScriptReporter {
 public:
  explicit RecordingReporter(ScriptHostCallback* host) : host_(host) {}
  bool Report(std::uint32_t category, const char* text, std::uint32_t level, void* extra) override;

  // The texts of the log lines at this level (0: every level).
  std::vector<std::string> Lines(std::uint32_t level = 0) const;
  // True when a line contains the text.
  bool Saw(const std::string& part) const;
  void Clear() { lines.clear(); }

  std::vector<ReportedLine> lines;

 private:
  ScriptHostCallback* host_;
};

// One runtime call laid out on a fresh stack segment.
class StackCall {
 public:
  explicit StackCall(ScriptReporter* reporter, std::uint32_t limit = 8192);

  // Arguments in call order; each answers its index. A text gets a slot of
  // room bytes (at least its length + 1) after its cell.
  int Text(const std::string& text, std::uint32_t room = 0);
  int Num(std::int32_t value);
  int Dbl(double value);
  int OutNum(std::int32_t value);
  int OutDbl(double value);
  // An argument word that names nothing (a text or variable that does not resolve).
  int BadWord(std::uint32_t word = 0x7FFFFFF0u);
  // Lay the segment out so that it is exactly full after the call: the last
  // text's room then ends at the segment's limit.
  void FillSegment() { fill_ = true; }
  // Lay the storage out last argument first, so that the first argument's
  // text lies last, right below the argument words.
  void ReverseStorage() { reverse_ = true; }

  // Lays the call out and runs it. Afterwards: result, and the checks of the
  // calling convention (balanced, wordsKept).
  bool Run(RuntimeFunctionProvider& provider, const char* name);

  std::string TextOf(int index) const;
  std::int32_t NumOf(int index) const;
  double DblOf(int index) const;
  // Bytes right after the text's slot (a guard against writes past size).
  std::string BytesAfter(int index, std::uint32_t count) const;
  // The bytes from the limit to limit + count (the slack, which stays zero).
  std::string SlackBytes(std::uint32_t count) const;

  VirtualMemory image;
  std::uint32_t result = 0;
  bool called = false;
  bool balanced = false;   // sp is 4 above its value before the call
  bool wordsKept = false;  // the argument words are as they were

 private:
  enum class Kind { Text, Num, Dbl, OutNum, OutDbl, Bad };
  struct Arg {
    Kind kind;
    std::string text;
    std::uint32_t room = 0;
    std::int32_t number = 0;
    double real = 0;
    std::uint32_t position = 0;  // text: its cell; variables: their slot
    std::uint32_t textAt = 0;
  };
  int Add(Arg arg);

  ScriptReporter* reporter_;
  std::uint32_t limit_;
  bool fill_ = false;
  bool reverse_ = false;
  std::vector<Arg> args_;
};

// One argument of a table case: its value before the call (Arg) and, in the
// case's `after` list, what it must hold afterwards ('-' for "not checked").
struct Arg {
  char kind;  // T text, N number, D double, n number variable, d double variable, B bad word, - unchecked
  std::string text;
  std::uint32_t room = 0;
  double value = 0;
};
inline Arg T(std::string text, std::uint32_t room = 0) { return Arg{'T', std::move(text), room, 0}; }
inline Arg N(double value) { return Arg{'N', "", 0, value}; }
inline Arg D(double value) { return Arg{'D', "", 0, value}; }
inline Arg Out(double value) { return Arg{'n', "", 0, value}; }
inline Arg OutD(double value) { return Arg{'d', "", 0, value}; }
inline Arg Bad() { return Arg{'B', "", 0, 0}; }
inline Arg Any() { return Arg{'-', "", 0, 0}; }

// A call with its arguments and what they hold afterwards; line: a text that
// some trace line must contain ("" for none), level: that line's level.
struct RuntimeCase {
  const char* label;
  const char* function;
  std::vector<Arg> args;
  std::vector<Arg> after;
  std::string line = "";
  std::uint32_t level = 1;
  std::uint32_t result = 0;
};
inline void PrintTo(const RuntimeCase& c, std::ostream* out) { *out << c.label; }

// A kernel, its provider and callback (log flag on) and a recording reporter.
class RuntimeTest : public KernelFixture {
 protected:
  RuntimeTest();
  ~RuntimeTest() override;

  ScriptHostCallback callback{&kernel()};
  RuntimeFunctionProvider provider{&kernel()};
  RecordingReporter reporter{&callback};

  // Lays the case out, runs it and checks the convention, the arguments
  // afterwards, the result and the trace line.
  void RunCase(const RuntimeCase& c);
};

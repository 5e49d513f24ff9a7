/*
 * Records reports and plays one runtime call at a time on a script stack segment. The argument
 * methods of StackCall only queue entries; Run lays out the storage and then the words, makes the
 * call and compares the stack with its state before. TextOf, NumOf, DblOf and BytesAfter read
 * through positions that Run stored, so they are meaningful only after it. RunCase takes the same
 * path from a table entry and adds the expectations on results and trace lines.
 */
#include "tests/script_runtime/runtime_harness.h"

#include <cstring>

#include "script/runtime/script_files.h"
#include "script/runtime/string_stack.h"
#include "script/vm_segment.h"

bool RecordingReporter::Report(std::uint32_t category, const char* text, std::uint32_t level, void* extra) {
  // Kept before anything is passed on, so message boxes are recorded too. A null text is stored as
  // an empty one.
  lines.push_back({category, level, text != nullptr ? text : ""});
  if (category == SCRIPT_REPORT_MESSAGEBOX && host_ != nullptr) return host_->Report(category, text, level, extra);
  return false;
}

std::vector<std::string> RecordingReporter::Lines(std::uint32_t level) const {
  std::vector<std::string> texts;
  for (const ReportedLine& line : lines) {
    // Message boxes are left out here, while Saw searches reports of every category and level.
    if (line.category == SCRIPT_REPORT_LOG && (level == 0 || line.level == level)) texts.push_back(line.text);
  }
  return texts;
}

bool RecordingReporter::Saw(const std::string& part) const {
  for (const ReportedLine& line : lines) {
    if (line.text.find(part) != std::string::npos) return true;
  }
  return false;
}

StackCall::StackCall(ScriptReporter* reporter, std::uint32_t limit) : reporter_(reporter), limit_(limit) {}

int StackCall::Add(Arg arg) {
  args_.push_back(std::move(arg));
  return static_cast<int>(args_.size()) - 1;
}

int StackCall::Text(const std::string& text, std::uint32_t room) {
  Arg arg{Kind::Text};
  arg.text = text;
  // The slot holds at least the text and its terminator: "Hallo" with room 0 gets 6 bytes, with
  // room 16 it gets 16.
  arg.room = std::max<std::uint32_t>(room, static_cast<std::uint32_t>(text.size()) + 1);
  return Add(arg);
}
int StackCall::Num(std::int32_t value) {
  Arg arg{Kind::Num};
  arg.number = value;
  return Add(arg);
}
int StackCall::Dbl(double value) {
  Arg arg{Kind::Dbl};
  arg.real = value;
  return Add(arg);
}
int StackCall::OutNum(std::int32_t value) {
  Arg arg{Kind::OutNum};
  arg.number = value;
  return Add(arg);
}
int StackCall::OutDbl(double value) {
  Arg arg{Kind::OutDbl};
  arg.real = value;
  return Add(arg);
}
int StackCall::BadWord(std::uint32_t word) {
  Arg arg{Kind::Bad};
  arg.number = static_cast<std::int32_t>(word);
  return Add(arg);
}

bool StackCall::Run(RuntimeFunctionProvider& provider, const char* name) {
  // Storage first, then the words: the size of both decides the limit of a
  // segment that is to end exactly full.
  std::uint32_t storage = 0, words = 0;
  // Example for a full segment: the text "abc" with room 4 and one number need 4 + 4 bytes of
  // storage and 4 + 4 of words. With 4 more for the result word the limit becomes 20.
  for (const Arg& arg : args_) {
    if (arg.kind == Kind::Text) storage += 4 + arg.room;
    if (arg.kind == Kind::OutNum) storage += 4;
    if (arg.kind == Kind::OutDbl) storage += 8;
    words += arg.kind == Kind::Dbl ? 8 : 4;
  }
  image.reporter = reporter_;
  image.stackMax = static_cast<std::int32_t>(fill_ ? storage + words + 4 : limit_);
  if (!image.ReplaceStackSegment()) return false;
  VmSegment* stack = image.StackSegment();

  for (std::size_t i = 0; i < args_.size(); ++i) {
    // Reversing changes only where the storage lies. The words below are still pushed in call
    // order, using the position noted in each argument.
    Arg& arg = args_[reverse_ ? args_.size() - 1 - i : i];
    if (arg.kind == Kind::Text) {
      // The text's position is known only after its push, so the cell is pushed as zero and filled
      // in afterwards. For a first text the cell lies at 0 and receives 4.
      const std::uint32_t zero = 0;
      arg.position = static_cast<std::uint32_t>(stack->Push(&zero, 4));
      std::string slot = arg.text;
      slot.resize(arg.room, '\0');
      arg.textAt = static_cast<std::uint32_t>(stack->Push(slot.data(), arg.room));
      stack->SetAt(&arg.textAt, 4, arg.position);
    } else if (arg.kind == Kind::OutNum) {
      arg.position = static_cast<std::uint32_t>(stack->Push(&arg.number, 4));
    } else if (arg.kind == Kind::OutDbl) {
      arg.position = static_cast<std::uint32_t>(stack->Push(&arg.real, 8));
    }
  }
  const std::uint32_t wordsAt = stack->GetSP();
  for (const Arg& arg : args_) {
    switch (arg.kind) {
      case Kind::Text:
      case Kind::OutNum:
      // Texts and variables are passed as the position of their storage; numbers and doubles go on
      // the stack by value.
      case Kind::OutDbl: stack->Push(&arg.position, 4); break;
      case Kind::Num:
      case Kind::Bad: stack->Push(&arg.number, 4); break;
      case Kind::Dbl: stack->Push(&arg.real, 8); break;
    }
  }
  const std::uint32_t before = stack->GetSP();
  std::string wordsBefore(before - wordsAt, '\0');
  stack->GetAt(wordsBefore.data(), before - wordsAt, wordsAt);

  called = provider.CallRuntimeFunction(reporter_, name, &image);
  // The called function must leave the argument words in place and add one result word of four
  // bytes.
  balanced = stack->GetSP() == before + 4;
  std::string wordsAfter(before - wordsAt, '\0');
  stack->GetAt(wordsAfter.data(), before - wordsAt, wordsAt);
  wordsKept = wordsAfter == wordsBefore;
  // Without that word there is nothing to read at this position, so result keeps its former value.
  if (balanced) stack->GetAt(&result, 4, before);
  return called;
}

std::string StackCall::TextOf(int index) const {
  const Arg& arg = args_.at(index);
  // Reads past the slot, so a text that lost its terminator comes back too long instead of being
  // cut at its room.
  std::string bytes(arg.room + VmSegment::VALUE_MAX, '\0');
  image.StackSegment()->GetAt(bytes.data(), static_cast<std::uint32_t>(bytes.size()), arg.textAt);
  return bytes.c_str();
}

std::int32_t StackCall::NumOf(int index) const {
  std::int32_t value = 0;
  image.StackSegment()->GetAt(&value, 4, args_.at(index).position);
  return value;
}

double StackCall::DblOf(int index) const {
  double value = 0;
  image.StackSegment()->GetAt(&value, 8, args_.at(index).position);
  return value;
}

std::string StackCall::BytesAfter(int index, std::uint32_t count) const {
  const Arg& arg = args_.at(index);
  std::string bytes(count, '\0');
  // Only texts have textAt and room filled in, so the index must name a text argument.
  image.StackSegment()->GetAt(bytes.data(), count, arg.textAt + arg.room);
  return bytes;
}

std::string StackCall::SlackBytes(std::uint32_t count) const {
  VmSegment* stack = image.StackSegment();
  // Starts with a value other than zero, so zeros in the answer were written by GetAt.
  std::string bytes(count, '\x55');
  stack->GetAt(bytes.data(), count, stack->Limit());
  return bytes;
}

RuntimeTest::RuntimeTest() {
  callback.logFlag = 1;
  // The text stack and the open script files are reached through free functions and not held by
  // the fixture, so one test's leftovers could reach the next.
  ScriptTextStack().Clear();
}

RuntimeTest::~RuntimeTest() {
  CloseAllScriptFiles();
  ScriptTextStack().Clear();
}

void RuntimeTest::RunCase(const RuntimeCase& c) {
  StackCall call(&reporter);
  for (const Arg& arg : c.args) {
    switch (arg.kind) {
      case 'T': call.Text(arg.text, arg.room); break;
      case 'N': call.Num(static_cast<std::int32_t>(arg.value)); break;
      case 'D': call.Dbl(arg.value); break;
      case 'n': call.OutNum(static_cast<std::int32_t>(arg.value)); break;
      case 'd': call.OutDbl(arg.value); break;
      default: call.BadWord(); break;
    }
  }
  // Ends the case at once if the call did not run, as the checks below would read meaningless
  // values.
  ASSERT_TRUE(call.Run(provider, c.function)) << c.label;
  EXPECT_TRUE(call.balanced) << c.label;
  EXPECT_TRUE(call.wordsKept) << c.label;
  EXPECT_EQ(call.result, c.result) << c.label;
  // Entries of after match the arguments by index. The list may be shorter than the arguments, and
  // a kind other than T, n or d is skipped.
  for (std::size_t i = 0; i < c.after.size(); ++i) {
    const Arg& want = c.after[i];
    const int index = static_cast<int>(i);
    if (want.kind == 'T') {
      EXPECT_EQ(call.TextOf(index), want.text) << c.label << ", argument " << i;
    } else if (want.kind == 'n') {
      EXPECT_EQ(call.NumOf(index), static_cast<std::int32_t>(want.value)) << c.label << ", argument " << i;
    } else if (want.kind == 'd') {
      EXPECT_DOUBLE_EQ(call.DblOf(index), want.value) << c.label << ", argument " << i;
    }
  }
  if (!c.line.empty()) {
    bool seen = false;
    for (const std::string& line : reporter.Lines(c.level)) seen = seen || line.find(c.line) != std::string::npos;
    EXPECT_TRUE(seen) << c.label << ": no level-" << c.level << " line with \"" << c.line << "\"";
  }
  // Catches a function that pops more than was laid out, whatever the level of the report.
  EXPECT_FALSE(reporter.Saw("UNDERFLOW")) << c.label;
}

#pragma once
// Shared pieces of the script engine tests: a reporter that records every
// report, a runtime host with a few test functions, and a pipeline that
// assembles, loads and runs hand-written IntermediateCode.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/assembler.h"
#include "script/loader.h"
#include "script/runtime_host.h"
#include "script/script_reporter.h"
#include "script/virtual_machine.h"
#include "script/virtual_memory.h"
#include "script/vm_segment.h"

struct ReportRecord {
  std::uint32_t category;
  std::string text;
  std::uint32_t level;
};

class RecordingReporter : public ScriptReporter {
 public:
  bool Report(std::uint32_t category, const char* text, std::uint32_t level, void* extra) override {
    records.push_back({category, text ? text : "(null)", level});
    return false;
  }
  // The texts of one category, in order.
  std::vector<std::string> Texts(std::uint32_t category = SCRIPT_REPORT_LOG) const {
    std::vector<std::string> texts;
    for (const ReportRecord& record : records) {
      if (record.category == category) texts.push_back(record.text);
    }
    return texts;
  }
  // Log lines at one level.
  std::vector<std::string> AtLevel(std::uint32_t level) const {
    std::vector<std::string> texts;
    for (const ReportRecord& record : records) {
      if (record.category == SCRIPT_REPORT_LOG && record.level == level) texts.push_back(record.text);
    }
    return texts;
  }
  bool Logged(const std::string& text, std::uint32_t level) const {
    for (const ReportRecord& record : records) {
      if (record.category == SCRIPT_REPORT_LOG && record.text == text && record.level == level) return true;
    }
    return false;
  }
  bool LoggedContaining(const std::string& part) const {
    for (const ReportRecord& record : records) {
      if (record.text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  void Clear() { records.clear(); }

  std::vector<ReportRecord> records;
};

// Test runtime functions, following the calling convention:
//   TestSum(long a, long b, long* out)   *out = a + b
//   TestCount()                          counts its calls
//   TestText(char* text)                 remembers the text, its room
//   TestFill(char* text)                 fills the text's whole room with 'X'
//   TestThrow(long code)                 throws the code
//   TestUnbalanced()                     leaves 8 bytes instead of 4
//   TestVanishing()                      known to the loader, refused at run time
class TestHost : public RuntimeHost {
 public:
  bool IsRuntimeFunction(const char* name) override {
    for (const char* known : {"TestSum", "TestCount", "TestText", "TestFill", "TestThrow", "TestUnbalanced",
                              "TestVanishing"}) {
      if (std::strcmp(name, known) == 0) return true;
    }
    return false;
  }

  bool CallRuntimeFunction(ScriptReporter* reporter, const char* name, VirtualMemory* image) override {
    VmSegment* stack = image->StackSegment();
    std::uint32_t result = 0;
    if (std::strcmp(name, "TestSum") == 0) {
      std::int32_t out = 0, b = 0, a = 0;
      stack->Pop(&out, 4);
      stack->Pop(&b, 4);
      stack->Pop(&a, 4);
      std::int32_t value = 0;
      stack->GetAt(&value, 4, out);
      value = a + b;
      stack->SetAt(&value, 4, out);
      stack->Push(&a, 4);
      stack->Push(&b, 4);
      stack->Push(&out, 4);
    } else if (std::strcmp(name, "TestCount") == 0) {
      ++count;
    } else if (std::strcmp(name, "TestText") == 0 || std::strcmp(name, "TestFill") == 0) {
      ScriptStringArg text;
      text.Pop(stack);
      lastTextResolved = text.text != nullptr;
      lastText = text.text ? text.text : "";
      lastRoom = text.room;
      if (text.text && text.room > 0 && name[4] == 'F') {
        std::memset(text.text, 'X', text.room - 1);
        text.text[text.room - 1] = '\0';
      }
      text.PushBack(stack);
    } else if (std::strcmp(name, "TestThrow") == 0) {
      std::int32_t code = 0;
      stack->Pop(&code, 4);
      stack->Push(&code, 4);
      throw static_cast<int>(code);
    } else if (std::strcmp(name, "TestUnbalanced") == 0) {
      stack->Push(&result, 4);
    } else {
      return false;
    }
    stack->Push(&result, 4);
    return true;
  }

  int count = 0;
  std::string lastText;
  bool lastTextResolved = false;
  std::uint32_t lastRoom = 0;
};

// The compiler's header lines.
inline const char* const SCRIPT_HEADER =
    "VER 20011230   //version control string\n"
    "DATA_MAX 10000 \n"
    "AUTHOR unknown\n"
    "COMPANY unknown\n";

// Assembles and loads IntermediateCode, sets the machine up and runs entries.
class ScriptPipeline {
 public:
  explicit ScriptPipeline(const std::string& intermediate) : numeric(SCRIPT_TEXT_MAX, '\0') {
    assembled = Assembler().Start(&reporter, intermediate.c_str(), numeric.data(),
                                  static_cast<std::uint32_t>(numeric.size()));
    loaded = Loader().Load(&reporter, numeric.c_str(), static_cast<std::uint32_t>(numeric.size()), &image, &host);
    if (loaded) initialised = machine.Init(&reporter, &image) && machine.PrepareStack();
  }
  VmSegment& Stack() { return *image.StackSegment(); }
  int Run(const char* entry) { return machine.Execute(&host, entry); }
  std::int32_t S4At(std::int64_t position) {
    std::int32_t value = 0;
    Stack().GetAt(&value, 4, position);
    return value;
  }
  double F4At(std::int64_t position) {
    double value = 0;
    Stack().GetAt(&value, 8, position);
    return value;
  }
  // Pushes a zeroed result cell of `width` bytes and its position (the
  // entry's by-reference argument); answers the cell's position.
  std::int32_t PushResultCell(std::uint32_t width = 8) {
    const unsigned char zeros[8] = {};
    const std::int32_t cell = Stack().Push(zeros, width);
    Stack().Push(&cell, 4);
    return cell;
  }

  RecordingReporter reporter;
  TestHost host;
  VirtualMemory image;
  HBZVirtualMachine machine;
  std::string numeric;
  bool assembled = false;
  bool loaded = false;
  bool initialised = false;
};

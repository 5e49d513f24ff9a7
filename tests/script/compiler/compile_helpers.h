#pragma once
// Compiling a script text in a test: the result, the IntermediateCode, the
// code lines without the header and the DBG_INFO lines, and the listing.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "script/compiler/compiler.h"
#include "script/script_reporter.h"

struct Compiled {
  int result = 0;
  std::string output;   // the whole IntermediateCode
  std::string code;     // its lines after the four header lines, DBG_INFO lines left out
  std::string listing;
};

inline Compiled CompileText(const std::string& source, std::uint32_t capacity = 200000) {
  Compiled compiled;
  std::vector<char> buffer(capacity);
  compiled.result = CompileScript(source.data(), source.size(), buffer.data(), capacity, &compiled.listing, nullptr);
  compiled.output = buffer.data();
  std::istringstream lines(compiled.output);
  std::string line;
  int header = 4;
  while (std::getline(lines, line)) {
    if (header > 0) {
      --header;
      continue;
    }
    if (line.rfind("DBG_INFO", 0) == 0) continue;
    compiled.code += line;
    compiled.code += '\n';
  }
  return compiled;
}

// Lines joined with line feeds, each ended by one.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// Records every report.
class RecordingReporter : public ScriptReporter {
 public:
  struct Entry {
    std::uint32_t category;
    std::string text;
    std::uint32_t level;
  };
  bool Report(std::uint32_t category, const char* text, std::uint32_t level, void* extra) override {
    entries.push_back({category, text ? text : "", level});
    return true;
  }
  bool Has(std::uint32_t category, const std::string& text, std::uint32_t level) const {
    for (const Entry& e : entries) {
      if (e.category == category && e.text == text && e.level == level) return true;
    }
    return false;
  }
  std::vector<Entry> entries;
};

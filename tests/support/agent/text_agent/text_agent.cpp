// A second test agent, for the handler tests: its receiver (ordinal 1,
// "QuollOrdinal_1") logs each command with the texts that the command
// handler's broadcasts and the agent load carry, read while the pointers are
// valid, so a test can compare them after the fact.
//
// Log format, one line per command, numbers in decimal:
//   "<target> <cmd> <p1> <p2> <p3>\n", where p2 and p3 are written as
//   "'<text>'" for the commands that carry texts there:
//   CM_AGENTLOAD (p2), CM_BEFORELOAD, CM_BEFORESAVE, CM_AFTERSAVE (p2, p3),
//   CM_PAGELOADED (p3).
// CM_GETNAME answers the name set with TextAgentSetName ("TextAgent" at
// load), or 0 after TextAgentSetName(nullptr), or the word given to
// TextAgentAnswerNameWith (an agent that gives no name in its own way).
#include <cstdio>
#include <string>

#include "foundation/words.h"

namespace {

std::string g_log;
std::string g_name = "TextAgent";
bool g_hasName = true;
Word g_nameAnswer = 0;  // the answer to CM_GETNAME without a name

constexpr Word kGetName = 106;

bool CarriesText(Word cmd, int param) {
  switch (cmd) {
    case 112: return param == 2;               // CM_AGENTLOAD
    case 81: case 82: case 85: return true;    // CM_BEFORELOAD, CM_BEFORESAVE, CM_AFTERSAVE
    case 83: return param == 3;                // CM_PAGELOADED
    default: return false;
  }
}

std::string Param(Word cmd, int param, Word value) {
  if (CarriesText(cmd, param) && value != 0) return "'" + std::string(reinterpret_cast<const char*>(value)) + "'";
  return std::to_string(value);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) Word QuollOrdinal_1(Word target, Word cmd, Word p1, Word p2,
                                                           Word p3) {
  g_log += std::to_string(target) + " " + std::to_string(cmd) + " " + std::to_string(p1) + " " +
           Param(cmd, 2, p2) + " " + Param(cmd, 3, p3) + "\n";
  if (cmd == kGetName) return g_hasName ? reinterpret_cast<Word>(g_name.c_str()) : g_nameAnswer;
  return RC_DONE;
}

__attribute__((visibility("default"))) const char* TextAgentLog(void) { return g_log.c_str(); }

__attribute__((visibility("default"))) void TextAgentClearLog(void) { g_log.clear(); }

__attribute__((visibility("default"))) void TextAgentSetName(const char* name) {
  g_hasName = name != nullptr;
  g_name = name != nullptr ? name : "";
  g_nameAnswer = 0;
}

__attribute__((visibility("default"))) void TextAgentAnswerNameWith(Word answer) {
  g_hasName = false;
  g_nameAnswer = answer;
}

}  // extern "C"

// The test agent. It reaches the program only through the exported C
// functions, which the dynamic linker resolves against the loading
// executable (its exports are enabled); it links none of the program's
// libraries, so it shares the one kernel of the test process.
#include "tests/support/agent/test_agent.h"

#include <cstdio>
#include <string>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"

namespace {

std::string g_log;
int g_received = 0;
Word g_answer = RC_DONE;
std::string g_name = "TestAgent";

struct Reaction {
  Word onCmd = 0;
  CommandRec command;
};
Reaction g_reaction;

}  // namespace

extern "C" {

Word QuollOrdinal_1(Word target, Word cmd, Word p1, Word p2, Word p3) {
  char line[128];
  std::snprintf(line, sizeof line, "%ld %ld %ld %ld %ld\n", static_cast<long>(target),
                static_cast<long>(cmd), static_cast<long>(p1), static_cast<long>(p2),
                static_cast<long>(p3));
  g_log += line;
  ++g_received;
  if (g_reaction.onCmd != 0 && cmd == g_reaction.onCmd) {
    const CommandRec& c = g_reaction.command;
    return SendCommand(c.sender, c.target, c.cmd, c.p1, c.p2, c.p3);
  }
  if (cmd == CM_GETNAME) return reinterpret_cast<Word>(g_name.c_str());
  return g_answer;
}

const char* TestAgentLog(void) { return g_log.c_str(); }

void TestAgentClearLog(void) {
  g_log.clear();
  g_received = 0;
}

int TestAgentReceivedCount(void) { return g_received; }

void TestAgentSetAnswer(Word answer) { g_answer = answer; }

void TestAgentSetName(const char* name) { g_name = name != nullptr ? name : ""; }

Word TestAgentSendCommand(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3) {
  return SendCommand(sender, target, cmd, p1, p2, p3);
}

void TestAgentSendOnReceive(Word onCmd, Word sender, Word target, Word cmd, Word p1, Word p2,
                            Word p3) {
  g_reaction = {onCmd, {sender, target, cmd, p1, p2, p3}};
}

std::uint32_t TestAgentStrToGlob(const char* text) { return StrToGlob(text); }

int TestAgentGlobToStr(char* dst, std::uint32_t handle, int free, int max) {
  return GlobToStr(dst, handle, free, max);
}

int TestAgentParseIntAttr(const char* name, int* out, const char* attrs, int def) {
  return ParseIntAttr(name, out, attrs, def);
}

int TestAgentParseStringAttr(const char* name, char* out, const char* attrs, const char* def,
                             int max) {
  return ParseStringAttr(name, out, attrs, def, max);
}

int TestAgentGetMaxObjects(void) { return GetMAXCMOOBJECTS(); }

int TestAgentRandom(int n) { return Random(n); }

}  // extern "C"

#pragma once
// A test agent: a shared library that a test loads with dlopen (or through
// the kernel's agent slots). Its receiver, ordinal 1 ("QuollOrdinal_1"),
// records every command it receives; its other functions reach the program
// only through the program's exported functions, as a real agent does.
//
// The library's path is the compile definition QUOLL_TEST_AGENT of the test
// executables that use it (CMake: quoll_use_test_agent(<target>)).
//
// Log format: one line per received command, numbers in decimal:
//   "<target> <cmd> <p1> <p2> <p3>\n"
#include "foundation/words.h"

extern "C" {

// The receiver. CM_GETNAME (106) answers a pointer to the agent's name
// (TestAgentSetName, "TestAgent" at load); every other command answers the
// value of TestAgentSetAnswer (RC_DONE at load). Every call is logged.
Word QuollOrdinal_1(Word target, Word cmd, Word p1, Word p2, Word p3);

// The log of received commands since the last clear; valid until the next
// call into the agent.
const char* TestAgentLog(void);
void TestAgentClearLog(void);
int TestAgentReceivedCount(void);

// What the receiver answers (except CM_GETNAME) and the name it gives.
void TestAgentSetAnswer(Word answer);
void TestAgentSetName(const char* name);

// Makes the agent send a command back through the program's SendCommand and
// answers its answer.
Word TestAgentSendCommand(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3);

// While set, receiving onCmd makes the receiver send {sender, target, cmd,
// p1, p2, p3} through SendCommand during the delivery and answer that
// answer (after logging). onCmd 0 switches it off.
void TestAgentSendOnReceive(Word onCmd, Word sender, Word target, Word cmd, Word p1, Word p2,
                            Word p3);

// Pass-throughs to the program's exports, called from inside the library.
std::uint32_t TestAgentStrToGlob(const char* text);
int TestAgentGlobToStr(char* dst, std::uint32_t handle, int free, int max);
int TestAgentParseIntAttr(const char* name, int* out, const char* attrs, int def);
int TestAgentParseStringAttr(const char* name, char* out, const char* attrs, const char* def,
                             int max);
int TestAgentGetMaxObjects(void);
int TestAgentRandom(int n);

}  // extern "C"

// A library loaded with dlopen reaches the kernel through the program's
// exported functions, and the bus reaches the library's receiver.
#include <gtest/gtest.h>

#include <string>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "platform/library.h"
#include "tests/support/kernel_fixture.h"

namespace {

// These tests run calls in both directions between the kernel and a loaded agent library. SetUp
// loads the library, takes its receiver and enters it in the kernel's first agent slot, after
// which SendCommand to H_AG1() ends in the library's log. For the other direction, Fn looks up the
// library's TestAgent functions by name, and those call the program's exports. The log, the preset
// answer and the send-on-receive rule live inside the library, so SetUp resets them before the
// receiver is entered.
class ExportsAgent : public KernelFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(agent.Load(QUOLL_TEST_AGENT)) << agent.Error();
    receiver = reinterpret_cast<AgentProc>(agent.FindOrdinal(1));
    ASSERT_NE(receiver, nullptr) << agent.Error();
    Fn<void (*)()>("TestAgentClearLog")();
    Fn<void (*)(Word)>("TestAgentSetAnswer")(RC_DONE);
    Fn<void (*)(Word, Word, Word, Word, Word, Word, Word)>("TestAgentSendOnReceive")(0, 0, 0, 0,
                                                                                      0, 0, 0);
    // What H_CMO does for an agent slot that loaded: keep the receiver.
    kernel().agentProc[0] = receiver;
    kernel().agentLoaded[0] = 1;
  }
  // Clears every slot, not just the first, because one test also fills slot 2. This runs before
  // the agent member is destroyed, so the kernel keeps no pointer into the library beyond its
  // lifetime.
  void TearDown() override {
    for (int slot = 0; slot < AGENT_SLOTS; ++slot) {
      kernel().agentProc[slot] = nullptr;
      kernel().agentLoaded[slot] = 0;
    }
  }

  // The cast is unchecked, so F has to match the exported function's real signature. EXPECT is
  // used because ASSERT cannot stand in a function that returns a value.
  template <typename F>
  F Fn(const char* name) {
    void* address = agent.Find(name);
    EXPECT_NE(address, nullptr) << name << ": " << agent.Error();
    return reinterpret_cast<F>(address);
  }
  std::string Log() { return Fn<const char* (*)()>("TestAgentLog")(); }
  // One log line as the library writes it: target, command and three parameters. The sender is not
  // part of it, so tests check that through kernel().lastSender.
  static std::string Line(Word target, Word cmd, Word p1, Word p2, Word p3) {
    return std::to_string(target) + " " + std::to_string(cmd) + " " + std::to_string(p1) + " " +
           std::to_string(p2) + " " + std::to_string(p3) + "\n";
  }

  Library agent;
  AgentProc receiver = nullptr;
};

TEST_F(ExportsAgent, TheReceiverRecordsWhatTheBusDelivers) {
  EXPECT_EQ(SendCommand(SENDER_SHELL, H_AG1(), 77, 1, 2, 3), RC_DONE);
  Fn<void (*)(Word)>("TestAgentSetAnswer")(4711);
  EXPECT_EQ(SendCommand(0, H_AG1(), 78, -1, 0, 0), 4711);
  EXPECT_EQ(Log(), Line(H_AG1(), 77, 1, 2, 3) + Line(H_AG1(), 78, -1, 0, 0));
  EXPECT_EQ(Fn<int (*)()>("TestAgentReceivedCount")(), 2);

  // The answer is a pointer carried in a Word. It is the name although 4711 is still the preset
  // answer, and it is asked for after the count so that it cannot disturb the expected 2.
  const Word name = SendCommand(0, H_AG1(), CM_GETNAME, 0, 0, 0);
  ASSERT_NE(name, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(name), "TestAgent");
}

TEST_F(ExportsAgent, AnEmptyAgentSlotAnswersIdNone) {
  EXPECT_EQ(SendCommand(0, H_AG2(), 77, 0, 0, 0), ID_NONE);
  EXPECT_EQ(Log(), "");
}

TEST_F(ExportsAgent, TheAgentCallsTheGlobalTextHandleExports) {
  const auto strToGlob = Fn<std::uint32_t (*)(const char*)>("TestAgentStrToGlob");
  const auto globToStr = Fn<int (*)(char*, std::uint32_t, int, int)>("TestAgentGlobToStr");

  // A handle made inside the agent, read by the program ...
  const GlobalHandle fromAgent = strToGlob("aus dem Agenten");
  char text[32];
  ASSERT_EQ(GlobToStr(text, fromAgent, 1, sizeof text), 1);
  EXPECT_STREQ(text, "aus dem Agenten");

  // ... and one made by the program, read and freed by the agent.
  const GlobalHandle fromProgram = StrToGlob("vom Programm");
  // A max of 4 leaves room for three characters and the end mark, hence "vom". The free flag 1
  // releases the handle even though the text was cut.
  ASSERT_EQ(globToStr(text, fromProgram, 1, 4), 1);
  EXPECT_STREQ(text, "vom");
  EXPECT_FALSE(GmIsValid(fromProgram, HandleKind::Text));
}

TEST_F(ExportsAgent, TheAgentCallsTheAttributeReadersAndTheKernelQueries) {
  int value = 0;
  EXPECT_EQ(Fn<int (*)(const char*, int*, const char*, int)>("TestAgentParseIntAttr")(
                "x", &value, " x=42", -1),
            1);
  EXPECT_EQ(value, 42);
  char out[16];
  EXPECT_EQ(Fn<int (*)(const char*, char*, const char*, const char*, int)>(
                "TestAgentParseStringAttr")("t", out, "t=\"Ja\"", "", 10),
            1);
  EXPECT_STREQ(out, "Ja");
  EXPECT_EQ(Fn<int (*)()>("TestAgentGetMaxObjects")(), kernel().maxObjects);
  EXPECT_EQ(Fn<int (*)(int)>("TestAgentRandom")(0), 0);
}

TEST_F(ExportsAgent, TheAgentSendsCommandsThroughTheProgramsBus) {
  const auto send =
      Fn<Word (*)(Word, Word, Word, Word, Word, Word)>("TestAgentSendCommand");
  EXPECT_EQ(send(H_AG1(), H_AG1(), 90, 7, 8, 9), RC_DONE);
  EXPECT_EQ(kernel().lastSender, H_AG1());
  EXPECT_EQ(send(H_AG1(), 12345, 90, 0, 0, 0), ID_NONE);  // an empty object slot
  EXPECT_EQ(Log(), Line(H_AG1(), 90, 7, 8, 9));
}

TEST_F(ExportsAgent, TheAgentMaySendWhileItIsBeingServed) {
  // Both slots share one receiver, so both deliveries land in one log in the order they arrive.
  kernel().agentProc[1] = receiver;  // the same library in slot 2
  // When 500 arrives, the agent sends 501 with 1, 0, 0 from H_AG1() to H_AG2().
  Fn<void (*)(Word, Word, Word, Word, Word, Word, Word)>("TestAgentSendOnReceive")(
      500, H_AG1(), H_AG2(), 501, 1, 0, 0);
  EXPECT_EQ(SendCommand(0, H_AG1(), 500, 0, 0, 0), RC_DONE);  // the inner answer
  EXPECT_EQ(Log(), Line(H_AG1(), 500, 0, 0, 0) + Line(H_AG2(), 501, 1, 0, 0));
  // The outer sender was 0; the nested send replaced it, and it is not put back when the outer
  // call returns.
  EXPECT_EQ(kernel().lastSender, H_AG1());
}

}  // namespace

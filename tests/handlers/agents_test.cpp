// The agent libraries of the kernel's three slots: loading at CM_CONSTRUCT
// with its texts and messages, broadcasts, and unloading at CM_DESTRUCT.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kernel/bus.h"
#include "kernel/commands.h"
#include "handlers/command_handler.h"
#include "kernel/kernel.h"
#include "platform/library.h"
#include "tests/handlers/handler_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Runs agent libraries in the kernel's slots. Line and LoadLines build the log text expected from
// the text agent, while UseTestAgent and TestAgentReacts control the test agent through functions
// that it exports.
class Agents : public HandlerFixture {
 protected:
  // One log line holds target, command, p1, p2 and p3. p2 is passed as text because the log puts
  // quotes around a string and shows a number bare.
  std::string Line(Word target, Word cmd, const std::string& p2 = "0") {
    return std::to_string(target) + " " + std::to_string(cmd) + " 0 " + p2 + " 0\n";
  }
  // The messages a slot gets while it is loaded: the announcement with the slot number, then
  // CM_CONSTRUCT, then the question for the name.
  std::string LoadLines(int slot) {
    return Line(AgentId(slot), CM_AGENTLOAD,
                "'QKernelC::CMORezeptor CM_CONSTRUCT: Lade Agent # " + std::to_string(slot) + "'") +
           Line(AgentId(slot), CM_CONSTRUCT) + Line(AgentId(slot), CM_GETNAME);
  }
  // The shared test agent, also loaded by the test to steer it.
  void UseTestAgent() {
    ASSERT_TRUE(testAgent.Load(QUOLL_TEST_AGENT)) << testAgent.Error();
    reinterpret_cast<void (*)()>(testAgent.Find("TestAgentClearLog"))();
    // This just names the library. Loading happens at CM_CONSTRUCT, so a test calls this function
    // before Start.
    SetAgentLibraries(QUOLL_TEST_AGENT);
  }
  // While set, the test agent sends cmd to object 0 when it receives onCmd.
  void TestAgentReacts(Word onCmd, Word cmd) {
    // The address from Find carries no type, so the seven Word parameters spelled out here must
    // agree with the exported function; the compiler cannot check it.
    reinterpret_cast<void (*)(Word, Word, Word, Word, Word, Word, Word)>(testAgent.Find("TestAgentSendOnReceive"))(
        onCmd, 0, 0, cmd, 0, 0, 0);
  }
  void TearDown() override {
    // The reaction is stored in the library and not in this object, so it is replaced here in case
    // the library stays loaded for a later test.
    if (testAgent.IsLoaded()) TestAgentReacts(0, 0);
  }

  Library testAgent;
};

TEST_F(Agents, EachSlotGetsTheLoadSequenceWithItsSlotNumberCountedFromZero) {
  RestartKernel("TRACE=1\r\n");
  SetAgentLibraries(QUOLL_TEXT_AGENT, "", QUOLL_TEXT_AGENT);
  ClearTextLog();
  Start();

  EXPECT_EQ(TextLog(), LoadLines(0) + LoadLines(2));
  EXPECT_STREQ(kernel().agentNames[0], "TextAgent");
  EXPECT_STREQ(kernel().agentNames[1], "");
  EXPECT_STREQ(kernel().agentNames[2], "TextAgent");
  EXPECT_EQ(kernel().agentLoaded[1], 0);
  // The slot without a library has nobody to answer, which the sender sees as ID_NONE.
  EXPECT_EQ(SendCommand(0, H_AG2(), CM_NOP, 0, 0, 0), ID_NONE);
  EXPECT_TRUE(PanicTexts().empty());

  const std::string trace = folder().ReadFile("ctlog.asc");
  const char* const inOrder[] = {"Msg:'Entering QKernelC::CMORezeptor CM_CONSTRUCT'",
                                 "Msg:'QKernelC::CMORezeptor CM_CONSTRUCT Init Agents'",
                                 "Msg:'QKernelC::CMORezeptor CM_CONSTRUCT: Lade Agent # 0'",
                                 "Msg:'QKernelC::CMORezeptor CM_CONSTRUCT: Lade Agent # 2'",
                                 "Msg:'Leaving QKernelC::CMORezeptor CM_CONSTRUCT'"};
  std::size_t at = 0;
  // Each search begins at the previous hit, so the texts must appear in this order; other trace
  // lines may lie between them.
  for (const char* text : inOrder) {
    at = trace.find(text, at);
    ASSERT_NE(at, std::string::npos) << text << "\n" << trace;
  }
}

TEST_F(Agents, ALibraryThatCannotBeLoadedLeavesItsSlotUnused) {
  SetAgentLibraries("/no/such/folder/agent.so", "not-in-the-program-folder.so");
  Start();
  // Each failing slot reports for itself, and the first failure does not keep the second slot from
  // being tried.
  EXPECT_EQ(PanicTexts(), (Lines{MSG_AGENT_LOAD_FAILED, MSG_AGENT_LOAD_FAILED}));
  EXPECT_EQ(kernel().agentLoaded[0], 0);
  EXPECT_EQ(kernel().agentLoaded[1], 0);
  EXPECT_EQ(SendCommand(0, H_AG1(), CM_NOP, 0, 0, 0), ID_NONE);
}

TEST_F(Agents, ALibraryWithoutReceiverIsReportedKeptLoadedAndUnloadedAtTheEnd) {
  SetAgentLibraries(QUOLL_NO_RECEIVER_LIBRARY);
  Start();
  EXPECT_EQ(PanicTexts(), (Lines{MSG_AGENT_NO_RECEIVER}));
  // The flag says that the library is loaded, not that it can receive: a command to this slot
  // still comes back with ID_NONE.
  EXPECT_EQ(kernel().agentLoaded[0], 1);
  EXPECT_TRUE(kernel().agentModule[0].IsLoaded());
  EXPECT_STREQ(kernel().agentNames[0], "");
  EXPECT_EQ(SendCommand(0, H_AG1(), CM_NOP, 0, 0, 0), ID_NONE);

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_DESTRUCT, 0, 0, 0), RC_DONE);
  EXPECT_EQ(kernel().agentLoaded[0], 0);
  EXPECT_FALSE(kernel().agentModule[0].IsLoaded());
}

TEST_F(Agents, APlainLibraryNameIsTakenFromTheProgramFolder) {
  std::filesystem::copy_file(QUOLL_TEXT_AGENT, folder().PathOf("myagent.so"));
  SetAgentLibraries("myagent.so");
  Start();
  EXPECT_TRUE(PanicTexts().empty());
  EXPECT_EQ(kernel().agentLoaded[0], 1);
  EXPECT_STREQ(kernel().agentNames[0], "TextAgent");
}

TEST_F(Agents, ARelativeLibraryNameIsTakenFromTheProgramFolderAsAnAbsolutePath) {
  // The usual spellings of a library beside the program: a path cut to its
  // bare name would be looked up in the system's library path and not found.
  std::filesystem::create_directory(folder().PathOf("agents"));
  std::filesystem::copy_file(QUOLL_TEXT_AGENT, folder().PathOf("myagent.so"));
  std::filesystem::copy_file(QUOLL_TEXT_AGENT, folder().PathOf("agents/MyAgent.so"));
  // Relative to the program folder, not to the current directory.
  std::filesystem::create_directory(folder().PathOf("elsewhere"));
  // The current directory belongs to the whole process. It is put back at the end, or later tests
  // would run in this folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder().PathOf("elsewhere"));
  // Start loads no agent here, so each case below loads and unloads its own.
  SetAgentLibraries("");
  Start();
  struct Case {
    const char* setting;
    const char* file;
  };
  // Backslashes count as folder separators and letter case is ignored. agents\myagent.so therefore
  // finds agents/MyAgent.so, and the module's path shows the spelling of the file on disk.
  for (const Case& c : {Case{".\\myagent.so", "myagent.so"}, Case{"./myagent.so", "myagent.so"},
                        Case{"agents\\myagent.so", "agents/MyAgent.so"},
                        Case{".\\agents\\MYAGENT.SO", "agents/MyAgent.so"}}) {
    SCOPED_TRACE(c.setting);
    SetAgentLibraries(c.setting);
    SendCommand(0, H_CMO(), CM_CONSTRUCT, 0, 0, 0);
    EXPECT_EQ(kernel().agentLoaded[0], 1);
    EXPECT_EQ(kernel().agentModule[0].Path(), folder().PathOf(c.file));
    EXPECT_STREQ(kernel().agentNames[0], "TextAgent");
    SendCommand(0, H_CMO(), CM_DESTRUCT, 0, 0, 0);
  }
  EXPECT_TRUE(PanicTexts().empty());
  std::filesystem::current_path(previous);
}

TEST_F(Agents, TheNameAnAgentGivesFromItsStaticDataIsKeptToItsFirst128Characters) {
  Library agent;  // the same library instance the kernel loads, to set the name
  ASSERT_TRUE(agent.Load(QUOLL_STATIC_NAME_AGENT)) << agent.Error();
  auto setName = reinterpret_cast<void (*)(const char*)>(agent.Find("StaticNameAgentSetName"));
  ASSERT_NE(setName, nullptr);
  const std::string longName(200, 'n');
  setName(longName.c_str());
  SetAgentLibraries(QUOLL_STATIC_NAME_AGENT);
  Start();
  // AGENT_NAME_SIZE includes the terminator, so one character less of the 200 is kept.
  EXPECT_EQ(std::string(kernel().agentNames[0]), longName.substr(0, AGENT_NAME_SIZE - 1));
  // The name lies in static data of a library that other tests may share, so the load-time name is
  // put back.
  setName("StaticNameAgent");
}

// A text of the test program: outside every agent library's image.
const char kProgramText[] = "ProgramText";

TEST_F(Agents, AnAnswerThatDoesNotPointIntoTheAgentsOwnImageGivesNoNameAndIsNotRead) {
  SetAgentLibraries(QUOLL_TEXT_AGENT);
  Start();
  const std::string heapText(40, 'h');
  const char stackText[] = "StackText";
  struct Case {
    const char* what;
    Word answer;
  };
  // The numbers are not addresses of any text, and reading through them could crash. The three
  // texts are readable but lie outside the library, so the rows also show that being readable is
  // not enough.
  const Case cases[] = {
      {"RC_DONE", RC_DONE},
      {"RC_UNKNOWN", RC_UNKNOWN},
      {"RC_IGNORED", RC_IGNORED},
      {"ID_NONE", ID_NONE},
      {"0", 0},
      {"1", 1},
      {"2", 2},
      {"4095", 4095},
      {"a text on the heap", reinterpret_cast<Word>(heapText.c_str())},
      {"a text on the stack", reinterpret_cast<Word>(stackText)},
      {"a text of the program", reinterpret_cast<Word>(kProgramText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SendCommand(0, H_CMO(), CM_DESTRUCT, 0, 0, 0);
    // The answer must be set before CM_CONSTRUCT, because the kernel asks for the name during the
    // load.
    TextAgentAnswersNameWith(c.answer);
    SendCommand(0, H_CMO(), CM_CONSTRUCT, 0, 0, 0);
    EXPECT_STREQ(kernel().agentNames[0], "");
    EXPECT_EQ(kernel().agentLoaded[0], 1);
  }

  // A name the agent keeps on its heap is not in its image either.
  SendCommand(0, H_CMO(), CM_DESTRUCT, 0, 0, 0);
  const std::string longName(200, 'n');
  SetTextAgentName(longName.c_str());
  SendCommand(0, H_CMO(), CM_CONSTRUCT, 0, 0, 0);
  EXPECT_STREQ(kernel().agentNames[0], "");
  SetTextAgentName("TextAgent");
}

TEST_F(Agents, AgentsReceiveEveryBroadcastBeforeTheObjects) {
  UseTestAgent();
  Start();
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10});
  // The reaction makes the order visible: the agent sends command 3 to object 0 while it handles
  // the broadcast, so 3 stands before 65 in the journal only if the agent was served first.
  TestAgentReacts(CM_GLOBVARREPLACE, CM_ACTION);
  Journal().clear();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_GLOBVARREPLACE, 0, 0, 0), RC_DONE);
  EXPECT_EQ(Journal(), (Lines{"obj0 3 0 from 0", "obj0 65 0 from CMO"}));
}

TEST_F(Agents, DestructEndsTheAgentsFirstThenUnloadsThemAndDestroysTheObjects) {
  UseTestAgent();
  Start();
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10});
  AddProbe(TEXT, 0, Rect32{0, 0, 10, 10});
  TestAgentReacts(CM_DESTRUCT, CM_ACTION);
  Journal().clear();

  EXPECT_EQ(SendCommand(0, H_CMO(), CM_DESTRUCT, 0, 0, 0), RC_DONE);
  // Object 0 still receives the agent's command 3, so the objects are alive while the agents are
  // being ended. Command 4 reaches them after that.
  EXPECT_EQ(Journal(), (Lines{"obj0 3 0 from 0", "obj0 4 0 from CMO", "obj1 4 0 from CMO"}));
  // The log can still be read because the test's own handle keeps the library loaded after the
  // kernel has released it.
  const std::string log = reinterpret_cast<const char* (*)()>(testAgent.Find("TestAgentLog"))();
  EXPECT_NE(log.find(std::to_string(H_AG1()) + " 4 0 0 0\n"), std::string::npos) << log;
  EXPECT_EQ(kernel().agentLoaded[0], 0);
  EXPECT_EQ(kernel().agentProc[0], nullptr);
  EXPECT_STREQ(kernel().agentNames[0], "");
  EXPECT_EQ(kernel().Object(0), nullptr);
  EXPECT_EQ(kernel().Object(1), nullptr);
}

}  // namespace

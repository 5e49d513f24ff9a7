// The sample form as a user gets it: the sample writer fills a fresh program
// folder, and the program started there opens the form named by the
// settings it wrote. An agent (sample_agent/) looks at the opened form
// through the program's exported functions, fills in two amounts, clicks
// the calculator, writes what it saw to a file and ends the program.
// The form's script runs in a kernel of the test, where its message boxes
// are recorded.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "objects/object_kinds.h"
#include "script/runtime/script_host.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/temp_program_folder.h"
#include "tools/sample_form/sample_form.h"
#include "tests/support/spawn_vectors.h"

namespace {

// Starts program with args and extra environment entries; false when it
// cannot be started.
bool Spawn(const std::string& program, const std::vector<std::string>& args,
           const std::vector<std::string>& extraEnv, pid_t* pid) {
  const SpawnVectors vectors(program, args, extraEnv);
  return posix_spawn(pid, program.c_str(), nullptr, nullptr, vectors.Argv(), vectors.Envp()) == 0;
}

// Waits up to limit for pid to end: its wait status, or -1 after killing it.
int WaitFor(pid_t pid, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

// Runs the sample writer on folder; true when it ended with 0.
bool RunWriter(const TempProgramFolder& folder) {
  pid_t pid = 0;
  if (!Spawn(QUOLL_SAMPLE_WRITER, {folder.Path()}, {}, &pid)) return false;
  const int status = WaitFor(pid, std::chrono::seconds(30));
  return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The "name=value" lines of the agent's report.
std::map<std::string, std::string> ReadReport(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

TEST(SampleFormStart, TheWriterPutsTheFormItsDocumentAndStartSettingsIntoTheFolder) {
  TempProgramFolder folder;
  ASSERT_TRUE(RunWriter(folder));
  EXPECT_TRUE(folder.Exists("musterantrag.quo"));
  EXPECT_NE(folder.ReadFile("hinweise.txt").find("Musterleistung"), std::string::npos);
  EXPECT_NE(folder.ReadFile("quoll.ini").find("STARTFORM=musterantrag.quo\r\n"), std::string::npos);

  // A folder with settings of its own keeps them; the form is written again.
  ASSERT_TRUE(folder.WriteFile("quoll.ini", "STARTFORM=eigenes.quo\r\n"));
  ASSERT_TRUE(folder.WriteFile("musterantrag.quo", "old"));
  ASSERT_TRUE(RunWriter(folder));
  EXPECT_EQ(folder.ReadFile("quoll.ini"), "STARTFORM=eigenes.quo\r\n");
  EXPECT_GT(folder.ReadFile("musterantrag.quo").size(), 1000u);
}

TEST(SampleFormStart, TheProgramOpensTheSampleFormAndItsCalculatorSumsTheAmounts) {
  TempProgramFolder folder;
  ASSERT_TRUE(RunWriter(folder));
  // The agent; and no processing hints after the opening, whose dialog would
  // wait for a user.
  ASSERT_TRUE(folder.WriteFile("quoll.ini", folder.ReadFile("quoll.ini") + "AGENT1=" + QUOLL_SAMPLE_AGENT +
                                                "\r\nLOADINFO=no\r\n"));

  pid_t pid = 0;
  ASSERT_TRUE(Spawn(QUOLL_BROWSER, {}, {"QUOLL_HOME=" + folder.Path(), "QT_QPA_PLATFORM=offscreen"}, &pid));
  const int status = WaitFor(pid, std::chrono::seconds(30));
  ASSERT_GE(status, 0) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const std::map<std::string, std::string> seen = ReadReport(folder.ReadFile("sample_agent.txt"));
  const std::map<std::string, std::string> expected = {
      {"kind NAME", "4"},     {"kind ZAHLUNGSART", "9"}, {"kind LEDIG", "3"},     {"kind ANREDE", "5"},
      {"kind RECHNER", "7"},  {"kind WEITER", "8"},      {"kind HINWEISE", "8"},  {"kind SYS_SCRIPT", "17"},
      {"kind FORMULARNUMMER", "18"},                     {"ZAHLUNGSART", "Überweisung"},
      {"LEDIG", "1"},         {"ANREDE", "Herr"},        {"NAME mandatory", "0"}, {"BETRAG1", "1.234,50"},
      {"SUMME", "1.334,00"},
  };
  for (const auto& [name, value] : expected) {
    const auto it = seen.find(name);
    ASSERT_NE(it, seen.end()) << "the agent did not report " << name;
    EXPECT_EQ(it->second, value) << name;
  }
}

// The sample form as the program loads it, with the script host.
class SampleFormScript : public KernelFixture {
 protected:
  void SetUp() override {
    RegisterObjectKinds();
    InstallScriptHost();
    InstallKernelHandlers(kernel());
    StartView();
    ASSERT_EQ(sample_form::WriteSampleForm(kernel(), folder().Path()), "");
    ASSERT_EQ(SendCommand(H_CMO(), H_CMO(), CM_LOADPAGE, 0, reinterpret_cast<Word>(sample_form::kFormFile), 0),
              RC_DONE);
    postcode_ = SendCommand(0, H_NMO(), CM_FINDNAME, 0, reinterpret_cast<Word>("PLZ"), 0);
    ASSERT_GE(postcode_, 0);
  }
  void TearDown() override { UninstallScriptHost(); }

  Word Event(const char* entry) {
    return SendCommand(H_CMO(), H_CMO(), CM_EXEC_SKRIPT, 0, reinterpret_cast<Word>(entry), 0);
  }
  void SetPostcode(const char* text) {
    SendCommand(0, postcode_, CM_SETDATA, 0, reinterpret_cast<Word>(text), 0);
  }

  Word postcode_ = -1;
};

TEST_F(SampleFormScript, APostcodeOfFewerThanFiveDigitsKeepsTheFieldAndTheSaveBackAndSaysWhy) {
  const std::string leaveText = "Die Postleitzahl muss aus fünf Ziffern bestehen.";
  const std::string saveText = "Das Formular wird nicht gespeichert: Die Postleitzahl muss aus fünf Ziffern bestehen.";

  // Empty, the postcode may be left and the form saved.
  EXPECT_EQ(Event("SysOnKillFocus PLZ"), RC_DONE);
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
  EXPECT_TRUE(MessageTexts().empty());

  // Three digits: the field's check on setting its text already says so
  // (its answer is not used there); leaving and saving are refused.
  SetPostcode("123");
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0], leaveText);
  EXPECT_EQ(Event("SysOnKillFocus PLZ"), RC_VETO);
  EXPECT_EQ(Event("SysOnFormSave"), -1);
  ASSERT_EQ(MessageTexts().size(), 3u);
  EXPECT_EQ(MessageTexts()[1], leaveText);
  EXPECT_EQ(MessageTexts()[2], saveText);
  // Other fields are left as they like.
  EXPECT_EQ(Event("SysOnKillFocus NAME"), RC_DONE);

  // Tab in the field runs the check and keeps the focus there.
  SendCommand(H_CMO(), postcode_, CM_TAKEFOCUS, 0, 0, 0);
  SendCommand(H_KMO(), postcode_, CM_CHAR, '\t', 0, 0);
  EXPECT_EQ(kernel().focusId, postcode_);

  // Five digits: no more objections.
  SetPostcode("12345");
  const std::size_t shown = MessageTexts().size();
  EXPECT_EQ(Event("SysOnKillFocus PLZ"), RC_DONE);
  EXPECT_EQ(Event("SysOnFormSave"), RC_DONE);
  EXPECT_EQ(MessageTexts().size(), shown);
}

}  // namespace

// The sample form as a user gets it: the sample writer fills a fresh program
// folder, and the program started there opens the form named by the
// settings it wrote. An agent (sample_agent/) looks at the opened form
// through the program's exported functions, fills in two amounts, clicks
// the calculator, writes what it saw to a file and ends the program.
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

#include "tests/support/temp_program_folder.h"

extern char** environ;

namespace {

// Starts program with args and extra environment entries; false when it
// cannot be started.
bool Spawn(const std::string& program, const std::vector<std::string>& args,
           const std::vector<std::string>& extraEnv, pid_t* pid) {
  std::vector<std::string> env = extraEnv;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& extra : extraEnv) replaced |= entry.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  std::vector<char*> envp, argv;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return posix_spawn(pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0;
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
      {"kind RECHNER", "7"},  {"kind WEITER", "8"},      {"kind HINWEISE", "8"},  {"ZAHLUNGSART", "Überweisung"},
      {"LEDIG", "1"},         {"ANREDE", "Herr"},        {"NAME mandatory", "0"}, {"BETRAG1", "1.234,50"},
      {"SUMME", "1.334,00"},
  };
  for (const auto& [name, value] : expected) {
    const auto it = seen.find(name);
    ASSERT_NE(it, seen.end()) << "the agent did not report " << name;
    EXPECT_EQ(it->second, value) << name;
  }
}

}  // namespace

// The program started from a shell: a relative form name on its command
// line names a form of the folder the user started in, even though start-up
// then makes the program folder current; the trace shows what was opened.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/e2e/program_under_test.h"
#include "tests/support/spawn_vectors.h"

namespace {

// The program with args, started in folder start with QUOLL_HOME=home; -1
// when it could not be started.
pid_t StartProgram(const std::string& home, const std::string& start, const std::vector<std::string>& args) {
  const SpawnVectors vectors(QUOLL_BROWSER, args, {"QUOLL_HOME=" + home, "QT_QPA_PLATFORM=offscreen"});
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, start.c_str());
  pid_t pid = -1;
  const int started = posix_spawn(&pid, QUOLL_BROWSER, &actions, nullptr, vectors.Argv(), vectors.Envp());
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

// Waits up to ten seconds until the file holds text.
bool WaitForText(const TempProgramFolder& folder, const std::string& name, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    if (folder.ReadFile(name).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Ends pid (SIGTERM) and answers whether it had been running until then.
bool Stop(pid_t pid) {
  int status = 0;
  const bool running = waitpid(pid, &status, WNOHANG) == 0;
  if (running) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  return running;
}

TEST(CommandLine, ARelativeFormNameIsTheStartFoldersNotTheProgramFolders) {
  TempProgramFolder home;
  TempProgramFolder start;
  ASSERT_TRUE(CopySampleForm(start, "akten/antrag.quo"));
  // The program folder has a file of the same name that is no form at all.
  ASSERT_TRUE(home.WriteFile("akten/antrag.quo", "kein Formular"));
  ASSERT_TRUE(home.WriteFile("quoll.ini", "NOSPLASH=1\r\nIGNOREAGE=1\r\nLOADINFO=no\r\nTRACE=1\r\n"));

  const pid_t pid = StartProgram(home.Path(), start.Path(), {"akten/antrag.quo"});
  ASSERT_GT(pid, 0);
  const bool opened = WaitForText(home, "ctlog.asc", "Behind Open DocumentFile");
  EXPECT_TRUE(Stop(pid)) << "the program ended by itself";
  ASSERT_TRUE(opened) << home.ReadFile("ctlog.asc");
  const std::string trace = home.ReadFile("ctlog.asc");
  EXPECT_NE(trace.find("Msg:'" + start.PathOf("akten/antrag.quo") + "'"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Msg:'" + home.PathOf("akten/antrag.quo") + "'"), std::string::npos) << trace;
  EXPECT_FALSE(start.Exists("ctlog.asc")) << "the trace is the program folder's";
}

}  // namespace

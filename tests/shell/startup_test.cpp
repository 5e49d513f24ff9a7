// The program started as a user starts it: in a program folder of its own
// with a settings file and a start form, without a display.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "records/record_blob.h"
#include "tests/support/kernel_fixture.h"
#include "tests/support/spawn_vectors.h"

namespace {

// A form of the three form-wide records and two objects of kinds without a
// class, as the form writer lays them out.
bool WriteSmallForm(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  for (std::uint32_t id : {2000u, 2001u, 7000u}) {
    RecordBlob record(id);
    record.SetU4(1, 0);
    record.WriteChain(file);
  }
  for (int i = 0; i < 2; ++i) {
    RecordBlob record(21);
    record.SetRect(1, 10, 10, 200, 40);
    record.WriteChain(file);
  }
  return std::fclose(file) == 0;
}

// The program running in folder, ended (SIGTERM) when this goes away;
// started with args from startFolder ("" for the test's own folder).
class RunningProgram {
 public:
  explicit RunningProgram(const std::string& folder, const std::vector<std::string>& args = {},
                          const std::string& startFolder = "") {
    const SpawnVectors vectors(QUOLL_BROWSER, args, {"QUOLL_HOME=" + folder, "QT_QPA_PLATFORM=offscreen"});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!startFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, startFolder.c_str());
    started_ = posix_spawn(&pid_, QUOLL_BROWSER, &actions, nullptr, vectors.Argv(), vectors.Envp()) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~RunningProgram() {
    if (!started_ || ended_) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool Started() const { return started_; }
  // True while the program has not ended.
  bool Running() const {
    int status = 0;
    return started_ && waitpid(pid_, &status, WNOHANG) == 0;
  }
  // Waits up to limit for the program to end by itself: true when it did,
  // with its wait status in *status.
  bool EndsWithin(std::chrono::milliseconds limit, int* status) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (started_ && !ended_) {
      if (waitpid(pid_, status, WNOHANG) == pid_) {
        ended_ = true;
      } else if (std::chrono::steady_clock::now() >= until) {
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return ended_;
  }

 private:
  pid_t pid_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

// Waits up to ten seconds until the file in folder contains text.
bool WaitForText(const TempProgramFolder& folder, const std::string& name, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    if (folder.ReadFile(name).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(ProgramStart, OpensTheStartFormOfTheSettingsAndWritesTheZoomBack) {
  TempProgramFolder folder;
  ASSERT_TRUE(WriteSmallForm(folder.PathOf("start.quo")));
  ASSERT_TRUE(folder.WriteFile("quoll.ini", "TRACE=1\r\nSTARTFORM=start.quo\r\n"));
  ASSERT_TRUE(folder.WriteFile("ctlog.asc", "from an earlier run\r\n"));

  RunningProgram program(folder.Path());
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForText(folder, "ctlog.asc", "nach SysOnFormLoad"));
  EXPECT_TRUE(program.Running());

  const std::string trace = folder.ReadFile("ctlog.asc");
  EXPECT_EQ(trace.find("from an earlier run"), std::string::npos) << "the trace file is new at each start";
  const std::size_t read = trace.find("Msg:'QKernelC::CMORezeptor CM_ADDPAGE'");
  const std::size_t script = trace.find("Msg:'QKernelC::CMORezeptor vor SysOnFormLoad'");
  ASSERT_NE(read, std::string::npos);
  EXPECT_LT(read, script);
  EXPECT_NE(folder.ReadFile("quoll.ini").find("ZOOMFACTOR=100"), std::string::npos);
}

TEST(ProgramStart, AFormOfTheUsersFolderOpensAndTheTraceFileIsTheProgramFolders) {
  // The user starts the program in a folder of their own with a relative
  // form name that holds "-setup": the form is that folder's, the program
  // runs, and the user's "ctlog.asc" is left alone.
  TempProgramFolder folder;
  TempProgramFolder user;
  ASSERT_TRUE(WriteSmallForm(user.PathOf("antrag-setup.quoll")));
  ASSERT_TRUE(user.WriteFile("ctlog.asc", "the user's own file\r\n"));
  ASSERT_TRUE(folder.WriteFile("quoll.ini", "TRACE=1\r\nNOSPLASH=yes\r\nLOADINFO=no\r\n"));
  ASSERT_TRUE(folder.WriteFile("ctlog.asc", "from an earlier run\r\n"));

  RunningProgram program(folder.Path(), {"antrag-setup.quoll"}, user.Path());
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForText(folder, "ctlog.asc", "Behind Open DocumentFile"));
  EXPECT_TRUE(program.Running());
  const std::string trace = folder.ReadFile("ctlog.asc");
  EXPECT_EQ(trace.find("from an earlier run"), std::string::npos);
  EXPECT_NE(trace.find("nach SysOnFormLoad"), std::string::npos) << trace;
  // The kernel's form name after the open is the form's full path.
  EXPECT_NE(trace.find("Msg:'" + user.PathOf("antrag-setup.quoll") + "'"), std::string::npos) << trace;
  EXPECT_EQ(user.ReadFile("ctlog.asc"), "the user's own file\r\n");
}

TEST(ProgramStart, AnUnreadableStartFormLeavesTheProgramRunning) {
  TempProgramFolder folder;
  ASSERT_TRUE(folder.WriteFile("broken.quo", "not a form at all"));
  ASSERT_TRUE(folder.WriteFile("quoll.ini", "TRACE=1\r\nSTARTFORM=broken.quo\r\n"));

  RunningProgram program(folder.Path());
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForText(folder, "ctlog.asc", "CM_ADDPAGE"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(program.Running());
  EXPECT_EQ(folder.ReadFile("broken.quo"), "not a form at all");
}

TEST(ProgramStart, ACommandQuitThatAnAgentPostsAtStartEndsTheProgram) {
  // With a start form the quit is delivered by the form's load, before the
  // window's event loop runs; without one, at the first tick.
  for (const bool startForm : {true, false}) {
    SCOPED_TRACE(startForm ? "with a start form" : "without a start form");
    TempProgramFolder folder;
    ASSERT_TRUE(WriteSmallForm(folder.PathOf("start.quo")));
    std::string settings = std::string("TRACE=1\r\nAGENT1=") + QUOLL_QUIT_AGENT + "\r\n";
    if (startForm) settings += "STARTFORM=start.quo\r\n";
    ASSERT_TRUE(folder.WriteFile("quoll.ini", settings));

    RunningProgram program(folder.Path());
    ASSERT_TRUE(program.Started());
    int status = 0;
    ASSERT_TRUE(program.EndsWithin(std::chrono::seconds(10), &status)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string trace = folder.ReadFile("ctlog.asc");
    EXPECT_NE(trace.find("Lade Agent # 0"), std::string::npos) << trace;
    if (startForm) EXPECT_NE(trace.find("nach SysOnFormLoad"), std::string::npos) << trace;
  }
}

}  // namespace

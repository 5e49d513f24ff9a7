// The start settings and the command line.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"
#include "tests/support/temp_program_folder.h"

extern char** environ;

namespace {

class StartSettingsTest : public ::testing::Test {
 protected:
  void Load(const std::string& ini) {
    ASSERT_TRUE(folder.WriteFile("quoll.ini", ini));
    g_shared = KernelShared{};
    LoadStartSettings();
  }
  TempProgramFolder folder;
  HeadlessPlatform platform{folder.Path()};
};

TEST_F(StartSettingsTest, DefaultsAndTheZoomWrittenBack) {
  Load("");
  EXPECT_EQ(g_start.tpipPort, 10444);
  EXPECT_EQ(g_start.loadInfo, 1);
  EXPECT_EQ(g_start.treeMode, TREEMODE_PAGELIST);
  EXPECT_STREQ(g_start.institute, "[unknownn institution or private]");
  EXPECT_STREQ(g_start.instanceId, "KWP-BR-RK2-B930-1807030927");
  EXPECT_EQ(g_shared.zoom, 100.0f);
  EXPECT_NE(folder.ReadFile("quoll.ini").find("ZOOMFACTOR=100"), std::string::npos);
  EXPECT_EQ(g_uiFlags.canZoomIn, 1);
  EXPECT_EQ(g_uiFlags.canZoomReset, 0);
  EXPECT_EQ(g_uiFlags.locks[LOCK_FILE_MAIL], -1);
  EXPECT_EQ(g_uiFlags.leftPaneShown, 1);

  Load("TPIPPORT=8080\r\nZOOMFACTOR=125\r\nTREEMODE=0\r\n");
  EXPECT_EQ(g_start.tpipPort, 8080);
  EXPECT_EQ(g_shared.zoom, 125.0f);
  EXPECT_EQ(g_uiFlags.canShowLeftPane, 0);
  EXPECT_EQ(g_uiFlags.canExpandTree, 0);
}

TEST_F(StartSettingsTest, AFormsFolderInAnyCaseMakesTheFormTree) {
  for (const char* name : {"formulare", "Formulare", "FORMULARE"}) {
    SCOPED_TRACE(name);
    std::filesystem::create_directory(folder.PathOf(name));
    for (const char* mode : {"0", "2"}) {
      Load(std::string("TREEMODE=") + mode + "\r\n");
      EXPECT_EQ(g_start.treeMode, TREEMODE_FORMLIST);
    }
    std::filesystem::remove(folder.PathOf(name));
  }
  ASSERT_TRUE(folder.WriteFile("formulare", "a file, not a folder"));
  Load("TREEMODE=0\r\n");
  EXPECT_EQ(g_start.treeMode, TREEMODE_NONE);
}

TEST_F(StartSettingsTest, NoSplashTakesTheYesWordsOnly) {
  const struct {
    const char* value;
    int noSplash;
  } cases[] = {{"1", 1}, {"JA", 1}, {"ja", 1}, {"YES", 1}, {"y", 1}, {"Oui", 1},
               {"0", 0}, {"nein", 0}, {"2", 0}, {"true", 0}};
  for (const auto& c : cases) {
    Load(std::string("NOSPLASH=") + c.value + "\r\n");
    EXPECT_EQ(g_start.noSplash, c.noSplash) << c.value;
  }
}

TEST(CommandLine, FileFlagsSetupAndPrint) {
  const struct {
    std::vector<std::string> args;
    std::string file;
    bool splash, setup, hidden;
  } cases[] = {
      {{}, "", true, false, false},
      {{"antrag.quo"}, "antrag.quo", true, false, false},
      {{"/home/a/antrag.quo"}, "/home/a/antrag.quo", true, false, false},
      {{"/Embedding", "x.quo"}, "x.quo", false, false, false},
      {{"-automation"}, "", false, false, false},
      {{"mein-setup.quo"}, "mein-setup.quo", true, true, false},
      {{"/PRINT", "a.quo"}, "a.quo", true, false, true},
      {{"/print", "a.quo"}, "a.quo", true, false, false},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    SCOPED_TRACE(line.raw);
    EXPECT_EQ(line.fileName, c.file);
    EXPECT_EQ(line.showSplash, c.splash);
    EXPECT_EQ(line.setup, c.setup);
    EXPECT_EQ(line.hidden, c.hidden);
  }
}

TEST(ProgramCommandLine, SetupEndsTheProgramAfterTheSettingsWereRead) {
  TempProgramFolder folder;
  ASSERT_TRUE(folder.WriteFile("quoll.ini", "TRACE=1\r\n"));
  std::vector<std::string> env = {"QUOLL_HOME=" + folder.Path(), "QT_QPA_PLATFORM=offscreen"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("QUOLL_HOME=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char program[] = QUOLL_BROWSER;
  char arg[] = "-setup";
  char* argv[] = {program, arg, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(folder.ReadFile("quoll.ini").find("ZOOMFACTOR=100"), std::string::npos);
  const std::string trace = folder.ReadFile("ctlog.asc");
  EXPECT_NE(trace.find("try to connect sockets"), std::string::npos);
  EXPECT_EQ(trace.find("Dispatch Commandline Parameters"), std::string::npos);
}

}  // namespace

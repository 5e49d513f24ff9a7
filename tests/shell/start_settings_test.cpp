// The start settings and the command line.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "foundation/log.h"
#include "foundation/settings_keys.h"
#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "shell/start_settings.h"
#include "shell/ui_flags.h"
#include "tests/support/temp_program_folder.h"
#include "tests/support/spawn_vectors.h"

namespace {

// Checks how quoll.ini becomes the start settings and how arguments become a CommandLine. The
// fixture's tests write an ini text through Load and then look at g_start, g_shared and g_uiFlags;
// these are globals that outlive a test, so each case loads afresh before it checks. The command
// line tests call ParseCommandLine directly and need neither folder nor platform. The last test
// starts the real program as a child process and judges it by its exit status and the files it
// leaves.
class StartSettingsTest : public ::testing::Test {
 protected:
  // g_shared is reset before loading, but g_start is not, so its fields must be set by
  // LoadStartSettings itself. A failed write leaves only this function, and the calling test goes
  // on.
  void Load(const std::string& ini) {
    ASSERT_TRUE(folder.WriteFile("quoll.ini", ini));
    g_shared = KernelShared{};
    LoadStartSettings();
  }
  TempProgramFolder folder;
  // Declared after folder because it is built from the folder's path; members are initialized in
  // the order of their declaration.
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
  // The ini was empty, so this line can only have been written by the load itself.
  EXPECT_NE(folder.ReadFile("quoll.ini").find("ZOOMFACTOR=100"), std::string::npos);
  EXPECT_EQ(g_uiFlags.canZoomIn, 1);
  EXPECT_EQ(g_uiFlags.canZoomReset, 0);
  EXPECT_EQ(g_uiFlags.locks[LOCK_FILE_MAIL], -1);
  EXPECT_EQ(g_uiFlags.leftPaneShown, 1);

  // A second load in the same test shows that new values replace the defaults of the first. Tree
  // mode 0 also switches off the left pane and the expanding of the tree.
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
    // A forms folder overrides the setting: 0 (no tree) and 2 (page list) both end as the form
    // list.
    for (const char* mode : {"0", "2"}) {
      Load(std::string("TREEMODE=") + mode + "\r\n");
      EXPECT_EQ(g_start.treeMode, TREEMODE_FORMLIST);
    }
    // Each spelling has to be tested alone, and the name "formulare" must be free for the plain
    // file written below.
    std::filesystem::remove(folder.PathOf(name));
  }
  // A plain file of that name does not count as the folder, so the 0 from the settings stands.
  ASSERT_TRUE(folder.WriteFile("formulare", "a file, not a folder"));
  Load("TREEMODE=0\r\n");
  EXPECT_EQ(g_start.treeMode, TREEMODE_NONE);
}

// Case is ignored, as "JA" and "ja" show. Other values give 0, even "2" and "true", so this is
// neither a test for a nonzero number nor for a general truth word.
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

// The embedding and automation arguments suppress the splash with either "/" or "-" in front.
// "-setup" and "/PRINT" are case-sensitive: "-Setup" sets nothing and is not taken as a file name
// either.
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
      // "-setup" and "/PRINT" are whole arguments only: inside a name they
      // are part of it.
      {{"antrag-setup.quoll"}, "antrag-setup.quoll", true, false, false},
      {{"a.quo", "-setup"}, "a.quo", true, true, false},
      {{"-Setup"}, "", true, false, false},
      {{"/PRINT", "a.quo"}, "a.quo", true, false, true},
      {{"/print", "a.quo"}, "a.quo", true, false, false},
      {{"/srv/PRINT/a.quo"}, "/srv/PRINT/a.quo", true, false, false},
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

// A slash is added only where the start folder lacks one, and ".." is kept as written, not
// resolved. An absolute name ignores the start folder, a missing name stays empty, and an empty
// start folder leaves the name as it is.
TEST(CommandLine, ARelativeFileNameIsTheStartFoldersFile) {
  const struct {
    std::vector<std::string> args;
    std::string startFolder;
    std::string file;
  } cases[] = {
      {{"antrag.quo"}, "/home/anna", "/home/anna/antrag.quo"},
      {{"formulare/a.quo"}, "/home/anna/", "/home/anna/formulare/a.quo"},
      {{"../a.quo"}, "/home/anna", "/home/anna/../a.quo"},
      {{"/tmp/a.quo"}, "/home/anna", "/tmp/a.quo"},
      {{"-embedding"}, "/home/anna", ""},
      {{"antrag.quo"}, "", "antrag.quo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startFolder + " " + (c.args.empty() ? "" : c.args[0]));
    EXPECT_EQ(ParseCommandLine(c.args, c.startFolder).fileName, c.file);
  }
}

// A missing, empty, zero, negative or non-numeric value falls back to 100, while 75 is kept. The
// floats can be compared exactly because these whole numbers have exact float representations.
TEST_F(StartSettingsTest, AZoomThatIsNoPositiveNumberReadsAs100) {
  const struct {
    const char* line;
    float zoom;
  } cases[] = {
      {"ZOOMFACTOR=\r\n", 100}, {"ZOOMFACTOR=0\r\n", 100},   {"ZOOMFACTOR=-50\r\n", 100},
      {"ZOOMFACTOR=gross\r\n", 100}, {"ZOOMFACTOR=75\r\n", 75}, {"", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Load(c.line);
    EXPECT_EQ(g_shared.zoom, c.zoom);
    // The value written back is the zoom the program starts with.
    EXPECT_EQ(ReadIniInt(INI_ZOOMFACTOR), static_cast<int>(c.zoom));
  }
}

// Modes 0 to 2 are taken silently. Values outside that range, on either side, become 2 and leave a
// log entry: "-1" and "99" both load as the page list.
TEST_F(StartSettingsTest, AnUnknownTreeModeCountsAsThePageListAndIsLogged) {
  const struct {
    const char* value;
    int mode;
    bool logged;
  } cases[] = {{"0", 0, false}, {"1", 1, false}, {"2", 2, false},
               {"3", 2, true},  {"-1", 2, true}, {"99", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The logger is one instance for the whole process, so an entry from the previous case would
    // otherwise count for this one.
    StrixLoggerC::Instance().Clear();
    Load(std::string("TREEMODE=") + c.value + "\r\n");
    EXPECT_EQ(g_start.treeMode, c.mode);
    EXPECT_EQ(g_uiFlags.canShowLeftPane, c.mode != 0);
    bool logged = false;
    for (int i = 0; i < StrixLoggerC::Instance().Count(); ++i) {
      const std::string text = StrixLoggerC::Instance().EntryAt(i).text;
      if (text.find(LOG_UNKNOWN_TREEMODE) != std::string::npos) {
        logged = true;
        // The entry must also name the rejected value after a space, for example " 99", so that
        // the bad setting can be found from the log.
        EXPECT_NE(text.find(std::string(" ") + c.value), std::string::npos) << text;
      }
    }
    EXPECT_EQ(logged, c.logged);
  }
}

TEST_F(StartSettingsTest, OverlongTextSettingsAreCutToTheirBuffers) {
  // Lines are read up to 503 characters: each value here is far longer than
  // the 256-byte buffers that take it.
  const std::string longValue(480, 'x');
  struct Case {
    const char* key;
    const char* buffer;
    std::size_t capacity;
  };
  // The pointers are taken before Load and stay valid after it, because Load assigns new contents
  // to the same global objects.
  const Case cases[] = {
      {"AGENT1", g_shared.agentLibraryNames[0], sizeof g_shared.agentLibraryNames[0]},
      {"AGENT3", g_shared.agentLibraryNames[2], sizeof g_shared.agentLibraryNames[2]},
      {"INSTITUTE", g_start.institute, sizeof g_start.institute},
      {"MENUCMD1", g_start.menuCommands[0], sizeof g_start.menuCommands[0]},
      {"MENUCMD5", g_start.menuCommands[4], sizeof g_start.menuCommands[4]},
  };
  std::string ini;
  // The longest line is INSTITUTE with 10 + 480 = 490 characters, still below the reader's 503, so
  // any cut comes from the buffer and not from the line.
  for (const Case& c : cases) ini += std::string(c.key) + "=" + longValue + "\r\n";
  Load(ini);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // One byte is kept for the terminating null: a buffer of 256 bytes holds the first 255
    // characters.
    EXPECT_EQ(std::string(c.buffer), longValue.substr(0, c.capacity - 1));
  }
}

TEST(ProgramCommandLine, SetupEndsTheProgramAfterTheSettingsWereRead) {
  TempProgramFolder folder;
  ASSERT_TRUE(folder.WriteFile("quoll.ini", "TRACE=1\r\n"));
  // Kept in a named object because the argument and environment arrays must still exist while
  // posix_spawn reads them.
  const SpawnVectors vectors(QUOLL_BROWSER, {"-setup"},
                             {"QUOLL_HOME=" + folder.Path(), "QT_QPA_PLATFORM=offscreen"});
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so 0 means that the child was started.
  ASSERT_EQ(posix_spawn(&pid, QUOLL_BROWSER, nullptr, nullptr, vectors.Argv(), vectors.Envp()), 0);
  int status = 0;
  // Blocks until the child has ended, so the files read below are no longer being written by it.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit code has a meaning only after a normal exit, not when a signal ended the program.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(folder.ReadFile("quoll.ini").find("ZOOMFACTOR=100"), std::string::npos);
  const std::string trace = folder.ReadFile("ctlog.asc");
  EXPECT_NE(trace.find("try to connect sockets"), std::string::npos);
  // The missing text shows that the program ended before it dispatched the command line, while the
  // two checks above show that the settings had been read by then.
  EXPECT_EQ(trace.find("Dispatch Commandline Parameters"), std::string::npos);
}

}  // namespace

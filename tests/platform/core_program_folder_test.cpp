/*
 * Checks how the program folder and the temporary folder are chosen, set and put back. An explicit
 * setting goes before the environment variable, and the variable goes before the built-in
 * fallback. These settings, the current directory and the environment belong to the whole process,
 * so each test saves what it changes and restores it at the end.
 */
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core_temp_folder.h"
#include "platform/headless_platform.h"

namespace {

TEST(ProgramFolder, HeadlessPlatformMakesTheGivenFolderCurrentAndPutsItAllBack) {
  std::string before = ProgramFolder();
  std::string temp = TempFolder();
  std::string cwd = std::filesystem::current_path().string();
  CoreTempFolder folder;
  // The address is kept, so the last check proves that the very same object is current again.
  UserInterface* ui = &Ui();
  {
    HeadlessPlatform platform(folder.Path());
    EXPECT_EQ(ProgramFolder(), folder.Path());
    EXPECT_EQ(TempFolder(), folder.Path());
    EXPECT_EQ(std::filesystem::current_path().string(), folder.Path());
    EXPECT_EQ(&Ui(), &platform.ui);
    EXPECT_EQ(&CurrentClock(), &platform.clock);
    EXPECT_EQ(&CurrentFileDialogs(), &platform.fileDialogs);
  }
  EXPECT_EQ(ProgramFolder(), before);
  EXPECT_EQ(TempFolder(), temp);
  EXPECT_EQ(std::filesystem::current_path().string(), cwd);
  EXPECT_EQ(&Ui(), ui);
}

TEST(ProgramFolder, SetFolderIsMadeAbsoluteWithoutTrailingSlash) {
  CoreCwdGuard cwd;
  std::string before = ProgramFolder();
  CoreTempFolder folder;
  std::filesystem::current_path(folder.Path());
  // A relative name is resolved against the current directory at the time of the call, and the
  // folder need not exist.
  SetProgramFolder("sub/");
  EXPECT_EQ(ProgramFolder(), folder / "sub");
  SetProgramFolder(folder.Path() + "//");
  EXPECT_EQ(ProgramFolder(), folder.Path());
  EXPECT_TRUE(ChangeToProgramFolder());
  SetProgramFolder(folder / "missing");
  // Setting a missing folder is accepted; the failure shows only when the program tries to change
  // to it.
  EXPECT_FALSE(ChangeToProgramFolder());
  SetProgramFolder(before);
}

TEST(ProgramFolder, DefaultIsQuollHomeElseTheExecutablesFolder) {
  const char* old = std::getenv("QUOLL_HOME");
  // The value is copied because the pointer from getenv may become invalid once setenv changes the
  // variable.
  std::string saved = old ? old : "";
  CoreCwdGuard cwd;
  CoreTempFolder folder;
  setenv("QUOLL_HOME", folder.Path().c_str(), 1);
  EXPECT_EQ(DefaultProgramFolder(), folder.Path());
  std::filesystem::current_path(folder.Path());
  // A relative value is made absolute from the current directory and loses its trailing slash.
  setenv("QUOLL_HOME", "home/", 1);
  EXPECT_EQ(DefaultProgramFolder(), folder / "home");
  // An empty variable counts as not set, so the folder of the running executable is used.
  setenv("QUOLL_HOME", "", 1);
  EXPECT_EQ(DefaultProgramFolder(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
  if (old) setenv("QUOLL_HOME", saved.c_str(), 1); else unsetenv("QUOLL_HOME");
}

TEST(TempFolder, FollowsTmpdirUnlessSet) {
  CoreTempFolder folder;
  const char* old = std::getenv("TMPDIR");
  std::string saved = old ? old : "";
  setenv("TMPDIR", (folder.Path() + "/").c_str(), 1);
  EXPECT_EQ(TempFolder(), folder.Path());
  // A TMPDIR that names no existing folder is passed over in favour of /tmp.
  setenv("TMPDIR", (folder / "missing").c_str(), 1);
  EXPECT_EQ(TempFolder(), "/tmp");
  // The call returns the previous setting, here empty because TMPDIR is not a setting. The folder
  // given is taken without having to exist.
  EXPECT_EQ(SetTempFolder(folder / "mine"), "");
  EXPECT_EQ(TempFolder(), folder / "mine");
  // An empty name removes the setting again, so it does not reach later tests.
  EXPECT_EQ(SetTempFolder(""), folder / "mine");
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

}  // namespace

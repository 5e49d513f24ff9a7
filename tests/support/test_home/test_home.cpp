// Compiled into every test executable: before main, HOME and XDG_CONFIG_HOME
// point at a folder of the build tree, so that what Qt's dialogs or a library
// keep in the user's settings stays out of the real home, and no later run
// reads what an earlier one left there. The programs a test starts inherit it.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct TestHome {
  TestHome() {
    const std::string home = QUOLL_TEST_HOME;
    const std::string config = home + "/.config";
    std::error_code ignored;
    std::filesystem::create_directories(config, ignored);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
};

const TestHome testHome;

}  // namespace

// What the form and subset readers take for a file: a regular file of at
// most the forms' size limit. A folder (the program folder, which a failed
// load leaves as the form name, or a folder named on the command line), a
// FIFO and an oversized file are refused as missing, at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "files/workpage.h"
#include "tests/files/workpage_fixture.h"

namespace {

class WorkpageFileKinds : public WorkpageTest {
 protected:
  std::string InFolder(const std::string& name) { return folder().Path() + "/" + name; }
};

// Opens the FIFO for writing after a while and closes it again, so that a
// reader that waits for a writer ends (and its test fails) instead of hanging.
class FifoUnblocker {
 public:
  explicit FifoUnblocker(std::string path)
      : thread_([path = std::move(path), this] {
          for (int i = 0; i < 100 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
          if (done_) return;
          const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) close(fd);
        }) {}
  ~FifoUnblocker() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST_F(WorkpageFileKinds, FoldersFifosAndOversizedFilesAreRefusedAsMissing) {
  std::filesystem::create_directory(InFolder("mappe.quo"));
  ASSERT_EQ(mkfifo(InFolder("rohr.quo").c_str(), 0600), 0);
  {
    // Far beyond the forms' limit, sparse so that it takes no room.
    const int fd = open(InFolder("riesig.quo").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{4} << 30), 0);
    close(fd);
  }
  const std::string programFolder = folder().Path();
  for (const std::string& name : {programFolder, std::string(".\\mappe.quo"), std::string(".\\rohr.quo"),
                                  std::string(".\\riesig.quo")}) {
    SCOPED_TRACE(name);
    FifoUnblocker unblocker(InFolder("rohr.quo"));
    const auto start = std::chrono::steady_clock::now();

    platform().ui.Clear();
    EXPECT_EQ(IcReviveWorkpage(name.c_str(), 0), 0);
    EXPECT_EQ(PanicTexts(), std::vector<std::string>{name + MSG_PAGE_NOT_FOUND});

    platform().ui.Clear();
    EXPECT_EQ(InsertSubset(name.c_str()), 0);
    EXPECT_EQ(PanicTexts(), std::vector<std::string>{name + MSG_SUBSET_NOT_FOUND});

    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(Objects().empty());
  }
}

TEST_F(WorkpageFileKinds, ARegularFileIsStillReadAndSoIsOneBehindALink) {
  AddField(0, "Feld", {1, 2, 3, 4}, "Wert");
  SaveForm("echt.quo");
  ClearObjects();
  std::filesystem::create_symlink(InFolder("echt.quo"), InFolder("verweis.quo"));
  for (const char* name : {"echt.quo", "verweis.quo"}) {
    SCOPED_TRACE(name);
    ClearObjects();
    platform().ui.Clear();
    EXPECT_EQ(IcReviveWorkpage(name, 0), 1);
    EXPECT_TRUE(PanicTexts().empty());
    EXPECT_EQ(Objects().size(), 1u);
  }
}

}  // namespace

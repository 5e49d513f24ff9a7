/*
 * Exercises a writer that collects new contents in a temporary file and puts it in place of the
 * target on Commit. Each test opens a ReplaceFile, writes through Write or the raw Stream, ends
 * with Commit, Abort or the destructor, and then looks at the target's contents and the number of
 * folder entries. Failures are provoked with real system means: a file-size limit, a missing
 * folder, and a directory standing where a file should go. Limits, signal handling and the umask
 * belong to the whole process, so the tests that change them put them back.
 */
#include "foundation/replace_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>

#include "foundation_fixture.h"

namespace {

class ReplaceFileTest : public FoundationTest {
 protected:
  // Entries of the test folder: the target alone once nothing is left over.
  std::ptrdiff_t EntryCount() const {
    // Counts direct entries only, so files inside a subfolder do not add to the number.
    return std::distance(std::filesystem::directory_iterator(folder()), {});
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type bits and keeps the permissions together with the set-id and
    // sticky bits.
    return st.st_mode & 07777;
  }
};

// Both ways of naming the temporary file.
const char* const TEMP_NAMES[] = {"", "___tmp"};

TEST_F(ReplaceFileTest, CommitReplacesTheTargetOnlyThenAndLeavesNoTemporaryFile) {
  for (const char* tempName : TEMP_NAMES) {
    SCOPED_TRACE(std::string("temporary name '") + tempName + "'");
    // The previous round left "new bytes" in the target, so the old contents are written afresh
    // for each naming.
    WriteFile("target.dat", "old");
    ReplaceFile file;
    ASSERT_TRUE(file.Open("target.dat", tempName));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("new ", 4));
    // Write and Stream feed the same file, so mixed use keeps its order and yields "new bytes".
    std::fputs("bytes", file.Stream());
    EXPECT_EQ(ReadFile("target.dat"), "old") << "the old file stays until the commit";
    EXPECT_EQ(EntryCount(), 2) << "the temporary file lies beside the target";
    EXPECT_TRUE(file.Commit());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Stream(), nullptr);
    EXPECT_EQ(ReadFile("target.dat"), "new bytes");
    EXPECT_EQ(EntryCount(), 1);
    EXPECT_FALSE(file.Commit()) << "nothing is open any more";
  }
}

TEST_F(ReplaceFileTest, AGivenTemporaryNameLiesInTheTargetsOwnFolder) {
  std::filesystem::create_directory("sub");
  ReplaceFile file;
  ASSERT_TRUE(file.Open("sub/new.dat", "___tmp"));
  EXPECT_TRUE(Exists("sub/___tmp"));
  EXPECT_FALSE(Exists("___tmp"));
  EXPECT_TRUE(file.Commit());
  // Nothing was written, so the commit produces an empty target rather than failing.
  EXPECT_EQ(ReadFile("sub/new.dat"), "");
  EXPECT_FALSE(Exists("sub/___tmp"));
}

TEST_F(ReplaceFileTest, AbortAndTheDestructorRemoveTheTemporaryFileAndKeepTheTarget) {
  for (const char* tempName : TEMP_NAMES) {
    SCOPED_TRACE(std::string("temporary name '") + tempName + "'");
    WriteFile("target.dat", "old");
    {
      ReplaceFile file;
      ASSERT_TRUE(file.Open("target.dat", tempName));
      file.Write("new", 3);
      file.Abort();
      EXPECT_FALSE(file.IsOpen());
      EXPECT_FALSE(file.Write("x", 1));
      EXPECT_EQ(EntryCount(), 1);
      // The same object can be opened again after Abort. This second file is left open on purpose,
      // so that the end of the block makes the destructor clean it up.
      ASSERT_TRUE(file.Open("target.dat", tempName));
      file.Write("new", 3);
    }
    EXPECT_EQ(ReadFile("target.dat"), "old");
    EXPECT_EQ(EntryCount(), 1);
  }
}

TEST_F(ReplaceFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  // A file-size limit makes the writes past it fail (EFBIG): once inside the
  // stdio buffer (seen only at the flush), once at a write large enough to
  // reach the file at once, once on the stream the caller writes to itself.
  struct FailCase {
    const char* what;
    const char* tempName;
    std::size_t bytes;
    bool throughStream;
  };
  const FailCase cases[] = {
      {"failing at the flush", "", 100, false},
      {"failing at a write", "", 100000, false},
      {"failing at a write with a given name", "___tmp", 100000, false},
      {"failing on the caller's own stream writes", "", 100000, true},
  };
  // By default SIGXFSZ ends the process. Ignoring it turns a write past the limit into an ordinary
  // error that the code under test can report.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const std::string bytes(100000, 'n');
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("target.dat", "old");
    ReplaceFile file;
    ASSERT_TRUE(file.Open("target.dat", c.tempName));
    rlimit limited = saved;
    // Only the soft limit is lowered, so the saved value can be restored without privileges. The
    // target is written and the temporary file opened before this point.
    limited.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    if (c.throughStream) {
      // The result is not looked at here: Commit has to notice the failure by itself, although
      // none of the bytes went through Write.
      std::fwrite(bytes.data(), 1, c.bytes, file.Stream());
    } else {
      const bool written = file.Write(bytes.data(), c.bytes);
      // 100 bytes fit in the stdio buffer, so Write succeeds and the error waits for the flush in
      // Commit. 100000 bytes do not fit, so Write itself must return false.
      EXPECT_EQ(written, c.bytes < BUFSIZ) << "a write that reached the file reports its failure";
    }
    const bool committed = file.Commit();
    // The limit is lifted before any expectation, because it would also hit test output sent to a
    // file and the next round's target.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(committed);
    EXPECT_EQ(ReadFile("target.dat"), "old");
    EXPECT_EQ(EntryCount(), 1);
  }
  std::signal(SIGXFSZ, previous);
}

TEST_F(ReplaceFileTest, ReplacingKeepsTheOldPermissionsAndANewFileGetsTheUmasksMode) {
  for (const char* tempName : TEMP_NAMES) {
    SCOPED_TRACE(std::string("temporary name '") + tempName + "'");
    // Creation alone would not give 0755, since new files normally start without execute bits; the
    // mode has to come from the old file.
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
      WriteFile("kept.dat", "old");
      ASSERT_EQ(::chmod("kept.dat", mode), 0);
      ReplaceFile file;
      ASSERT_TRUE(file.Open("kept.dat", tempName));
      ASSERT_TRUE(file.Commit());
      EXPECT_EQ(ModeOf("kept.dat"), mode);
    }
    const mode_t mask = ::umask(027);
    // Without this the second round would find the first round's file and test keeping a mode
    // instead of creating one.
    std::remove("fresh.dat");
    ReplaceFile file;
    const bool opened = file.Open("fresh.dat", tempName);
    const bool committed = file.Commit();
    ::umask(mask);
    ASSERT_TRUE(opened && committed);
    // A new file starts from 0666, and the umask 027 takes away group write and all rights of
    // others: 0666 & ~027 = 0640.
    EXPECT_EQ(ModeOf("fresh.dat"), mode_t{0640});
  }
}

TEST_F(ReplaceFileTest, ATemporaryFileThatCannotBeMadeFailsTheOpenAndLeavesNothing) {
  ReplaceFile file;
  EXPECT_FALSE(file.Open("missing/target.dat"));
  EXPECT_FALSE(file.Open("missing/target.dat", "___tmp"));
  EXPECT_FALSE(file.Open(""));
  // A folder where the given temporary file should be is kept.
  std::filesystem::create_directory("___tmp");
  WriteFile("target.dat", "old");
  EXPECT_FALSE(file.Open("target.dat", "___tmp"));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_TRUE(std::filesystem::is_directory("___tmp"));
  EXPECT_EQ(ReadFile("target.dat"), "old");
  // The two entries are the blocking folder and the target.
  EXPECT_EQ(EntryCount(), 2);
}

TEST_F(ReplaceFileTest, AStaleFileOfTheGivenTemporaryNameIsReplacedNotWrittenThrough) {
  WriteFile("other.dat", "other");
  // Opening this link for writing would change other.dat, so the stale name has to be removed
  // before the temporary file is created.
  ASSERT_EQ(::symlink("other.dat", "___tmp"), 0);
  ReplaceFile file;
  ASSERT_TRUE(file.Open("target.dat", "___tmp"));
  file.Write("new", 3);
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadFile("target.dat"), "new");
  EXPECT_EQ(ReadFile("other.dat"), "other");
  EXPECT_FALSE(Exists("___tmp"));
}

TEST_F(ReplaceFileTest, ARenameThatFailsReportsFailureAndRemovesTheTemporaryFile) {
  std::filesystem::create_directory("taken");
  WriteFile("taken/inside", "x");
  ReplaceFile file;
  // Open succeeds although the target is a directory; the obstacle shows only at the rename, which
  // cannot put a file over a directory.
  ASSERT_TRUE(file.Open("taken"));
  file.Write("new", 3);
  EXPECT_FALSE(file.Commit());
  EXPECT_TRUE(std::filesystem::is_directory("taken"));
  EXPECT_EQ(EntryCount(), 1);
}

}  // namespace

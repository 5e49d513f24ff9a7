/*
 * Tests reading and rewriting of KEY=value files, by default quoll.ini in the test folder. Readers
 * return the value of the first line whose key matches exactly, or the caller's default; writers
 * replace each matching line or append one, going through a temporary file named ___ini beside the
 * target. The tests compare whole files byte for byte, since a rewrite also normalizes line ends
 * and drops what follows a Ctrl-Z. Reads may be answered from a cache, so several tests change the
 * file behind its back and expect the next read to notice. Others block or limit the file system
 * and expect the old file to survive.
 */
#include "foundation/settings.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation_fixture.h"

namespace {

using SettingsTest = FoundationTest;

struct RewriteCase {
  const char* what;
  // Kept apart from the contents because an existing empty file and a missing one are different
  // starting points.
  bool fileExists;
  std::string before;
  const char* key;
  std::string value;
  std::string after;
};

// A key matches only if the line has exactly its letters followed directly by "=", so "trace=1",
// "TRACE =2" and "TRACEX=3" stay and TRACE=4 is appended. Line ends are normalized on untouched
// lines as well, so a rewrite can change more bytes than the one setting.
const std::vector<RewriteCase>& RewriteCases() {
  static const std::vector<RewriteCase> cases = {
      {"a missing file gets the one line", false, "", "ZOOMFACTOR", "100", "ZOOMFACTOR=100\r\n"},
      {"every line of a duplicate key is replaced", true, "TRACE=0\r\nX=1\r\nTRACE=1\r\n", "TRACE", "5",
       "TRACE=5\r\nX=1\r\nTRACE=5\r\n"},
      {"a new key is appended", true, "A=1\r\n", "B", "2", "A=1\r\nB=2\r\n"},
      {"a last line without a line feed gets CR LF", true, "A=1\r\nB=2", "C", "3", "A=1\r\nB=2\r\nC=3\r\n"},
      {"plain line feeds become CR LF and stray CRs go", true, "X=a\rb\nY=\r\n", "A", "1",
       "X=ab\r\nY=\r\nA=1\r\n"},
      {"everything after a Ctrl-Z at a line start is dropped", true, "A=1\r\n\x1a" "B=2\r\nC=3\r\n", "A", "9",
       "A=9\r\n"},
      {"comments, sections and near-miss keys pass through", true,
       "; note\r\n[CONFIG]\r\nPZOOM=90\r\ntrace=1\r\nTRACE =2\r\nTRACEX=3\r\n", "TRACE", "4",
       "; note\r\n[CONFIG]\r\nPZOOM=90\r\ntrace=1\r\nTRACE =2\r\nTRACEX=3\r\nTRACE=4\r\n"},
      {"a line longer than the line buffer passes through whole", true,
       "L=" + std::string(700, 'x') + "\r\nA=0\r\n", "A", "1", "L=" + std::string(700, 'x') + "\r\nA=1\r\n"},
      {"a value with a line break is cut at the break", true, "A=0\r\nB=1\r\n", "A", "1\r\nB=2",
       "A=1\r\nB=1\r\n"},
      {"a value longer than 353 characters is cut there", true, "", "A", std::string(400, 'v'),
       "A=" + std::string(353, 'v') + "\r\n"},
      {"an empty value is written", true, "A=1\r\n", "A", "", "A=\r\n"},
  };
  return cases;
}

TEST_F(SettingsTest, RewritesGiveTheseBytes) {
  for (const RewriteCase& c : RewriteCases()) {
    SCOPED_TRACE(c.what);
    std::remove("quoll.ini");
    if (c.fileExists) WriteFile("quoll.ini", c.before);
    EXPECT_EQ(SetIniString(c.key, c.value.c_str()), 1);
    EXPECT_EQ(ReadFile("quoll.ini"), c.after);
    // The temporary file must be gone after a successful write.
    EXPECT_FALSE(Exists("___ini"));
  }
}

TEST_F(SettingsTest, SetIniIntWritesTheSignedNumber) {
  EXPECT_EQ(SetIniInt("TPIPPORT", -42), 1);
  // The first write creates the file, so it holds this single line.
  EXPECT_EQ(ReadFile("quoll.ini"), "TPIPPORT=-42\r\n");
  EXPECT_EQ(GetIniInt("TPIPPORT", 10444), -42);
}

TEST_F(SettingsTest, ReadersFindTheFirstLineOfExactlyTheKey) {
  // Each near miss stands before the real TRACE line, so a loose comparison would return 7, 8 or 9
  // instead of 0.
  WriteFile("quoll.ini",
            "; comment\r\ntrace=7\r\nTRACE =8\r\nTRACEX=9\r\nTRACE=0\r\nTRACE=1\r\nMAXOBJECTS=\r\n"
            "TPIPPORT=10500\r\nSCRIPTFILE= a b \r\nNUM=  -12abc\r\nBIG=99999999999\r\n");
  struct IntCase {
    const char* key;
    std::int32_t defaultValue;
    std::int32_t expected;
  };
  // Number parsing skips leading blanks and stops at the first character that is not a digit, so "
  // -12abc" gives -12.
  const IntCase cases[] = {
      {"TRACE", 3, 0},           // the first TRACE line; lower case, blank before "=" and TRACEX are others
      {"MAXOBJECTS", 100000, 0},  // an empty value is 0, not the default
      {"TPIPPORT", 10444, 10500},
      {"UPDATE_REQUEST_OFFSET", 12960000, 12960000},  // missing
      {"NUM", 5, -12},
      {"BIG", 0, INT32_MAX},     // clamped, not overflowed
      {"trace", 0, 7},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetIniInt(c.key, c.defaultValue), c.expected);
  }
  char text[INI_TEXT_SIZE];
  GetIniString(text, "SCRIPTFILE", "Script.c");
  // Blanks around a text value belong to it and are not trimmed.
  EXPECT_STREQ(text, " a b ");
  GetIniString(text, "MAXOBJECTS", "x");
  // A key that is present with an empty value gives an empty string; the default "x" is for
  // missing keys only.
  EXPECT_STREQ(text, "");
  GetIniString(text, "AGENT1", "none");
  EXPECT_STREQ(text, "none");
  ASSERT_EQ(FindIniKey("TPIPPORT"), 1);
  // FindIniKey leaves its result behind for IniFoundValue, so the value is fetched right after a
  // successful search.
  EXPECT_STREQ(IniFoundValue(), "10500");
  EXPECT_EQ(FindIniKey("AGENT2"), 0);
}

TEST_F(SettingsTest, GetIniBoolKnowsTheseWords) {
  struct BoolCase {
    const char* value;
    int defaultValue;
    int expected;
  };
  // The words match in any letter case but only as the whole value: "yes " with a trailing blank
  // is 0. An unknown word is 0 even when the default is 1, while an empty value gives the default.
  const BoolCase cases[] = {
      {"1", 0, 1},   {"ja", 0, 1},   {"Yes", 0, 1}, {"y", 0, 1},     {"oui", 0, 1}, {"JA", 0, 1},
      {"no", 1, 0},  {"0", 1, 0},    {"true", 1, 0}, {"TRUE", 1, 0}, {"ON", 1, 0},  {"2", 1, 0},
      {"yes ", 1, 0}, {" yes", 1, 0}, {"", 1, 1},    {"", 0, 0},
  };
  for (const BoolCase& c : cases) {
    SCOPED_TRACE(std::string("value '") + c.value + "'");
    WriteFile("quoll.ini", std::string("LOADINFO=") + c.value + "\r\n");
    EXPECT_EQ(GetIniBool("LOADINFO", c.defaultValue), c.expected);
  }
  std::remove("quoll.ini");
  EXPECT_EQ(GetIniBool("LOADINFO", 1), 1);
  EXPECT_EQ(GetIniBool("LOADINFO", 0), 0);
}

TEST_F(SettingsTest, ACtrlZAtALineStartHidesTheRestFromReaders) {
  // The literal is split after \x1a because B is a hex digit and would otherwise be read as part
  // of the escape.
  WriteFile("quoll.ini", "A=1\r\n\x1a" "B=2\r\nC=3\r\n");
  EXPECT_EQ(GetIniInt("A", 0), 1);
  // B stands directly behind the Ctrl-Z and C on the line after it; both are hidden, so the file
  // is treated as ending there.
  EXPECT_EQ(GetIniInt("B", -1), -1);
  EXPECT_EQ(GetIniInt("C", -1), -1);
}

TEST_F(SettingsTest, OverLongLineIsCutAndTheNextLineStaysAligned) {
  // Were the rest of the long line read as a line of its own, "B=7" inside
  // it would be taken for the setting B.
  const std::string tail = std::string(600, 'x') + "B=7";
  WriteFile("quoll.ini", "A=" + tail + "\r\nB=2\r\n");
  EXPECT_EQ(GetIniInt("B", 0), 2);
  ASSERT_EQ(FindIniKey("A"), 1);
  // The kept part of the line includes "A=", which leaves INI_LINE_MAX - 2 characters for the
  // value.
  EXPECT_EQ(std::string(IniFoundValue()), tail.substr(0, INI_LINE_MAX - 2));
}

TEST_F(SettingsTest, OverLongValueIsCutToTheCallersCapacity) {
  WriteFile("quoll.ini", "INSTITUTE=" + std::string(400, 'i') + "\r\n");
  char text[INI_TEXT_SIZE];
  // The filler keeps a chance zero byte in the buffer from passing as the terminator.
  std::fill(std::begin(text), std::end(text), '#');
  GetIniString(text, "INSTITUTE", "");
  // 400 characters are cut to 255, with the last place kept for the terminator.
  EXPECT_EQ(std::string(text), std::string(255, 'i'));
  char small[4];
  GetIniString(small, "MISSING", "default text");
  // The default obeys the capacity too: four bytes hold "def" and the terminator.
  EXPECT_STREQ(small, "def");
  char yesNo[40];
  WriteFile("quoll.ini", "KTMIDEBUG=YES" + std::string(40, ' ') + "\r\n");
  // The trailing blanks count as part of the value, so it is no known word and the result is 0
  // despite the default 1.
  EXPECT_EQ(GetIniBool("KTMIDEBUG", 1), 0);
  GetIniString(yesNo, "KTMIDEBUG", "");
  // The value has 3 + 40 = 43 characters; a buffer of 40 keeps 39 of them, which is YES and 36
  // blanks.
  EXPECT_EQ(std::string(yesNo), "YES" + std::string(36, ' '));
}

TEST_F(SettingsTest, OverLongKeyIsNoKey) {
  const std::string key(INI_KEY_MAX + 1, 'K');
  WriteFile("quoll.ini", key + "=1\r\n");
  // A line with this key is in the file, but a key over the limit is not looked up, so the default
  // 9 is returned.
  EXPECT_EQ(GetIniInt(key.c_str(), 9), 9);
  EXPECT_EQ(SetIniString(key.c_str(), "2"), 0);
  EXPECT_EQ(ReadFile("quoll.ini"), key + "=1\r\n");
  const std::string longest(INI_KEY_MAX, 'K');
  // The file still holds the line that is one K longer. It must not match, since its next
  // character is a K and not "=", so a new line is appended and read back as 3.
  EXPECT_EQ(SetIniString(longest.c_str(), "3"), 1);
  EXPECT_EQ(GetIniInt(longest.c_str(), 9), 3);
}

// A key holding a line end, a Ctrl-Z or '=' would write another setting's
// line ("X\r\nTRACE" + "=1" is the line TRACE=1) or read part of another's
// ("A=B" finds the line A=B=...): such keys are no keys, for every function.
TEST_F(SettingsTest, KeysWithLineEndsCtrlZOrEqualsAreNoKeys) {
  const std::string before = "TRACE=0\r\nA=B=5\r\nX=1\r\n";
  for (const char* key : {"X\r\nTRACE", "X\nTRACE", "X\rTRACE", "X\x1aTRACE", "A=B", "TRACE=", "=", "\r\n"}) {
    // PrintToString shows control characters as escapes, which keeps the trace readable.
    SCOPED_TRACE(testing::PrintToString(std::string(key)));
    WriteFile("quoll.ini", before);
    EXPECT_EQ(SetIniString(key, "1"), 0);
    EXPECT_EQ(SetIniInt(key, 1), 0);
    EXPECT_EQ(ReadFile("quoll.ini"), before);
    // "A=B" is the telling case here: a plain prefix comparison would find the line A=B=5 and
    // return 5.
    EXPECT_EQ(FindIniKey(key), 0);
    EXPECT_EQ(GetIniInt(key, -7), -7);
    EXPECT_EQ(GetIniBool(key, 1), 1);
    char text[INI_TEXT_SIZE];
    GetIniString(text, key, "dflt");
    EXPECT_STREQ(text, "dflt");
  }
  // The refused keys left the file intact, so the ordinary settings around them still read
  // normally.
  EXPECT_EQ(GetIniInt("TRACE", -1), 0);
  EXPECT_EQ(GetIniInt("X", -1), 1);
}

TEST_F(SettingsTest, AChangeToTheFileIsSeenByTheVeryNextRead) {
  // Rewritten in place with the same size, within the same clock tick: the
  // identity alone cannot tell, so a file this fresh is never trusted.
  for (int i = 0; i < 200; ++i) {
    // The remainder keeps the number at one digit, so the file has the same size in each round and
    // the size cannot give the change away.
    WriteFile("quoll.ini", "TRACE=" + std::to_string(i % 10) + "\r\n");
    ASSERT_EQ(GetIniInt("TRACE", -1), i % 10) << "round " << i;
  }
  SetIniInt("TRACE", 42);
  // A write made through SetIniInt must be visible to the next read just like a change from
  // outside.
  EXPECT_EQ(GetIniInt("TRACE", -1), 42);
  WriteFile("quoll.ini", "TRACE=42\r\nOTHER=1\r\n");
  EXPECT_EQ(GetIniInt("OTHER", -1), 1);
  std::remove("quoll.ini");
  // Deleting the file must also drop what was remembered from it, so the default comes back.
  EXPECT_EQ(GetIniInt("TRACE", -1), -1);
  WriteFile("Quoll.INI", "TRACE=3\r\n");  // found again through the case-insensitive lookup
  EXPECT_EQ(GetIniInt("TRACE", -1), 3);
}

TEST_F(SettingsTest, AChangeToAFileTrustedByTheCacheIsSeen) {
  WriteFile("quoll.ini", "TRACE=1\r\n");
  // The two times are for access and modification. Set far in the past, they make the file old
  // enough for the cache to rely on.
  timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "quoll.ini", old, 0), 0);
  EXPECT_EQ(GetIniInt("TRACE", 0), 1);
  // The repeated read is the one that can be answered from the cache.
  EXPECT_EQ(GetIniInt("TRACE", 0), 1);
  // A change of the contents also changes the modification time.
  WriteFile("quoll.ini", "TRACE=2\r\n");
  // Both versions have the same size, so the new modification time is what reveals the change.
  EXPECT_EQ(GetIniInt("TRACE", 0), 2);
}

TEST_F(SettingsTest, OtherFilesAndFoldersAreReadAndWritten) {
  std::filesystem::create_directory("sub");
  // Backslashes work as folder separators, and a new file gets its name in the spelling given.
  EXPECT_EQ(SetIniString("KEY", "value", "sub\\Form.ini"), 1);
  EXPECT_EQ(ReadFile("sub/Form.ini"), "KEY=value\r\n");
  char text[INI_TEXT_SIZE];
  // Another spelling of folder and file, with a leading ".\", still finds the file created above.
  GetIniString(text, "KEY", "", ".\\SUB\\form.ini");
  EXPECT_STREQ(text, "value");
}

TEST_F(SettingsTest, WriterPutsItsTemporaryFileInTheTargetsOwnFolder) {
  // With "___ini" of the current folder blocked, only a temporary file
  // beside the target lets the write succeed.
  std::filesystem::create_directory("___ini");
  std::filesystem::create_directory("sub");
  WriteFile("sub/other.ini", "A=1\r\n");
  EXPECT_EQ(SetIniString("A", "2", "sub\\other.ini"), 1);
  EXPECT_EQ(ReadFile("sub/other.ini"), "A=2\r\n");
  EXPECT_FALSE(Exists("sub/___ini"));
}

TEST_F(SettingsTest, WriterAnswersZeroAndKeepsTheFileWhenTheTemporaryFileCannotBeMade) {
  WriteFile("quoll.ini", "A=1\r\n");
  // A directory with the temporary file's name cannot be opened for writing, so the writer must
  // give up before it touches quoll.ini.
  std::filesystem::create_directory("___ini");
  EXPECT_EQ(SetIniString("A", "2"), 0);
  EXPECT_EQ(ReadFile("quoll.ini"), "A=1\r\n");
  EXPECT_EQ(SetIniString("A", "2", "missing\\folder.ini"), 0);
}

TEST_F(SettingsTest, WriterAnswersZeroWhenTheSettingsFileCannotBeRead) {
  // A settings file that exists but cannot be read is not replaced by a
  // one-line file.
  std::filesystem::create_directory("locked.ini");
  // The reader treats the unreadable file like a missing one and returns the default, while the
  // writer must tell the two apart and refuse.
  EXPECT_EQ(GetIniInt("A", 7, "locked.ini"), 7);
  EXPECT_EQ(SetIniString("A", "2", "locked.ini"), 0);
  EXPECT_TRUE(std::filesystem::is_directory("locked.ini"));
  EXPECT_FALSE(Exists("___ini"));
}

TEST_F(SettingsTest, WriterAnswersZeroAndKeepsTheOldFileWhenAWriteOrTheCloseFails) {
  // A file-size limit makes the writes past it fail (EFBIG): once inside the
  // stdio buffer (seen at the flush and close), once in the middle of the file.
  std::string big;
  // This gives 10 * 47 + 90 * 48 + 100 * 49 = 9690 bytes, so the limit of 6000 falls in the middle
  // of the copied lines.
  for (int i = 0; i < 200; ++i) big += "KEY" + std::to_string(i) + "=" + std::string(40, 'v') + "\r\n";
  struct FailCase {
    const char* what;
    std::string before;
    rlim_t limit;
  };
  const FailCase cases[] = {
      {"failing at the flush", "A=1\r\n", 64},
      {"failing at a write", big, 6000},
  };
  // Ignored so that exceeding the limit gives a write error instead of ending the test process.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Written before the limit is lowered, as the larger contents would not fit under it.
    WriteFile("quoll.ini", c.before);
    rlimit limited = saved;
    limited.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The new line takes 2 + 300 + 2 = 304 bytes, which alone exceeds the limit of 64 in the first
    // case.
    const int result = SetIniString("A", std::string(300, 'n').c_str());
    // Restored before the checks, so that a failed expectation can still be reported to a file and
    // the next case can write its contents.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile("quoll.ini"), c.before);
    EXPECT_FALSE(Exists("___ini"));
  }
  std::signal(SIGXFSZ, previous);
}

}  // namespace

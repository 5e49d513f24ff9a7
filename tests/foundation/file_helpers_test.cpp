#include "foundation/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "foundation/trace.h"
#include "foundation_fixture.h"

namespace {

using FileHelpersTest = FoundationTest;

MemBlock TextBlock(const std::string& bytes) {
  return BlockFromBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

TEST_F(FileHelpersTest, BlockToStringCutsToTheSize) {
  struct Case {
    std::string bytes;
    std::size_t size;
    const char* text;
  };
  const Case cases[] = {
      {"abcd", 4, "abc"}, {std::string("abc\0", 4), 4, "abc"}, {"abcd", 0, "abcd"}, {"ab\0cd", 0, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    char text[16] = "junk";
    EXPECT_EQ(BlockToString(text, sizeof text, TextBlock(c.bytes), c.size, 1), 1);
    EXPECT_STREQ(text, c.text);
  }
  char small[3];
  const MemBlock block = BlockFromString("abcdef");
  EXPECT_EQ(BlockToString(small, sizeof small, block, 0, 0), 1);
  EXPECT_STREQ(small, "ab");
  EXPECT_EQ(MemBlockSize(block), 7u);  // kept without the flag
  MemBlockFree(block);
  char empty[4] = "x";
  EXPECT_EQ(BlockToString(empty, sizeof empty, 0, 0, 0), 0);
  EXPECT_STREQ(empty, "");
}

TEST_F(FileHelpersTest, GrowBlockCopiesAndKeepsTheOld) {
  const MemBlock old = TextBlock("abc");
  std::uint32_t size = 0;
  const MemBlock grown = GrowBlock(old, 5, &size);
  ASSERT_NE(grown, 0u);
  EXPECT_EQ(size, 8u);
  const auto* data = static_cast<const char*>(MemBlockLock(grown, 0));
  EXPECT_EQ(std::memcmp(data, "abc\0\0\0\0\0", 8), 0);
  MemBlockUnlock(grown, 1);
  EXPECT_EQ(MemBlockSize(old), 3u);
  MemBlockFree(old);
  EXPECT_EQ(GrowBlock(0, 5, &size), 0u);
}

TEST_F(FileHelpersTest, FilesReadIntoBlocksWithAndWithoutTerminator) {
  WriteFile("data.bin", std::string("ab\0c", 4));
  std::uint32_t size = 0;
  MemBlock block = ReadFileToBlock(".\\DATA.bin", &size, 2, 1);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(size, 5u);
  std::uint32_t blockSize = 0, tag1 = 0, tag2 = 0;
  auto* data = static_cast<const char*>(MemBlockLock(block, 0, &blockSize, &tag1, &tag2));
  EXPECT_EQ(blockSize, 7u);
  EXPECT_EQ(tag1, 4u);
  EXPECT_EQ(tag2, 4620u);
  EXPECT_EQ(std::string(data, 7), std::string("ab\0c\0\0\0", 7));
  MemBlockUnlockAndClear(block, 1);

  block = ReadFileToBlockRaw("data.bin", 0);
  data = static_cast<const char*>(MemBlockLock(block, 0, &blockSize, &tag1, &tag2));
  EXPECT_EQ(blockSize, 4u);
  EXPECT_EQ(tag2, 4652u);
  MemBlockUnlock(block, 1);

  EXPECT_EQ(ReadFileToBlock("missing.bin", &size, 0, 0), 0u);
  std::filesystem::create_directory("folder");
  EXPECT_EQ(ReadFileToBlockRaw("folder", 0), 0u);
}

// The whole-file reader takes regular files up to its limit, exactly, and
// refuses folders, FIFOs (without waiting for a writer) and larger files.
TEST_F(FileHelpersTest, WholeFilesAreReadOnlyFromRegularFilesWithinTheLimit) {
  WriteFile("zehn.bin", "0123456789");
  WriteFile("leer.bin", "");
  std::filesystem::create_directory("mappe");
  ASSERT_EQ(mkfifo("rohr", 0600), 0);
  struct Case {
    const char* path;
    std::uint64_t limit;
    bool ok;
    std::size_t size;
  } cases[] = {
      {"zehn.bin", 10, true, 10},     {"zehn.bin", WHOLE_FILE_MAX, true, 10}, {"zehn.bin", 9, false, 0},
      {"leer.bin", 0, true, 0},       {"mappe", WHOLE_FILE_MAX, false, 0},    {"rohr", WHOLE_FILE_MAX, false, 0},
      {"fehlt.bin", WHOLE_FILE_MAX, false, 0}, {".", WHOLE_FILE_MAX, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " limit " << c.limit);
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(ReadRegularFile(c.path, &bytes, c.limit), c.ok);
    EXPECT_EQ(bytes.size(), c.size);
  }
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ReadRegularFile("zehn.bin", &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");

  // The block readers use it: a FIFO or a file beyond WHOLE_FILE_MAX (sparse)
  // gives no block, at once.
  const int fd = open("riesig.bin", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(WHOLE_FILE_MAX + 1)), 0);
  close(fd);
  std::uint32_t size = 0;
  EXPECT_EQ(ReadFileToBlock("rohr", &size, 0, 0), 0u);
  EXPECT_EQ(ReadFileToBlockRaw("riesig.bin", 0), 0u);
  EXPECT_EQ(ReadFileToBlockRaw(".", 0), 0u);
}

TEST_F(FileHelpersTest, WriteBlockToFileWritesTheAskedLength) {
  struct Case {
    std::int64_t length;
    std::string written;
  };
  const Case cases[] = {{-1, "text"}, {0, std::string("text\0xy", 7)}, {2, "te"}, {100, std::string("text\0xy", 7)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(WriteBlockToFile(TextBlock(std::string("text\0xy", 7)), "out.txt", 1, c.length), 1);
    EXPECT_EQ(ReadFile("out.txt"), c.written);
  }
  EXPECT_EQ(WriteBlockToFile(0, "out.txt", 1, 0), 0);
  EXPECT_TRUE(platform().ui.MessageBoxes().empty());
}

TEST_F(FileHelpersTest, WriteBlockToFileReportsAFileThatCannotBeOpened) {
  const MemBlock block = BlockFromString("x");
  EXPECT_EQ(WriteBlockToFile(block, "no\\such\\folder.txt", 1, -1), 0);
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "ERQ: 00120d01");
  EXPECT_EQ(MemBlockLock(block, 0), nullptr);  // freed as asked
}

TEST_F(FileHelpersTest, FileExistsOnlyForFiles) {
  WriteFile("Here.txt", "x");
  std::filesystem::create_directory("dir");
  EXPECT_EQ(FileExists("Here.txt"), 1);
  EXPECT_EQ(FileExists(".\\here.TXT"), 1);
  EXPECT_EQ(FileExists("gone.txt"), 0);
  EXPECT_EQ(FileExists("dir"), 0);
}

TEST_F(FileHelpersTest, FileNamePartsOfWindowsPaths) {
  struct Case {
    const char* path;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"C:\\forms\\tax.quo", "tax.quo", "quo"}, {"tax", "tax", ""},
      {"a.b\\c", "c", ""},                    {".profile", ".profile", "profile"},
      {"\\root", "\\root", ""},              {"dir/file.tar.gz", "file.tar.gz", "gz"},
      {"x:y.z", "y.z", "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char text[32];
    GetFileName(text, sizeof text, c.path);
    EXPECT_STREQ(text, c.name);
    GetFileExt(text, sizeof text, c.path);
    EXPECT_STREQ(text, c.ext);
  }
  char small[4];
  GetFileName(small, sizeof small, "dir\\longname");
  EXPECT_STREQ(small, "lon");
}

TEST_F(FileHelpersTest, TimeTextsInEveryMode) {
  platform().clock.SetLocal(2024, 3, 5, 7, 8, 9);
  const std::int64_t then = platform().clock.Now() - 86400;
  struct Case {
    int mode;
    std::int64_t time;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "05032024_0708"},    {1, 0, "05032024_070809"},   {2, 0, "20240305-070809"},
      {3, 0, "05.03.2024 07:08"}, {-1, then, "04.03.2024 07:08"}, {2, then, "20240304-070809"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    char text[FORMAT_TIME_SIZE];
    FormatTimeStamp(text, sizeof text, c.mode, c.time);
    EXPECT_STREQ(text, c.text);
  }
  platform().clock.Set(0x5f5e1000);
  char hex[FORMAT_TIME_SIZE];
  FormatTimeHex(hex, sizeof hex);
  EXPECT_STREQ(hex, "5f5e1000");
  platform().clock.Set(0x123456789LL);
  FormatTimeHex(hex, sizeof hex);
  EXPECT_STREQ(hex, "123456789");
}

TEST_F(FileHelpersTest, HexDumpOfTwentyBytes) {
  unsigned char bytes[20];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>('A' + i);
  const unsigned char tail[4] = {0x00, 0x7F, 0x80, 0x81};
  std::memcpy(bytes + 16, tail, 4);
  ASSERT_EQ(HexDumpToFile("dump.log", bytes, sizeof bytes), 1);
  const std::string expected =
      "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50     ABCDEFGHIJKLMNOP\r\n"
      "00 7F 80 81 " + std::string(12 * 3, ' ') + "    .\x7f\x80\x81" + std::string(12, ' ') + "\r\n";
  EXPECT_EQ(ReadFile("dump.log"), expected);
  ASSERT_EQ(HexDumpToFile("empty.log", nullptr, 0), 1);
  EXPECT_EQ(ReadFile("empty.log"), "");
}

TEST_F(FileHelpersTest, ShellOpenFileStartsTheOpenerWithTheFile) {
  WriteFile("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > opened.txt\n");
  chmod("opener.sh", 0755);
  WriteFile("doc.pdf", "%PDF");
  SetShellOpener((folder() + "/opener.sh").c_str());
  EXPECT_EQ(ShellOpenFile(".\\DOC.pdf", 1), 1);
  EXPECT_EQ(ReadFile("opened.txt"), "doc.pdf");
  std::remove("opened.txt");
  EXPECT_EQ(ShellOpenFile("doc.pdf", 0), 1);  // without waiting
  for (int i = 0; i < 200 && ReadFile("opened.txt").empty(); ++i) usleep(10000);
  EXPECT_EQ(ReadFile("opened.txt"), "doc.pdf");
  EXPECT_EQ(ShellOpenFile("missing.pdf", 1), 0);
  SetShellOpener("no-such-opener-program");
  EXPECT_EQ(ShellOpenFile("doc.pdf", 1), 0);
  WriteFile("broken.sh", "#!/no/such/interpreter\n");
  chmod("broken.sh", 0755);
  SetShellOpener((folder() + "/broken.sh").c_str());
  EXPECT_EQ(ShellOpenFile("doc.pdf", 1), 1);
  SetShellOpener("xdg-open");
  EXPECT_EQ(platform().ui.CountOf(UiCall::Kind::Beep), 1u);
}

TEST_F(FileHelpersTest, TracePointsWriteOnlyWhileTraceIsSet) {
  QUOLL_TRACE("not written");
  EXPECT_FALSE(Exists("ctlog.asc"));
  SetIniInt("TRACE", 1);
  const int line = __LINE__ + 1;
  QUOLL_TRACE("Form geladen");
  TraceLine("second", "KEY", 1);
  EXPECT_EQ(ReadFile("ctlog.asc"), "TRACE_POINT: Msg:'Form geladen' FILE:'file_helpers_test.cpp' LINE:'" +
                                       std::to_string(line) + "'\r\nKEY: second\r\n");
  TraceLine("fresh", "K", 0);
  EXPECT_EQ(ReadFile("ctlog.asc"), "K: fresh\r\n");
  SetIniInt("TRACE", 0);
  QUOLL_TRACE("off again");
  EXPECT_EQ(ReadFile("ctlog.asc"), "K: fresh\r\n");
}

}  // namespace

// Global text handles of the exported interface: StrToGlob, GlobToStr,
// GlobDup, FileToHandle and the counted allocations beneath them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/exports.h"
#include "platform/global_memory.h"
#include "tests/support/kernel_fixture.h"

namespace {

// Covers text handles from creation to release: made by StrToGlob, GlobDup, FileToHandle or
// GlobAllocCounted, read through GlobToStr or TextOf, and given back through GlobFreeCounted or
// GlobToStr's free flag. TextOf locks the block, copies up to the first zero byte or the block's
// end, and unlocks it; a handle it cannot lock reads as "<refused>". The allocation and free
// counters run on, so tests compare them with a reading taken just before. A test that makes
// allocations fail has to switch this off again, or later tests would fail too.
std::string TextOf(GlobalHandle handle) {
  const std::size_t size = GmSize(handle, HandleKind::Text);
  const auto* data = static_cast<const char*>(GmLock(handle, HandleKind::Text));
  if (data == nullptr) return "<refused>";
  std::string text(data, strnlen(data, size));
  GmUnlock(handle, HandleKind::Text);
  return text;
}

TEST(ExportsHandles, StrToGlobMakesATextHandleOfLengthPlusOne) {
  const GlobalHandle handle = StrToGlob("Hallo");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(GmSize(handle, HandleKind::Text), 6u);
  EXPECT_EQ(TextOf(handle), "Hallo");
  EXPECT_TRUE(GlobFreeCounted(handle));
}

TEST(ExportsHandles, StrToGlobAnswersZeroWhenMemoryRunsOut) {
  // With 0 the very next allocation fails; -1 below ends the failing.
  GmFailAllocationsAfter(0);
  EXPECT_EQ(StrToGlob("x"), 0u);
  GmFailAllocationsAfter(-1);
}

// max counts the end mark: 10 keeps nine characters, 11 all ten. A max of 0 sets no limit.
struct GlobToStrCase {
  const char* text;
  int max;
  const char* expected;
};

class GlobToStrLimits : public ::testing::TestWithParam<GlobToStrCase> {};

TEST_P(GlobToStrLimits, CopiesAtMostMaxMinusOneCharacters) {
  const GlobToStrCase& c = GetParam();
  const GlobalHandle handle = StrToGlob(c.text);
  char dst[64];
  // The filler makes a missing end mark show up as trailing '#' characters in the comparison.
  std::memset(dst, '#', sizeof dst);
  EXPECT_EQ(GlobToStr(dst, handle, 0, c.max), 1);
  EXPECT_STREQ(dst, c.expected);
  GlobFreeCounted(handle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlobToStrLimits,
    ::testing::Values(GlobToStrCase{"0123456789", 10, "012345678"},  // 10 characters, max 10
                      GlobToStrCase{"0123456789", 11, "0123456789"},
                      GlobToStrCase{"0123456789", 0, "0123456789"},    // max 0: the whole text
                      GlobToStrCase{"0123456789", 1, ""},              // room for the end mark only
                      GlobToStrCase{"", 5, ""}));

TEST(ExportsHandles, GlobToStrWithFreeReleasesTheHandleAndCountsIt) {
  const GlobalHandle handle = StrToGlob("abc");
  // Read after StrToGlob and before the freeing call, so the difference of one belongs to
  // GlobToStr alone.
  const std::uint32_t freesBefore = GlobFreeCount();
  char dst[8];
  EXPECT_EQ(GlobToStr(dst, handle, 1, sizeof dst), 1);
  EXPECT_STREQ(dst, "abc");
  EXPECT_EQ(GlobFreeCount(), freesBefore + 1);
  EXPECT_FALSE(GmIsValid(handle, HandleKind::Text));
}

TEST(ExportsHandles, GlobToStrOfANullOrStaleHandleEmptiesDstAndAnswersZero) {
  char dst[8] = "old";
  EXPECT_EQ(GlobToStr(dst, 0, 0, sizeof dst), 0);
  EXPECT_STREQ(dst, "");

  const GlobalHandle stale = StrToGlob("gone");
  GlobFreeCounted(stale);
  std::strcpy(dst, "old");
  // The free flag is set, yet a handle already released just answers 0 and leaves dst empty.
  EXPECT_EQ(GlobToStr(dst, stale, 1, sizeof dst), 0);
  EXPECT_STREQ(dst, "");
}

// The kind is checked before anything is read or freed, so even with the free flag set the block
// stays valid and the test releases it under its own kind.
TEST(ExportsHandles, GlobToStrRefusesAHandleOfAnotherKind) {
  const GlobalHandle block = GmAlloc(HandleKind::MemBlock, 16);
  char dst[8] = "old";
  EXPECT_EQ(GlobToStr(dst, block, 1, sizeof dst), 0);
  EXPECT_TRUE(GmIsValid(block, HandleKind::MemBlock));  // not freed through the wrong kind
  GmFree(block, HandleKind::MemBlock);
}

TEST(ExportsHandles, GlobToStrStopsAtTheBlockEndWhenTheTextHasNoEndMark) {
  // Four bytes for four characters leave no room for an end mark. With max 0 the block size is the
  // only bound on the copy, and GlobToStr adds the end mark in dst.
  const GlobalHandle handle = GlobAllocCounted(GMEM_MOVEABLE, 4);
  std::memcpy(GmLock(handle, HandleKind::Text), "abcd", 4);
  GmUnlock(handle, HandleKind::Text);
  char dst[16];
  EXPECT_EQ(GlobToStr(dst, handle, 1, 0), 1);
  EXPECT_STREQ(dst, "abcd");
}

TEST(ExportsHandles, GlobDupCopiesTheBlockWithExtraZeroBytes) {
  const GlobalHandle original = StrToGlob("Wert");
  const std::uint32_t allocsBefore = GlobAllocCount();
  const GlobalHandle copy = GlobDup(original, GMEM_MOVEABLE, 3);
  ASSERT_NE(copy, 0u);
  EXPECT_NE(copy, original);
  EXPECT_EQ(GlobAllocCount(), allocsBefore + 1);
  // "Wert" takes 5 bytes with its end mark, and the 3 extra make 8. The text reads the same
  // because it ends at the first zero.
  EXPECT_EQ(GmSize(copy, HandleKind::Text), 5u + 3u);
  EXPECT_EQ(TextOf(copy), "Wert");
  GlobFreeCounted(original);
  EXPECT_EQ(TextOf(copy), "Wert");  // independent of the original
  GlobFreeCounted(copy);
}

TEST(ExportsHandles, GlobDupOfANullOrStaleHandleAnswersZero) {
  EXPECT_EQ(GlobDup(0, GMEM_MOVEABLE, 0), 0u);
  const GlobalHandle stale = StrToGlob("x");
  GlobFreeCounted(stale);
  EXPECT_EQ(GlobDup(stale, GMEM_MOVEABLE, 0), 0u);
}

TEST(ExportsHandles, CountersCountEveryAllocationAndFree) {
  const std::uint32_t allocs = GlobAllocCount();
  const std::uint32_t frees = GlobFreeCount();
  const GlobalHandle handle = GlobAllocCounted(GMEM_MOVEABLE, 10);
  EXPECT_EQ(GlobAllocCount(), allocs + 1);
  EXPECT_TRUE(GlobFreeCounted(handle));
  EXPECT_EQ(GlobFreeCount(), frees + 1);
}

// FileToHandle reads files of the program folder of a headless platform.
class FileToHandleTest : public ::testing::Test {
 protected:
  // A new folder for each test, as the fixture is built anew every time, so no file is left over
  // from another test.
  TempProgramFolder folder;
};

TEST_F(FileToHandleTest, ReadsAWholeSmallFileAndShrinksTheBlock) {
  // The length 16 is given explicitly: 7 + 2 + 7 characters, without the literal's end mark. The
  // handle's block is two bytes larger than the text, 18.
  ASSERT_TRUE(folder.WriteFile("klein.txt", std::string("Zeile 1\r\nZeile 2", 16)));
  const GlobalHandle handle = FileToHandle(folder.PathOf("klein.txt").c_str());
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(TextOf(handle), "Zeile 1\r\nZeile 2");
  EXPECT_EQ(GmSize(handle, HandleKind::Text), 16u + 2u);
  GlobFreeCounted(handle);
}

TEST_F(FileToHandleTest, TakesAtMostTheFirst100000BytesOfALargeFile) {
  std::string bytes(250000, 'a');
  // The alphabet does not divide the piece size of 20000 evenly: 20000 % 26 is 6, so the second
  // piece starts with 'g'. A piece read twice or left out would therefore break the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  ASSERT_TRUE(folder.WriteFile("gross.bin", bytes));
  const GlobalHandle handle = FileToHandle(folder.PathOf("gross.bin").c_str());
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(GmSize(handle, HandleKind::Text), 100002u);
  EXPECT_EQ(TextOf(handle), bytes.substr(0, 100000));
  GlobFreeCounted(handle);
}

TEST_F(FileToHandleTest, AFileOfExactlyOnePieceIsReadWhole) {
  // 20000 bytes: the first piece is full, the second empty.
  ASSERT_TRUE(folder.WriteFile("stueck.bin", std::string(20000, 'z')));
  const GlobalHandle handle = FileToHandle(folder.PathOf("stueck.bin").c_str());
  ASSERT_NE(handle, 0u);
  // The empty second piece adds nothing: 20000 bytes read plus the same two extra bytes as for a
  // small file.
  EXPECT_EQ(GmSize(handle, HandleKind::Text), 20002u);
  EXPECT_EQ(TextOf(handle).size(), 20000u);
  GlobFreeCounted(handle);
}

TEST_F(FileToHandleTest, AMissingFileAnswersZeroAndFreesItsBlock) {
  // Compared with the count after the call, this shows that the failed read leaves no block
  // behind.
  const std::uint64_t live = GmLiveCount();
  EXPECT_EQ(FileToHandle(folder.PathOf("fehlt.txt").c_str()), 0u);
  EXPECT_EQ(GmLiveCount(), live);
}

TEST_F(FileToHandleTest, AnswersZeroWhenTheBlockCannotBeAllocated) {
  // The file has to exist, so that the 0 comes from the refused allocation and not from a missing
  // file.
  ASSERT_TRUE(folder.WriteFile("klein.txt", "x"));
  GmFailAllocationsAfter(0);
  EXPECT_EQ(FileToHandle(folder.PathOf("klein.txt").c_str()), 0u);
  GmFailAllocationsAfter(-1);
}

}  // namespace

#include "foundation/memblock.h"

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/error_report.h"
#include "foundation/transfer_buffer.h"
#include "foundation_fixture.h"
#include "platform/global_memory.h"

namespace {

using MemBlockTest = FoundationTest;

std::vector<std::string> BoxTexts(RecordingUi& ui) {
  std::vector<std::string> texts;
  for (const UiCall& call : ui.MessageBoxes()) texts.push_back(call.text);
  return texts;
}

TEST_F(MemBlockTest, AllocationWritesTheHeaderAndZeroFilledData) {
  const MemBlock empty = MemBlockAlloc(0, 0, 0);
  ASSERT_NE(empty, 0u);
  std::uint32_t size = 99;
  auto* data = static_cast<unsigned char*>(MemBlockLock(empty, 0, &size));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(GmSize(empty, HandleKind::MemBlock), MEMBLOCK_HEADER_SIZE);
  MemBlockUnlock(empty, 1);

  const MemBlock block = MemBlockAlloc(5, 4, 4620);
  std::uint32_t tag1 = 0, tag2 = 0;
  data = static_cast<unsigned char*>(MemBlockLock(block, 8707, &size, &tag1, &tag2));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(tag1, 4u);
  EXPECT_EQ(tag2, 4620u);
  const unsigned char* header = data - MEMBLOCK_HEADER_SIZE;
  const unsigned char expected[16] = {5, 0, 0, 0, 4, 0, 0, 0, 0x0C, 0x12, 0, 0, 0x03, 0x22, 0, 0};
  EXPECT_EQ(std::memcmp(header, expected, 16), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(data[i], 0);
  MemBlockUnlock(block, 0);
  EXPECT_EQ(MemBlockSize(block), 5u);
  MemBlockFree(block);
}

TEST_F(MemBlockTest, CountersCountAllocationsAndFrees) {
  const std::uint32_t allocs = MemBlockAllocCount();
  const std::uint32_t frees = MemBlockFreeCount();
  const MemBlock block = MemBlockAlloc(10, 0, 0);
  MemBlockUnlock(block, 1);
  EXPECT_EQ(MemBlockAllocCount(), allocs + 1);
  EXPECT_EQ(MemBlockFreeCount(), frees + 1);
  MemBlockFree(block);  // stale: nothing counted
  EXPECT_EQ(MemBlockFreeCount(), frees + 1);
}

TEST_F(MemBlockTest, LockingHandleZeroOrAStaleHandleAnswersNull) {
  std::uint32_t size = 7;
  EXPECT_EQ(MemBlockLock(0, 0, &size), nullptr);
  EXPECT_EQ(size, 7u);
  MemBlock block = MemBlockAlloc(4, 0, 0);
  MemBlockFreeAndClear(block);
  EXPECT_EQ(block, 0u);
  const MemBlock stale = MemBlockAlloc(4, 0, 0);
  MemBlockFree(stale);
  EXPECT_EQ(MemBlockLock(stale, 0), nullptr);
  const GlobalHandle text = GmAlloc(HandleKind::Text, 20);
  EXPECT_EQ(MemBlockLock(text, 0), nullptr);  // a text handle is no memory block
  GmFree(text, HandleKind::Text);
}

TEST_F(MemBlockTest, UnlockAndClearFreesOnlyWithTheFlag) {
  MemBlock block = MemBlockAlloc(4, 0, 0);
  ASSERT_NE(MemBlockLock(block, 0), nullptr);
  MemBlockUnlockAndClear(block, 0);
  EXPECT_NE(block, 0u);
  const MemBlock kept = block;
  ASSERT_NE(MemBlockLock(block, 0), nullptr);
  MemBlockUnlockAndClear(block, 1);
  EXPECT_EQ(block, 0u);
  EXPECT_EQ(MemBlockLock(kept, 0), nullptr);
}

TEST_F(MemBlockTest, FailedAllocationIsCountedAndShowsItsErq) {
  const std::uint32_t allocs = MemBlockAllocCount();
  GmFailAllocationsAfter(0);
  const MemBlock block = MemBlockAlloc(10, 0, 0);
  GmFailAllocationsAfter(-1);
  EXPECT_EQ(block, 0u);
  EXPECT_EQ(MemBlockAllocCount(), allocs + 1);
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "ERQ: 00150101");
  EXPECT_EQ(boxes[0].caption, "QUOLL Panic");
}

TEST_F(MemBlockTest, CountersStayExactWhenThreadsAllocateAtOnce) {
  const std::uint32_t allocs = MemBlockAllocCount();
  const std::uint32_t frees = MemBlockFreeCount();
  constexpr int THREADS = 4, ROUNDS = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < ROUNDS; ++i) {
        const MemBlock block = MemBlockAlloc(32, 0, 0);
        std::memset(MemBlockLock(block, 0), i, 32);
        MemBlockUnlock(block, 1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(MemBlockAllocCount(), allocs + THREADS * ROUNDS);
  EXPECT_EQ(MemBlockFreeCount(), frees + THREADS * ROUNDS);
}

TEST_F(MemBlockTest, ReportErrorShowsOnlyCodesWithASeverity) {
  struct ErqCase {
    std::uint32_t code;
    int severity;
    const char* shown;  // null: silent
  };
  const ErqCase cases[] = {
      {ERQ_RECORD_MAGIC_FILE, 0, nullptr},      {ERQ_NVB_ALLOC_FIRST, -1, nullptr},
      {ERQ_FILE_WRITE_OPEN, 2, "ERQ: 00120d01"}, {ERQ_MEMBLOCK_ALLOC, 3, "ERQ: 00150101"},
      {ERQ_BUFFER_TAKE_NULL, 3, "ERQ: 00400e01"}, {0xFFFFFFFF, 1, "ERQ: ffffffff"},
  };
  for (const ErqCase& c : cases) {
    SCOPED_TRACE(c.code);
    platform().ui.Clear();
    ReportError(c.code, c.severity, reinterpret_cast<Word>("name.txt"));
    const auto boxes = platform().ui.MessageBoxes();
    if (c.shown == nullptr) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.shown);
      EXPECT_EQ(boxes[0].caption, "QUOLL Panic");
      EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONHAND);
    }
  }
}

TEST_F(MemBlockTest, ErqTextsFromTwoThreadsStayWhole) {
  // The text is formatted in a local buffer: no report can see the other's digits.
  auto reporter = [](std::uint32_t code) {
    for (int i = 0; i < 300; ++i) ShowErqPanic(code, 3);
  };
  std::thread a(reporter, 0x00111111u), b(reporter, 0x00EEEEEEu);
  a.join();
  b.join();
  const auto texts = BoxTexts(platform().ui);
  EXPECT_EQ(texts.size(), 600u);
  const std::set<std::string> distinct(texts.begin(), texts.end());
  EXPECT_EQ(distinct, (std::set<std::string>{"ERQ: 00111111", "ERQ: 00eeeeee"}));
}

TEST_F(MemBlockTest, PanicKindsChooseCaptionAndIcon) {
  platform().ui.QueueAnswer(IDOK);
  SetPanicOwner(&platform().view);
  EXPECT_EQ(Panic("Stop", 0), IDOK);
  SetPanicOwner(nullptr);
  Panic("Hinweis", 1);
  const auto boxes = platform().ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "QUOLL Panic");
  EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONHAND);
  EXPECT_EQ(boxes[0].owner, &platform().view);
  EXPECT_EQ(boxes[1].caption, "QUOLL hat ein Problem");
  EXPECT_EQ(boxes[1].style, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(boxes[1].owner, nullptr);
}

TEST_F(MemBlockTest, TransferBufferAllocAgainFreesTheOldAndResetsTheCursors) {
  TransferBufferC buffer(8);
  ASSERT_NE(buffer.data, nullptr);
  EXPECT_EQ(LoadU32Le(buffer.data - MEMBLOCK_HEADER_SIZE), 8u);
  buffer.cursor1 += 3;
  buffer.cursor3 += 5;
  ASSERT_EQ(buffer.Alloc(32), 1);
  EXPECT_EQ(buffer.size, 32u);
  EXPECT_EQ(buffer.cursor1, buffer.data);
  EXPECT_EQ(buffer.cursor2, buffer.data);
  EXPECT_EQ(buffer.cursor3, buffer.data);
  EXPECT_TRUE(platform().ui.MessageBoxes().empty());
  buffer.Free();
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.size, 0u);
}

TEST_F(MemBlockTest, TransferBufferMisuseShowsItsErq) {
  TransferBufferC buffer;
  buffer.Free();
  MemBlock none = 0;
  EXPECT_EQ(buffer.TakeBlock(none), 0);
  EXPECT_EQ(BoxTexts(platform().ui), (std::vector<std::string>{"ERQ: 00400401", "ERQ: 00400e01"}));
}

TEST_F(MemBlockTest, TransferBufferTakesABlocksBytesAndFreesIt) {
  MemBlock block = MemBlockAlloc(4, 0, 0);
  std::memcpy(MemBlockLock(block, 0), "abcd", 4);
  MemBlockUnlock(block, 0);
  const MemBlock taken = block;
  TransferBufferC buffer;
  ASSERT_EQ(buffer.TakeBlock(block), 1);
  EXPECT_EQ(block, 0u);
  EXPECT_FALSE(GmIsValid(taken, HandleKind::MemBlock));
  EXPECT_EQ(buffer.size, 4u);
  EXPECT_EQ(std::memcmp(buffer.data, "abcd", 4), 0);
}

}  // namespace

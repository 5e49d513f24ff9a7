/*
 * Drives a stack segment with a limit of 1000 bytes through pushes, pops, positioned reads and
 * writes and moves of the stack pointer. Refusals are checked from two sides: what the call
 * answers and leaves behind, and the exact line, with its level, that reaches the recording
 * reporter attached by the fixture. String arguments are covered as raw bytes laid out by
 * PushStringArg and as resolved again by ScriptStringArg.
 */
#include "script/vm_segment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script_test_support.h"

namespace {

class VmSegmentTest : public ::testing::Test {
 protected:
  VmSegmentTest() : segment(1000) { segment.SetReporter(&reporter); }
  std::int32_t S4At(std::int64_t position) {
    std::int32_t value = -1;
    segment.GetAt(&value, 4, position);
    return value;
  }
  // Declared before the segment, which is given its address: it is built first and destroyed last.
  RecordingReporter reporter;
  VmSegment segment;
};

TEST_F(VmSegmentTest, PushStringArgLaysOutCellLinkTextAndArgument) {
  ASSERT_TRUE(segment.PushStringArg("Feld1"));
  EXPECT_EQ(segment.GetSP(), 18u);  // 4 + 4 + 6 + 4
  // The cell at 0 holds the text's position, 8, behind cell and link word. The text takes 8 to 13
  // with its terminator, and the argument word at 14 holds the cell's position, 0.
  EXPECT_EQ(S4At(0), 8);
  EXPECT_EQ(S4At(4), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(segment.AddressAt(8))), "Feld1");
  EXPECT_EQ(S4At(14), 0);

  VmSegment second(1000);
  const std::int32_t result = 0x5A5A5A5A;
  // Four bytes already on the stack shift the layout: cell at 4, text at 12, argument word at 18.
  // The stored positions count from the segment's start, not from the argument.
  second.Push(&result, 4);
  second.PushStringArg("Feld1");
  std::int32_t value = 0;
  second.GetAt(&value, 4, 0);
  EXPECT_EQ(value, 0x5A5A5A5A);
  second.GetAt(&value, 4, 4);
  EXPECT_EQ(value, 12);
  second.GetAt(&value, 4, 18);
  EXPECT_EQ(value, 4);
}

TEST_F(VmSegmentTest, FailedAccessesReportAndChangeNothing) {
  std::int32_t word = 7;
  // Only two of the word's four bytes go on the stack, so the pop of four would start at 2 - 4 =
  // -2, the position in the line.
  segment.Push(&word, 2);
  EXPECT_EQ(segment.Pop(&word, 4), -1);
  EXPECT_EQ(segment.GetSP(), 2u);
  EXPECT_EQ(word, 7);  // a failed Pop leaves its destination
  EXPECT_TRUE(reporter.Logged("Severe ERROR: STACK UNDERFLOW detected-. try to access STACK pos at -2 ", 3));

  EXPECT_FALSE(segment.GetAt(&word, 4, -5));
  EXPECT_EQ(word, 0);  // a refused read yields zero bytes
  EXPECT_TRUE(reporter.Logged("Severe ERROR: try to access STACK pos at -5 ", 3));
  // Position 3 is far below the limit but above sp, which is 2; AddressAt refuses it as well.
  EXPECT_FALSE(segment.SetAt(&word, 4, 3));
  EXPECT_TRUE(reporter.Logged(
      "Severe ERROR: STACK OVERFLOW detected-. try to access STACK at 2. STACK actually limited to 1000 Bytes", 3));
  EXPECT_EQ(segment.AddressAt(3), nullptr);

  EXPECT_FALSE(segment.SetSP(1001));
  EXPECT_TRUE(reporter.Logged(
      "Severe ERROR: STACK OVERFLOW detected in SetSP()-. try to access 1001, but STACK actually limited to 1000 Bytes",
      3));
  EXPECT_EQ(segment.GetSP(), 2u);
  // The refused SetAt and SetSP report an overflow in words but leave the mark alone; a failed
  // Push or IncSP sets it.
  EXPECT_FALSE(segment.Overflowed());
}

TEST_F(VmSegmentTest, OverflowsReportAndSetTheMark) {
  std::string big(999, 'a');
  EXPECT_EQ(segment.Push(big.data(), 999), 0);
  // One byte is left after 999, so two more would end at 1001.
  EXPECT_EQ(segment.Push(big.data(), 2), -1);
  EXPECT_TRUE(reporter.Logged("Severe ERROR: STACK OVERFLOW detected-. STACK actually limited to 1000 Bytes", 3));
  EXPECT_TRUE(segment.Overflowed());
  segment.ClearOverflow();
  // 999 + 4294967295 is 4294968294, as the line says; in 32 bits it would wrap to 998 and pass.
  // The mark was cleared before, so this call must set it again.
  EXPECT_FALSE(segment.IncSP(0xFFFFFFFFu));  // computed in 64 bits: no wrap-around
  EXPECT_TRUE(reporter.Logged("Severe ERROR: STACK OVERFLOW detected-. Func IncSP() try to set StackPointer to "
                              "4294968294, but STACK is actually limited to 1000 Bytes",
                              3));
  EXPECT_TRUE(segment.Overflowed());
  EXPECT_EQ(segment.GetSP(), 999u);
  EXPECT_EQ(segment.PushZeros(0xFFFFFFFFFFFFull), -1);
}

TEST_F(VmSegmentTest, DecSPBelowZeroClampsWithALine) {
  segment.IncSP(8);
  // 8 - 12 gives the -4 in the line, which is reported before clamping.
  segment.DecSP(12);
  EXPECT_EQ(segment.GetSP(), 0u);
  EXPECT_TRUE(reporter.Logged(
      "Severe ERROR: STACK UNDERFLOW detected-. Func DecSP() try to set StackPointer to -4, StackPointer set to 0", 3));
}

TEST_F(VmSegmentTest, WritesNeverReachTheLastBytesOfTheBuffer) {
  // Reads and writes of a value are allowed up to the limit; beyond, and for
  // counts that would run out of the buffer, they are refused.
  segment.SetSP(1000);
  const double value = 2.5;
  // A value may start exactly at the limit: this one fills 1000 to 1007, so the check of the
  // buffer below starts at 1008.
  EXPECT_TRUE(segment.SetAt(&value, 8, 1000));
  std::string text(100, 'x');
  EXPECT_FALSE(segment.SetAt(text.data(), 100, 990));
  std::string read(3001, 0);
  EXPECT_FALSE(segment.GetAt(read.data(), 3001, 0));
  const unsigned char* buffer = segment.AddressAt(0);
  for (std::uint64_t at = 1008; at < segment.BufferSize(); ++at) ASSERT_EQ(buffer[at], 0) << at;
  // MOV_V2A accepts positions up to the limit only.
  const std::int32_t position = 1001;
  segment.SetSP(0);
  segment.Push(&position, 4);
  segment.Push(&value, 8);
  // Under the 8-byte value lies the target position, 1001, one past the limit.
  EXPECT_FALSE(segment.MOV_V2A(8));
  EXPECT_TRUE(reporter.Logged("Severe ERROR: STACK OVERFLOW detected in MOV_V2A()-. STACK actually limited to 1000 Bytes", 3));
}

TEST_F(VmSegmentTest, StringArgResolvesItsTextWithTheRoomToTheSegmentsEnd) {
  segment.PushStringArg("abc");
  const std::uint32_t sp = segment.GetSP();
  ScriptStringArg arg;
  arg.Pop(&segment);
  ASSERT_NE(arg.text, nullptr);
  EXPECT_STREQ(arg.text, "abc");
  EXPECT_EQ(arg.cell, 0u);
  // The number of words popped is kept so that PushBack can restore sp; on the empty stack below
  // it must stay without effect, or sp would end at 4.
  EXPECT_EQ(arg.pops, 1u);
  EXPECT_EQ(arg.room, 1000u - 8u);
  arg.PushBack(&segment);
  EXPECT_EQ(segment.GetSP(), sp);
  EXPECT_EQ(arg.pops, 0u);

  // A word that points nowhere resolves to no text.
  const std::int32_t bogus = 5000;
  segment.Push(&bogus, 4);
  ScriptStringArg bad;
  bad.Pop(&segment);
  EXPECT_EQ(bad.text, nullptr);
  EXPECT_EQ(bad.room, 0u);

  // An empty stack: nothing popped, nothing pushed back.
  VmSegment empty(1000);
  ScriptStringArg none;
  none.Pop(&empty);
  none.PushBack(&empty);
  EXPECT_EQ(empty.GetSP(), 0u);
}

}  // namespace

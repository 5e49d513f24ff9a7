/*
 * Checks a container that packs name and value pairs into one memory block, and a linked list that
 * holds a memory block for each name. The container tests compare its raw bytes with an image
 * built independently by Packed and Record, so a layout error shows even where reading a value
 * back would still work. Both suites also follow block handles across changes and ask GmIsValid
 * whether an old one is gone. The allocation test sets a failure switch that stays on across
 * calls, so it is turned back with -1 before the surviving values are checked.
 */
#include "foundation/named_value_block.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation_fixture.h"
#include "platform/global_memory.h"

namespace {

using NamedValueBlockTest = FoundationTest;

// Copies the contents while the lock is held, so the result stays usable after the unlock. The
// container must already own a block: before a first value is stored its handle is 0.
std::vector<unsigned char> Bytes(const NamedValueBlockC& values) {
  std::uint32_t size = 0;
  const auto* data = static_cast<const unsigned char*>(MemBlockLock(values.Block(), 0, &size));
  std::vector<unsigned char> bytes(data, data + size);
  MemBlockUnlock(values.Block(), 0);
  return bytes;
}

// The header takes 24 bytes: four letters, then five 32-bit words, lowest byte first, of which the
// third and the last are 0. The total is passed in rather than computed and has to include the
// header: one record A=12 gives 24 + 11 = 35.
std::vector<unsigned char> Packed(std::uint32_t total, std::uint32_t reserved, std::uint32_t count,
                                  const std::string& records) {
  std::vector<unsigned char> bytes = {'H', 'B', 'Z', 'B'};
  for (std::uint32_t word : {total, reserved, 0u, count, 0u}) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(word >> (8 * i)));
  }
  bytes.insert(bytes.end(), records.begin(), records.end());
  return bytes;
}

// The first length covers the 8 length bytes, the name and the value; the second covers the value
// alone. For "A" and "12" they are 11 and 2, which leaves 11 - 2 - 8 = 1 byte for the name. No
// terminators are stored.
std::string Record(const std::string& name, const std::string& value) {
  std::string r;
  for (std::uint32_t word : {static_cast<std::uint32_t>(name.size() + value.size() + 8),
                             static_cast<std::uint32_t>(value.size())}) {
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>(word >> (8 * i)));
  }
  return r + name + value;
}

TEST_F(NamedValueBlockTest, PackedBytesAfterEachKindOfChange) {
  NamedValueBlockC values(7);
  ASSERT_EQ(values.SetValue("A", "12"), 1);
  EXPECT_EQ(values.TotalSize(), 35u);
  EXPECT_EQ(Bytes(values), Packed(35, 7, 1, Record("A", "12")));

  const MemBlock first = values.Block();
  ASSERT_EQ(values.SetValue("A", "34"), 1);  // same length: in place
  EXPECT_EQ(values.Block(), first);
  EXPECT_EQ(Bytes(values), Packed(35, 7, 1, Record("A", "34")));

  ASSERT_EQ(values.SetValue("BC", "x"), 1);  // appended
  EXPECT_EQ(Bytes(values), Packed(46, 7, 2, Record("A", "34") + Record("BC", "x")));

  ASSERT_EQ(values.SetValue("A", "345"), 1);  // rebuilt, the record keeps its place
  EXPECT_EQ(Bytes(values), Packed(47, 7, 2, Record("A", "345") + Record("BC", "x")));
  // A change of length can retire the block, so a handle kept from before it must be fetched again
  // with Block().
  EXPECT_FALSE(GmIsValid(first, HandleKind::MemBlock));

  // The number is stored as decimal text. "-5" needs two bytes where "x" needed one, so the total
  // goes from 47 to 48.
  ASSERT_EQ(values.SetInt("BC", -5), 1);
  EXPECT_EQ(Bytes(values), Packed(48, 7, 2, Record("A", "345") + Record("BC", "-5")));
  ASSERT_EQ(values.SetValue("Z", std::string("a\0b", 3).c_str(), 3), 1);  // an explicit length
  EXPECT_EQ(values.Count(), 3u);
}

TEST_F(NamedValueBlockTest, GetValueHonoursMaxAndCapacity) {
  NamedValueBlockC values;
  char text[8] = "junk";
  // The buffer starts as "junk" to show that a failed lookup empties it instead of leaving old
  // text behind.
  EXPECT_EQ(values.GetValue(text, sizeof text, "A"), 0);
  EXPECT_STREQ(text, "");
  values.SetValue("A", "345");
  values.SetValue("a", "lower");
  EXPECT_EQ(values.GetValue(text, sizeof text, "A", 2), 1);
  EXPECT_STREQ(text, "34");
  EXPECT_EQ(values.GetValue(text, sizeof text, "A"), 1);
  EXPECT_STREQ(text, "345");
  EXPECT_EQ(values.GetValue(text, sizeof text, "a"), 1);
  EXPECT_STREQ(text, "lower");
  // A capacity of 3 leaves room for two characters and the terminator, and the cut still counts as
  // success.
  EXPECT_EQ(values.GetValue(text, 3, "a"), 1);
  EXPECT_STREQ(text, "lo");
  EXPECT_EQ(values.GetValue(text, sizeof text, "AB"), 0);
  values.Clear();
  EXPECT_EQ(values.Count(), 0u);
  EXPECT_EQ(values.GetValue(text, sizeof text, "A"), 0);
}

TEST_F(NamedValueBlockTest, FailedAllocationKeepsTheOldValues) {
  NamedValueBlockC values;
  values.SetValue("A", "1");
  // With 0 the very next allocation fails. Adding B and lengthening A both need a larger block, so
  // the old one may be given up only after the new one exists.
  GmFailAllocationsAfter(0);
  EXPECT_EQ(values.SetValue("B", "2"), 0);
  EXPECT_EQ(values.SetValue("A", "longer"), 0);
  GmFailAllocationsAfter(-1);
  char text[8];
  EXPECT_EQ(values.GetValue(text, sizeof text, "A"), 1);
  EXPECT_STREQ(text, "1");
  EXPECT_EQ(values.Count(), 1u);
  NamedValueBlockC empty;
  GmFailAllocationsAfter(0);
  EXPECT_EQ(empty.SetValue("A", "1"), 0);
  GmFailAllocationsAfter(-1);
  EXPECT_EQ(empty.Block(), 0u);
}

using NamedEntryListTest = FoundationTest;

// The size includes the terminating zero, so "22" comes back as three bytes and expected strings
// need an explicit length.
std::string Text(MemBlock block) {
  std::uint32_t size = 0;
  std::uint32_t tag1 = 0, tag2 = 0;
  const char* data = static_cast<const char*>(MemBlockLock(block, 0, &size, &tag1, &tag2));
  EXPECT_EQ(tag1, 2u);
  EXPECT_EQ(tag2, 8707u);
  std::string text(data, size);
  MemBlockUnlock(block, 0);
  return text;
}

TEST_F(NamedEntryListTest, SetFillsTheHeadThenAppendsAndClearReusesTheHead) {
  NamedEntryListC list;
  ASSERT_EQ(list.Set("one", "1"), 1);
  ASSERT_EQ(list.Set("two", "22"), 1);
  EXPECT_STREQ(list.Head().name, "one");
  ASSERT_NE(list.Head().next, nullptr);
  EXPECT_STREQ(list.Head().next->name, "two");
  EXPECT_EQ(Text(list.Get("two")), std::string("22\0", 3));
  ASSERT_EQ(list.Set("one", "replaced"), 1);
  EXPECT_EQ(Text(list.Get("one")), std::string("replaced\0", 9));
  EXPECT_EQ(list.Get("three"), 0u);
  EXPECT_EQ(list.Get("ONE"), 0u);
  // The handle is taken before Clear, since afterwards the list can no longer be asked for it.
  const MemBlock two = list.Get("two");
  EXPECT_EQ(list.Clear(), 1);
  EXPECT_FALSE(GmIsValid(two, HandleKind::MemBlock));
  ASSERT_EQ(list.Set("three", "3"), 1);
  EXPECT_STREQ(list.Head().name, "three");
  EXPECT_EQ(list.Head().next, nullptr);
}

TEST_F(NamedEntryListTest, NamesLongerThan131CharactersAreRefused) {
  NamedEntryListC list;
  const std::string longest(131, 'n');
  EXPECT_EQ(list.Set(longest.c_str(), "v"), 1);
  EXPECT_NE(list.Get(longest.c_str()), 0u);
  // 131 characters is the last accepted length; one more is refused by Set and not found by Get.
  const std::string tooLong(132, 'n');
  EXPECT_EQ(list.Set(tooLong.c_str(), "v"), 0);
  EXPECT_EQ(list.Get(tooLong.c_str()), 0u);
  EXPECT_EQ(list.Set("", "v"), 0);
}

}  // namespace

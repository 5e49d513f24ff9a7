/*
 * Builds key trees in ContainerC, freezes them into flat blocks and melts them back, checking each
 * block byte by byte. A block is a 32-byte header followed by records of 88 bytes plus their
 * value, and the records are linked by number into a tree. Frozen and Records take a block apart
 * without the class's own reader, so an error made alike in freezing and melting would still show.
 * The damage tests change a frozen block with Put and then renew its checksum with Seal, because
 * the melt checks the body checksum before the records. The simulated clock stands still unless a
 * test moves it, which makes the stored times predictable.
 */
#include "transmit/container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/log.h"
#include "foundation/memblock.h"
#include "platform/headless_platform.h"
#include "tests/support/memblock_bytes.h"
#include "tests/support/temp_program_folder.h"
#include "transmit/container_crc.h"
#include "transmit/container_format.h"

namespace {

// The CRC-24 of RFC 4880 bit by bit, from the start value 0 instead of the
// standard's: an independent reference for the low 24 bits.
std::uint32_t Crc24Bitwise(const std::string& bytes) {
  std::uint32_t crc = 0;
  for (unsigned char b : bytes) {
    // The next byte enters at the top of the 24-bit register, as the highest bit is worked off
    // first.
    crc ^= static_cast<std::uint32_t>(b) << 16;
    for (int i = 0; i < 8; ++i) {
      crc <<= 1;
      // The polynomial includes bit 24, so the XOR also clears the bit just shifted out.
      if ((crc & 0x1000000) != 0) crc ^= 0x1864CFB;
    }
  }
  return crc & 0xFFFFFF;
}

// The offset of the n-th record of a freshly frozen test container.
std::size_t RecordOffset(const std::string& bytes, int n) {
  // Walks the records in block order by their stored lengths, not by their links. The root has no
  // value, so record 1 of a fresh container is at 32 + 88 = 120. The lengths before the wanted
  // record must still be intact.
  std::size_t at = 32;
  for (int i = 0; i < n; ++i) at += 88 + LoadU32Le(reinterpret_cast<const unsigned char*>(bytes.data()) + at + 80);
  return at;
}
// Overwrites four bytes in little-endian order. The body checksum no longer fits afterwards until
// Seal is called.
void Put(std::string& bytes, std::size_t offset, std::uint32_t value) {
  StoreU32Le(reinterpret_cast<unsigned char*>(bytes.data()) + offset, value);
}
// Stores the body checksum anew, so that a damage behind it is what the
// melt meets.
void Seal(std::string& bytes) {
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  // The checksum at offset 24 covers everything behind the 32-byte header, so the block must be at
  // least that long. The total length at offset 16 is left as it was, even when a test has
  // shortened the block.
  StoreU32Le(p + 24, ContainerCrc(0, p + 32, bytes.size() - 32));
}

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With this time the stored stamps read 01032024_1205. The log is emptied so that LastLog
    // cannot pick up a line from an earlier test.
    platform_.clock.SetLocal(2024, 3, 1, 12, 5, 0);
    StrixLoggerC::Instance().Clear();
  }

  static std::string Frozen(ContainerC& container) {
    std::uint32_t total = 0;
    const MemBlock block = container.Freeze(&total);
    std::string bytes = BlockBytes(block);
    // The block is freed once its bytes are copied, so callers have only a string to deal with.
    MemBlockFree(block);
    EXPECT_EQ(total, bytes.size());
    return bytes;
  }

  // The records of a frozen block, as (name, id, first child, next sibling).
  struct Record {
    std::string name;
    // Child and sibling are record numbers counted from 1, with 0 for none. The checksum covers
    // the value alone.
    std::uint32_t id, child, sibling, kind, length, crc;
    std::string value;
    std::size_t offset;  // in the block
  };
  static std::vector<Record> Records(const std::string& bytes) {
    std::vector<Record> records;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // Stops when fewer than 88 bytes are left. The lengths and the name terminators are taken as
    // they are, so this is for intact blocks.
    for (std::size_t at = CONTAINER_HEADER_SIZE; at + CONTAINER_RECORD_SIZE <= bytes.size();) {
      Record r;
      r.offset = at;
      r.name = std::string(bytes.c_str() + at);
      // The name takes 64 bytes and six 32-bit numbers follow it, which makes the 88 bytes before
      // the value.
      r.id = LoadU32Le(p + at + 64);
      r.child = LoadU32Le(p + at + 68);
      r.sibling = LoadU32Le(p + at + 72);
      r.kind = LoadU32Le(p + at + 76);
      r.length = LoadU32Le(p + at + 80);
      r.crc = LoadU32Le(p + at + 84);
      r.value = bytes.substr(at + 88, r.length);
      records.push_back(r);
      at += CONTAINER_RECORD_SIZE + r.length;
    }
    return records;
  }

  static std::string LastLog() {
    StrixLoggerC& logger = StrixLoggerC::Instance();
    // An empty log has no last entry, so the count is checked before 1 is taken off it.
    return logger.Count() > 0 ? std::string(logger.EntryAt(logger.Count() - 1).text) : "";
  }

  static std::string Text(ContainerC& container, const char* key) {
    char text[256];
    // The return value is dropped: a missing key comes back as an empty text, just like a node
    // without value.
    container.GetString(key, text, sizeof text);
    return text;
  }

  // The folder is declared first because the platform is built from its path; it is also destroyed
  // last.
  TempProgramFolder folder_;
  HeadlessPlatform platform_{folder_.Path()};
};

TEST(ContainerCrcTest, TellingTableRowsAndValues) {
  EXPECT_EQ(ContainerCrcTableEntry(0), 0u);
  EXPECT_EQ(ContainerCrcTableEntry(1), 0x01864CFBu);
  EXPECT_EQ(ContainerCrcTableEntry(2), 0x028AD50Du);
  // The table is linear under XOR: entry 3 is entry 1 XOR entry 2, 01864CFB ^ 028AD50D = 030C99F6.
  EXPECT_EQ(ContainerCrcTableEntry(3), 0x030C99F6u);
  EXPECT_EQ(ContainerCrcTableEntry(128), 0x803347A4u);
  EXPECT_EQ(ContainerCrcTableEntry(255), 0xFFDD8538u);
  EXPECT_EQ(ContainerCrc(0, "abc", 3), 0x639FF359u);
  // No bytes leave the start value as it is.
  EXPECT_EQ(ContainerCrc(0x12345678, "", 0), 0x12345678u);
  // Continuing from a value is the checksum of the concatenation.
  EXPECT_EQ(ContainerCrc(ContainerCrc(0, "ab", 2), "c", 1), 0x639FF359u);
}

TEST(ContainerCrcTest, LowBitsAreRfc4880Crc24FromStartZero) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(11);
  for (std::size_t n : {1u, 2u, 3u, 17u, 100u, 1000u}) {
    std::string bytes(n, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    // ContainerCrc uses all 32 bits, while CRC-24 describes only the low 24, so the top byte is
    // masked off.
    EXPECT_EQ(ContainerCrc(0, bytes.data(), n) & 0xFFFFFF, Crc24Bitwise(bytes)) << n;
  }
}

TEST_F(ContainerTest, FreshContainerFreezesToSixRecordsInPreOrder) {
  ContainerC container("Quoll 1.0", "CONTAINER");
  const std::string bytes = Frozen(container);
  ASSERT_GE(bytes.size(), 32u);
  // The 16 characters fill the field completely, without a terminator.
  EXPECT_EQ(bytes.substr(0, 16), "HBZCONTAINER TEU");
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  EXPECT_EQ(LoadU32Le(p + 16), bytes.size());
  EXPECT_EQ(LoadU32Le(p + 20), 1u);
  EXPECT_EQ(LoadU32Le(p + 24), ContainerCrc(0, p + 32, bytes.size() - 32));
  EXPECT_EQ(LoadU32Le(p + 28), 0u);
  EXPECT_EQ(container.BodySize(), bytes.size() - 32);

  const std::vector<Record> records = Records(bytes);
  ASSERT_EQ(records.size(), 6u);
  const char* names[] = {"HBZTEU", "INFO", "TYPE", "CRETIME", "CREPROC", "FRZTIME"};
  // The root points to record 2, INFO, and INFO to its first child, record 3. The other children
  // hang on one another as siblings, 3 to 4 to 5 to 6, so a parent knows only its first child.
  const std::uint32_t child[] = {2, 3, 0, 0, 0, 0};
  const std::uint32_t sibling[] = {0, 0, 4, 5, 6, 0};
  std::size_t body = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(records[i].name, names[i]);
    EXPECT_EQ(records[i].id, i + 1);
    EXPECT_EQ(records[i].child, child[i]) << names[i];
    EXPECT_EQ(records[i].sibling, sibling[i]) << names[i];
    body += 88 + records[i].length;
    // Zero-filled behind the name's terminator.
    const std::string field = bytes.substr(records[i].offset, 64);
    // Leftover memory behind the name would make equal trees freeze to different blocks.
    EXPECT_EQ(field.find_first_not_of('\0', records[i].name.size()), std::string::npos);
  }
  EXPECT_EQ(body, bytes.size() - 32);
  // Texts are stored with their terminator, so nine letters have the length 10 and the 13
  // characters of a time stamp the length 14.
  EXPECT_EQ(records[2].value, std::string("CONTAINER", 10));
  EXPECT_EQ(records[2].kind, 1u);
  EXPECT_EQ(records[3].value, std::string("01032024_1205", 14));
  EXPECT_EQ(records[4].value, std::string("Quoll 1.0", 10));
  EXPECT_EQ(records[5].value, std::string("01032024_1205", 14));
  EXPECT_EQ(records[0].kind, 0u);
  // A node without value has length, kind and checksum 0.
  EXPECT_EQ(records[0].length, 0u);
  EXPECT_EQ(records[0].crc, 0u);
}

TEST_F(ContainerTest, TextIsStoredWithItsTerminatorAndItsChecksum) {
  ContainerC container("p", "CONTAINER");
  ASSERT_EQ(container.SetString("X", "abc", 1, "HBZTEU"), 1);
  const std::vector<Record> records = Records(Frozen(container));
  // X hangs on the root behind INFO, and INFO's whole subtree comes first, so X is the last
  // record.
  const Record& x = records.back();
  ASSERT_EQ(x.name, "X");
  EXPECT_EQ(x.length, 4u);
  EXPECT_EQ(x.value, std::string("abc", 4));
  // The checksum runs over four bytes, the terminator included.
  EXPECT_EQ(x.crc, ContainerCrc(0, "abc", 4));
}

TEST_F(ContainerTest, RecordOrderIsTheOrderOfFirstCreation) {
  // Both orders of creation are tried, as a sorted output would pass one of them by chance.
  for (bool bFirst : {true, false}) {
    ContainerC container("p", "CONTAINER");
    container.SetString(bFirst ? "HBZTEU.A.B" : "HBZTEU.A.C", "1");
    container.SetString(bFirst ? "HBZTEU.A.C" : "HBZTEU.A.B", "2");
    container.SetString("HBZTEU.A.B", "3");  // an existing key keeps its place
    const std::vector<Record> records = Records(Frozen(container));
    std::vector<std::string> names;
    for (const Record& r : records) names.push_back(r.name);
    const std::vector<std::string> expected =
        bFirst ? std::vector<std::string>{"HBZTEU", "INFO", "TYPE", "CRETIME", "CREPROC", "FRZTIME", "A",
                                          "B", "C"}
               : std::vector<std::string>{"HBZTEU", "INFO", "TYPE", "CRETIME", "CREPROC", "FRZTIME", "A",
                                          "C", "B"};
    EXPECT_EQ(names, expected);
  }
}

TEST_F(ContainerTest, KeysAreFoundWithAndWithoutPrefixCaseSensitively) {
  ContainerC container("p", "CONTAINER");
  // The prefix is put before the key with a dot between them, so this makes
  // HBZTEU.DOCUMENTS.DOCSIGMA and the missing node above it.
  ASSERT_EQ(container.SetString("DOCSIGMA", "x", 1, "HBZTEU.DOCUMENTS"), 1);
  EXPECT_EQ(Text(container, "HBZTEU.DOCUMENTS.DOCSIGMA"), "x");
  // The variables start with junk to show that a failed read resets text and kind as well.
  char text[8] = "junk";
  std::uint32_t kind = 7;
  EXPECT_EQ(container.GetString("HBZTEU.documents.DOCSIGMA", text, sizeof text, &kind), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(kind, 0u);
  // A node without value reads as an empty text.
  EXPECT_EQ(container.GetString("DOCUMENTS", text, sizeof text, &kind, "HBZTEU"), 1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(kind, 0u);
  MemBlock block = 99;
  // GetString accepts a node without value, but GetBlock refuses it, as there is no block to hand
  // out.
  EXPECT_EQ(container.GetBlock("HBZTEU.DOCUMENTS", &block), 0);
  EXPECT_EQ(block, 0u);
}

TEST_F(ContainerTest, GetStringAlwaysHonoursItsCapacity) {
  ContainerC container("p", "CONTAINER");
  container.SetString("HBZTEU.T", "0123456789");
  char text[16];
  std::memset(text, '#', sizeof text);
  EXPECT_EQ(container.GetString("HBZTEU.T", text, 5), 1);
  EXPECT_STREQ(text, "0123");
  // Capacity 5 means four characters and the terminator. The untouched # behind them shows that
  // nothing was written past the capacity.
  EXPECT_EQ(text[5], '#');
  EXPECT_EQ(container.GetString("HBZTEU.T", text, 11), 1);  // exactly the stored length
  EXPECT_STREQ(text, "0123456789");
  // With a capacity of 0 not even the terminator fits, so the call fails.
  EXPECT_EQ(container.GetString("HBZTEU.T", text, 0), 0);
  // A binary value without terminator is terminated all the same.
  const MemBlock bytes = BlockOf("ABCDEFGH");
  container.SetBlock("HBZTEU.B", bytes);
  MemBlockFree(bytes);
  // The eight stored bytes have no terminator. Without one added by GetString, the # signs would
  // show up in the comparison.
  std::memset(text, '#', sizeof text);
  EXPECT_EQ(container.GetString("HBZTEU.B", text, sizeof text), 1);
  EXPECT_STREQ(text, "ABCDEFGH");
}

TEST_F(ContainerTest, BlocksAreCopiedInAndOut) {
  ContainerC container("p", "CONTAINER");
  // The value starts with a zero byte, so handling it as text would lose all of it.
  const std::string value("\x00\x01\xFF\x7F", 4);
  const MemBlock in = BlockOf(value);
  ASSERT_EQ(container.SetBlock("SIG", in, 2, "HBZTEU.CERTS"), 1);
  EXPECT_EQ(BlockBytes(in), value);  // the caller keeps its block
  // The caller's block is gone before the value is read back, so the container must own a copy.
  // The block from GetBlock is likewise a copy, which the caller has to free.
  MemBlockFree(in);
  MemBlock out = 0;
  std::uint32_t kind = 0;
  ASSERT_EQ(container.GetBlock("HBZTEU.CERTS.SIG", &out, &kind), 1);
  EXPECT_EQ(kind, 2u);
  EXPECT_EQ(BlockBytes(out), value);
  MemBlockFree(out);
}

TEST_F(ContainerTest, ElementAndPathLimitsAreRefusedWithoutChange) {
  ContainerC container("p", "CONTAINER");
  // 63 characters and the terminator exactly fill the 64-byte name field of a record.
  const std::string longest(63, 'n');
  EXPECT_EQ(container.SetString(longest.c_str(), "v", 1, "HBZTEU"), 1);
  EXPECT_EQ(Text(container, ("HBZTEU." + longest).c_str()), "v");
  const std::string tooLong(64, 'n');
  const std::string before = Frozen(container);
  // NEW would be acceptable by itself, but the element below it is too long. The whole path is
  // checked before the first node is made, or NEW would be left behind.
  EXPECT_EQ(container.SetString(("HBZTEU.NEW." + tooLong).c_str(), "v"), 0);
  // Paths of 1023 characters are taken, of 1024 refused.
  std::string path = "HBZTEU";
  while (path.size() + 10 <= 1023) path += ".ELEMENT_X";
  // The loop stops at 6 + 101 * 10 = 1016 characters; a dot and six letters bring the path to
  // 1023.
  path += "." + std::string(1023 - path.size() - 1, 'z');
  ASSERT_EQ(path.size(), 1023u);
  EXPECT_EQ(container.SetString(path.c_str(), "deep"), 1);
  EXPECT_EQ(Text(container, path.c_str()), "deep");
  EXPECT_EQ(container.SetString((path + "z").c_str(), "v"), 0);
  // The limit applies to prefix and key together: 1023 characters, a dot and one letter make 1025.
  EXPECT_EQ(container.SetString("z", "v", 1, path.c_str()), 0);
  // Nothing of the refused keys was created.
  ContainerC other("p", "CONTAINER");
  ASSERT_EQ(other.Melt(BlockOf(before), 1), 1);
  EXPECT_EQ(other.GetString("HBZTEU.NEW", nullptr, 0), 0);
  char text[4];
  EXPECT_EQ(container.GetString("HBZTEU.NEW", text, sizeof text), 0);
}

TEST_F(ContainerTest, FreezeMeltFreezeGivesTheSameBlock) {
  ContainerC container("Quoll", "CARRIER");
  container.SetString("HBZTEU.CARGO.OBJECT1.NAME", "form.quo");
  std::string binary(300, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  const MemBlock value = BlockOf(binary);
  container.SetBlock("HBZTEU.CARGO.OBJECT1.OBJECT", value, 5);
  MemBlockFree(value);
  container.SetString("HBZTEU.CARGO.OBJECT2.NAME", "");
  container.SetString("HBZTEU.OTHER", "o");
  // A first element other than HBZTEU makes a second top node beside the root, and it has to
  // survive the melt too.
  container.SetString("SIBLING.OF.ROOT", "s");
  const std::string first = Frozen(container);

  ContainerC melted("x", "y");
  ASSERT_EQ(melted.Melt(BlockOf(first), 1), 1);
  EXPECT_EQ(Text(melted, "HBZTEU.INFO.TYPE"), "CARRIER");
  EXPECT_EQ(Text(melted, "SIBLING.OF.ROOT"), "s");
  MemBlock out = 0;
  ASSERT_EQ(melted.GetBlock("HBZTEU.CARGO.OBJECT1.OBJECT", &out), 1);
  EXPECT_EQ(BlockBytes(out), binary);
  MemBlockFree(out);
  // The blocks are equal because the clock has not moved, so the new FRZTIME is the same as the
  // old. The type y given to the constructor is gone: the melt replaces the whole tree.
  EXPECT_EQ(Frozen(melted), first);

  // A later freeze differs only in FRZTIME.
  platform_.clock.Advance(3600 * 1000);
  ContainerC again("x", "y");
  ASSERT_EQ(again.Melt(BlockOf(first), 1), 1);
  const std::vector<Record> a = Records(first), b = Records(Frozen(again));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name);
    if (a[i].name == "FRZTIME") {
      EXPECT_NE(a[i].value, b[i].value);
    } else {
      EXPECT_EQ(a[i].value, b[i].value) << a[i].name;
    }
  }
}

TEST_F(ContainerTest, ValueChecksumIsCheckedWhenRead) {
  ContainerC container("p", "CONTAINER");
  container.SetString("HBZTEU.T", "abc");
  std::string bytes = Frozen(container);
  for (const Record& r : Records(bytes)) {
    // Offset 88 is the first byte of the value. The record's own checksum stays as it was and no
    // longer fits.
    if (r.name == "T") bytes[r.offset + 88] = 'X';
  }
  // Without the new body checksum the melt would already refuse the block, and the value check
  // would not be reached.
  Seal(bytes);
  ContainerC melted("p", "CONTAINER");
  ASSERT_EQ(melted.Melt(BlockOf(bytes), 1), 1);  // values are not checked while melting
  char text[16];
  EXPECT_EQ(melted.GetString("HBZTEU.T", text, sizeof text), 0);
  // GetString fails but still delivers the text, so callers must look at the return value.
  // GetBlock, in contrast, hands out nothing.
  EXPECT_STREQ(text, "Xbc");  // copied all the same
  const std::uint32_t allocs = MemBlockAllocCount(), frees = MemBlockFreeCount();
  MemBlock block = 77;
  EXPECT_EQ(melted.GetBlock("HBZTEU.T", &block), 0);
  EXPECT_EQ(block, 0u);
  // The damaged copy was made and freed at once: nothing is left to the caller.
  EXPECT_EQ(MemBlockAllocCount() - allocs, MemBlockFreeCount() - frees);
}

// The functions in the table are lambdas without captures, which is what lets them be stored as
// plain function pointers. The text in log has to occur in the last log entry.
struct Damage {
  const char* name;
  void (*apply)(std::string& bytes);
  const char* log;
};

class ContainerDamageTest : public ContainerTest, public ::testing::WithParamInterface<Damage> {};

// RecordOffset counts from 0 but links count from 1, so offset index 2 is record 3, TYPE.
// SharedNode makes CRETIME both child and sibling of TYPE. RecordReachedNever ends the chain at
// CREPROC, which leaves FRZTIME without a link to it. OneBodyByte is not sealed, so it stops at
// the checksum; OversizeLength would wrap a 32-bit sum of offset and length.
const Damage kDamages[] = {
    {"FirstMagicByte", [](std::string& b) { b[0] = 'h'; }, "Container has a bad header. Cannot melt"},
    {"ShorterThanHeader", [](std::string& b) { b.resize(20); }, "Container has a bad header. Cannot melt"},
    {"OneBodyByte", [](std::string& b) { b[b.size() / 2] ^= 0x01; }, "Container has a bad crc. Cannot melt"},
    {"TruncatedInsideRecordHeader", [](std::string& b) { b.resize(RecordOffset(b, 2) + 40); Seal(b); },
     "Container has a truncated record. Cannot melt"},
    {"TruncatedInsideValue", [](std::string& b) { b.resize(RecordOffset(b, 2) + 90); Seal(b); },
     "Container has a value beyond its end. Cannot melt"},
    {"OversizeLength", [](std::string& b) { Put(b, RecordOffset(b, 2) + 80, 0xFFFFFFF0u); Seal(b); },
     "Container has a value beyond its end. Cannot melt"},
    {"NameWithoutTerminator",
     [](std::string& b) { std::memset(b.data() + RecordOffset(b, 1), 'N', 64); Seal(b); },
     "Container has a name without end. Cannot melt"},
    {"ChildIsItsOwnParent", [](std::string& b) { Put(b, RecordOffset(b, 2) + 68, 3); Seal(b); },
     "Container has a bad tree. Cannot melt"},
    {"SiblingLinksBackToTheRoot", [](std::string& b) { Put(b, RecordOffset(b, 5) + 72, 1); Seal(b); },
     "Container has a bad tree. Cannot melt"},
    {"SharedNode", [](std::string& b) { Put(b, RecordOffset(b, 2) + 68, 4); Seal(b); },
     "Container has a bad tree. Cannot melt"},
    {"LinkToNoRecord", [](std::string& b) { Put(b, RecordOffset(b, 3) + 72, 99); Seal(b); },
     "Container has a bad tree. Cannot melt"},
    {"RecordReachedNever", [](std::string& b) { Put(b, RecordOffset(b, 4) + 72, 0); Seal(b); },
     "Container has a bad tree. Cannot melt"},
    {"LinksOutOfRecordOrder",
     [](std::string& b) {  // INFO's children TYPE -> CREPROC -> CRETIME
       Put(b, RecordOffset(b, 1) + 68, 3);
       Put(b, RecordOffset(b, 2) + 72, 5);
       Put(b, RecordOffset(b, 4) + 72, 4);
       Put(b, RecordOffset(b, 3) + 72, 0);
       Seal(b);
     },
     "Container has a bad tree. Cannot melt"},
};

TEST_P(ContainerDamageTest, DamagedBlockIsRefusedAndTheTreeKept) {
  ContainerC source("p", "CONTAINER");
  std::string bytes = Frozen(source);
  GetParam().apply(bytes);
  // The receiving container has another type and a key of its own, so the checks below would
  // notice a tree that was partly replaced.
  ContainerC container("keep", "KEPT");
  container.SetString("HBZTEU.MINE", "still here");
  const std::uint32_t frees = MemBlockFreeCount();
  EXPECT_EQ(container.Melt(BlockOf(bytes), 1), 0);
  EXPECT_NE(LastLog().find(GetParam().log), std::string::npos) << LastLog();
  EXPECT_EQ(StrixLoggerC::Instance().EntryAt(StrixLoggerC::Instance().Count() - 1).level, 2u);
  // The block is freed although the melt failed, since the flag was 1. The count is a lower bound,
  // so other frees during the melt do no harm.
  EXPECT_GE(MemBlockFreeCount(), frees + 1);  // the block was freed
  EXPECT_EQ(Text(container, "HBZTEU.MINE"), "still here");
  EXPECT_EQ(Text(container, "HBZTEU.INFO.TYPE"), "KEPT");
}

INSTANTIATE_TEST_SUITE_P(Blocks, ContainerDamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainerTest, BodyWithoutRecordsGivesAContainerWithoutRoot) {
  std::string bytes("HBZCONTAINER TEU", 16);
  bytes.resize(32, '\0');
  // The total length is 32, the header alone. The checksum field can stay 0, because the checksum
  // of no bytes from start value 0 is 0.
  Put(bytes, 16, 32);
  Put(bytes, 20, 1);
  ContainerC container("p", "CONTAINER");
  ASSERT_EQ(container.Melt(BlockOf(bytes), 1), 1);
  // The melt succeeds and still leaves no root, so code using Root must expect a null pointer
  // after a good melt.
  EXPECT_EQ(container.Root(), nullptr);
  char text[4];
  EXPECT_EQ(container.GetString("HBZTEU.INFO.TYPE", text, sizeof text), 0);
  // A freeze makes the root again for FRZTIME.
  const std::vector<Record> records = Records(Frozen(container));
  // The freeze makes only the path it needs, HBZTEU, INFO and FRZTIME. The type and creation
  // entries do not come back.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].name, "FRZTIME");
}

TEST_F(ContainerTest, MeltWithoutFreeFlagKeepsTheBlock) {
  ContainerC container("p", "CONTAINER");
  const MemBlock block = container.Freeze();
  EXPECT_EQ(container.Melt(block, 0), 1);
  // With the flag 0 the block still belongs to the caller, who frees it at the end. A block handle
  // of 0 is refused.
  EXPECT_GT(MemBlockSize(block), 32u);
  EXPECT_EQ(container.Melt(0, 1), 0);
  MemBlockFree(block);
}

TEST_F(ContainerTest, FilesReplaceAndMeltBack) {
  ContainerC container("p", "CONTAINER");
  container.SetString("HBZTEU.K", "v");
  {
    std::FILE* old = std::fopen("container.hbzteu", "wb");
    // The old file is longer than the new one, so its tail would remain if the file were
    // overwritten without being shortened.
    std::fputs("an older and much longer file than the container will be ...", old);
    std::fclose(old);
  }
  // The name is given with a backslash here and without a folder when melting; both must lead to
  // the same file.
  ASSERT_EQ(container.FreezeToFile(".\\container.hbzteu"), 1);
  ContainerC melted("q", "OTHER");
  ASSERT_EQ(melted.MeltFromFile("container.hbzteu"), 1);
  EXPECT_EQ(Text(melted, "HBZTEU.K"), "v");
  EXPECT_EQ(melted.MeltFromFile("missing.hbzteu"), 0);
  // Missing folders are not created; the call just fails.
  EXPECT_EQ(container.FreezeToFile("no/such/folder/c.hbzteu"), 0);
}

}  // namespace

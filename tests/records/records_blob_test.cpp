// Record blobs: the setters keep size and count, chains are read from files
// (with or without the file header) and written back scrambled, and every
// truncated or corrupt record ends the chain without a read past it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "records/record_blob.h"
#include "records/record_io.h"
#include "foundation/memblock.h"
#include "tests/records/records_fixture.h"
#include "tests/support/memblock_bytes.h"

using namespace records_fixture;

namespace {

// The bytes are copied while the block is locked, so the result stays valid after later setters
// replace the body.
std::vector<std::uint8_t> BodyBytes(const RecordBlob& blob) {
  std::uint32_t size = 0;
  const auto* p = static_cast<const std::uint8_t*>(MemBlockLock(blob.body, 0, &size));
  std::vector<std::uint8_t> bytes(p, p + size);
  MemBlockUnlock(blob.body, 0);
  return bytes;
}

// Builds a plain record with the four properties the tests look up: rectangle 1, number 2, name 3
// and flags 5. With a name of 4 characters it is 32 + 19 + 7 + 9 + 7 = 74 bytes long.
std::vector<std::uint8_t> ObjectRecord(std::uint32_t kind, const char* name) {
  return RecordBuilder(kind).Rect(1, 10, 20, 110, 220).S4(2, 0).S1(3, name).U4(5, 0x41).Bytes();
}

}  // namespace

class RecordBlobTest : public RecordsTest {};

TEST_F(RecordBlobTest, ANewBlobWithANameHasOneProperty) {
  RecordBlob blob(12);
  // The size in the header includes the header's own 32 bytes, so a blob without properties does
  // not start at 0.
  EXPECT_EQ(blob.header.size, 32u);
  ASSERT_EQ(blob.SetString(3, "Logo"), 1);
  EXPECT_EQ(blob.header.kind, 12u);
  EXPECT_EQ(blob.header.count, 1u);
  // The 9 bytes are 2 for the tag, 1 for the type, 2 for the length and 4 for "Logo"; no end mark
  // is stored.
  EXPECT_EQ(blob.header.size, 32u + 9u);
  EXPECT_EQ(blob.bodySize, 9u);
  EXPECT_STREQ(blob.name, "Logo");
  EXPECT_EQ(BodyBytes(blob), PropertyBytes::S1(3, "Logo"));
}

TEST_F(RecordBlobTest, ANameOf64OrMoreCharactersIsCutTo63) {
  RecordBlob blob(12);
  const std::string seventy(70, 'n');
  ASSERT_EQ(blob.SetString(3, seventy.c_str()), 1);
  // The cut applies to the stored property as well as to the name field, so the two cannot drift
  // apart; the read below has room for 99 characters and still gets 63.
  EXPECT_EQ(std::string(blob.name), std::string(63, 'n'));
  char back[100];
  ASSERT_EQ(blob.GetString(3, back, sizeof back), 1);
  EXPECT_EQ(std::string(back), std::string(63, 'n'));
}

TEST_F(RecordBlobTest, ReplacingAPropertyRebuildsTheBodyAndKeepsTheCount) {
  RecordBlob blob(4);
  blob.SetString(3, "a");
  blob.SetU4(5, 1);
  blob.SetString(102, "value");
  // The new text is 10 characters longer, so the properties behind it have to move. They must keep
  // their order and values, and the count must not rise for a replacement.
  ASSERT_EQ(blob.SetString(3, "longer name"), 1);
  EXPECT_EQ(blob.header.count, 3u);
  EXPECT_EQ(blob.header.size, 32u + blob.bodySize);
  EXPECT_EQ(BodyBytes(blob), RecordBuilder(4).S1(3, "longer name").U4(5, 1).S1(102, "value").Body());
}

TEST_F(RecordBlobTest, SetU4AppendsSevenBytesOrChangesTheValueInPlace) {
  RecordBlob blob(4);
  blob.SetString(3, "x");
  const std::uint32_t before = blob.header.size;
  ASSERT_EQ(blob.SetU4(5, 0x40), 1);
  // A new number costs 2 bytes for the tag, 1 for the type and 4 for the value. Changing it from
  // 0x40 to 0x1040 needs no more room, so size and count stay.
  EXPECT_EQ(blob.header.size, before + 7);
  ASSERT_EQ(blob.SetU4(5, 0x1040), 1);
  EXPECT_EQ(blob.header.size, before + 7);
  EXPECT_EQ(blob.header.count, 2u);
  std::uint32_t v = 0;
  ASSERT_EQ(blob.GetU4(5, &v), 1);
  EXPECT_EQ(v, 0x1040u);
  EXPECT_EQ(blob.GetU4(6, &v), 0);
  // A failed lookup overwrites the output with 0, so callers must go by the return value and not
  // expect their earlier value to survive.
  EXPECT_EQ(v, 0u);
}

TEST_F(RecordBlobTest, RectanglesAreStoredLeftRightTopBottom) {
  RecordBlob blob(4);
  ASSERT_EQ(blob.SetRect(1, 10, 20, 110, 220), 1);
  // The arguments come as left, top, right, bottom, but the stored sequence is 10, 110, 20, 220.
  // Code that copies the four numbers straight through would swap top and right.
  EXPECT_EQ(BodyBytes(blob), PropertyBytes::Rect(1, 10, 20, 110, 220));
  ASSERT_EQ(blob.SetRect(1, -1, -2, 3, 4), 1);  // in place
  // The second call overwrites the 16 bytes of coordinates behind the 3 bytes of tag and type, so
  // the body stays at 19 bytes.
  EXPECT_EQ(blob.header.size, 32u + 19u);
  RecordRect r;
  ASSERT_EQ(blob.GetRect(1, &r), 1);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 4);
}

TEST_F(RecordBlobTest, BlocksAreCopiedInAndOut) {
  RecordBlob blob(4);
  const MemBlock source = BlockOf({1, 2, 3});
  // The last argument decides who owns the source afterwards: with 1 the setter frees it, with 0
  // it remains the caller's. The blob holds its own copy in both cases.
  ASSERT_EQ(blob.SetBlock(6, source, 1), 1);
  EXPECT_EQ(MemBlockSize(source), 0u) << "freed as asked";
  MemBlock copy = 0;
  ASSERT_EQ(blob.GetBlock(6, &copy), 1);
  EXPECT_EQ(BlockBytes(copy), std::string("\1\2\3", 3));
  MemBlockFree(copy);
  const MemBlock kept = BlockOf({9});
  ASSERT_EQ(blob.SetBlock(6, kept, 0), 1);
  EXPECT_EQ(MemBlockSize(kept), 1u) << "kept without the flag";
  MemBlockFree(kept);
  EXPECT_EQ(blob.header.count, 1u);
  // Starts at a value that is not 0, to show that a missing block clears the output handle.
  MemBlock none = 77;
  EXPECT_EQ(blob.GetBlock(99, &none), 0);
  EXPECT_EQ(none, 0u);
}

TEST_F(RecordBlobTest, ASetterOfAnotherTypeThanTheStoredOneIsRefused) {
  RecordBlob blob(4);
  blob.SetString(5, "text");
  const std::vector<std::uint8_t> before = BodyBytes(blob);
  EXPECT_EQ(blob.SetU4(5, 1), 0);
  EXPECT_EQ(blob.SetRect(5, 1, 2, 3, 4), 0);
  // The type is checked even for a handle of 0, so an empty block cannot replace the text either.
  EXPECT_EQ(blob.SetBlock(5, 0, 0), 0);
  blob.SetU4(6, 1);
  EXPECT_EQ(blob.SetString(6, "x"), 0);
  EXPECT_EQ(blob.header.count, 2u);
  std::uint32_t v = 0;
  EXPECT_EQ(blob.GetU4(5, &v), 0);
  char text[8];
  EXPECT_EQ(blob.GetString(6, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  const std::vector<std::uint8_t> after = BodyBytes(blob);
  // Tag 6 was appended in the meantime, so just the leading part is compared: the refused setters
  // must have left the text of tag 5 byte for byte as it was.
  EXPECT_EQ(std::vector<std::uint8_t>(after.begin(), after.begin() + before.size()), before);
}

TEST_F(RecordBlobTest, GetStringCutsToTheBuffer) {
  RecordBlob blob(4);
  blob.SetString(102, "abcdef");
  char small[4];
  // A cut text still counts as found and answers 1; the fourth byte is kept for the end mark,
  // which leaves "abc".
  ASSERT_EQ(blob.GetString(102, small, sizeof small), 1);
  EXPECT_STREQ(small, "abc");
}

TEST_F(RecordBlobTest, LoadFileChainsEveryRecordAndFindsObjectsByName) {
  WriteFile("form.quo", Concat({RecordBuilder(2000).U4(512, 10).Bytes(), RecordBuilder(2001).S4(1, 0).Bytes(),
                                RecordBuilder(7000).U4(1, 0).Bytes(), ObjectRecord(4, "Name"),
                                ObjectRecord(0, "Titel"), ObjectRecord(12, "Logo")}));
  RecordBlob chain;
  ASSERT_EQ(chain.LoadFile("form.quo"), 1);
  // The blob that loads the file holds the first record itself and the other five hang behind it,
  // so the length is 6 and not 7.
  EXPECT_EQ(chain.ChainLength(), 6u);
  EXPECT_EQ(chain.header.kind, 2000u);
  // The result points into the chain and is not a copy, so it must not be used after the chain is
  // cleared or destroyed.
  RecordBlob* logo = chain.FindByName("Logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->header.kind, 12u);
  RecordRect r;
  ASSERT_EQ(logo->GetRect(1, &r), 1);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(chain.FindByName("Nobody"), nullptr);
  EXPECT_EQ(chain.FindByName("logo"), nullptr) << "names compare case-sensitively";
}

TEST_F(RecordBlobTest, AFileHeaderBeforeTheFirstRecordIsSkipped) {
  WriteFile("a.quo", Concat({WorkpageFileHeader('C'), ObjectRecord(4, "A"), ObjectRecord(4, "B")}));
  RecordBlob chain;
  ASSERT_EQ(chain.LoadFile("a.quo"), 1);
  EXPECT_EQ(chain.ChainLength(), 2u);
  EXPECT_STREQ(chain.name, "A");
}

TEST_F(RecordBlobTest, ScrambledRecordsAreKeptPlain) {
  // The flag belongs to each record, so one file may mix scrambled and plain ones. After loading,
  // the body is plain in both cases and lookups need not care.
  WriteFile("s.quo", Concat({RecordBuilder(4).S1(3, "Geheim").Scrambled(), ObjectRecord(4, "Plain")}));
  RecordBlob chain;
  ASSERT_EQ(chain.LoadFile("s.quo"), 1);
  ASSERT_EQ(chain.ChainLength(), 2u);
  EXPECT_STREQ(chain.name, "Geheim");
  EXPECT_EQ(BodyBytes(chain), PropertyBytes::S1(3, "Geheim"));
}

// One damaged file and what reading it must give. The length counts the starting blob too, so it
// is 1 both for nothing read and for one good record.
struct ChainCorruption {
  const char* name;
  std::vector<std::uint8_t> file;
  int result;          // of ReadChain with the first flag
  std::size_t length;  // blobs in the chain
};

TEST_F(RecordBlobTest, TruncatedOrCorruptRecordsEndTheChainBeforeThem) {
  const auto good = ObjectRecord(4, "Good");
  const auto cut = [](std::vector<std::uint8_t> bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
  };
  // Damage in the first record gives result 0, damage behind a good one gives 1 and keeps what
  // came before. In the last case the record is accepted, and the third is still found: the reader
  // steps by the size in the header, not by the property count.
  const std::vector<ChainCorruption> cases = {
      {"empty file", {}, 0, 1},
      {"half a first header", cut(good, 20), 0, 1},
      {"first header with a bad magic", RecordBuilder(4).Magic("XBZO").Bytes(), 0, 1},
      {"file header of a later version", Concat({WorkpageFileHeader('D'), good}), 0, 1},
      {"file header alone", WorkpageFileHeader('B'), 0, 1},
      {"first record cut in its body", cut(good, good.size() - 1), 0, 1},
      {"first size below 32", RecordBuilder(4).Size(16).Bytes(), 0, 1},
      {"first size beyond the file", RecordBuilder(4).Size(0x7FFFFFF0u).Bytes(), 0, 1},
      {"second record cut in its header", Concat({good, cut(good, 31)}), 1, 1},
      {"second record cut in its body", Concat({good, cut(good, good.size() - 3)}), 1, 1},
      {"second record with a bad magic", Concat({good, RecordBuilder(4).Magic("HBZ0").Bytes(), good}), 1, 1},
      {"second size below 32", Concat({good, RecordBuilder(4).Size(31).Bytes(), good}), 1, 1},
      {"second size beyond the file", Concat({good, RecordBuilder(4).Size(0xFFFFFFFFu).Bytes()}), 1, 1},
      {"count beyond the body", Concat({good, RecordBuilder(4).S1(3, "N").Count(70000).Bytes(), good}), 1, 3},
  };
  for (const ChainCorruption& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("c.quo", c.file);
    std::FILE* f = std::fopen(PathOf("c.quo").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Needs a new blob per case, otherwise records of the previous file could satisfy the checks.
    RecordBlob chain;
    EXPECT_EQ(chain.ReadChain(f, 1), c.result);
    std::fclose(f);
    EXPECT_EQ(chain.ChainLength(), c.length);
    if (c.result == 1) {
      EXPECT_STREQ(chain.name, "Good");
    }
    // A blob whose count runs past its body still answers within it.
    if (RecordBlob* last = chain.FindByName("N")) {
      // The header claims 70000 properties but the body holds one. Looking for tags 102 and 5,
      // which are missing, makes the search run to the end of the body, where it has to stop.
      char text[8];
      EXPECT_EQ(last->GetString(102, text, sizeof text), 0);
      std::uint32_t v = 0;
      EXPECT_EQ(last->GetU4(5, &v), 0);
    }
  }
}

TEST_F(RecordBlobTest, AFormOfAHundredThousandRecordsIsReadWithoutDeepeningTheStack) {
  // One record after the other in a loop: a recursion per record would
  // overflow the stack here (and so would a recursive destructor).
  const std::vector<std::uint8_t> one = RecordBuilder(4).U4(5, 1).Bytes();
  std::vector<std::uint8_t> file;
  constexpr std::size_t kRecords = 100000;
  file.reserve(one.size() * kRecords);
  for (std::size_t i = 0; i < kRecords; ++i) file.insert(file.end(), one.begin(), one.end());
  WriteFile("big.quo", file);
  // Allocated by hand so that the destructor of the long chain runs at a visible point, the delete
  // below, as part of what is tested.
  auto* chain = new RecordBlob;
  ASSERT_EQ(chain->LoadFile("big.quo"), 1);
  EXPECT_EQ(chain->ChainLength(), kRecords);
  delete chain;
}

TEST_F(RecordBlobTest, WriteChainStoresEveryRecordScrambledAndItReadsBack) {
  WriteFile("plain.quo", Concat({ObjectRecord(21, "Raw"), ObjectRecord(4, "Feld")}));
  RecordBlob chain;
  ASSERT_EQ(chain.LoadFile("plain.quo"), 1);
  const std::vector<std::uint8_t> keptBody = BodyBytes(chain);

  std::FILE* out = std::fopen(PathOf("again.quo").c_str(), "wb");
  ASSERT_EQ(chain.WriteChain(out), 1);
  std::fclose(out);
  // Scrambling must work on a copy or be undone; otherwise a second write or a later lookup would
  // see scrambled bytes in memory.
  EXPECT_EQ(BodyBytes(chain), keptBody) << "the kept body stays plain";

  const std::string written = ReadFile("again.quo");
  const std::vector<std::uint8_t> bytes(written.begin(), written.end());
  const std::vector<std::uint8_t> first = ObjectRecord(21, "Raw");
  ASSERT_EQ(bytes.size(), first.size() + ObjectRecord(4, "Feld").size());
  // Offset 24 of a record header holds the flags and offset 16 the size. Scrambling sets the flag
  // but keeps the length, so the second header still starts at first.size().
  EXPECT_EQ(GetU32(bytes, 24), 1u);
  EXPECT_EQ(GetU32(bytes, 16), first.size());
  // Compares from byte 32 on, because the headers differ in the flag anyway and would make the
  // check pass without any scrambling.
  EXPECT_NE(std::vector<std::uint8_t>(bytes.begin() + 32, bytes.begin() + first.size()),
            std::vector<std::uint8_t>(first.begin() + 32, first.end()));
  EXPECT_EQ(GetU32(bytes, first.size() + 24), 1u);

  RecordBlob back;
  ASSERT_EQ(back.LoadFile("again.quo"), 1);
  ASSERT_EQ(back.ChainLength(), 2u);
  EXPECT_EQ(BodyBytes(back), keptBody);
  EXPECT_EQ(back.header.kind, 21u);
  EXPECT_STREQ(back.Next()->name, "Feld");
}

TEST_F(RecordBlobTest, ReadFromBlockUnscramblesAndTakesTheName) {
  RecordBlob blob;
  // The 1 hands the block over to be freed, so the temporary needs no clean-up here.
  ASSERT_EQ(blob.ReadFromBlock(BlockOf(RecordBuilder(4).S1(3, "Kopie").U4(5, 2).Scrambled()), 1), 1);
  EXPECT_STREQ(blob.name, "Kopie");
  EXPECT_EQ(blob.header.count, 2u);
  std::uint32_t v = 0;
  ASSERT_EQ(blob.GetU4(5, &v), 1);
  EXPECT_EQ(v, 2u);
}

TEST_F(RecordBlobTest, ReadFromBlockRefusesABadMagicOrASizeBeyondTheBlock) {
  // The second record is really 32 + 6 = 38 bytes long but claims 200; the third claims less than
  // its own header, and the last is too short to hold a header at all.
  const std::vector<std::vector<std::uint8_t>> bad = {
      RecordBuilder(4).S1(3, "x").Magic("ABCD").Bytes(),
      RecordBuilder(4).S1(3, "x").Size(200).Bytes(),
      RecordBuilder(4).Size(8).Bytes(),
      std::vector<std::uint8_t>(10, 'H'),
  };
  for (const auto& bytes : bad) {
    RecordBlob blob(3);
    blob.SetString(3, "before");
    const MemBlock block = BlockOf(bytes);
    EXPECT_EQ(blob.ReadFromBlock(block, 1), 0);
    // The flag to free is honoured before success is known, so a caller must not free or reuse the
    // block after a refusal.
    EXPECT_EQ(MemBlockSize(block), 0u) << "freed as asked, also on refusal";
    EXPECT_STREQ(blob.name, "before") << "the blob is unchanged";
  }
}

TEST_F(RecordBlobTest, ClearEmptiesTheBlobAndItsChain) {
  WriteFile("two.quo", Concat({ObjectRecord(4, "A"), ObjectRecord(4, "B")}));
  RecordBlob chain;
  ASSERT_EQ(chain.LoadFile("two.quo"), 1);
  chain.Clear();
  EXPECT_EQ(chain.ChainLength(), 1u);
  EXPECT_EQ(chain.body, 0u);
  EXPECT_EQ(chain.bodySize, 0u);
  EXPECT_STREQ(chain.name, "");
  // A cleared blob has size 0, unlike a newly built one, which starts at 32; the magic is kept
  // while kind, name and body are reset.
  EXPECT_EQ(chain.header.size, 0u);
  EXPECT_EQ(chain.header.kind, 0u);
  EXPECT_EQ(std::string(chain.header.magic, 4), "HBZO");
}

TEST_F(RecordBlobTest, LoadFileOfAMissingFileAnswers0) {
  RecordBlob chain;
  EXPECT_EQ(chain.LoadFile("missing.quo"), 0);
  WriteFile("empty.quo", std::vector<std::uint8_t>{});
  // The result tells whether the file could be opened, so a caller who needs a record has to look
  // at the blob itself.
  EXPECT_EQ(chain.LoadFile("empty.quo"), 1) << "opened: 1 also when nothing could be read";
  EXPECT_EQ(chain.bodySize, 0u);
}

TEST_F(RecordBlobTest, ReadRawRecordCopiesTheInputRecord) {
  const std::vector<std::uint8_t> record = ObjectRecord(21, "Raw");
  RecordBlob blob;
  EXPECT_EQ(ReadRawRecord(InputRecord(), blob), 0) << "no input record";
  const InputRecord input(record.data(), record.size());
  ASSERT_EQ(ReadRawRecord(input, blob), 1);
  EXPECT_EQ(blob.header.kind, 21u);
  EXPECT_EQ(blob.header.count, 4u);
  EXPECT_EQ(blob.bodySize, record.size() - 32);
  // The record does hold a name under tag 3, but this copy does not fill the name field, in
  // contrast to LoadFile and ReadFromBlock. FindByName therefore cannot be relied on afterwards.
  EXPECT_STREQ(blob.name, "");
  std::vector<std::uint8_t> encoded(blob.TotalSize());
  ASSERT_EQ(blob.EncodeTo(encoded.data(), encoded.size()), record.size());
  EXPECT_EQ(encoded, record);
}

TEST_F(RecordBlobTest, ASetterWhoseAllocationFailsLeavesTheBlobAsItWas) {
  RecordBlob blob(4);
  ASSERT_EQ(blob.SetString(3, "Vorher"), 1);
  const std::vector<std::uint8_t> before = BodyBytes(blob);
  // With 0 the very next allocation fails, and -1 switches the failures off again. An ASSERT
  // between the two calls would return early on failure and leave the switch on for later tests.
  GmFailAllocationsAfter(0);
  EXPECT_EQ(blob.SetString(3, "Nachher"), 0);
  EXPECT_EQ(blob.SetU4(5, 1), 0);
  EXPECT_EQ(blob.SetRect(1, 1, 2, 3, 4), 0);
  GmFailAllocationsAfter(-1);
  EXPECT_STREQ(blob.name, "Vorher");
  EXPECT_EQ(blob.header.count, 1u);
  // Size, count, name and body must agree after the failures, so a setter may change them only
  // once its allocation has succeeded.
  EXPECT_EQ(blob.header.size, 32u + blob.bodySize);
  EXPECT_EQ(BodyBytes(blob), before);
}

TEST_F(RecordBlobTest, AChainWhoseAllocationFailsEndsCleanlyAtThatRecord) {
  WriteFile("three.quo", Concat({ObjectRecord(4, "A"), ObjectRecord(4, "B"), ObjectRecord(4, "C")}));
  // Moves the failure one allocation further each round, so that it strikes at different steps of
  // different records. The result of LoadFile is not checked because it depends on n.
  for (long n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    RecordBlob chain;
    GmFailAllocationsAfter(n);
    chain.LoadFile("three.quo");
    GmFailAllocationsAfter(-1);
    // Whatever was read is a whole prefix of the file's records.
    std::string names;
    for (RecordBlob* b = &chain; b != nullptr; b = b->Next()) names += b->name;
    // Allowed are "", "A", "AB" and "ABC". A gap such as "AC" would mean that a failed record was
    // skipped instead of ending the chain.
    EXPECT_EQ(std::string("ABC").substr(0, names.size()), names);
  }
}

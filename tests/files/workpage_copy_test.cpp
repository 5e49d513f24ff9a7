// Object copies in memory blocks and objects made from kept records.
#include <cstring>

#include "foundation/byte_order.h"
#include "records/record_blob.h"
#include "records/scrambler.h"
#include "files/workpage.h"
#include "kernel/default_object.h"
#include "tests/files/workpage_fixture.h"
#include "tests/support/memblock_bytes.h"

namespace {

class ObjectCopy : public WorkpageTest {};

// Encodes the record that a default-kind object keeps, so that two states can be compared byte by
// byte. For an object of another kind the reference cast throws.
std::string KeptRecord(const FormObjectC& object) {
  const RecordBlob& record = dynamic_cast<const AnyObjectC&>(object).Record();
  std::string bytes(record.TotalSize(), '\0');
  record.EncodeTo(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  return bytes.substr(RECORD_HEADER_SIZE);  // the body; the header's flags may differ
}

TEST_F(ObjectCopy, ObjectReadBackFromItsOwnCopyIsUnchanged) {
  // Run plain and scrambled; the stored header's flags must equal the form's setting, 0 or 1, and
  // the read must give the same object either way.
  for (std::uint32_t scramble : {0u, 1u}) {
    SCOPED_TRACE(scramble);
    kernel().formSetup.scramble = scramble;
    const Word id = AddField(2, "Feld", {1, 2, 3, 4}, "Müller");
    auto& field = dynamic_cast<TestFieldC&>(*kernel().Object(id));
    const MemBlock copy = WriteObjectToBlock(&field);
    ASSERT_NE(copy, 0u);
    const std::string stored = BlockBytes(copy);
    EXPECT_EQ(DecodeHeader(reinterpret_cast<const std::uint8_t*>(stored.data())).flags, scramble);

    // Value and rectangle are changed first, otherwise a load that did nothing would pass.
    std::snprintf(field.value, sizeof field.value, "%s", "geändert");
    field.pageRect = {};
    // The last argument is 1 and the block is not used again; CopyReadsBackAgainAfterItWasRead
    // passes 0, reads the block twice and frees it itself.
    ASSERT_EQ(LoadObjectFromBlock(&field, static_cast<int>(id), copy, 1), 1);
    EXPECT_STREQ(field.value, "Müller");
    EXPECT_STREQ(field.name, "Feld");
    EXPECT_EQ(field.page, 2);
    EXPECT_EQ(field.pageRect.right, 3);
  }
}

TEST_F(ObjectCopy, CopyReadsBackAgainAfterItWasRead) {
  kernel().formSetup.scramble = 1;
  const Word id = AddField(0, "Feld", {}, "eins");
  auto& field = dynamic_cast<TestFieldC&>(*kernel().Object(id));
  const MemBlock copy = WriteObjectToBlock(&field);
  const std::string stored = BlockBytes(copy);
  for (int round = 0; round < 2; ++round) {
    std::snprintf(field.value, sizeof field.value, "%s", "anders");
    ASSERT_EQ(LoadObjectFromBlock(&field, static_cast<int>(id), copy, 0), 1);
    EXPECT_STREQ(field.value, "eins") << round;
    // Guards against unscrambling in place: the second round would then read a block already
    // changed by the first.
    EXPECT_EQ(BlockBytes(copy), stored);  // the block keeps its stored form
  }
  MemBlockFree(copy);
}

TEST_F(ObjectCopy, DefaultKindCopyKeepsItsRecordAndItsPage) {
  const Word id = AddRawObject(21, 3, "Roh", {1, 2, 3, 4});
  FormObjectC& raw = *kernel().Object(id);
  const std::string kept = KeptRecord(raw);
  const MemBlock copy = WriteObjectToBlock(&raw);
  ASSERT_NE(copy, 0u);
  const std::string stored = BlockBytes(copy);
  const ObjectRecordHeader header = DecodeHeader(reinterpret_cast<const std::uint8_t*>(stored.data()));
  EXPECT_EQ(header.kind, 21u);
  // The default kind's copy carries the scrambled flag without this test setting the form's
  // scramble option.
  EXPECT_EQ(header.flags, RECORD_FLAG_SCRAMBLED);
  // The size in the header counts the header as well as the body, so it equals the length of the
  // whole block.
  EXPECT_EQ(header.size, stored.size());

  ASSERT_EQ(LoadObjectFromBlock(&raw, static_cast<int>(id), copy, 1), 1);
  EXPECT_EQ(KeptRecord(raw), kept);
  EXPECT_EQ(raw.page, 3);
  EXPECT_EQ(raw.flags, OBJF_RAW);
}

TEST_F(ObjectCopy, DamagedCopiesAreRefused) {
  const Word id = AddField(0, "Feld", {}, "bleibt");
  auto& field = dynamic_cast<TestFieldC&>(*kernel().Object(id));
  const std::string good = BlockBytes(WriteObjectToBlock(&field));
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string tooLong = good;
  // The size sits at byte 16 in little-endian order; it now claims one byte more than the block
  // holds.
  StoreU32Le(reinterpret_cast<std::uint8_t*>(tooLong.data()) + 16, static_cast<std::uint32_t>(good.size() + 1));
  // The third copy ends at byte 20, right behind the size field, so it is far shorter than the
  // size it states.
  for (const std::string& bytes : {badMagic, tooLong, good.substr(0, 20)}) {
    platform().ui.Clear();
    EXPECT_EQ(LoadObjectFromBlock(&field, static_cast<int>(id), BlockOf(bytes), 1), 0);
    EXPECT_EQ(PanicTexts(), std::vector<std::string>{MSG_OBJECT_CORRUPT});
    // The old value must survive, so a copy has to be refused before anything in the live object
    // is replaced.
    EXPECT_STREQ(field.value, "bleibt");
  }
  // Handle 0, meaning no block, is answered with 0 as well.
  EXPECT_EQ(LoadObjectFromBlock(&field, static_cast<int>(id), 0, 1), 0);
}

TEST_F(ObjectCopy, DuplicateMadeFromACopyTakesItsMovedRectangle) {
  const Word id = AddField(1, "Original", {10, 20, 30, 40}, "Wert");
  auto* blob = new RecordBlob;
  ASSERT_EQ(blob->ReadFromBlock(WriteObjectToBlock(kernel().Object(id)), 1), 1);
  RecordRect rect;
  ASSERT_EQ(blob->GetRect(1, &rect), 1);
  // Tag 1 is the page rectangle. Top and bottom both move by 10, from 20 and 40 to 30 and 50, so
  // the height stays 20.
  blob->SetRect(1, rect.left, rect.top + 10, rect.right, rect.bottom + 10);
  // The original is on page 1; the duplicate must land on page 4, the page passed to
  // CreateObjectFromRecord.
  kernel().currentPage = 4;
  // The blob is passed with 1 and is not deleted here afterwards.
  const int copy = CreateObjectFromRecord(FIELD, kernel().currentPage, blob, 1);
  ASSERT_GT(copy, static_cast<int>(id));
  const auto& made = dynamic_cast<TestFieldC&>(*kernel().Object(copy));
  EXPECT_STREQ(made.value, "Wert");
  EXPECT_STREQ(made.name, "Original");
  EXPECT_EQ(made.page, 4);
  EXPECT_EQ(made.pageRect.top, 30);
  EXPECT_EQ(made.pageRect.bottom, 50);
}

// A null record is allowed: the object is still created, with an empty name and the print and
// enabled flags.
TEST_F(ObjectCopy, ObjectWithoutARecordTakesItsDefaults) {
  const int id = CreateObjectFromRecord(FIELD, 0, nullptr, 0);
  ASSERT_GE(id, 0);
  const auto& made = dynamic_cast<TestFieldC&>(*kernel().Object(id));
  EXPECT_STREQ(made.name, "");
  EXPECT_EQ(made.flags, OBJF_PRINT | OBJF_ENABLED);
}

}  // namespace

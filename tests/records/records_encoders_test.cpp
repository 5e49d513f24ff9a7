// The record codec's encoders and input records: the stored bytes of
// each property type, measure/write/read round trips, defaults of absent
// tags, and the bounds every reader keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "records/record_io.h"
#include "foundation/memblock.h"
#include "platform/global_memory.h"
#include "tests/records/records_fixture.h"
#include "tests/support/memblock_bytes.h"

using namespace records_fixture;

namespace {

TextHandle MakeText(const char* text) {
  // Counts the end mark as part of the text, so "abc" is stored as a blob of 4 bytes and an empty
  // text as one of 1 byte.
  const std::size_t n = std::strlen(text) + 1;
  const TextHandle h = GmAlloc(HandleKind::Text, n);
  std::memcpy(GmLock(h, HandleKind::Text), text, n);
  GmUnlock(h, HandleKind::Text);
  return h;
}

// A lock that gives no pointer is read as an empty text, so this cannot tell a missing handle from
// an empty one. Tests that care about the difference compare the handle with 0 first.
std::string TextOf(TextHandle h) {
  const char* p = static_cast<const char*>(GmLock(h, HandleKind::Text));
  std::string text = p != nullptr ? p : "";
  GmUnlock(h, HandleKind::Text);
  return text;
}

MemBlock MakeBlock(const std::string& bytes) {
  const MemBlock b = MemBlockAlloc(static_cast<std::uint32_t>(bytes.size()), 0, 0);
  if (!bytes.empty()) std::memcpy(MemBlockLock(b, 0), bytes.data(), bytes.size());
  MemBlockUnlock(b, 0);
  return b;
}

// Encodes one record of kind 4 through the encoders; empty on failure.
std::vector<std::uint8_t> Encode(const SerializeFn& serialize, std::uint32_t flags = 0) {
  std::uint32_t count = 0;
  const std::uint32_t size = MeasureRecord(serialize, &count);
  std::vector<std::uint8_t> out(size);
  // The encoder must fill exactly the size measured before it; any other result becomes an empty
  // vector, which the callers can tell from a record because even one without properties has 32
  // bytes.
  if (EncodeRecord(4, flags, serialize, out.data(), out.size()) != size) return {};
  return out;
}

// Needs at least a whole header: with an empty vector from a failed Encode the start would lie
// behind the end, so check for that first.
std::vector<std::uint8_t> BodyOf(const std::vector<std::uint8_t>& record) {
  return std::vector<std::uint8_t>(record.begin() + RECORD_HEADER_SIZE, record.end());
}

}  // namespace

// ---- stored bytes of each property type ---------------------------------------

struct StoredCase {
  const char* name;
  SerializeFn serialize;
  std::vector<std::uint8_t> expected;
};

TEST(RecordEncoders, EachPropertyTypeIsStoredAsTheFormatLaysItOut) {
  // Static locals can be used in the lambdas below without a capture. Each lambda copies the
  // handle into a local first, because the codec takes it by reference and may replace it on a
  // read.
  static TextHandle abc = MakeText("abc");
  static TextHandle empty = MakeText("");
  static MemBlock block = MakeBlock(std::string("\x01\x00\x02", 3));
  // Three texts look alike to a user but not in the file: "abc" is 4 bytes with its end mark, an
  // empty text is 1 byte, and no text is a blob of length 0. The byte field stores exactly 4
  // bytes, zeros included.
  const StoredCase cases[] = {
      {"u2", [](RecordCodec& c) { std::uint16_t v = 0xBEEF; c.U2(9, v, 0); }, PropertyBytes::U2(9, 0xBEEF)},
      {"u4", [](RecordCodec& c) { std::uint32_t v = 0x01020304; c.U4(500, v, 0); }, PropertyBytes::U4(500, 0x01020304)},
      {"s4", [](RecordCodec& c) { std::int32_t v = -2; c.S4(7, v, 0); }, PropertyBytes::S4(7, -2)},
      {"s1", [](RecordCodec& c) { char t[8] = "abc"; c.String(3, t, ""); }, PropertyBytes::S1(3, "abc")},
      {"text", [](RecordCodec& c) { TextHandle h = abc; c.Text(102, h); }, PropertyBytes::Blob(102, std::string("abc\0", 4))},
      {"empty text", [](RecordCodec& c) { TextHandle h = empty; c.Text(102, h); }, PropertyBytes::Blob(102, std::string("\0", 1))},
      {"no text", [](RecordCodec& c) { TextHandle h = 0; c.Text(102, h); }, PropertyBytes::Blob(102, "")},
      {"block", [](RecordCodec& c) { MemBlock b = block; c.Block(6, b); }, PropertyBytes::Blob(6, std::string("\x01\x00\x02", 3))},
      {"no block", [](RecordCodec& c) { MemBlock b = 0; c.Block(6, b); }, PropertyBytes::Blob(6, "")},
      {"rect", [](RecordCodec& c) { RecordRect r{10, 20, 110, 220}; c.Rect(1, r); },
       Concat({{1, 0, PROP_RECT}, {10, 0, 0, 0}, {110, 0, 0, 0}, {20, 0, 0, 0}, {220, 0, 0, 0}})},
      {"bytes", [](RecordCodec& c) { std::uint8_t b[5] = {'a', 0, 'b', 0, 0}; c.Bytes(50, b, 4, nullptr); },
       PropertyBytes::S1(50, std::string("a\0b\0", 4))},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> record = Encode(c.serialize);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(BodyOf(record), c.expected);
    // The size at offset 16 covers header and body, and the count at offset 20 comes from the
    // measuring pass, so a pass that missed the property would show here.
    EXPECT_EQ(GetU32(record, 16), RECORD_HEADER_SIZE + c.expected.size()) << "measured size";
    EXPECT_EQ(GetU32(record, 20), 1u) << "measured count";
  }
}

TEST(RecordEncoders, ARecordWithoutPropertiesIsItsHeaderAlone) {
  const std::vector<std::uint8_t> record = Encode([](RecordCodec&) {});
  ASSERT_EQ(record.size(), 32u);
  EXPECT_EQ(std::string(record.begin(), record.begin() + 4), "HBZO");
  EXPECT_EQ(GetU32(record, 12), 4u);
  EXPECT_EQ(GetU32(record, 16), 32u);
  EXPECT_EQ(GetU32(record, 20), 0u);
  // Joins the four remaining header words with OR, so a single bit set in one of them fails the
  // check.
  EXPECT_EQ(GetU32(record, 4) | GetU32(record, 8) | GetU32(record, 24) | GetU32(record, 28), 0u);
}

// ---- round trips and defaults ------------------------------------------------------

struct Fields {
  std::uint16_t u2 = 0;
  std::uint32_t u4 = 0;
  std::int32_t s4 = 0;
  RecordRect rect;
  char text[32] = {};
  std::uint8_t bytes[5] = {};
  TextHandle handle = 0;
  MemBlock block = 0;

  // The same calls serve measuring, writing and reading, so a field added here takes part in all
  // three. The last argument of a number or text is used when the tag is missing; rectangle, text
  // handle and block take none.
  void Serialize(RecordCodec& codec) {
    codec.U2(10, u2, 11);
    codec.U4(20, u4, 21);
    codec.S4(30, s4, -31);
    codec.Rect(40, rect);
    codec.String(50, text, "default");
    static const std::uint8_t defaults[4] = {'d', 'e', 'f', 0};
    // Four bytes are stored, but the buffer has five because a read ends the bytes with a zero
    // behind them.
    codec.Bytes(60, bytes, 4, defaults);
    codec.Text(70, handle);
    codec.Block(80, block);
  }
};

TEST(RecordEncoders, EveryTypeRoundTripsThroughMeasureWriteAndRead) {
  Fields in;
  // The largest values of both unsigned types, which would come back changed if a byte were
  // dropped or extended with a sign.
  in.u2 = 0xFFFF;
  in.u4 = 0xFFFFFFFFu;
  in.s4 = -123456;
  in.rect = {-5, 6, 700, 8000};
  std::strcpy(in.text, "Müller & Söhne");
  std::memcpy(in.bytes, "\xFF\x00\x01\x02", 4);
  in.handle = MakeText("two\r\nlines");
  in.block = MakeBlock(std::string("\0\1\2\3\4", 5));
  const std::vector<std::uint8_t> record = Encode([&](RecordCodec& c) { in.Serialize(c); });
  ASSERT_FALSE(record.empty());

  Fields out;
  // Both outputs start out owning something, so that the read has to replace live handles and not
  // just fill in zeros.
  out.handle = MakeText("old");  // replaced (freed) by the read
  out.block = MakeBlock("old");
  const TextHandle oldHandle = out.handle;
  const MemBlock oldBlock = out.block;
  ASSERT_TRUE(DecodeRecord(record.data(), record.size(), [&](RecordCodec& c) { out.Serialize(c); }));
  EXPECT_EQ(out.u2, in.u2);
  EXPECT_EQ(out.u4, in.u4);
  EXPECT_EQ(out.s4, in.s4);
  EXPECT_EQ(out.rect.left, -5);
  EXPECT_EQ(out.rect.top, 6);
  EXPECT_EQ(out.rect.right, 700);
  EXPECT_EQ(out.rect.bottom, 8000);
  EXPECT_STREQ(out.text, in.text);
  EXPECT_EQ(std::memcmp(out.bytes, in.bytes, 4), 0);
  EXPECT_EQ(out.bytes[4], 0);
  EXPECT_EQ(TextOf(out.handle), "two\r\nlines");
  EXPECT_EQ(BlockBytes(out.block), std::string("\0\1\2\3\4", 5));
  // The read frees what the field held before, so a copy of a handle kept elsewhere is stale after
  // decoding into its field.
  EXPECT_FALSE(GmIsValid(oldHandle, HandleKind::Text));
  EXPECT_EQ(MemBlockSize(oldBlock), 0u);
}

TEST(RecordEncoders, AbsentTagsGiveTheDefaultsTheOwnerPasses) {
  // Has one property, but of a tag that no field uses, so the search really has something to pass
  // over before it reports the others as missing.
  const std::vector<std::uint8_t> record = RecordBuilder(4).U4(999, 1).Bytes();
  Fields out;
  out.rect = {1, 2, 3, 4};
  out.handle = MakeText("kept?");
  out.block = MakeBlock("kept?");
  ASSERT_TRUE(DecodeRecord(record.data(), record.size(), [&](RecordCodec& c) { out.Serialize(c); }));
  EXPECT_EQ(out.u2, 11);
  EXPECT_EQ(out.u4, 21u);
  EXPECT_EQ(out.s4, -31);
  EXPECT_EQ(out.rect.left, 1) << "an absent rectangle leaves the field unchanged";
  EXPECT_EQ(out.rect.bottom, 4);
  EXPECT_STREQ(out.text, "default");
  EXPECT_STREQ(reinterpret_cast<const char*>(out.bytes), "def");
  // Unlike the rectangle, a text or block that is missing does not stay: the old handle is given
  // up and the field becomes 0.
  EXPECT_EQ(out.handle, 0u);
  EXPECT_EQ(out.block, 0u);
}

TEST(RecordEncoders, NoTextHandleReadsBackAsNoHandleAndAnEmptyTextAsAnEmptyText) {
  TextHandle none = 0;
  TextHandle empty = MakeText("");
  const std::vector<std::uint8_t> record = Encode([&](RecordCodec& c) {
    c.Text(1, none);
    c.Text(2, empty);
  });
  // Each output starts as the opposite of what it must become: a holds a text and has to end as 0,
  // b holds nothing and has to get a handle.
  TextHandle a = MakeText("x"), b = 0;
  ASSERT_TRUE(DecodeRecord(record.data(), record.size(), [&](RecordCodec& c) {
    c.Text(1, a);
    c.Text(2, b);
  }));
  EXPECT_EQ(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(TextOf(b), "");
}

TEST(RecordEncoders, TheFirstOfTwoPropertiesWithTheSameTagIsRead) {
  const auto record = RecordBuilder(4).U4(7, 1).U4(7, 2).Bytes();
  std::uint32_t v = 0;
  // The default of 0 differs from both stored values, so a result of 1 can come from the first
  // property alone.
  ASSERT_TRUE(DecodeRecord(record.data(), record.size(), [&](RecordCodec& c) { c.U4(7, v, 0); }));
  EXPECT_EQ(v, 1u);
}

TEST(RecordEncoders, APropertyOfAnUnknownTypeHidesEveryPropertyAfterIt) {
  // The raw bytes are tag 2, then type 7, which the reader does not know. Without the type it
  // cannot tell how long the value is, so it cannot step over it to tag 3, although that property
  // is intact.
  const auto record = RecordBuilder(4).U4(1, 10).Raw({2, 0, 7, 0, 0, 0, 0}).U4(3, 30).Bytes();
  const InputRecord input(record.data(), record.size());
  ASSERT_TRUE(input.HasRecord());
  EXPECT_NE(input.FindProperty(1), nullptr);
  EXPECT_EQ(input.FindProperty(2), nullptr);
  EXPECT_EQ(input.FindProperty(3), nullptr);
}

TEST(RecordEncoders, APropertyOfTheTagWithAnotherTypeCountsAsAbsent) {
  const auto record = RecordBuilder(4).S1(5, "text").Bytes();
  std::uint32_t v = 77;
  // The result must be the default 9: neither the 77 from before nor bytes of the text taken as a
  // number.
  ASSERT_TRUE(DecodeRecord(record.data(), record.size(), [&](RecordCodec& c) { c.U4(5, v, 9); }));
  EXPECT_EQ(v, 9u);
}

// ---- bounds of the readers -------------------------------------------------------

TEST(RecordEncoders, AStoredTextLongerThanItsFieldIsCutToTheField) {
  const auto record = RecordBuilder(4).S1(3, std::string(300, 'x')).Bytes();
  char field[8];
  // Filled with '#' so that the end mark found later must have been written by the read; 7
  // characters and the mark fill the 8 bytes.
  std::memset(field, '#', sizeof field);
  ASSERT_TRUE(DecodeRecord(record.data(), record.size(), [&](RecordCodec& c) { c.String(3, field, ""); }));
  EXPECT_STREQ(field, "xxxxxxx");
}

TEST(RecordEncoders, ADefaultLongerThanItsFieldIsCutToTheField) {
  const auto record = RecordBuilder(4).Bytes();
  char field[4];
  // The default goes through the same limit as a stored text: 3 of its 6 characters and the end
  // mark fit into the 4 bytes.
  ASSERT_TRUE(DecodeRecord(record.data(), record.size(), [&](RecordCodec& c) { c.String(3, field, "abcdef"); }));
  EXPECT_STREQ(field, "abc");
}

TEST(RecordEncoders, StoredBytesBeyondTheBufferAreCutAndTerminated) {
  const auto record = RecordBuilder(4).S1(50, "0123456789").Bytes();
  std::uint8_t buffer[5];
  std::memset(buffer, '#', sizeof buffer);
  // The length passed is 4 while the buffer has 5 bytes. The end mark goes behind the given
  // length, so an owner must always provide one byte more than it passes.
  ASSERT_TRUE(DecodeRecord(record.data(), record.size(), [&](RecordCodec& c) { c.Bytes(50, buffer, 4, nullptr); }));
  EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "0123");
}

TEST(RecordEncoders, AStoredTextWithoutItsEndMarkReadsBackTerminated) {
  const auto record = RecordBuilder(4).Blob(102, "abc").Bytes();  // no NUL stored
  TextHandle h = 0;
  ASSERT_TRUE(DecodeRecord(record.data(), record.size(), [&](RecordCodec& c) { c.Text(102, h); }));
  ASSERT_NE(h, 0u);
  EXPECT_EQ(TextOf(h), "abc");
  // Three stored bytes and the mark that the reader adds give 4; a block of just 3 would leave the
  // text without an end.
  EXPECT_EQ(GmSize(h, HandleKind::Text), 4u);
}

// Each record below is kept in a buffer of exactly its own size, so that a
// read past it is seen by the address sanitizer.
struct Corruption {
  const char* name;
  std::vector<std::uint8_t> record;
  // Tells whether the header is accepted. Damage inside the body does not refuse the record, it
  // just makes the broken property unreadable.
  bool accepted;  // InputRecord takes the record
};

TEST(RecordEncoders, CorruptRecordsAreRefusedOrReadWithinTheirBounds) {
  // The first six are damaged in the header; for instance, the fifth claims 47 bytes where 32 + 7
  // = 39 exist. The others have a sound header, and their lengths, such as 0x7FFF for a text with
  // one byte left, must be checked against the end of the record.
  const std::vector<Corruption> cases = {
      {"shorter than a header", [] { auto r = RecordBuilder(4).Bytes(); r.resize(31); return r; }(), false},
      {"bad magic", RecordBuilder(4).U4(7, 1).Magic("HBZX").Bytes(), false},
      {"size below 32", RecordBuilder(4).Size(31).Bytes(), false},
      {"size 0", RecordBuilder(4).Size(0).Bytes(), false},
      {"size beyond the buffer", RecordBuilder(4).U4(7, 1).Size(40 + 7).Bytes(), false},
      {"size far beyond the buffer", RecordBuilder(4).U4(7, 1).Size(0xFFFFFFFFu).Bytes(), false},
      {"count beyond the body", RecordBuilder(4).U4(1, 1).Count(1000).Bytes(), true},
      {"text length past the record", RecordBuilder(4).Raw({7, 0, PROP_S1, 0xFF, 0x7F, 'a'}).Bytes(), true},
      {"blob length past the record", RecordBuilder(4).Raw({7, 0, PROP_BLOB, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}).Bytes(), true},
      {"fixed value cut off", RecordBuilder(4).Raw({7, 0, PROP_U4, 1, 2}).Bytes(), true},
      {"rectangle cut off", RecordBuilder(4).Raw({7, 0, PROP_RECT, 1, 2, 3, 4}).Bytes(), true},
      {"tag cut off", RecordBuilder(4).Raw({7}).Bytes(), true},
      {"length prefix cut off", RecordBuilder(4).Raw({7, 0, PROP_S1, 3}).Bytes(), true},
  };
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> exact(c.record);
    exact.shrink_to_fit();
    const InputRecord input(exact.data(), exact.size());
    ASSERT_EQ(input.HasRecord(), c.accepted);
    if (!c.accepted) {
      // A refused record must still answer lookups, with nothing found, as callers may ask without
      // testing HasRecord first.
      EXPECT_EQ(input.FindProperty(7), nullptr);
      continue;
    }
    RecordCodec codec = RecordCodec::Read(input);
    // Every encoder reads the broken property as absent.
    std::uint32_t u4 = 5;
    char text[16] = "unchanged";
    TextHandle handle = 0;
    MemBlock block = 0;
    RecordRect rect{1, 1, 1, 1};
    // The number starts out equal to its default, so this checks that no stored bytes came
    // through, not that the default was applied; the text below, starting as "unchanged", checks
    // that.
    codec.U4(7, u4, 5);
    codec.String(7, text, "default");
    codec.Text(7, handle);
    codec.Block(7, block);
    codec.Rect(7, rect);
    EXPECT_EQ(u4, 5u);
    EXPECT_STREQ(text, "default");
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(block, 0u);
    EXPECT_EQ(rect.left, 1);
    // A tag that no case contains makes the search walk as far as it can, past the broken property
    // or to the end of the body.
    EXPECT_EQ(input.FindProperty(9999), nullptr);
  }
}

TEST(RecordEncoders, TheWriterRefusesABufferSmallerThanTheRecord) {
  // The record needs 32 + 5 + 13 = 50 bytes, so the header would fit into these 40 but the
  // property would not. The writer answers 0 instead of a shortened record.
  std::vector<std::uint8_t> small(40);
  const SerializeFn serialize = [](RecordCodec& c) { char t[] = "a longer text"; c.String(3, t, ""); };
  EXPECT_EQ(EncodeRecord(4, 0, serialize, small.data(), small.size()), 0u);
}

TEST(RecordEncoders, TheWriterRefusesAPassThatWritesOtherThanItMeasured) {
  // A field that changes between the passes (a bug of the owner) must not
  // produce a record whose header disagrees with its body.
  const SerializeFn changing = [](RecordCodec& c) {
    char t[8] = "ab";
    // Measuring sees "ab" and gives 32 + 7 = 39 bytes, the write would need 41.
    if (c.Writing()) std::strcpy(t, "abcd");
    c.String(3, t, "");
  };
  // Large enough for either length, so the refusal must come from the disagreement between the
  // passes and not from lack of room.
  std::vector<std::uint8_t> buffer(64);
  EXPECT_EQ(EncodeRecord(4, 0, changing, buffer.data(), buffer.size()), 0u);
}

TEST(RecordEncoders, AScrambledRecordReadsBackAfterUnscrambling) {
  char name[16] = "Feld1";
  std::uint32_t flags = 0x40;
  const SerializeFn serialize = [&](RecordCodec& c) {
    c.String(3, name, "");
    c.U4(5, flags, 0);
  };
  std::vector<std::uint8_t> record = Encode(serialize, RECORD_FLAG_SCRAMBLED);
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(GetU32(record, 24), 1u);
  EXPECT_NE(BodyOf(record), RecordBuilder(4).S1(3, "Feld1").U4(5, 0x40).Body()) << "body stored scrambled";
  // Has to come before DecodeRecord, which is given the plain body here; scrambled bytes would not
  // make sense as tags and lengths.
  ASSERT_TRUE(UnscrambleRecordInPlace(record.data(), record.size()));
  EXPECT_EQ(BodyOf(record), RecordBuilder(4).S1(3, "Feld1").U4(5, 0x40).Body());
  // The callback reads into the same variables it wrote from, so they are cleared to prove that
  // the values come from the record.
  name[0] = '\0';
  flags = 0;
  ASSERT_TRUE(DecodeRecord(record.data(), record.size(), serialize));
  EXPECT_STREQ(name, "Feld1");
  EXPECT_EQ(flags, 0x40u);
}

// A property whose stored length runs exactly one byte past the end of its
// record is refused, even when the buffer goes on behind the record (as the
// next record of a file does): the reader keeps to the header's size. The
// same record one byte longer reads the property, so the case sits on the
// boundary.
TEST(RecordEncoders, APropertyOneBytePastItsRecordIsRefusedWhileTheBufferGoesOn) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> property;
    // Reads tag 7 with a default that differs from the stored value, so the answer shows whether
    // the property or the default was used.
    std::function<bool(RecordCodec&)> readsIt;  // true when the value was taken
  };
  // For the rectangle the test looks at bottom because it is stored last: the byte cut off belongs
  // to it, and a reader that checks just the beginning of the value would be caught.
  const std::vector<Case> cases = {
      {"text", PropertyBytes::S1(7, "abc"),
       [](RecordCodec& c) { char t[8]; c.String(7, t, "dflt"); return std::string(t) == "abc"; }},
      {"blob", PropertyBytes::Blob(7, std::string("ab\0", 3)),
       [](RecordCodec& c) { TextHandle h = 0; c.Text(7, h); const bool got = h != 0; if (h) GmFree(h, HandleKind::Text); return got; }},
      {"u4", PropertyBytes::U4(7, 42), [](RecordCodec& c) { std::uint32_t v = 0; c.U4(7, v, 9); return v == 42; }},
      {"s4", PropertyBytes::S4(7, -42), [](RecordCodec& c) { std::int32_t v = 0; c.S4(7, v, 9); return v == -42; }},
      {"u2", PropertyBytes::U2(7, 42), [](RecordCodec& c) { std::uint16_t v = 0; c.U2(7, v, 9); return v == 42; }},
      {"rect", PropertyBytes::Rect(7, 1, 2, 3, 4),
       [](RecordCodec& c) { RecordRect r{}; c.Rect(7, r); return r.bottom == 4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An intact property comes first, so the shortened record still has something to read. For the
    // text the whole is 32 + 7 + 8 = 47 bytes, and the second round claims 46.
    const auto full = RecordBuilder(4).U4(1, 5).Raw(c.property).Bytes();
    // Behind the record: the bytes of a following record.
    std::vector<std::uint8_t> buffer = Concat({full, RecordBuilder(4).U4(7, 1).Bytes()});
    const auto size = static_cast<std::uint32_t>(full.size());
    for (const auto& [recordSize, expected] : {std::pair{size, true}, std::pair{size - 1, false}}) {
      // Changing the low byte is enough because the longest record, the one with the rectangle,
      // has 32 + 7 + 19 = 58 bytes. The property's bytes stay in the buffer, so only the claimed
      // size can make the reader refuse them.
      buffer[16] = static_cast<std::uint8_t>(recordSize);  // header size, little-endian (< 256)
      const InputRecord input(buffer.data(), buffer.size());
      ASSERT_TRUE(input.HasRecord());
      RecordCodec codec = RecordCodec::Read(input);
      EXPECT_EQ(c.readsIt(codec), expected) << "record size " << recordSize;
      std::uint32_t before = 0;
      codec.U4(1, before, 0);
      EXPECT_EQ(before, 5u) << "the properties before it are still read";
    }
  }
}

TEST(RecordEncoders, ALookupFindsTheFirstOfATagWhateverOrderTheTagsAreStoredIn) {
  // More than a handful of properties, stored in descending tag order, with
  // repeats: the index must keep stored order within a tag.
  RecordBuilder builder(4);
  for (int tag = 40; tag >= 1; --tag) builder.U4(static_cast<std::uint16_t>(tag), static_cast<std::uint32_t>(tag));
  // Tags 20 and 1 appear a second time at the end with 999. An index sorted by tag without keeping
  // stored order among equals could return these instead of the first ones.
  builder.U4(20, 999).U4(1, 999);
  const auto record = builder.Bytes();
  const InputRecord input(record.data(), record.size());
  RecordCodec codec = RecordCodec::Read(input);
  for (std::uint16_t tag = 1; tag <= 40; ++tag) {
    std::uint32_t v = 0;
    codec.U4(tag, v, 0);
    EXPECT_EQ(v, tag);
  }
}

TEST(RecordEncoders, ARecordWithMorePropertiesThanTheIndexHoldsIsStillRead) {
  RecordBuilder builder(4);
  for (int tag = 0; tag < 300; ++tag) builder.U4(static_cast<std::uint16_t>(tag), static_cast<std::uint32_t>(tag * 2));
  // Comes after 300 other properties, so both the search beyond the index and the rule for
  // repeated tags are tested: tag 7 must give 14 and not 1.
  builder.U4(7, 1);  // a second tag 7: the first wins
  const auto record = builder.Bytes();
  const InputRecord input(record.data(), record.size());
  RecordCodec codec = RecordCodec::Read(input);
  // Takes the first and last tag and two between them, as a reader that stops at a full index
  // would still find the early ones and lose the late ones.
  for (std::uint16_t tag : {0, 7, 150, 299}) {
    std::uint32_t v = 1;
    codec.U4(tag, v, 0);
    EXPECT_EQ(v, tag * 2u);
  }
  std::uint32_t absent = 1;
  // A missing tag must still end in the default, even when the index could not hold the whole
  // record.
  codec.U4(300, absent, 77);
  EXPECT_EQ(absent, 77u);
}

// ---- one codec per record operation ---------------------------------------------

// An owner that reads another record in the middle of its own (as a kind
// that looks at another object, or copies one, while it loads) works on a
// codec of its own: the outer record is not reset and reads on.
TEST(RecordEncoders, ARecordReadInsideAnotherReadLeavesTheOuterRecordIntact) {
  const auto outer = RecordBuilder(4).U4(1, 11).S1(2, "outer").U4(3, 33).Bytes();
  const auto inner = RecordBuilder(5).U4(1, 99).S1(2, "inner").Bytes();
  std::uint32_t first = 0, last = 0, innerFirst = 0;
  char text[16] = {}, innerText[16] = {};
  ASSERT_TRUE(DecodeRecord(outer.data(), outer.size(), [&](RecordCodec& c) {
    // Read before the inner record starts; the two fields after it then show whether the outer
    // codec kept its input. Both records use tags 1 and 2, so a mix-up would give 99 or "inner".
    c.U4(1, first, 0);
    EXPECT_TRUE(DecodeRecord(inner.data(), inner.size(), [&](RecordCodec& in) {
      in.U4(1, innerFirst, 0);
      in.String(2, innerText, "");
    }));
    c.String(2, text, "");
    c.U4(3, last, 0);
  }));
  EXPECT_EQ(first, 11u);
  EXPECT_STREQ(text, "outer");
  EXPECT_EQ(last, 33u);
  EXPECT_EQ(innerFirst, 99u);
  EXPECT_STREQ(innerText, "inner");
}

TEST(RecordEncoders, ARecordWrittenInsideAnotherWriteLeavesTheOuterRecordIntact) {
  std::uint32_t a = 1, b = 2;
  char name[8] = "x";
  std::vector<std::uint8_t> nested;
  // Runs once to measure in Encode and twice more in EncodeRecord, and builds the inner record
  // anew each time; the last one built stays in nested.
  const SerializeFn serialize = [&](RecordCodec& c) {
    c.U4(1, a, 0);
    // Another record measured and built while this one is measured or written.
    nested = Encode([&](RecordCodec& n) { n.String(3, name, ""); n.U4(4, b, 0); });
    c.U4(2, b, 0);
  };
  const auto record = Encode(serialize);
  // The property written after the inner record must be there too: had the inner one reset a
  // shared position or count, tag 2 would be lost or misplaced.
  EXPECT_EQ(BodyOf(record), RecordBuilder(4).U4(1, 1).U4(2, 2).Body());
  EXPECT_EQ(BodyOf(nested), RecordBuilder(4).S1(3, "x").U4(4, 2).Body());
}

TEST(RecordEncoders, ACodecWithoutARecordGivesEveryDefault) {
  // Reading without input is a way to set an owner's fields to their defaults with the same calls
  // that load a record.
  RecordCodec codec = RecordCodec::Read(RecordCodec::NoRecord());
  std::uint32_t v = 1;
  char t[8] = "keep";
  codec.U4(1, v, 5);
  codec.String(2, t, "dflt");
  EXPECT_EQ(v, 5u);
  EXPECT_STREQ(t, "dflt");
  EXPECT_FALSE(codec.Input().HasRecord());
}

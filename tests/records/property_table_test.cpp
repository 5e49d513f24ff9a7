// Property tables: the bytes a table writes are those of the format, absent
// tags give the table's defaults, lists, ranges and hooks, and the export in
// table order or in an order of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "records/property_table.h"
#include "records/record_io.h"
#include "tests/records/records_fixture.h"

using namespace records_fixture;

namespace {

// A list of texts takes one tag per element, counted up from its first: lines[0] is stored under
// 11 and lines[3] under 14, so a new tag must keep out of 11 to 14.
enum : std::uint16_t {
  TAG_RECT = 1,
  TAG_PAGE = 2,
  TAG_NAME_ = 3,
  TAG_FLAGS = 5,
  TAG_COUNT = 10,
  TAG_LINES = 11,  // .. 14
  TAG_SMALL = 20,
  TAG_BYTES = 21,
  TAG_VALUE = 102,
  TAG_BLOCK = 103,
  TAG_FONT = 7,
};

// A record with one entry of every kind.
struct Sample {
  RecordRect rect{};
  std::int32_t page = 0;         // stored as PROP_U4
  char name[8] = {};
  std::uint32_t flags = 0;
  std::int32_t font = 0;         // held within 0..49
  std::int32_t count = 0;
  char lines[4][6] = {};
  std::uint16_t small = 0;
  // One byte longer than the three that the table stores, because a read puts a zero behind them.
  std::uint8_t bytes[4] = {};
  TextHandle value = 0;
  MemBlock block = 0;
  // Gets one entry per pass over the table, so it shows how often and in which modes the hook ran.
  std::vector<int> hookModes;

  void Hook(RecordCodec& codec) { hookModes.push_back(codec.Mode()); }
  void ExportHook(int mode, XmlSink& sink) { sink.XmlExchangeChildString("hooked", mode, "yes"); }

  // The sample owns both handles, whether a test set them or a read filled them in. A copied
  // Sample would hold the same handles and free them a second time, so pass it by reference.
  ~Sample() {
    if (value) GmFree(value, HandleKind::Text);
    MemBlockFreeAndClear(block);
  }
};

using P = Prop<Sample>;
// Has no end mark, so its length must come from the 3 given in the table.
constexpr std::uint8_t kDefaultBytes[3] = {'d', 'e', 'f'};

// The count stands before the lines it limits, so a read has the stored count when it reaches
// them. Entries without Attr or Child, such as TAG_SMALL, are stored but left out of the export.
constexpr PropertyDesc<Sample> kTable[] = {
    P::Rect<&Sample::rect>(TAG_RECT).Attr(),
    P::U4<&Sample::page>(TAG_PAGE, 0).Attr(),
    P::String<&Sample::name>(TAG_NAME_, "anon").Attr(),
    P::U4<&Sample::flags>(TAG_FLAGS, 0x41).Attr(),
    P::S4<&Sample::font>(TAG_FONT, 3).Range(0, 49).Attr(),
    P::HookWithExport<&Sample::Hook, &Sample::ExportHook>(999),
    P::S4<&Sample::count>(TAG_COUNT, 0).Child("count"),
    P::Strings<&Sample::lines, &Sample::count>(TAG_LINES).Child("line"),
    P::U2<&Sample::small>(TAG_SMALL, 7),
    P::Bytes<&Sample::bytes>(TAG_BYTES, 3, kDefaultBytes),
    P::Text<&Sample::value>(TAG_VALUE).Attr(),
    P::Block<&Sample::block>(TAG_BLOCK),
};
// Fails the build when two entries claim the same tag; in a record the second would be hidden, as
// a lookup takes the first property of a tag.
static_assert(TagsAreUnique(kTable));

// A list takes the whole range of its tags.
constexpr PropertyDesc<Sample> kOverlapping[] = {
    P::Strings<&Sample::lines>(TAG_LINES),
    P::U4<&Sample::flags>(TAG_LINES + 3, 0),
};
// The flags entry has tag 11 + 3 = 14, which is already the tag of lines[3]. Comparing just the
// first tags, 11 and 14, would miss this.
static_assert(!TagsAreUnique(kOverlapping));

// Measures first to size the buffer, then encodes with the same callback, so the sample must not
// change between the passes. An empty result means the encoder did not fill exactly the measured
// size.
std::vector<std::uint8_t> Write(Sample& sample) {
  const SerializeFn serialize = [&](RecordCodec& c) { SerializeProperties<Sample>(kTable, sample, c); };
  std::vector<std::uint8_t> out(MeasureRecord(serialize, nullptr));
  if (EncodeRecord(4, 0, serialize, out.data(), out.size()) != out.size()) out.clear();
  return out;
}

// Uses the same table call as Write; the codec's mode decides the direction. Text and block
// handles created by the read pass to the sample, whose destructor frees them.
bool Read(Sample& sample, const std::vector<std::uint8_t>& record) {
  return DecodeRecord(record.data(), record.size(),
                      [&](RecordCodec& c) { SerializeProperties<Sample>(kTable, sample, c); });
}

TextHandle MakeText(const char* text) {
  // The end mark is counted and stored with the text: "Wert" takes 5 bytes, which is the blob the
  // first test expects.
  const std::size_t n = std::strlen(text) + 1;
  const TextHandle h = GmAlloc(HandleKind::Text, n);
  std::memcpy(GmLock(h, HandleKind::Text), text, n);
  GmUnlock(h, HandleKind::Text);
  return h;
}

// Records what an export writes, in order, as "child name=text",
// "attr name=value" and "text value".
class ExportRecorder : public XmlSink {
 public:
  void AddChild(const char* name, const char* text) override { lines.push_back(std::string("child ") + name + "=" + text); }
  void SetAttr(const char* name, const char* value) override { lines.push_back(std::string("attr ") + name + "=" + value); }
  void SetText(const char* text) override { lines.push_back(std::string("text ") + text); }
  std::vector<std::string> lines;
};

}  // namespace

TEST(PropertyTable, WritesEachEntryAsTheFormatLaysItOutInTableOrder) {
  Sample sample;
  sample.rect = {10, 20, 110, 220};
  sample.page = 2;
  std::strcpy(sample.name, "Feld");
  sample.flags = 0x40;
  sample.font = 12;
  sample.count = 2;
  std::strcpy(sample.lines[0], "eins");
  std::strcpy(sample.lines[1], "zwei");
  std::strcpy(sample.lines[2], "nicht");  // beyond the count: not stored
  sample.small = 0xBEEF;
  // The zero in the middle must survive, so this field is stored by its fixed length of 3 and not
  // up to the first zero.
  std::memcpy(sample.bytes, "a\0b", 3);
  sample.value = MakeText("Wert");
  const auto record = Write(sample);
  ASSERT_FALSE(record.empty());
  // The hook's entry 999 adds no property here since the hook writes nothing, while the block
  // handle of 0 still gives a blob of length 0.
  const auto expected = RecordBuilder(4)
                            .Rect(TAG_RECT, 10, 20, 110, 220)
                            .U4(TAG_PAGE, 2)
                            .S1(TAG_NAME_, "Feld")
                            .U4(TAG_FLAGS, 0x40)
                            .S4(TAG_FONT, 12)
                            .S4(TAG_COUNT, 2)
                            .S1(TAG_LINES, "eins")
                            .S1(TAG_LINES + 1, "zwei")
                            .U2(TAG_SMALL, 0xBEEF)
                            .S1(TAG_BYTES, std::string("a\0b", 3))
                            .Blob(TAG_VALUE, std::string("Wert\0", 5))
                            .Blob(TAG_BLOCK, "")
                            .Bytes();
  EXPECT_EQ(record, expected);
  // Write measures once for the buffer, EncodeRecord measures and writes.
  EXPECT_EQ(sample.hookModes, (std::vector<int>{SER_MEASURE, SER_MEASURE, SER_WRITE})) << "the hook runs in every pass";
}

TEST(PropertyTable, ReadsBackWhatItWroteAndGivesTheDefaultsOfAbsentTags) {
  Sample in;
  in.rect = {-1, -2, 3, 4};
  in.page = 7;
  std::strcpy(in.name, "x");
  in.count = 4;
  for (int i = 0; i < 4; ++i) std::snprintf(in.lines[i], sizeof in.lines[i], "l%d", i);
  in.value = MakeText("v");
  const auto record = Write(in);

  Sample out;
  ASSERT_TRUE(Read(out, record));
  EXPECT_EQ(out.rect.left, -1);
  EXPECT_EQ(out.rect.bottom, 4);
  EXPECT_EQ(out.page, 7);
  EXPECT_STREQ(out.name, "x");
  EXPECT_EQ(out.count, 4);
  EXPECT_STREQ(out.lines[3], "l3");
  ASSERT_NE(out.value, 0u);
  EXPECT_EQ(out.hookModes, std::vector<int>{SER_READ});

  // The fields are filled beforehand where a default and an untouched field could otherwise look
  // alike: the rectangle must keep its 5s, while the 'z' must give way to the end mark.
  Sample absent;
  absent.rect = {5, 5, 5, 5};
  absent.bytes[3] = 'z';
  const auto empty = RecordBuilder(4).Bytes();
  ASSERT_TRUE(Read(absent, empty));
  EXPECT_EQ(absent.rect.left, 5) << "an absent rectangle stays";
  EXPECT_STREQ(absent.name, "anon");
  EXPECT_EQ(absent.flags, 0x41u);
  EXPECT_EQ(absent.font, 3);
  EXPECT_EQ(absent.count, 0);
  EXPECT_EQ(absent.small, 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(absent.bytes), 3), "def");
  EXPECT_EQ(absent.bytes[3], 0);
  EXPECT_EQ(absent.value, 0u);
}

TEST(PropertyTable, ARangedNumberAndAListCountAreHeldWithinTheirLimits) {
  // A stored font of 99 reads as 49; a stored count of 9 reads the 4 texts
  // the list has room for and is itself left at 9 (it has no range).
  const auto record = RecordBuilder(4)
                          .S4(TAG_FONT, 99)
                          .S4(TAG_COUNT, 9)
                          .S1(TAG_LINES, "a")
                          .S1(TAG_LINES + 3, "d")
                          .S1(TAG_LINES + 4, "beyond")
                          .Bytes();
  Sample out;
  ASSERT_TRUE(Read(out, record));
  EXPECT_EQ(out.font, 49);
  EXPECT_STREQ(out.lines[0], "a");
  // Tag 12 is not in the record, so the second text comes back empty although the count covers it.
  EXPECT_STREQ(out.lines[1], "");
  EXPECT_STREQ(out.lines[3], "d");

  Sample negative;
  negative.font = -5;
  negative.count = -3;
  const auto written = Write(negative);
  Sample back;
  ASSERT_TRUE(Read(back, written));
  EXPECT_EQ(back.font, 0) << "held within the range before it is written";
  // The tags 11 to 14 are missing because of the count of -3, yet value and block are listed
  // although both handles are 0.
  EXPECT_EQ(TagsOf(written), (std::vector<std::uint16_t>{TAG_RECT, TAG_PAGE, TAG_NAME_, TAG_FLAGS, TAG_FONT,
                                                          TAG_COUNT, TAG_SMALL, TAG_BYTES, TAG_VALUE, TAG_BLOCK}))
      << "a negative count stores no texts";
}

TEST(PropertyTable, ExportsTheMarkedEntriesInTableOrderOrInTheOrderGiven) {
  Sample sample;
  sample.rect = {1, 2, 3, 4};
  sample.page = 1;
  std::strcpy(sample.name, "N");
  sample.font = 60;  // exported within its range
  sample.count = 1;
  std::strcpy(sample.lines[0], "L");
  sample.value = MakeText("T");

  ExportRecorder inOrder;
  XmlExchangeProperties<Sample>(kTable, sample, 0, inOrder);
  // An attribute is exported even when it is 0, as flags shows, and the value's text arrives
  // through SetText. The page appears as "pane", so the exported name need not match the member's.
  EXPECT_EQ(inOrder.lines, (std::vector<std::string>{"attr rect=1,2,3,4", "attr pane=1", "attr name=N",
                                                      "attr flags=0", "attr font=49", "child hooked=yes",
                                                      "child count=1", "child line=L", "text T"}));

  // The order also selects: flags, font, count, lines and the hook are not named and drop out, and
  // 4444, which belongs to no entry, is skipped without a trace.
  constexpr std::uint16_t order[] = {TAG_PAGE, TAG_NAME_, TAG_RECT, TAG_VALUE, 4444};
  ExportRecorder given;
  XmlExchangeProperties<Sample>(kTable, sample, 0, given, order);
  EXPECT_EQ(given.lines,
            (std::vector<std::string>{"attr pane=1", "attr name=N", "attr rect=1,2,3,4", "text T"}));

  ExportRecorder other;
  // The hook gets the mode too and passes it on to the sink, so its "hooked" child must also be
  // missing here.
  XmlExchangeProperties<Sample>(kTable, sample, 1, other);
  EXPECT_TRUE(other.lines.empty()) << "only mode 0 exports";
}

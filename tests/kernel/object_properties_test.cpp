// A kind described by its property table: the common properties' bytes and
// defaults, and the export with the common attributes first.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "records/record_io.h"
#include "kernel/object_properties.h"

namespace {

// Runs one small kind through its property table along three routes: out to record bytes, back
// from them, and out as export attributes. Encode turns an object into a record; the tests then
// check bytes at fixed offsets or let a reading codec fill a second object. AttrRecorder takes the
// export and keeps each call as a line, so content and order are compared in one list.
constexpr std::uint16_t TAG_FONT = 7;
constexpr std::uint16_t TAG_FORMAT = 105;

class SampleKindC : public TableObjectC<SampleKindC> {
 public:
  static std::span<const PropertyDesc<SampleKindC>> PropertyTable() {
    using P = Prop<SampleKindC>;
    using C = ObjectProps<SampleKindC>;
    // The order here is the order in the record: the rectangle opens the properties and the pane
    // follows it, which the byte offsets in the first test rely on.
    static constexpr PropertyDesc<SampleKindC> kTable[] = {
        C::PageRect(), C::Pane(), C::Name(), C::Type(), C::Flags(OBJF_PRINT),
        P::S4<&SampleKindC::font>(TAG_FONT, 0).Attr(),
        P::String<&SampleKindC::format>(TAG_FORMAT).Attr(),
    };
    static_assert(TagsAreUnique(kTable));
    return kTable;
  }
  // The export follows this list, not the table: format comes before font here, while the table
  // and the record have font first.
  static std::span<const std::uint16_t> XmlOrder() {
    static constexpr std::uint16_t kOrder[] = {TAG_OBJECT_PANE, TAG_OBJECT_NAME, TAG_OBJECT_RECT, TAG_OBJECT_TYPE,
                                               TAG_OBJECT_FLAGS, TAG_FORMAT, TAG_FONT};
    return kOrder;
  }
  std::int32_t font = 0;
  // Holds 15 characters and the terminator; the tests fill it with strcpy, which does not check
  // the length.
  char format[16] = {};
};

class AttrRecorder : public XmlSink {
 public:
  void AddChild(const char* name, const char*) override { lines.push_back(std::string("child ") + name); }
  void SetAttr(const char* name, const char* value) override { lines.push_back(std::string(name) + "=" + value); }
  void SetText(const char* text) override { lines.push_back(std::string("text ") + text); }
  std::vector<std::string> lines;
};

// The same callable runs twice, first to measure and then to write, so both passes must visit the
// same properties. An empty result means that the written size differed from the measured one.
std::vector<std::uint8_t> Encode(FormObjectC& object) {
  const SerializeFn serialize = [&](RecordCodec& codec) { object.Serialize(codec); };
  std::vector<std::uint8_t> out(MeasureRecord(serialize, nullptr));
  if (EncodeRecord(4, 0, serialize, out.data(), out.size()) != out.size()) out.clear();
  return out;
}

TEST(ObjectProperties, AKindRoundTripsItsTableWithTheCommonPropertiesAsTheFormatStoresThem) {
  SampleKindC in;
  in.pageRect = {10, 20, 110, 220};
  in.page = 3;
  std::strcpy(in.name, "Betrag");
  in.type = 2;
  in.flags = 0x41;
  in.font = 5;
  std::strcpy(in.format, "%.2f");
  const auto record = Encode(in);
  ASSERT_FALSE(record.empty());
  // The rectangle stored left, right, top, bottom; pane and type as PROP_U4.
  const std::vector<std::uint8_t> rect = {1, 0, PROP_RECT, 10, 0, 0, 0, 110, 0, 0, 0, 20, 0, 0, 0, 220, 0, 0, 0};
  // The properties start at byte 32. The rectangle takes 19 bytes: 2 for the tag, 1 for the type
  // and 4 times 4 for the coordinates. The pane's tag is thus at 51 and its type at 53.
  EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 32, record.begin() + 32 + 19), rect);
  EXPECT_EQ(record[32 + 19 + 2], PROP_U4) << "pane";

  SampleKindC out;
  const InputRecord input(record.data(), record.size());
  RecordCodec codec = RecordCodec::Read(input);
  EXPECT_EQ(out.Serialize(codec), 1);
  EXPECT_EQ(out.pageRect.bottom, 220);
  EXPECT_EQ(out.page, 3);
  EXPECT_STREQ(out.name, "Betrag");
  EXPECT_EQ(out.type, 2);
  EXPECT_EQ(out.flags, 0x41u);
  EXPECT_EQ(out.font, 5);
  EXPECT_STREQ(out.format, "%.2f");

  SampleKindC defaults;
  std::strcpy(defaults.name, "alt");
  // Reading from no record still assigns the fields: the old name is emptied, and the flags get
  // the default given in the table.
  RecordCodec none = RecordCodec::Read(RecordCodec::NoRecord());
  defaults.Serialize(none);
  EXPECT_STREQ(defaults.name, "");
  EXPECT_EQ(defaults.flags, OBJF_PRINT);
}

// Positions from a form file are held within PAGE_COORD_MAX, so that no
// kind's zoomed sizes or their sums can leave 32 bits.
TEST(ObjectProperties, APositionFromTheFileIsHeldWithinThePageRange) {
  SampleKindC in;
  in.pageRect = {INT32_MIN, -5, INT32_MAX, PAGE_COORD_MAX};
  const auto record = Encode(in);
  ASSERT_FALSE(record.empty());
  SampleKindC out;
  const InputRecord input(record.data(), record.size());
  RecordCodec codec = RecordCodec::Read(input);
  out.Serialize(codec);
  EXPECT_EQ(out.pageRect.left, -PAGE_COORD_MAX);
  EXPECT_EQ(out.pageRect.top, -5);
  EXPECT_EQ(out.pageRect.right, PAGE_COORD_MAX);
  EXPECT_EQ(out.pageRect.bottom, PAGE_COORD_MAX);
}

TEST(ObjectProperties, TheExportWritesPaneNameRectTypeAndFlagsFirst) {
  SampleKindC object;
  object.pageRect = {1, 2, 3, 4};
  object.page = 1;
  std::strcpy(object.name, "N");
  object.font = 9;
  std::strcpy(object.format, "F");
  AttrRecorder sink;
  EXPECT_EQ(object.XmlExchange(0, sink), 1);
  // The flags are 0, not OBJF_PRINT, because the table's default comes in on reading and this
  // object was never read. Values of 0 are exported too.
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"pane=1", "name=N", "rect=1,2,3,4", "type=0", "flags=0",
                                                  "format=F", "font=9"}));
}

}  // namespace

// HIDDENDATA and DATAOBJECT: record bytes, the text commands, the export
// and the design-mode paint.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "handlers/kernel_handlers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/exports.h"
#include "kernel/object_factory.h"
#include "objects/data_holders.h"
#include "objects/object_kinds.h"
#include "platform/draw_recording_dc.h"
#include "platform/global_memory.h"
#include "records/record_io.h"
#include "tests/support/kernel_fixture.h"

namespace {

// Low byte first: 0x1234 becomes 34 12. The cast drops the upper bits.
void PutU16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Seven bytes in all: two for the tag, one for the type and four for the value.
void Num(std::vector<std::uint8_t>& b, std::uint16_t tag, std::uint32_t v) {
  PutU16(b, tag);
  b.push_back(PROP_U4);
  PutU32(b, v);
}

// rect, type, pane, name, flags, data: the file order of both kinds.
std::vector<std::uint8_t> Record(std::uint32_t kind, const std::string& name, const std::string& data) {
  // The body is built first because the header needs its length. The same bytes serve as input and
  // as the expected output of the round trip, so the order of the properties here matters.
  std::vector<std::uint8_t> b;
  PutU16(b, 1);
  b.push_back(PROP_RECT);
  // The file stores both x values before both y values, whereas a Rect32 is initialised as left,
  // top, right, bottom. The object's rectangle is thus 10,20 to 110,60.
  for (std::uint32_t v : {10u, 110u, 20u, 60u}) PutU32(b, v);  // left, right, top, bottom
  Num(b, 4, 0);
  Num(b, 2, 1);
  PutU16(b, 3);
  b.push_back(PROP_S1);
  PutU16(b, static_cast<std::uint16_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  Num(b, 5, 0x10);
  PutU16(b, 6);
  b.push_back(PROP_BLOB);
  // The blob's length counts the closing zero, so an empty text has length 1. The name above is
  // stored with its bare length and no zero.
  PutU32(b, static_cast<std::uint32_t>(data.size() + 1));
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(0);
  std::vector<std::uint8_t> r = {'H', 'B', 'Z', 'O'};
  // Four letters and seven numbers make the 32 header bytes that the size field includes. The 6 is
  // the number of properties in the body.
  for (std::uint32_t v : {0u, 0u, kind, static_cast<std::uint32_t>(32 + b.size()), 6u, 0u, 0u}) PutU32(r, v);
  r.insert(r.end(), b.begin(), b.end());
  return r;
}

// Each test builds a record in memory, creates the object from it and then talks to it through
// SendCommand, as other parts of the program would. Nothing is set directly in the object, so its
// answers depend on the record and the commands alone.
class DataHolders : public KernelFixture {
 protected:
  void SetUp() override {
    InstallKernelHandlers(kernel());
    StartView();
    // The kinds have to be registered before the first Make, since CreateObject gets only a kind
    // number and the record.
    RegisterObjectKinds();
  }
  // The bytes go into a member because the record is read through a pointer to them and the round
  // trip compares against them later. Passing -1 as the page leaves the record's own pane, 1, in
  // force.
  Word Make(std::uint32_t kind, const std::string& name, const std::string& data) {
    bytes = Record(kind, name, data);
    InputRecord record(bytes.data(), bytes.size());
    return CreateObject(static_cast<int>(kind), -1, record);
  }
  std::string Data(Word id) {
    const auto h = static_cast<GlobalHandle>(SendCommand(0, id, CM_GETDATA, 0, 0, 0));
    // A handle of 0 is reported as "(none)", which keeps a missing text apart from an empty one.
    if (h == 0) return "(none)";
    char text[256] = {};
    GlobToStr(text, h, 1, sizeof text);
    return text;
  }
  // The record of the latest Make; the next Make overwrites it.
  std::vector<std::uint8_t> bytes;
};

TEST_F(DataHolders, RecordsRoundTripInTheirFileOrder) {
  for (const std::uint32_t kind : {std::uint32_t{DATAOBJECT}, std::uint32_t{HIDDENDATA}}) {
    const Word id = Make(kind, "SYS_SCRIPT", "void SysOn1() { }");
    ASSERT_GE(id, 0);
    FormObjectC* o = kernel().Object(id);
    EXPECT_EQ(o->page, 1);
    EXPECT_EQ(o->flags, 0x10u);
    EXPECT_EQ(o->mouseWord, 0u);
    EXPECT_EQ(SendCommand(0, id, CM_GETKIND, 0, 0, 0), Word(kind));
    EXPECT_EQ(SendCommand(0, id, CM_CANFOCUS, 0, 0, 0), 0);
    std::vector<std::uint8_t> out(4096);
    // EncodeRecord returns the length it used. The buffer is cut to it before the comparison, or
    // the unused rest of the 4096 bytes would count as a difference. The header takes part in the
    // comparison too.
    const std::uint32_t size =
        EncodeRecord(kind, 0, [&](RecordCodec& c) { o->Serialize(c); }, out.data(), out.size());
    out.resize(size);
    EXPECT_EQ(out, bytes) << kind;
  }
}

TEST_F(DataHolders, TextsAreCopiesAndSetDataEndsWithTheText) {
  const Word id = Make(DATAOBJECT, "Daten", "alt");
  const auto first = static_cast<GlobalHandle>(SendCommand(0, id, CM_GETDATA, 0, 0, 0));
  const auto second = static_cast<GlobalHandle>(SendCommand(0, id, CM_GETDATA, 0, 0, 0));
  EXPECT_NE(first, second);  // a new copy each time
  // Writing into one copy must leave the object's own text alone, which the next read shows.
  static_cast<char*>(GmLock(first, HandleKind::Text))[0] = 'X';
  GmUnlock(first, HandleKind::Text);
  EXPECT_EQ(Data(id), "alt");
  // The copies belong to the caller, who has to free them.
  GlobFreeCounted(first);
  GlobFreeCounted(second);

  // p1 and p2: the handle is freed, the copy of p2 stays.
  const GlobalHandle given = StrToGlob("vom Griff");
  SendCommand(0, id, CM_SETDATA, static_cast<Word>(given), reinterpret_cast<Word>("vom Text"), 0);
  // With both parameters given, the text pointer wins over the handle's content.
  EXPECT_EQ(Data(id), "vom Text");
  EXPECT_FALSE(GmIsValid(given, HandleKind::Text));
  // p1 alone is taken over; a number that is no live text handle is not.
  const GlobalHandle taken = StrToGlob("genommen");
  SendCommand(0, id, CM_SETDATA, static_cast<Word>(taken), 0, 0);
  EXPECT_EQ(Data(id), "genommen");
  SendCommand(0, id, CM_SETDATA, 0x7777, 0, 0);
  // The refused number neither changes nor clears the text taken over before.
  EXPECT_EQ(Data(id), "genommen");
  // Renaming the script object takes the script away: it is just a name.
  SendCommand(0, H_NMO(), CM_SETNAME, id, reinterpret_cast<Word>("Anders"), 0);
}

TEST_F(DataHolders, PositionsAndFlags) {
  const Word id = Make(HIDDENDATA, "Rahmen", "");
  EXPECT_EQ(Data(id), "");
  Rect32 r{};
  SendCommand(0, id, CM_GETPOS, 0, reinterpret_cast<Word>(&r), 0);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 60);
  // Here the order is left, top, right, bottom, so 150 is the new right edge that pageRect must
  // show.
  Rect32 moved{50, 10, 150, 40};
  SendCommand(0, id, CM_SETPOS, 0, reinterpret_cast<Word>(&moved), 0);
  SendCommand(0, id, CM_GETRECT, 0, reinterpret_cast<Word>(&r), 0);
  // CM_GETRECT answers with the view rectangle, while CM_SETPOS writes the page rectangle; the two
  // are checked separately.
  EXPECT_EQ(r.right, kernel().Object(id)->viewRect.right);
  EXPECT_EQ(kernel().Object(id)->pageRect.right, 150);
  SendCommand(0, id, CM_SETFLAGS, 0x41, 0, 0);
  EXPECT_EQ(SendCommand(0, id, CM_GETFLAGS, 0, 0, 0), 0x41);
}

TEST_F(DataHolders, OnlyTheDesignModeShowsOutlineAndName) {
  struct Case {
    std::uint32_t kind;
    const char* name;
    const char* colour;
    // An empty name is shown as "<name>", so the object can still be seen in the design.
    const char* label;
  } cases[] = {{DATAOBJECT, "SYS_SCRIPT", "SetTextColor rgb(255,0,0)", "SYS_SCRIPT"},
               {HIDDENDATA, "", "SetTextColor rgb(0,0,255)", "<name>"}};
  for (const Case& c : cases) {
    const Word id = Make(c.kind, c.name, "x");
    const Rect32 v = kernel().Object(id)->viewRect;
    // Modes 0 and 1 must record nothing at all; only 2 draws.
    for (const Word mode : {Word{0}, Word{1}}) {
      RecordingDc dc;
      SendCommand(0, id, CM_PAINT, mode, reinterpret_cast<Word>(&dc), 0);
      EXPECT_TRUE(dc.Calls().empty()) << mode;
    }
    RecordingDc dc;
    SendCommand(0, id, CM_PAINT, 2, reinterpret_cast<Word>(&dc), 0);
    const std::string text = dc.Text();
    // The top edge ends at right - 1, the last pixel column inside the rectangle.
    EXPECT_NE(text.find("LineTo " + std::to_string(v.right - 1) + " " + std::to_string(v.top)), std::string::npos)
        << text;
    EXPECT_NE(text.find("TextOut " + std::to_string(v.left) + " " + std::to_string(v.top) + " \"" + c.label + "\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(c.colour), std::string::npos) << text;
    // A find at position 0 only: the drawing has to begin with the red pen and the outline. The
    // outline is red for both kinds, and only the label's colour tells them apart.
    EXPECT_EQ(text.rfind("SelectPen pen(solid,1,255,0,0)\nMoveTo " + std::to_string(v.left), 0), 0u) << text;
    EXPECT_NE(text.find("SetBkMode transparent"), std::string::npos);
  }
}

}  // namespace

// FIELD: the record against its bytes, the cuts of what a record holds, the
// line editor's keys and characters with fixed character widths, the click,
// drag and double click, focus moves, the clipboard, the store link, the
// validity window, and the paint in its frame variants.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/byte_order.h"
#include "handlers/kernel_handlers.h"
#include "handlers/mouse_handler.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "kernel/draw_frames.h"
#include "kernel/exports.h"
#include "kernel/kernel.h"
#include "kernel/object_constants.h"
#include "kernel/object_factory.h"
#include "objects/field.h"
#include "objects/object_kinds.h"
#include "platform/draw_recording_dc.h"
#include "platform/virtual_keys.h"
#include "records/record_io.h"
#include "tests/support/kernel_fixture.h"

#if QUOLL_OBJECTS_TESTS_QT
#include <QImage>

#include "platform/qt/qt_dc.h"
#include "tests/objects/qt_image.h"
#endif

namespace {

// Fixed metrics: every character 7 pixels wide, 'W' 12, 'i' 3; height 15.
constexpr int kWidth = 7, kWideW = 12, kNarrowI = 3, kHeight = 15;
// Design 0 has a border of 2.
constexpr int kBorder = 2;
// The rectangle is 30 high, but the field shows only 15 + 2 x 2 = 19 of it. Its view therefore
// ends at 69, a number the paint tests use again.
const Rect32 kRect{100, 50, 300, 80};

// ---- record bytes ---------------------------------------------------------------

void PutU16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The type is a parameter because a field record mixes unsigned and signed numbers. Signed values
// are passed as their 32-bit pattern.
void Num(std::vector<std::uint8_t>& b, std::uint16_t tag, std::uint8_t type, std::uint32_t v) {
  PutU16(b, tag);
  b.push_back(type);
  PutU32(b, v);
}
// The length is a 16-bit count without a closing zero: "Ort" is stored as 03 00 and three letters.
void Str(std::vector<std::uint8_t>& b, std::uint16_t tag, const std::string& s) {
  PutU16(b, tag);
  b.push_back(PROP_S1);
  PutU16(b, static_cast<std::uint16_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

// The body of a field record, tags in the field's order.
std::vector<std::uint8_t> FieldBody(const std::string& text, std::int32_t font, const std::string& format) {
  // There are seventeen properties, the count the callers give to WithHeader. Adding or removing
  // one here means changing that count as well.
  std::vector<std::uint8_t> b;
  Num(b, 4, PROP_U4, 2);           // type
  Num(b, 2, PROP_U4, 0);           // pane
  Str(b, 3, "Ort");                // name
  Num(b, 5, PROP_U4, 0x40);        // flags
  PutU16(b, 1);                    // rect: left, right, top, bottom
  b.push_back(PROP_RECT);
  PutU32(b, 100);
  PutU32(b, 300);
  PutU32(b, 50);
  PutU32(b, 80);
  Str(b, 102, text);               // text
  Num(b, 103, PROP_S4, 1);         // linew
  // A negative font such as -4 becomes 0xFFFFFFFC here, and the signed type lets the reader get -4
  // back.
  Num(b, 7, PROP_S4, static_cast<std::uint32_t>(font));
  Num(b, 104, PROP_S4, 40);        // maxlen
  Num(b, 101, PROP_S4, 3);         // group
  Str(b, 105, format);             // format
  Num(b, 124, PROP_S4, 0);         // design
  Str(b, 130, "@Ort@");            // varimp
  Num(b, 143, PROP_S4, 0);         // instval
  Num(b, 144, PROP_S4, 0);         // postval
  Num(b, 145, PROP_S4, 1);         // mustfill
  Num(b, 138, PROP_S4, 77);        // helpid
  return b;
}

std::vector<std::uint8_t> WithHeader(const std::vector<std::uint8_t>& body, std::uint32_t count) {
  std::vector<std::uint8_t> r = {'H', 'B', 'Z', 'O'};
  PutU32(r, 0);
  PutU32(r, 0);
  PutU32(r, FIELD);
  // The size covers the whole record: four letters and seven numbers make 32 bytes, and the body
  // follows.
  PutU32(r, static_cast<std::uint32_t>(32 + body.size()));
  PutU32(r, count);
  PutU32(r, 0);
  PutU32(r, 0);
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

// Fields are made from encoded records and driven by the commands the keyboard, mouse and focus
// handlers would send. F gives direct access for setting up a state or looking at it. Font slot 0
// has fixed widths, so every caret, selection and text position below can be worked out by hand.
class Field : public KernelFixture {
 protected:
  void SetUp() override {
    // The paint tests expect blits from the frames' picture. A fatal failure in SetUp keeps
    // googletest from running the test body.
    ASSERT_TRUE(RegisterFramesPicture());
    InstallKernelHandlers(kernel());
    StartView();
    RegisterObjectKinds();
    // Widths are set for all 256 codes, so no character depends on a real font. The wide 'W' and
    // the narrow 'i' then show whether code adds up single widths or just multiplies.
    for (int c = 0; c < 256; ++c) kernel().fontSlots.charWidths[0][c] = kWidth;
    kernel().fontSlots.charWidths[0][static_cast<unsigned char>('W')] = kWideW;
    kernel().fontSlots.charWidths[0][static_cast<unsigned char>('i')] = kNarrowI;
    kernel().fontSlots.fontHeights[0] = kHeight;
    kernel().viewActive = 1;
  }

  // A field on page 0 made from a record; flags OBJF_ENABLED unless given.
  Word Make(const char* text = "", std::uint32_t flags = OBJF_ENABLED, std::int32_t type = 0, Rect32 rect = kRect,
            const char* name = "") {
    // The prototype is only a carrier: its values are encoded and read back, so the object under
    // test comes into being the same way as one from a file.
    FieldObjectC proto;
    // snprintf cuts what is too long and still writes the closing zero.
    std::snprintf(proto.text, sizeof proto.text, "%s", text);
    std::snprintf(proto.name, sizeof proto.name, "%s", name);
    proto.flags = flags;
    proto.type = type;
    proto.pageRect = rect;
    std::vector<std::uint8_t> buffer(4096);
    const std::uint32_t size =
        EncodeRecord(FIELD, 0, [&](RecordCodec& c) { proto.Serialize(c); }, buffer.data(), buffer.size());
    EXPECT_GT(size, 0u);
    InputRecord record(buffer.data(), size);
    return CreateObject(FIELD, 0, record);
  }
  // The cast is unchecked, and Object gives null for a deleted field. The id must belong to a live
  // object of kind FIELD.
  FieldObjectC& F(Word id) { return *static_cast<FieldObjectC*>(kernel().Object(id)); }
  Word Key(Word id, Word key, Word mods = 0) { return SendCommand(H_KMO(), id, CM_KEYDOWN, key, mods, 0); }
  Word Char(Word id, Word c, Word mods = 0) { return SendCommand(H_KMO(), id, CM_CHAR, c, mods, 0); }
  // A real click at x relative to the field's view left.
  void Click(Word id, int x) {
    // The kernel's current event is set along with the command's own parameter. The button is not
    // let go here, so the field keeps the mouse capture until a test sends MEV_LBUTTONUP or
    // removes the field.
    kernel().mouseEvent = MEV_LBUTTONDOWN;
    SendCommand(H_HMO(), id, CM_MOUSE, MEV_LBUTTONDOWN, PackPoint(x, 5), 0);
  }
  void Focus(Word id) { SendCommand(H_CMO(), id, CM_TAKEFOCUS, 0, 0, 0); }
  // Reading empties the queue. Tests also call it just to drop older commands, so that the next
  // call returns only what the step under test has posted.
  std::vector<CommandRec> Queue() {
    std::vector<CommandRec> out;
    CommandRec c;
    while (PopCommand(&c)) out.push_back(c);
    return out;
  }
  bool Posted(const std::vector<CommandRec>& q, Word target, Word cmd) {
    // Only target and command are compared; parameters have to be checked separately.
    for (const CommandRec& c : q)
      if (c.target == target && c.cmd == cmd) return true;
    return false;
  }
};

// ---- record and geometry ----------------------------------------------------------

TEST_F(Field, RecordBytesRoundTripInTheFieldsOrder) {
  const std::vector<std::uint8_t> bytes = WithHeader(FieldBody("Hamburg", 5, "#FPRD%.2f"), 17);
  InputRecord record(bytes.data(), bytes.size());
  // With page -1 the record's own pane applies.
  const Word id = CreateObject(FIELD, -1, record);
  ASSERT_GE(id, 0);
  FieldObjectC& f = F(id);
  EXPECT_STREQ(f.text, "Hamburg");
  EXPECT_STREQ(f.name, "Ort");
  EXPECT_EQ(f.type, 2);
  EXPECT_EQ(f.maxlen, 40);
  EXPECT_EQ(f.group, 3);
  EXPECT_EQ(f.helpid, 77);
  EXPECT_EQ(f.mouseWord, 0x1007Cu);

  std::vector<std::uint8_t> out(4096);
  const std::uint32_t size = EncodeRecord(FIELD, 0, [&](RecordCodec& c) { f.Serialize(c); }, out.data(), out.size());
  out.resize(size);
  EXPECT_EQ(out, bytes);
}

TEST_F(Field, WhatARecordHoldsIsCutToTheFieldsCapacity) {
  const std::string longText(250, 'a'), longFormat(300, 'f');
  // One value lies above the range and one below it: 77 is cut to 49 and -4 to 0.
  for (const std::int32_t font : {77, -4}) {
    const std::vector<std::uint8_t> bytes = WithHeader(FieldBody(longText, font, longFormat), 17);
    InputRecord record(bytes.data(), bytes.size());
    const Word id = CreateObject(FIELD, 0, record);
    ASSERT_GE(id, 0);
    FieldObjectC& f = F(id);
    // 300 characters become 255, while the text of 250 may keep at most 199.
    EXPECT_EQ(std::strlen(f.format), 255u);
    EXPECT_LE(std::strlen(f.text), 199u);
    EXPECT_EQ(f.font, font < 0 ? 0 : 49) << font;
    EXPECT_EQ(SendCommand(0, id, CM_GETFONT, 0, 0, 0), f.font);
  }
}

TEST_F(Field, GeometryFollowsTheFontAndTheBorder) {
  const Word id = Make("abc");
  FieldObjectC& f = F(id);
  EXPECT_EQ(f.border, kBorder);
  // The bottom follows from font and border, 50 + 15 + 4 = 69, and not from the record's 80.
  EXPECT_EQ(f.viewRect.bottom, 50 + kHeight + 2 * kBorder);
  // 200 - 4 - 5 = 191 pixels are left for the text, the limit that the cutting and the beep below
  // depend on.
  EXPECT_EQ(f.visibleWidth, 200 - 2 * kBorder - 5);
  // A new field has its caret behind the last character, and caretX is the width of the text
  // before it, 21 pixels.
  EXPECT_EQ(f.caret, 3);
  EXPECT_EQ(f.caretX, 3 * kWidth);
}

// A field with no room at all: cutting the text ends at the empty text.
TEST_F(Field, ATextIsCutToTheWidthAndTheCutStopsWhenThereIsNoRoom) {
  // A width of 5 gives a visible width of 5 - 4 - 5 = -4. Even the empty text is not narrower than
  // that, so a loop that waited for the text to fit would never end.
  const Word id = Make("", OBJF_ENABLED, 0, Rect32{100, 50, 105, 80});
  FieldObjectC& f = F(id);
  ASSERT_LE(f.visibleWidth, 0);
  SendCommand(0, id, CM_SETDATA, 0, reinterpret_cast<Word>("abc"), 0);
  EXPECT_STREQ(f.text, "");
  SendCommand(0, id, CM_SETFONT, 3, 0, 0);
  EXPECT_STREQ(f.text, "");

  const Word wide = Make();
  // The temporary string lives until the end of the statement, so the pointer holds while the
  // command runs.
  SendCommand(0, wide, CM_SETDATA, 0, reinterpret_cast<Word>(std::string(40, 'x').c_str()), 0);
  EXPECT_EQ(std::strlen(F(wide).text), 27u);  // 27 x 7 = 189 < 191
  // A text of 200 characters by pointer is ignored.
  SendCommand(0, wide, CM_SETDATA, 0, reinterpret_cast<Word>(std::string(200, 'y').c_str()), 0);
  // The old text stays whole. A cut version of the long one would start with 'y'.
  EXPECT_EQ(F(wide).text[0], 'x');
}

// ---- keys and characters ----------------------------------------------------------

struct KeyCase {
  const char* what;
  // The start state is written into the object, because a focus without a click puts the caret at
  // 0.
  int startCaret;
  std::vector<std::pair<Word, Word>> keys;  // key, modifiers
  const char* text;
  int caret;
  // Both ends are inclusive character positions, so one selected character has equal values, and
  // -1 means no selection. From caret 3, Shift+Left twice moves the caret to 1 and selects 1 to 2.
  int selStart, selEnd;
};

TEST_F(Field, KeySteps) {
  const KeyCase cases[] = {
      {"home", 3, {{VK_HOME, 0}}, "abcdef", 0, -1, -1},
      {"end", 1, {{VK_END, 0}}, "abcdef", 6, -1, -1},
      {"left", 3, {{VK_LEFT, 0}}, "abcdef", 2, -1, -1},
      {"right", 3, {{VK_RIGHT, 0}}, "abcdef", 4, -1, -1},
      {"right at the end", 6, {{VK_RIGHT, 0}}, "abcdef", 6, -1, -1},
      {"shift left twice", 3, {{VK_LEFT, 1}, {VK_LEFT, 1}}, "abcdef", 1, 1, 2},
      {"shift right twice", 1, {{VK_RIGHT, 1}, {VK_RIGHT, 1}}, "abcdef", 3, 1, 2},
      {"shift right then left removes", 2, {{VK_RIGHT, 1}, {VK_LEFT, 1}}, "abcdef", 2, -1, -1},
      {"shift home", 4, {{VK_HOME, 1}}, "abcdef", 0, 0, 3},
      {"shift end", 2, {{VK_END, 1}}, "abcdef", 6, 2, 5},
      {"unselect by left", 4, {{VK_HOME, 1}, {VK_LEFT, 0}}, "abcdef", 0, -1, -1},
      {"delete", 2, {{VK_DELETE, 0}}, "abdef", 2, -1, -1},
      {"delete at the end", 6, {{VK_DELETE, 0}}, "abcdef", 6, -1, -1},
      {"delete selection", 1, {{VK_RIGHT, 1}, {VK_RIGHT, 1}, {VK_DELETE, 0}}, "adef", 1, -1, -1},
      {"ctrl x cuts", 0, {{VK_END, 1}, {'X', 2}}, "", 0, -1, -1},
      {"x without ctrl", 0, {{VK_END, 1}, {'X', 0}}, "abcdef", 6, 0, 5},
      {"ctrl c keeps", 0, {{VK_RIGHT, 1}, {'C', 2}}, "abcdef", 1, 0, 0},
      {"shift end at the end selects nothing", 6, {{VK_END, 1}}, "abcdef", 6, -1, -1},
  };
  for (const KeyCase& c : cases) {
    const Word id = Make("abcdef");
    Focus(id);
    FieldObjectC& f = F(id);
    // Caret and caretX have to be changed together, as the second is the pixel width of the text
    // before the first. The product is right because all letters of "abcdef" are 7 wide.
    f.caret = c.startCaret;
    f.caretX = c.startCaret * kWidth;
    for (const auto& [key, mods] : c.keys) Key(id, key, mods);
    EXPECT_STREQ(f.text, c.text) << c.what;
    EXPECT_EQ(f.caret, c.caret) << c.what;
    // Whatever the keys did, caretX must match a fresh measurement of the text up to the caret.
    EXPECT_EQ(f.caretX, TextWidth(0, f.text, f.caret)) << c.what;
    EXPECT_EQ(f.selStart, c.selStart) << c.what;
    // Without a selection only selStart has a defined expectation.
    if (c.selStart >= 0) EXPECT_EQ(f.selEnd, c.selEnd) << c.what;
    // The kernel's cut flag has to follow the selection after each sequence of keys.
    EXPECT_EQ(kernel().canCut, c.selStart >= 0 ? 1 : 0) << c.what;
    // The object is told to clean up before its slot is released, so the next row starts without a
    // focused field left over.
    SendCommand(0, id, CM_DESTRUCT, 0, 0, 0);
    ReleaseObjectSlot(id);
  }
}

TEST_F(Field, CharactersInsertDeleteAndBeep) {
  const Word id = Make("ac");
  Focus(id);
  FieldObjectC& f = F(id);
  f.caret = 1;
  f.caretX = kWidth;
  Char(id, 'b');
  EXPECT_STREQ(f.text, "abc");
  EXPECT_EQ(f.caret, 2);
  EXPECT_EQ(kernel().modified, 1);
  Char(id, 8);  // Backspace
  EXPECT_STREQ(f.text, "ac");
  EXPECT_EQ(f.caret, 1);
  Char(id, 3);  // Ctrl+C typed as a character: nothing
  EXPECT_STREQ(f.text, "ac");
  // Cut to one byte, 0x1E4 would be 0xE4, which is a letter. The unchanged text shows that the
  // whole code is looked at.
  Char(id, 0x1E4);  // no Windows-1252 code
  EXPECT_STREQ(f.text, "ac");

  // A full visible width beeps below maxlen.
  SendCommand(0, id, CM_SETDATA, 0, reinterpret_cast<Word>(std::string(27, 'x').c_str()), 0);
  // Earlier beeps are dropped so that the count below belongs to the one character typed next.
  platform().ui.Clear();
  Char(id, 'y');
  // 27 characters take 189 of the 191 pixels, and another would need 196.
  EXPECT_EQ(std::strlen(f.text), 27u);
  EXPECT_EQ(platform().ui.CountOf(UiCall::Kind::MessageBeep), 1u);
  // At maxlen characters are ignored silently.
  f.maxlen = 27;
  SendCommand(0, id, CM_SETDATA, 0, reinterpret_cast<Word>("abc"), 0);
  // The text now has exactly maxlen characters but plenty of room in width, so only the length
  // limit can refuse the next one.
  f.maxlen = 3;
  platform().ui.Clear();
  Char(id, 'd');
  EXPECT_STREQ(f.text, "abc");
  EXPECT_EQ(platform().ui.CountOf(UiCall::Kind::MessageBeep), 0u);
}

TEST_F(Field, TabAndEnterLeaveOrPostTheNotifyRecordThroughTheGate) {
  const Word id = Make("x");
  Focus(id);
  // Drops whatever taking the focus has posted.
  Queue();
  Char(id, 9, KEYMOD_SHIFT);
  std::vector<CommandRec> q = Queue();
  EXPECT_TRUE(Posted(q, H_CMO(), CM_FOCUSPREV));
  // Leaving takes effect at once: focus and caret are gone although the posted command has not
  // been run yet.
  EXPECT_EQ(F(id).focused, 0);
  EXPECT_FALSE(view().CaretState().exists);

  Focus(id);
  // The 7 becomes the target and the 99 the first parameter of the command that Enter posts.
  SendCommand(0, id, CM_ACTION, FIELD_ACTION_NOTIFY, 7, 99);
  Queue();
  Char(id, 13);
  q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].target, 7);
  EXPECT_EQ(q[0].cmd, CM_ACTION);
  EXPECT_EQ(q[0].p1, 99);
  // Unlike Tab, Enter with a notify record leaves the focus in the field.
  EXPECT_EQ(F(id).focused, 1);

  // A notify record that would carry a pointer is refused by the gate.
  SendCommand(0, id, CM_ACTION, FIELD_ACTION_NOTIFY_3000, H_CMO(), 0x1234);
  F(id).notify.cmd = CM_LOADPAGE;
  F(id).notify.p2 = 0x1234;
  // The queue is emptied first, so finding it empty after Enter means that nothing was posted.
  Queue();
  Char(id, 13);
  EXPECT_TRUE(Queue().empty());
}

TEST_F(Field, ADisplayFieldDeletesItselfOnDeleteAndIgnoresTab) {
  const Word id = Make("abc", OBJF_ENABLED, 1);
  // Focus moves pass over this type, yet a click still prepares it for the Delete key below.
  EXPECT_EQ(SendCommand(0, id, CM_CANFOCUS, 0, 0, 0), 0);
  Click(id, 5);
  Queue();
  Char(id, 9);
  EXPECT_TRUE(Queue().empty());
  Key(id, VK_DELETE);
  const std::vector<CommandRec> q = Queue();
  // The deletion is posted with the field's own id, not carried out on the spot, so the object
  // still exists while its key is being handled.
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].cmd, CM_DELETEOBJECT);
  EXPECT_EQ(q[0].p1, id);
}

// ---- mouse ----------------------------------------------------------------------

TEST_F(Field, AClickPutsTheCaretBeforeTheCharacterWhoseMiddleLiesRightOfIt) {
  // "aWi": middles at border + 2 + 3 = 7, 4 + 7 + 6 = 17, 4 + 19 + 1 = 24.
  const struct {
    // The rows come in pairs around each middle: x 7 still gives caret 0 and x 8 gives 1. A click
    // exactly on the middle belongs to the left side, and one far behind the text gives the end.
    int x;
    int caret;
  } rows[] = {{0, 0}, {7, 0}, {8, 1}, {17, 1}, {18, 2}, {24, 2}, {25, 3}, {150, 3}};
  const Word id = Make("aWi");
  for (const auto& row : rows) {
    Click(id, row.x);
    // Letting go ends the capture. Without it the next click would arrive as an absolute point,
    // while Click sends one relative to the view.
    SendCommand(H_HMO(), id, CM_MOUSE, MEV_LBUTTONUP, PackPoint(row.x, 5), 0);
    EXPECT_EQ(F(id).caret, row.caret) << row.x;
  }
  // The caret in client coordinates, at the text origin plus caretX.
  const HeadlessView::Caret caret = view().CaretState();
  EXPECT_TRUE(caret.exists);
  // 100 + 22 + 4 = 126: view left, the three character widths, then border and inner margin.
  EXPECT_EQ(caret.x, 100 + (kWidth + kWideW + kNarrowI) + kBorder + 2);
  EXPECT_EQ(caret.y, 50 + kBorder);
  EXPECT_EQ(caret.height, kHeight);
  // Tab into the field puts the caret at the start.
  const Word other = Make("abc");
  Focus(other);
  EXPECT_EQ(F(other).caret, 0);
  EXPECT_EQ(F(id).focused, 0) << "the click's field lost the focus";
}

TEST_F(Field, ADragSelectsFromTheCaretWithTheClicksOriginAndADoubleClickSelectsAll) {
  const Word id = Make("abcdef");
  // x 4 is where the text begins, so the caret and the fixed end of the drag are at 0.
  Click(id, 4);  // before 'a'
  EXPECT_EQ(kernel().captureOn, 1);
  EXPECT_EQ(kernel().captureTarget, id);
  // Captured: absolute points. Text x 3 x 7 = 21 is 100 + 4 + 21 absolute.
  SendCommand(H_HMO(), id, CM_MOUSE, MEV_MOVE, PackPoint(100 + kBorder + 2 + 21, 55), 0);
  EXPECT_EQ(F(id).selStart, 0);
  // Text x 21 is the boundary behind 'c', so the drag reaches caret 3 and the last selected
  // character is 2.
  EXPECT_EQ(F(id).selEnd, 2);
  EXPECT_EQ(kernel().canCopy, 1);
  SendCommand(H_HMO(), id, CM_MOUSE, MEV_LBUTTONUP, PackPoint(125, 55), 0);
  EXPECT_EQ(kernel().captureOn, 0);
  // A move without the button: no drag.
  SendCommand(H_HMO(), id, CM_MOUSE, MEV_MOVE, PackPoint(40, 5), 0);
  // x 40 is text x 36, beyond 'e'. Had the move counted as a drag, the end would have become 4.
  EXPECT_EQ(F(id).selEnd, 2);

  // The point lies on 'a', but a double click takes the whole text, 0 to 5.
  SendCommand(H_HMO(), id, CM_MOUSE, MEV_LBUTTONDBLCLK, PackPoint(10, 5), 0);
  EXPECT_EQ(F(id).selStart, 0);
  EXPECT_EQ(F(id).selEnd, 5);
  EXPECT_EQ(kernel().canCut, 1);
}

TEST_F(Field, TheMouseHolderGivesUpTheCaptureWhenItGoes) {
  const Word id = Make("abc");
  Click(id, 4);
  ASSERT_EQ(kernel().captureOn, 1);
  // The regular way of deleting, through the handler. The capture names its target by id, so it
  // must not outlive the object.
  SendCommand(H_CMO(), H_CMO(), CM_DELETEOBJECT, id, 0, 0);
  EXPECT_EQ(kernel().Object(id), nullptr);
  EXPECT_EQ(kernel().captureOn, 0);

  const Word other = Make("abc");
  Click(other, 4);
  ReleaseObjectSlot(other);  // deleted without CM_DESTRUCT
  EXPECT_EQ(kernel().captureOn, 0);
}

TEST_F(Field, ADisabledFieldIgnoresTheMouse) {
  const Word id = Make("abc", 0);
  Click(id, 4);
  // No focus is taken, and -1 says that no object has it.
  EXPECT_EQ(F(id).focused, 0);
  EXPECT_EQ(kernel().focusId, -1);
}

// ---- clipboard, store, groups -------------------------------------------------------

TEST_F(Field, PasteTakesEachCharacterThroughTheFilterAndSkipsControls) {
  const Word id = Make("xy");
  // x 100 lies behind the short text, so the caret goes to its end and pasted characters are
  // appended.
  Click(id, 100);  // at the end
  view().SetClipboard("ab\tc\r\n");
  SendCommand(0, id, CM_CLIPBOARD, CLIP_PASTE, 0, 0);
  // Tab, carriage return and line feed are dropped one by one; the letters around them still
  // arrive.
  EXPECT_STREQ(F(id).text, "xyabc");
  // Digits only: the letters are refused one by one.
  F(id).instval = 3;
  view().SetClipboard("1a2");
  Key(id, 'V', KEYMOD_CTRL);
  // A refused character does not stop the paste: from "1a2" both digits get in.
  EXPECT_STREQ(F(id).text, "xyabc12");
  // Copy and cut of a selection.
  Key(id, VK_HOME, KEYMOD_SHIFT);
  // With the whole text selected, all three abilities are reported.
  EXPECT_EQ(SendCommand(0, id, CM_GETCLIPCAPS, 0, 0, 0), CLIP_COPY | CLIP_CUT | CLIP_PASTE);
  SendCommand(0, id, CM_CLIPBOARD, CLIP_CUT, 0, 0);
  EXPECT_EQ(view().Clipboard(), "xyabc12");
  EXPECT_STREQ(F(id).text, "");
}

TEST_F(Field, OutsideTheValidityWindowNothingChangesTheText) {
  const Word id = Make("abc");
  Click(id, 100);
  // The selection is made before the window closes, so cut and delete would have something to work
  // on.
  Key(id, VK_HOME, KEYMOD_SHIFT);
  kernel().formSetup.outofvalidity = 1;
  view().SetClipboard("zz");
  EXPECT_EQ(SendCommand(0, id, CM_GETCLIPCAPS, 0, 0, 0), CLIP_COPY);
  SendCommand(0, id, CM_CLIPBOARD, CLIP_PASTE, 0, 0);
  SendCommand(0, id, CM_CLIPBOARD, CLIP_CUT, 0, 0);
  // These keys take the way through the keyboard handler, which adds the stored modifiers and
  // finds the focused field itself. Ctrl is taken back before Delete and Backspace, so they arrive
  // as plain keys.
  SendCommand(0, H_KMO(), CM_SETMODIFIERS, KEYMOD_CTRL, 0, 0);
  for (const Word key : {Word{'X'}, Word{'V'}}) SendCommand(0, H_KMO(), CM_KEYDOWN, key, 0, 0);
  SendCommand(0, H_KMO(), CM_SETMODIFIERS, 0, 0, 0);
  SendCommand(0, H_KMO(), CM_KEYDOWN, VK_DELETE, 0, 0);
  SendCommand(0, H_KMO(), CM_CHAR, 8, 0, 0);
  Key(id, VK_DELETE);  // straight to the field, too
  EXPECT_STREQ(F(id).text, "abc");
  // Copying still works.
  SendCommand(0, id, CM_CLIPBOARD, CLIP_COPY, 0, 0);
  EXPECT_EQ(view().Clipboard(), "abc");
}

TEST_F(Field, TheStoreImportIsBoundedByMaxlen) {
  SendCommand(0, H_RMO(), CM_SETVAR, reinterpret_cast<Word>("Ort"), reinterpret_cast<Word>("Hamburg"), 0);
  const Word id = Make("alt", OBJF_ENABLED | OBJF_VARIMPORT, 0, kRect, "Ort");
  F(id).maxlen = 4;
  // The field's name selects the variable: "Ort" was stored as "Hamburg", and a maxlen of 4 leaves
  // "Hamb" with the caret behind it.
  SendCommand(0, id, CM_GLOBVARREPLACE, 0, 0, 0);
  EXPECT_STREQ(F(id).text, "Hamb");
  EXPECT_EQ(F(id).caret, 4);
  F(id).maxlen = 0;
  SendCommand(0, id, CM_GLOBVARREPLACE, 0, 0, 0);
  // A limit of 0 means no characters at all, not that the length is free.
  EXPECT_STREQ(F(id).text, "");
  // Without the flag nothing is imported.
  const Word plain = Make("alt", OBJF_ENABLED, 0, kRect, "Ort");
  SendCommand(0, plain, CM_GLOBVARREPLACE, 0, 0, 0);
  EXPECT_STREQ(F(plain).text, "alt");
}

TEST_F(Field, GroupMembersFollowEachOtherAndObjectZeroTakesPart) {
  const Word a = Make("");
  const Word b = Make("");
  // The first object must really have id 0, since the test is about 0 counting as a full member
  // and not as "no object".
  ASSERT_EQ(a, 0);
  F(a).group = F(b).group = 5;
  // The text is set once from each side, so the group must pass it on from object 0 as well as to
  // it.
  SendCommand(0, b, CM_SETDATA, 0, reinterpret_cast<Word>("neu"), 0);
  EXPECT_STREQ(F(a).text, "neu");
  SendCommand(0, a, CM_SETDATA, 0, reinterpret_cast<Word>("zwei"), 0);
  EXPECT_STREQ(F(b).text, "zwei");
}

TEST_F(Field, FocusLostRunsNoCheckAndClearsTheAbilities) {
  const Word a = Make("abc");
  const Word b = Make("");
  F(a).postval = 1;  // a date rule the text fails
  Click(a, 100);
  // A selection in the first field switches cutting on, so that the loss of focus has something to
  // clear.
  Key(a, VK_HOME, KEYMOD_SHIFT);
  ASSERT_EQ(kernel().canCut, 1);
  Click(b, 4);
  EXPECT_EQ(F(a).focused, 0);
  EXPECT_EQ(F(b).focused, 1);
  EXPECT_EQ(kernel().focusId, b);
  // The abilities now describe the second field, which has no selection but can take a paste.
  EXPECT_EQ(kernel().canCut, 0);
  EXPECT_EQ(kernel().canPaste, 1);
  // No message appeared although the text breaks its rule: a mouse click may leave a field that
  // Down would hold.
  EXPECT_TRUE(PanicTexts().empty());
  // Down runs the check: the date rule refuses and the field keeps the focus.
  Key(b, VK_DOWN);
  EXPECT_EQ(F(b).focused, 0) << "an empty text passes";
  Click(a, 100);
  Key(a, VK_DOWN);
  EXPECT_EQ(F(a).focused, 1);
  EXPECT_EQ(PanicTexts().size(), 1u);
}

TEST_F(Field, MandatoryMarkAndItsRepaint) {
  const Word id = Make("");
  // 1 means nothing is missing. With the mark set and the text empty the answer becomes 0.
  EXPECT_EQ(SendCommand(0, id, CM_CHECKMANDATORY, 0, 0, 0), 1);
  SendCommand(0, id, CM_SETMUSTFILL, 1, 0, 0);
  EXPECT_EQ(SendCommand(0, id, CM_CHECKMANDATORY, 0, 0, 0), 0);
  view().Clear();
  // Going from 1 to 2 keeps the field mandatory, so no repaint may be asked for.
  SendCommand(0, id, CM_SETMUSTFILL, 2, 0, 0);
  EXPECT_TRUE(view().CallsOf(ViewCall::Kind::InvalidateRect).empty());
  EXPECT_EQ(SendCommand(0, id, CM_GETMUSTFILL, 0, 0, 0), 2);
  EXPECT_EQ(SendCommand(0, id, CM_GETKIND, 0, 0, 0), FIELD);
  EXPECT_EQ(SendCommand(0, id, 999, 0, 0, 0), RC_UNKNOWN);
}

// ---- paint ----------------------------------------------------------------------

std::string FrameCellOf(int variant) {
  // The frame's top-left corner piece comes from the variant's cell.
  return "BitBlt 100 50 2 2 bitmap(frames 100x130) " + std::to_string(variant * 14) + " 0 srccopy";
}

bool Has(const RecordingDc& dc, const std::string& line) {
  // The whole line has to match, so one wrong coordinate is enough to fail.
  for (const std::string& c : dc.Calls())
    if (c == line) return true;
  return false;
}

TEST_F(Field, PaintInEveryFrameVariant) {
  const struct {
    const char* what;
    const char* text;
    std::uint32_t flags;
    int mustfill;
    bool focus;
    // The frame cell expected, with -1 for the row whose flags include OBJF_ERASE and which must
    // have neither frame nor fill.
    int variant;  // -1: no frame
    const char* brush;
    const char* textColour;
  } rows[] = {
      {"focused", "ab", OBJF_ENABLED, 0, true, 0, "brush(solid,255,255,255)", "rgb(0,0,0)"},
      {"normal", "ab", OBJF_ENABLED, 0, false, 1, "brush(solid,255,255,255)", "rgb(0,0,0)"},
      {"mandatory filled", "ab", OBJF_ENABLED, 1, false, 3, "brush(solid,255,255,255)", "rgb(0,0,0)"},
      {"mandatory empty", "", OBJF_ENABLED, 1, false, 4, "brush(solid,255,255,255)", "rgb(0,0,0)"},
      {"disabled", "ab", 0, 0, false, 1, "brush(solid,192,192,192)", "rgb(128,128,128)"},
      {"no background", "ab", OBJF_ENABLED | OBJF_ERASE, 0, false, -1, nullptr, "rgb(0,0,0)"},
  };
  for (const auto& row : rows) {
    const Word id = Make(row.text, row.flags);
    // Set directly in the object, since Make has no parameter for it.
    F(id).mustfill = row.mustfill;
    if (row.focus) Focus(id);
    RecordingDc dc;
    SendCommand(H_GMO(), id, CM_PAINT, PAINT_SCREEN, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
    EXPECT_TRUE(Has(dc, std::string("SetTextColor ") + row.textColour)) << row.what << "\n" << dc.Text();
    if (row.variant >= 0) {
      EXPECT_TRUE(Has(dc, FrameCellOf(row.variant))) << row.what << "\n" << dc.Text();
      EXPECT_TRUE(Has(dc, std::string("SelectBrush ") + row.brush)) << row.what;
      // The view 100,50 to 300,69 less the border of 2 on each side.
      EXPECT_TRUE(Has(dc, "Rectangle 102 52 298 67")) << row.what << "\n" << dc.Text();
    } else {
      EXPECT_TRUE(dc.CallsStartingWith("BitBlt").empty()) << row.what;
      EXPECT_TRUE(dc.CallsStartingWith("Rectangle").empty()) << row.what;
    }
    // The row with the empty text is left out, as there is nothing to draw. The others start at
    // the view's left plus border and 2 pixels.
    if (row.text[0] != '\0') EXPECT_TRUE(Has(dc, "TextOut 104 52 \"ab\"")) << row.what << "\n" << dc.Text();
    SendCommand(0, id, CM_DESTRUCT, 0, 0, 0);
    ReleaseObjectSlot(id);
  }
}

TEST_F(Field, PaintOfASelectionAndOfTheOtherModes) {
  const Word id = Make("abcd", OBJF_ENABLED);
  Focus(id);
  // One plain step and two with Shift select "bc" and leave a character on either side.
  Key(id, VK_RIGHT);
  Key(id, VK_RIGHT, KEYMOD_SHIFT);
  Key(id, VK_RIGHT, KEYMOD_SHIFT);
  RecordingDc dc;
  SendCommand(H_GMO(), id, CM_PAINT, PAINT_SCREEN, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
  const std::vector<std::string> texts = dc.CallsStartingWith("TextOut");
  // The parts follow each other by width: 104 + 7 = 111, then 111 + 14 = 125.
  EXPECT_EQ(texts, (std::vector<std::string>{"TextOut 104 52 \"a\"", "TextOut 111 52 \"bc\"", "TextOut 125 52 \"d\""}));
  EXPECT_TRUE(Has(dc, "SetBkColor rgb(0,0,128)"));
  EXPECT_TRUE(Has(dc, "SetBkMode opaque"));

  // Printer without OBJF_PRINT: nothing; with it the underline of linew.
  RecordingDc printer;
  SendCommand(H_GMO(), id, CM_PAINT, PAINT_PRINTER, reinterpret_cast<Word>(static_cast<Dc*>(&printer)), 0);
  EXPECT_TRUE(printer.Calls().empty());
  // The same recorder is used again, which works because it was just shown to be empty.
  F(id).flags |= OBJF_PRINT;
  F(id).linew = 2;
  SendCommand(H_GMO(), id, CM_PAINT, PAINT_PRINTER, reinterpret_cast<Word>(static_cast<Dc*>(&printer)), 0);
  // The line lies on the view's bottom, 50 + 19 = 69, not on the record rectangle's 80.
  EXPECT_TRUE(Has(printer, "MoveTo 100 69"));
  EXPECT_TRUE(Has(printer, "LineTo 300 69"));
  EXPECT_TRUE(printer.CallsStartingWith("BitBlt").empty());

  // Right-aligned while not focused.
  const Word right = Make("ab", OBJF_ENABLED, 2);
  RecordingDc r;
  SendCommand(H_GMO(), right, CM_PAINT, PAINT_DESIGN, reinterpret_cast<Word>(static_cast<Dc*>(&r)), 0);
  // 300 - 2 - 2 - 14 = 282, so the text ends 4 pixels before the right edge.
  EXPECT_TRUE(Has(r, "TextOut " + std::to_string(300 - kBorder - 2 - 2 * kWidth) + " 52 \"ab\"")) << r.Text();
}

#if QUOLL_OBJECTS_TESTS_QT
TEST_F(Field, ARenderingOnAnImageShowsFrameFillAndSelection) {
  EnsureObjectsQtApp();
  const Word id = Make("abcdef", OBJF_ENABLED);
  Focus(id);
  Key(id, VK_RIGHT, KEYMOD_SHIFT);
  Key(id, VK_RIGHT, KEYMOD_SHIFT);
  QImage image(320, 100, QImage::Format_RGB32);
  // The background colour is none of those the field draws with, so an untouched pixel can be
  // recognised.
  image.fill(QColor(10, 200, 30));
  {
    // The dc is gone before the first pixel is read.
    QtImageDc dc(image);
    SendCommand(H_GMO(), id, CM_PAINT, PAINT_SCREEN, reinterpret_cast<Word>(static_cast<Dc*>(&dc)), 0);
  }
  // Outside: untouched; the frame's corner from the focused cell; inside
  // white; the selected characters on navy.
  EXPECT_EQ(PixelAt(image, 99, 49), Rgb(10, 200, 30));
  EXPECT_EQ(PixelAt(image, 100, 50), FramesPicturePixel(0, 0));
  // At x 250 the pixel is far behind the six characters, so it shows the plain fill.
  EXPECT_EQ(PixelAt(image, 250, 60), Rgb(255, 255, 255));
  // The selection begins at text x 104, so 105,53 lies just inside its top-left corner.
  EXPECT_EQ(PixelAt(image, 105, 53), Rgb(0, 0, 128));
  EXPECT_EQ(PixelAt(image, 200, 75), Rgb(10, 200, 30));  // below the field's bottom (69)
}
#endif

}  // namespace

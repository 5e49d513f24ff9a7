// The combo field: its record and export, its commands, the set-data steps
// with the text cut to the room it has, value groups, the focus it takes
// from the focus order, keys, characters and the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "combo_fixture.h"
#include "kernel/object_constants.h"
#include "platform/global_memory.h"
#include "platform/virtual_keys.h"
#include "records/xml_sink.h"
#include "tests/support/probes.h"

namespace {

// Builds combo fields from ComboSpec records, drives them with bus commands and checks the text,
// kernel state, view calls and re-encoded bytes that result. Make turns a spec into an object id,
// Send reaches one object directly, and Text reads the value back through CM_GETDATA. Commands
// posted rather than sent take effect when Deliver runs the bus queue and the view's queue, so
// tests that move the focus by Tab or open the list call it before they check. Encode measures the
// record, writes it, and returns an empty vector when the two sizes differ, which then fails the
// byte comparison.
std::vector<std::uint8_t> Encode(FormObjectC& object) {
  const SerializeFn serialize = [&](RecordCodec& codec) { object.Serialize(codec); };
  std::vector<std::uint8_t> out(MeasureRecord(serialize, nullptr));
  if (EncodeRecord(COMBOFIELD, 0, serialize, out.data(), out.size()) != out.size()) out.clear();
  return out;
}

// Flattens the sink calls into one string each, in call order, so a test can compare the sequence
// as well as the values. A child's second argument is dropped; its name alone is recorded.
class AttrRecorder : public XmlSink {
 public:
  void AddChild(const char* name, const char*) override { lines.push_back(std::string("child ") + name); }
  void SetAttr(const char* name, const char* value) override { lines.push_back(std::string(name) + "=" + value); }
  void SetText(const char* text) override { lines.push_back(std::string("text ") + text); }
  std::vector<std::string> lines;
};

class ComboRecord : public ComboFixture {};

// Comparing whole records catches a property that is lost, swapped with a neighbour or written
// with another width. "Hamburg" would fit the default rectangle at 6 pixels a character, so no cut
// to the room disturbs the comparison.
TEST_F(ComboRecord, RoundTripsEveryPropertyInItsOrderByteForByte) {
  ComboSpec desc;
  desc.type = 2;
  desc.flags = 0x641;
  desc.text = "Hamburg";
  desc.linew = 3;
  desc.font = 4;
  desc.maxlen = 20;
  desc.group = 7;
  desc.format = "H*";
  desc.design = 1;
  desc.varimp = "@ORT@";
  desc.instval = 2;
  desc.postval = 1;
  desc.mustfill = 1;
  desc.helpid = 812;
  desc.onchanged = 1;
  const std::vector<std::uint8_t> bytes = desc.Record();
  const Word id = Make(desc);
  // Ids start at 0, so a negative value is the failure answer. The test has to stop here because
  // the next line dereferences the object.
  ASSERT_GE(id, 0);
  EXPECT_EQ(Encode(*kernel().Object(id)), bytes);
}

TEST_F(ComboRecord, WithoutAListTheRecordStoresAnEmptyText) {
  ComboSpec desc;
  desc.list = nullptr;
  const Word id = Make(desc);
  const std::vector<std::uint8_t> out = Encode(*kernel().Object(id));
  EXPECT_EQ(out, desc.Record());
  // The list's property: tag 6, PROP_BLOB, length 0, then onchanged (7 bytes).
  const std::vector<std::uint8_t> tail(out.end() - 14, out.end() - 7);
  // Spells the bytes out so that the layout is checked independently of ComboSpec::Record: two tag
  // bytes with the low one first, one type byte, four length bytes. The slice ends 7 bytes before
  // the end because onchanged follows the list.
  EXPECT_EQ(tail, (std::vector<std::uint8_t>{6, 0, PROP_BLOB, 0, 0, 0, 0}));
}

TEST_F(ComboRecord, AnEmptyRecordGivesTheDefaults) {
  // The record holds the COMBOFIELD header and no property at all, so every value read back below
  // comes from the object itself.
  const std::vector<std::uint8_t> bytes = RecordBytes(COMBOFIELD).Bytes();
  const InputRecord record(bytes.data(), bytes.size());
  const Word id = CreateObject(COMBOFIELD, 0, record);
  ASSERT_GE(id, 0);
  EXPECT_EQ(Send(id, CM_GETMUSTFILL), 0);
  EXPECT_EQ(Send(id, CM_GETFONT), 0);
  EXPECT_EQ(Send(id, CM_GETTEXTLEN), 0);
  EXPECT_EQ(kernel().Object(id)->mouseWord, 0xCu);
  // ComboSpec's own initial values describe a usable field (name, enabled flag, rectangle, list),
  // so those are cleared here. What stays, maxlen 199 and the zeros and empty strings, is the
  // expected default.
  ComboSpec defaults;  // maxlen 199, no list
  defaults.name = "";
  defaults.flags = 0;
  defaults.left = defaults.top = defaults.right = defaults.bottom = 0;
  defaults.list = nullptr;
  EXPECT_EQ(Encode(*kernel().Object(id)), defaults.Record());
}

// Each string is longer than its field holds: the name ends at 128 characters, the text at 199,
// format and varimp at 255, and maxlen 500 reads back as 199. The table pairs stored and read
// values: font 77 becomes 49 and -3 becomes 0, linew 9 becomes 5 and -2 becomes 0, while the third
// pair is in range and passes unchanged.
TEST_F(ComboRecord, ReadValuesAreCutToTheirFieldsAndFontsAndPensClamped) {
  ComboSpec desc;
  desc.name = std::string(200, 'n');
  desc.text = std::string(300, 't');
  desc.format = std::string(300, 'f');
  desc.varimp = std::string(300, 'v');
  desc.maxlen = 500;
  desc.right = 3000;  // room enough for the whole text
  const struct {
    std::int32_t font, linew;
    std::int32_t fontRead, linewRead;
  } cases[] = {{77, 9, 49, 5}, {-3, -2, 0, 0}, {12, 2, 12, 2}};
  for (const auto& c : cases) {
    desc.font = c.font;
    desc.linew = c.linew;
    const Word id = Make(desc);
    ASSERT_GE(id, 0);
    EXPECT_EQ(Send(id, CM_GETFONT), c.fontRead) << c.font;
    EXPECT_EQ(Send(id, CM_GETTEXTLEN), 199);
    FormObjectC& object = *kernel().Object(id);
    EXPECT_EQ(std::strlen(object.name), 128u);
    AttrRecorder sink;
    object.XmlExchange(0, sink);
    const std::vector<std::string> expected = {
        "format=" + std::string(255, 'f'), "varimp=" + std::string(255, 'v'),
        "linew=" + std::to_string(c.linewRead), "maxlen=199"};
    for (const std::string& line : expected) {
      // The lines are searched for one by one, so their order does not matter here. The failure
      // message is cut to 12 characters because two of them hold 255 repeated letters.
      EXPECT_NE(std::find(sink.lines.begin(), sink.lines.end(), line), sink.lines.end()) << line.substr(0, 12);
    }
    ReleaseObjectSlot(id);
  }
}

TEST_F(ComboRecord, ExportsTheCommonAttributesFirstThenItsOwnWithoutTheList) {
  ComboSpec desc;
  desc.text = "Bremen";
  desc.group = 3;
  desc.onchanged = 1;
  desc.helpid = 5;
  const Word id = Make(desc);
  AttrRecorder sink;
  EXPECT_EQ(kernel().Object(id)->XmlExchange(0, sink), 1);
  // The order is part of the expectation. The text arrives through SetText and therefore shows as
  // "text Bremen" between the attributes, flags=64 is 0x40 in decimal, and onchanged appears under
  // a name built from its tag 156.
  const std::vector<std::string> expected = {
      "pane=0",     "name=Stadt", "rect=100,50,300,80", "type=0",      "flags=64",   "text Bremen",
      "linew=0",    "font=0",     "maxlen=199",         "group=3",     "format=",    "design=0",
      "varimp=",    "instval=0",  "postval=0",          "mustfill=0",  "helpid=5",   "s4_156=1"};
  EXPECT_EQ(sink.lines, expected);
}

// ---- commands ----------------------------------------------------------------

class ComboCommands : public ComboFixture {};

TEST_F(ComboCommands, AnswerTheirValues) {
  ComboSpec desc;
  desc.text = "Kiel";
  desc.helpid = 42;
  desc.font = 3;
  desc.mustfill = 1;
  const Word id = Make(desc);
  // The spec is reused, so this field and the next keep the text, font and help id set above.
  // Against 0x40 the extra bit 0x04 is what makes CM_CANFOCUS answer 0.
  desc.flags = 0x44;  // enabled, no focus
  desc.type = 1;      // the type does not matter for the focus
  const Word noFocus = Make(desc);
  desc.flags = 0x40;
  const Word display = Make(desc);
  // CM_GETPROPERTY takes a record tag in p1: 138 is the tag under which helpid is stored. Tag 7 is
  // the font's, yet asking for it gives plain RC_DONE; the font is read with CM_GETFONT.
  const struct {
    const char* what;
    Word target, cmd, p1;
    Word answer;
  } cases[] = {
      {"kind", id, CM_GETKIND, 0, COMBOFIELD},
      {"can focus", id, CM_CANFOCUS, 0, 1},
      {"no focus flag", noFocus, CM_CANFOCUS, 0, 0},
      {"type 1 may take the focus", display, CM_CANFOCUS, 0, 1},
      {"text length", id, CM_GETTEXTLEN, 0, 4},
      {"help id", id, CM_GETPROPERTY, 138, 42},
      {"other property", id, CM_GETPROPERTY, 7, RC_DONE},
      {"font", id, CM_GETFONT, 0, 3},
      {"mandatory and filled", id, CM_CHECKMANDATORY, 0, 1},
      {"must fill", id, CM_GETMUSTFILL, 0, 1},
      {"flags", id, CM_GETFLAGS, 0, 0x40},
      {"no selection, nothing to paste", id, CM_GETCLIPCAPS, 0, 0},
      {"unknown command", id, 250, 0, RC_UNKNOWN},
      {"timer", id, CM_TIMER, 0, RC_UNKNOWN},
  };
  for (const auto& c : cases) EXPECT_EQ(Send(c.target, c.cmd, c.p1), c.answer) << c.what;
  EXPECT_EQ(Text(id), "Kiel");
  Send(id, CM_RESET);
  // mustfill is still 1, so the answer changes from 1 to 0 because the reset emptied the text.
  EXPECT_EQ(Send(id, CM_CHECKMANDATORY), 0);
}

TEST_F(ComboCommands, SetMustFillNeverRepaints) {
  const Word id = Make(ComboSpec{});
  // Creating the field may already have called the view; clearing the record leaves just the calls
  // that CM_SETMUSTFILL causes.
  view().Clear();
  Send(id, CM_SETMUSTFILL, 1);
  EXPECT_EQ(Send(id, CM_GETMUSTFILL), 1);
  EXPECT_TRUE(view().CallsOf(ViewCall::Kind::InvalidateRect).empty());
}

TEST_F(ComboCommands, SetListReplacesTheListAndAnEmptyOneBecomesABlank) {
  const Word id = Make(ComboSpec{});
  ViewRunsListChoice();
  // The popup is given the part of each entry before '$'. The expected name is written as two
  // literals because a hex escape takes in all hex digits after it, and the b, e and c of "beck"
  // are hex digits.
  const struct {
    const char* list;
    std::vector<std::string> items;
  } cases[] = {{"Kiel$KI@Lübeck$HL", {"Kiel", "L\xFC" "beck"}}, {"", {" "}}, {nullptr, {" "}}};
  for (const auto& c : cases) {
    Send(id, CM_ACTION, COMBO_ACTION_SETLIST, reinterpret_cast<Word>(c.list));
    // Drops the request of the previous round, so the count of one below belongs to this list.
    popup.Clear();
    Send(id, CM_MOUSE, MEV_LBUTTONUP, 0);
    Deliver();
    ASSERT_EQ(popup.Requests().size(), 1u);
    EXPECT_EQ(popup.Requests()[0].items, c.items);
  }
}

TEST_F(ComboCommands, SetDataByHandleTakesItOverAndByPointerOnlyBelowTwoHundred) {
  ComboSpec desc;
  // Leaves room for the longest text: 1900 - 4 - 5 - 18 = 1873 pixels against 199 * 6 = 1194. A
  // refusal below is therefore due to the length limit and not to the width.
  desc.right = 2000;
  const Word id = Make(desc);
  const GlobalHandle h = StrToGlob("Rostock");
  // After this call the handle belongs to the field, which frees it; the caller must not free or
  // read it again.
  Send(id, CM_SETDATA, static_cast<Word>(h));
  EXPECT_EQ(Text(id), "Rostock");
  EXPECT_FALSE(GmIsValid(h, HandleKind::Text)) << "the handle is freed";
  const std::string long199(199, 'a'), long200(200, 'b');
  Send(id, CM_SETDATA, 0, reinterpret_cast<Word>(long199.c_str()));
  EXPECT_EQ(Text(id), long199);
  Send(id, CM_SETDATA, 0, reinterpret_cast<Word>(long200.c_str()));
  EXPECT_EQ(Text(id), long199) << "200 characters given by pointer are ignored";
  // Neither a handle nor a pointer is given; the field treats this as nothing to set and does not
  // clear the text.
  Send(id, CM_SETDATA, 0, 0);
  EXPECT_EQ(Text(id), long199);
  Send(id, CM_ACTION, COMBO_ACTION_CHOOSE, reinterpret_cast<Word>("Ulm"));
  EXPECT_EQ(Text(id), "Ulm");
}

TEST_F(ComboCommands, SetDataCutsTheTextToTheRoomBesideTheButton) {
  // 200 wide, border 2, button 18: 200 - 4 - 5 - 18 = 173 pixels, 28 characters of 6.
  const Word id = Make(ComboSpec{});
  // 28 characters take 168 of the 173 pixels and a 29th would need 174, so the last 12 of the 40
  // are dropped.
  const std::string text(40, 'x');
  Send(id, CM_SETDATA, 0, reinterpret_cast<Word>(text.c_str()));
  EXPECT_EQ(Text(id), std::string(28, 'x'));
}

TEST_F(ComboCommands, ANarrowFieldWithNoRoomEndsWithTheEmptyText) {
  // Regression: the cut ran on below the empty text when the room was 0 or less.
  for (std::int32_t width : {27, 20, 1, 0}) {  // room 27 - 4 - 5 - 18 = 0, then below
    ComboSpec desc;
    desc.right = desc.left + width;
    const Word id = Make(desc);
    // "abc" needs 18 pixels while the widths leave 0, -7, -26 and -27, so the cut has to stop at
    // the empty text and not wait for one that fits.
    Send(id, CM_SETDATA, 0, reinterpret_cast<Word>("abc"));
    EXPECT_EQ(Text(id), "") << width;
    // Repeats the check for a font change, starting from a text that is already empty.
    Send(id, CM_SETFONT, 0);
    EXPECT_EQ(Text(id), "") << width;
    ReleaseObjectSlot(id);
  }
}

TEST_F(ComboCommands, SetDataRaisesTheChangedEventOnlyWhenTheFieldAsksForIt) {
  std::vector<std::string> events;
  auto recorder = std::make_unique<RecordingHandler>(RC_DONE);
  RecordingHandler* raw = recorder.get();
  raw->reply = [&events, raw](const SeenCommand& c) -> Word {
    if (c.cmd == CM_EXEC_SKRIPT) events.push_back(reinterpret_cast<const char*>(c.p2));
    return RC_DONE;
  };
  // Hands the recorder to the kernel in place of the real H_CMO. Deliver depends on that handler
  // for CM_TICK, so this test reads the events directly after sending.
  kernel().InstallHandler(SLOT_CMO, std::move(recorder));
  ComboSpec desc;
  desc.onchanged = 1;
  const Word asks = Make(desc);
  desc.onchanged = 0;
  const Word silent = Make(desc);
  Send(asks, CM_ACTION, COMBO_ACTION_CHOOSE, reinterpret_cast<Word>("HH"));
  Send(silent, CM_ACTION, COMBO_ACTION_CHOOSE, reinterpret_cast<Word>("HB"));
  // Both fields are named Stadt, so the single entry is what shows that the second choice raised
  // nothing. The recorder was installed before Make, so creating the fields raised no event
  // either.
  EXPECT_EQ(events, std::vector<std::string>{"SysOnChanged Stadt"});
}

// The date rule reports but does not undo: the message box appears and the chosen text still
// stands in the field.
TEST_F(ComboCommands, AChosenNonDateUnderADateRuleIsKeptAfterTheMessage) {
  ComboSpec desc;
  desc.postval = 1;
  const Word id = Make(desc);
  Send(id, CM_ACTION, COMBO_ACTION_CHOOSE, reinterpret_cast<Word>("Hamburg"));
  EXPECT_EQ(Text(id), "Hamburg");
  EXPECT_EQ(PanicTexts(), std::vector<std::string>{"Das Feld darf nur ein Datum enthalten"});
}

// ---- value groups ------------------------------------------------------------------

class ComboGroups : public ComboFixture {};

TEST_F(ComboGroups, ASetValueReachesTheOtherMembersOnly) {
  ComboSpec desc;
  desc.group = 5;
  const Word a = Make(desc);
  const Word b = Make(desc);
  desc.group = 6;
  const Word other = Make(desc);
  Send(a, CM_SETDATA, 0, reinterpret_cast<Word>("Berlin"));
  EXPECT_EQ(Text(b), "Berlin");
  EXPECT_EQ(Text(other), "");
  // Sent to b, so the relay is also checked in the opposite direction, and with an empty value.
  Send(b, CM_RESET);
  EXPECT_EQ(Text(a), "");
}

TEST_F(ComboGroups, TheLoadRelaysOfObjectZeroReachTheOthers) {
  // The first object of a form has id 0, which is also the bus's "no
  // sender": its relays at Init and after the load must still reach every
  // other member.
  ComboSpec desc;
  desc.group = 9;
  // Holds id 0 while the other member is created. Releasing it frees that id for the field made
  // last, whose relay at Init then already has a receiver.
  const Word placeholder = Make(desc);
  const Word other = Make(desc);
  ASSERT_EQ(placeholder, 0);
  ReleaseObjectSlot(placeholder);
  desc.text = "Erster";
  const Word first = Make(desc);
  ASSERT_EQ(first, 0);
  EXPECT_EQ(Text(other), "Erster") << "the relay of Init";
  // A nonzero relaying makes a field take the new value without passing it on. Otherwise both
  // members would read "anders" and the relay after the load would have no difference to repair.
  kernel().relaying = 1;  // changes the other member alone
  Send(other, CM_SETDATA, 0, reinterpret_cast<Word>("anders"));
  kernel().relaying = 0;
  ASSERT_EQ(Text(first), "Erster");
  Send(first, CM_AFTERLOAD);
  EXPECT_EQ(Text(other), "Erster") << "the relay after the load";
}

TEST_F(ComboGroups, TheStoreKeepsTheValueUnderTheName) {
  ComboSpec desc;
  desc.flags = 0x40 | OBJF_STOREVAR;
  const Word id = Make(desc);
  Send(id, CM_SETDATA, 0, reinterpret_cast<Word>("Kiel"));
  char value[64] = {};
  const Word h = SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>("Stadt"), 0, 0);
  // CM_GETVAR answers 0 when nothing is stored under the name, so the handle is checked before it
  // is read.
  ASSERT_NE(h, 0);
  GlobToStr(value, static_cast<GlobalHandle>(h), 0, sizeof value);
  EXPECT_STREQ(value, "Kiel");
}

TEST_F(ComboGroups, VariableImportExpandsThenReadsTheStoredValueWithinMaxlen) {
  SendCommand(0, H_RMO(), CM_SETVAR, reinterpret_cast<Word>("ORT"), reinterpret_cast<Word>("Bonn"), 0);
  ComboSpec desc;
  desc.flags = 0x40 | OBJF_VARIMPORT;
  desc.varimp = "in @ORT@";
  desc.name = "Ziel";
  desc.maxlen = 4;
  const Word id = Make(desc);
  Send(id, CM_GLOBVARREPLACE);
  // Nothing is stored under the field's own name Ziel yet, so the import text is expanded. Its 7
  // characters stay whole although maxlen is 4.
  EXPECT_EQ(Text(id), "in Bonn");
  Send(id, CM_TAKEFOCUS);
  Send(id, CM_KEYDOWN, VK_END, 0);  // the caret after the 7 characters
  // A variable named like the field now exists and wins over the import text. Its value is cut to
  // maxlen, "Dresden" to "Dres", which leaves the caret's old position 7 beyond the end.
  SendCommand(0, H_RMO(), CM_SETVAR, reinterpret_cast<Word>("Ziel"), reinterpret_cast<Word>("Dresden"), 0);
  Send(id, CM_GLOBVARREPLACE);
  EXPECT_EQ(Text(id), "Dres");
  // The caret follows the shorter text: a backspace takes its last character.
  Send(id, CM_CHAR, VK_BACK, 0);
  EXPECT_EQ(Text(id), "Dre");
}

// ---- focus -------------------------------------------------------------------------

// A field that takes the focus on CM_TAKEFOCUS as FIELD does and records
// the characters it gets.
class FocusProbe : public FormObjectC {
 public:
  // Answers 1 to CM_CANFOCUS so that the focus order may choose it, and passes CM_TAKEFOCUS on to
  // H_KMO, which keeps the kernel's focus. Unhandled commands give 0.
  Word Receive(Word self, Word cmd, Word p1, Word, Word) override {
    switch (cmd) {
      case CM_CANFOCUS: return 1;
      case CM_TAKEFOCUS: SendCommand(self, H_KMO(), CM_SETFOCUS, self, 0, 0); return RC_DONE;
      case CM_CHAR:
        // Posted and not sent, so the focus moves when the queue runs; a test must call Deliver
        // between the Tab and the next typed text.
        if (p1 == VK_TAB) PostCommand(self, H_CMO(), CM_FOCUSNEXT, 0, 0, 0);
        else typed += static_cast<char>(p1);
        return RC_DONE;
      case CM_FOCUSLOST: ++lost; return RC_DONE;
      default: return 0;
    }
  }
  std::string typed;
  int lost = 0;
};
constexpr int kProbeKind = 29;

class ComboFocus : public ComboFixture {
 protected:
  // The base comes first because it registers the regular kinds and installs the handlers; the
  // probe kind is added to them.
  void SetUp() override {
    ComboFixture::SetUp();
    RegisterObjectKind(kProbeKind, [] { return static_cast<FormObjectC*>(new FocusProbe); });
  }
  // Registration takes no kernel argument and is undone by hand, before the base tears down the
  // rest.
  void TearDown() override {
    RegisterObjectKind(kProbeKind, nullptr);
    ComboFixture::TearDown();
  }
  // The probe is created without a record, so it has no enabled flag until one is set here.
  Word MakeProbe() {
    const Word id = CreateObject(kProbeKind, 0);
    kernel().Object(id)->flags = OBJF_ENABLED;
    return id;
  }
  // Sends to H_KMO and not to an object, so the characters land wherever the kernel has the focus;
  // that is what the focus tests observe. The cast keeps codes above 127 from turning negative.
  void Type(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
      SendCommand(0, H_KMO(), CM_CHAR, static_cast<unsigned char>(*p), 0, 0);
    }
  }
};

TEST_F(ComboFocus, TabOntoTheComboMovesTheTypingThere) {
  // Regression: the combo ignored CM_TAKEFOCUS, so the keys still went to
  // the field that had been left.
  const Word field = MakeProbe();
  const Word combo = Make(ComboSpec{});
  Send(field, CM_TAKEFOCUS);
  ASSERT_EQ(kernel().focusId, field);
  Type("a\t");
  Deliver();
  EXPECT_EQ(kernel().focusId, combo);
  Type("Kiel");
  EXPECT_EQ(Text(combo), "Kiel");
  auto& probe = *static_cast<FocusProbe*>(kernel().Object(field));
  EXPECT_EQ(probe.typed, "a");
  EXPECT_EQ(probe.lost, 1);
  const HeadlessView::Caret caret = view().CaretState();
  EXPECT_TRUE(caret.exists);
  EXPECT_TRUE(caret.shown);
  EXPECT_EQ(caret.height, 14);
  // After "Kiel", border 2 and 2 pixels in, in client coordinates.
  EXPECT_EQ(caret.x, 100 + 4 * 6 + 2 + 2 - g_shared.scrollX);
  // The base is 68, which is 18 below the top of 50, and not the 80 in the record: 68 - 14 for the
  // font height - 2 for the border gives 52 before scrolling.
  EXPECT_EQ(caret.y, 68 - 14 - 2 - g_shared.scrollY);
  EXPECT_EQ(kernel().canPaste, 1);
}

TEST_F(ComboFocus, TabFromASingleLineFieldOntoTheCombo) {
  const Word field = CreateObject(FIELD, 0);
  // As the first object the field must get id 0, the number that also stands for "no sender", so
  // the Tab is tested from that id.
  ASSERT_EQ(field, 0);
  Send(field, CM_SETFLAGS, OBJF_ENABLED);
  const Rect32 place{100, 10, 300, 30};
  Send(field, CM_SETPOS, 0, reinterpret_cast<Word>(&place));
  const Word combo = Make(ComboSpec{});
  Send(field, CM_TAKEFOCUS);
  // Unlike the probe, this field's focus is checked after the queues have run.
  Deliver();
  ASSERT_EQ(kernel().focusId, field);
  Type("a\t");
  Deliver();
  EXPECT_EQ(kernel().focusId, combo);
  Type("Kiel");
  EXPECT_EQ(Text(combo), "Kiel");
  EXPECT_EQ(Text(field), "a");
}

TEST_F(ComboFocus, TabInTheComboChecksRelaysAndMovesOn) {
  const Word combo = Make(ComboSpec{});
  const Word field = MakeProbe();
  Send(combo, CM_TAKEFOCUS);
  Type("Ulm\t");
  Deliver();
  EXPECT_EQ(kernel().focusId, field);
  EXPECT_FALSE(view().CaretState().exists);
  EXPECT_EQ(kernel().canPaste, 0);
  // Typed through H_KMO again: it reaches the probe, and the combo's text below must stay as the
  // Tab left it.
  Type("x");
  EXPECT_EQ(static_cast<FocusProbe*>(kernel().Object(field))->typed, "x");
  EXPECT_EQ(Text(combo), "Ulm");
}

TEST_F(ComboFocus, AClickOpensTheListButLeavesTheFocusWhereItWas) {
  const Word field = MakeProbe();
  const Word combo = Make(ComboSpec{});
  Send(field, CM_TAKEFOCUS);
  // No view handler is set and nothing is delivered, so the list request is still waiting when the
  // checks run; listChoiceObject is set by the click itself.
  Send(combo, CM_MOUSE, MEV_LBUTTONDOWN, 0);
  Send(combo, CM_MOUSE, MEV_LBUTTONUP, 0);
  EXPECT_EQ(kernel().focusId, field);
  EXPECT_EQ(kernel().listChoiceObject, combo);
}

TEST_F(ComboFocus, FocusLostEndsTheCaretAndTheEditAbilities) {
  ComboSpec desc;
  desc.text = "Hamburg";
  const Word combo = Make(desc);
  const Word field = MakeProbe();
  Send(combo, CM_TAKEFOCUS);
  // Selects the "H", since taking the focus puts the caret at the start. Without a selection
  // canCopy would not be 1 and its later fall to 0 would prove nothing.
  Send(combo, CM_KEYDOWN, VK_RIGHT, KEYMOD_SHIFT);
  EXPECT_EQ(kernel().canCopy, 1);
  Send(field, CM_TAKEFOCUS);
  EXPECT_EQ(kernel().focusId, field);
  EXPECT_EQ(kernel().canCopy, 0);
  EXPECT_EQ(kernel().canPaste, 0);
  EXPECT_EQ(Send(combo, CM_GETCLIPCAPS), 0);
}

TEST_F(ComboFocus, DestructGivesUpTheFocusAndStoresTheValue) {
  ComboSpec desc;
  desc.flags = 0x40 | OBJF_STOREVAR;
  desc.text = "Jena";
  const Word combo = Make(desc);
  Send(combo, CM_TAKEFOCUS);
  Send(combo, CM_DESTRUCT);
  // No focus is -1 and not 0, because 0 is a valid object id.
  EXPECT_EQ(kernel().focusId, -1);
  EXPECT_FALSE(view().CaretState().exists);
  EXPECT_NE(SendCommand(0, H_RMO(), CM_GETVAR, reinterpret_cast<Word>("Stadt"), 0, 0), 0);
}

// ---- keys, characters, clipboard -------------------------------------------------------

class ComboKeys : public ComboFixture {
 protected:
  // Since the caret starts before the first character, a test that wants to append must press
  // VK_END first.
  Word Focused(const std::string& text, std::int32_t instval = 0, std::int32_t maxlen = 199) {
    ComboSpec desc;
    desc.text = text;
    desc.instval = instval;
    desc.maxlen = maxlen;
    const Word id = Make(desc);
    Send(id, CM_TAKEFOCUS);  // caret at the start
    return id;
  }
  void Keys(Word id, std::initializer_list<std::pair<int, int>> keys) {
    for (const auto& [key, mods] : keys) Send(id, CM_KEYDOWN, key, mods);
  }
  // Goes straight to the object and bypasses H_KMO, so it works whichever object the kernel has in
  // focus.
  void Chars(Word id, const std::string& text) {
    for (char c : text) Send(id, CM_CHAR, static_cast<unsigned char>(c), 0);
  }
};

TEST_F(ComboKeys, EditingKeysActAsInASingleLineField) {
  // Each row presses its keys first and then types, and a modifier of 1 stands for shift. In
  // "shift left over one, then back" the caret goes from 4 to 3 and back to 4, which leaves an
  // empty selection, so the "!" is appended and replaces nothing.
  const struct {
    const char* what;
    const char* start;
    std::vector<std::pair<int, int>> keys;
    const char* typed;
    const char* result;
  } cases[] = {
      {"typing at the start", "burg", {}, "Ham", "Hamburg"},
      {"end then type", "Ham", {{VK_END, 0}}, "burg", "Hamburg"},
      {"delete at the caret", "xHamburg", {{VK_DELETE, 0}}, "", "Hamburg"},
      {"backspace after right", "Hxamburg", {{VK_RIGHT, 0}, {VK_RIGHT, 0}}, "\b", "Hamburg"},
      {"shift end selects, typing replaces", "Kiel", {{VK_END, KEYMOD_SHIFT}}, "Ulm", "Ulm"},
      {"shift right twice, delete", "Kiel", {{VK_RIGHT, 1}, {VK_RIGHT, 1}, {VK_DELETE, 0}}, "", "el"},
      {"home from the end selects all", "Kiel", {{VK_END, 0}, {VK_HOME, KEYMOD_SHIFT}}, "X", "X"},
      {"shift left over one, then back", "Kiel", {{VK_END, 0}, {VK_LEFT, 1}, {VK_RIGHT, 1}}, "!", "Kiel!"},
      {"shift end at the end selects nothing", "Kiel", {{VK_END, 0}, {VK_END, 1}}, "!", "Kiel!"},
      {"insert is no paste here", "Kiel", {{VK_INSERT, KEYMOD_SHIFT}}, "", "Kiel"},
      {"control characters are ignored", "Kiel", {}, "\x01\x1b", "Kiel"},
  };
  for (const auto& c : cases) {
    const Word id = Focused(c.start);
    for (const auto& [key, mods] : c.keys) Send(id, CM_KEYDOWN, key, mods);
    Chars(id, c.typed);
    EXPECT_EQ(Text(id), c.result) << c.what;
    ReleaseObjectSlot(id);
  }
}

TEST_F(ComboKeys, TheCharacterClassMaxlenAndTheRoomLimitTyping) {
  const Word digits = Focused("", 3);
  Chars(digits, "1a2");
  EXPECT_EQ(Text(digits), "12");
  // The refused "a" beeps, and the digit after it is still accepted.
  EXPECT_EQ(platform().ui.CountOf(UiCall::Kind::MessageBeep), 1u);
  const Word three = Focused("", 0, 3);
  Chars(three, "abcd");
  EXPECT_EQ(Text(three), "abc");
  const Word full = Focused(std::string(28, 'x'));  // 168 of 173 pixels
  Send(full, CM_KEYDOWN, VK_END, 0);
  Chars(full, "y");
  EXPECT_EQ(Text(full), std::string(28, 'x'));
  // One beep more than before, though two further characters were refused: the fourth against
  // maxlen 3 and the "y", which would need 174 of the 173 pixels. Just one of those two refusals
  // beeps.
  EXPECT_EQ(platform().ui.CountOf(UiCall::Kind::MessageBeep), 2u);
  EXPECT_EQ(kernel().modified, 1);
}

TEST_F(ComboKeys, DeleteNeverRemovesTheObjectAndUpDownLeave) {
  ComboSpec desc;
  desc.type = 1;
  const Word id = Make(desc);
  Send(id, CM_TAKEFOCUS);
  Send(id, CM_KEYDOWN, VK_DELETE, 0);
  // Runs anything the key might have posted, so a delayed removal would show too. It also empties
  // the queue for the count of one below.
  Deliver();
  EXPECT_NE(kernel().Object(id), nullptr);
  Send(id, CM_KEYDOWN, VK_DOWN, 0);
  EXPECT_FALSE(view().CaretState().exists);
  ASSERT_EQ(kernel().queueCount, 1u);
  // The caret ends at once, but the move is merely queued; the entry is read where the queue would
  // be read next.
  EXPECT_EQ(kernel().queue[kernel().queueRead].cmd, CM_FOCUSNEXT);
}

TEST_F(ComboKeys, F1AsksTheViewForTheHelpTopic) {
  ComboSpec desc;
  desc.helpid = 77;
  const Word id = Make(desc);
  Send(id, CM_KEYDOWN, VK_F1, 0);
  const std::vector<ViewCall> sent = view().CallsOf(ViewCall::Kind::Send);
  // back() on an empty vector is undefined, so the test stops here if the view was sent nothing.
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().id, VCMD_HELP);
  EXPECT_EQ(sent.back().param, 77);
}

TEST_F(ComboKeys, CopyCutAndPasteGoThroughTheClipboard) {
  const Word id = Focused("Hamburg");
  Keys(id, {{VK_RIGHT, 1}, {VK_RIGHT, 1}, {VK_RIGHT, 1}});
  // A selection with no text on the clipboard gives 3; later, clipboard text without a selection
  // gives 4.
  EXPECT_EQ(Send(id, CM_GETCLIPCAPS), 3);
  Keys(id, {{'C', KEYMOD_CTRL}});
  EXPECT_EQ(view().Clipboard(), "Ham");
  // This cut comes as a command while the copy before it came as a key, so both routes are
  // covered. It leaves the caret at the start, hence the VK_END before the next paste.
  Send(id, CM_CLIPBOARD, CLIP_CUT);
  EXPECT_EQ(Text(id), "burg");
  EXPECT_EQ(Send(id, CM_GETCLIPCAPS), 4) << "no selection; the clipboard holds text";
  Send(id, CM_KEYDOWN, VK_END, 0);
  Keys(id, {{'V', KEYMOD_CTRL}});
  EXPECT_EQ(Text(id), "burgHam");
  Keys(id, {{VK_HOME, 0}, {VK_RIGHT, 1}, {'X', KEYMOD_CTRL}});
  EXPECT_EQ(Text(id), "urgHam");
  EXPECT_EQ(view().Clipboard(), "b");
  // The cut of "b" left the caret at 0, so pasting restores the text exactly.
  Send(id, CM_CLIPBOARD, CLIP_PASTE);
  EXPECT_EQ(Text(id), "burgHam");
}

}  // namespace

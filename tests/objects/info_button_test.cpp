// INFO: its record and export, the type of old forms lowered only where the
// file reader marks an old record (not again on copies or subset records),
// the 14 x 14 icon from the DIVERS sheet, never printed, the click that shows
// the text.
#include "objects/info_button.h"

#include "files/workpage.h"
#include "kernel/exports.h"
#include "records/form_setup.h"
#include "tests/objects/text_shapes_fixture.h"

namespace {

class InfoTest : public TextShapesTest {
 protected:
  static RecordBytes Info(std::uint32_t type, const std::string& text = "Hilfe zum Feld") {
    return RecordBytes().Common(100, 200, 130, 260, type, "Info", 0).Blob(6, text);
  }
  // The form setup record of a form file with this version.
  static std::vector<std::uint8_t> Setup(std::uint32_t version) {
    FORMSETUP setup;
    setup.formatversion = version;
    const SerializeFn serialize = [&](RecordCodec& codec) { setup.Serialize(codec); };
    std::uint32_t count = 0;
    std::vector<std::uint8_t> out(MeasureRecord(serialize, &count));
    EncodeRecord(RECORD_ID_FORMSETUP, 0, serialize, out.data(), out.size());
    return out;
  }
  // The INFO objects now in the table, in id order.
  std::vector<InfoObjectC*> Infos() {
    std::vector<InfoObjectC*> out;
    for (Word id = 0; id <= kernel().highestId; ++id) {
      if (FormObjectC* o = kernel().Object(id); o != nullptr && o->kind == INFO) out.push_back(static_cast<InfoObjectC*>(o));
    }
    return out;
  }
  // Loads a form file made of a form setup of this version and the records.
  void LoadForm(std::uint32_t version, const std::vector<std::vector<std::uint8_t>>& records) {
    std::vector<std::uint8_t> file = Setup(version);
    for (const auto& r : records) file.insert(file.end(), r.begin(), r.end());
    ASSERT_EQ(ReviveWorkpageBytes(file.data(), file.size(), 0), 1);
  }
};

TEST_F(InfoTest, RecordRoundTripsByteForByte) {
  // The rect is made 14 x 14 by Init; the record then holds that.
  const Word id = Make(INFO, Info(1));
  const RecordBytes expected = RecordBytes().Common(100, 200, 114, 214, 1, "Info", 0).Blob(6, "Hilfe zum Feld");
  EXPECT_EQ(Written(id), expected.Record(INFO));
  EXPECT_EQ(Exported(id), (std::vector<std::string>{"pane=0", "name=Info", "rect=100,200,114,214", "type=1",
                                                    "flags=0", "text=Hilfe zum Feld"}));
  EXPECT_EQ(Object(id).mouseWord, INFO_MOUSE_WORD);
  EXPECT_EQ(SendCommand(0, id, CM_GETKIND, 0, 0, 0), INFO);
  EXPECT_EQ(RepaintMode(id), 1);
}

TEST_F(InfoTest, TypesAboveTwoAreOne) {
  struct Row {
    std::uint32_t stored;
    bool oldRecord;
    std::int32_t type;
  } rows[] = {{0, false, 0}, {2, false, 2}, {3, false, 1}, {0xFFFFFFFF, false, 1},
              {1, true, 0},  {3, true, 2},  {0, true, 1}};  // an old 0 wraps to the largest word
  for (const Row& row : rows) {
    const Word id = Make(INFO, Info(row.stored), row.oldRecord);
    EXPECT_EQ(Object(id).type, row.type) << row.stored << (row.oldRecord ? " old" : "");
  }
}

// A form of the old format (form setup version 0) numbers the types from 1:
// the reader marks its records and the type is lowered once. The kernel's form
// version stays 0 until the form is saved, and copies and subset records
// read meanwhile keep their types.
TEST_F(InfoTest, OldTypeIsLoweredOnlyWhenAnOldFileIsRead) {
  LoadForm(0, {Info(3).Record(INFO), Info(1).Record(INFO)});
  ASSERT_EQ(kernel().formVersion, 0u);
  std::vector<InfoObjectC*> infos = Infos();
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0]->type, 2);
  EXPECT_EQ(infos[1]->type, 0);

  // A copy in memory is read back as it was written.
  InfoObjectC* first = infos[0];
  const Word firstId = 0;
  ASSERT_EQ(kernel().Object(firstId), first);
  ASSERT_EQ(LoadObjectFromBlock(first, static_cast<int>(firstId), WriteObjectToBlock(first), 1), 1);
  EXPECT_EQ(first->type, 2);
  EXPECT_EQ(first->Text(), "Hilfe zum Feld");

  // So is a subset record: it comes without the old form's setup.
  const std::vector<std::uint8_t> subset = Info(2).Record(INFO);
  ASSERT_EQ(InsertSubsetBytes(subset.data(), subset.size()), 1);
  infos = Infos();
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[2]->type, 2);
}

TEST_F(InfoTest, NewFileKeepsTheStoredType) {
  LoadForm(FORMAT_VERSION, {Info(2).Record(INFO)});
  const std::vector<InfoObjectC*> infos = Infos();
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0]->type, 2);
}

TEST_F(InfoTest, IconComesFromTheDiversSheetAndIsNeverPrinted) {
  struct Row {
    std::uint32_t type;
    bool pressed;
    int x;
  } rows[] = {{0, false, 0}, {0, true, 14}, {1, false, 28}, {1, true, 42}, {2, false, 0}, {2, true, 14}};
  for (const Row& row : rows) {
    const Word id = Make(INFO, Info(row.type).U4(5, OBJF_PRINT));
    if (row.pressed) SendCommand(0, id, CM_MOUSE, MEV_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(Painted(id, PAINT_PRINTER).empty());
    const std::string blit = "BitBlt 100 200 14 14 bitmap(DIVERS 120x145) " + std::to_string(row.x) + " 6 srccopy";
    const std::vector<std::string> expected = {"SetBkMode transparent", blit, "SetBkMode opaque"};
    EXPECT_EQ(Painted(id, PAINT_SCREEN), expected) << row.type;
    EXPECT_EQ(Painted(id, PAINT_DESIGN), expected) << row.type;
  }
  // At a zoom of 150 the icon is stretched into its view rect.
  g_shared.zoom = 150.0f;
  const Word id = Make(INFO, Info(0));
  const std::vector<std::string> calls = Painted(id, PAINT_SCREEN);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1], "StretchBlt 150 300 21 21 bitmap(DIVERS 120x145) 0 6 14 14 srccopy");
}

TEST_F(InfoTest, ClickShowsTheTextCutTo199Characters) {
  const std::string longText(250, 'a');
  const Word id = Make(INFO, Info(1, longText));
  SendCommand(0, id, CM_MOUSE, MEV_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(As<InfoObjectC>(id).pressed, 1);
  EXPECT_TRUE(platform().infoBox.Calls().empty());
  SendCommand(0, id, CM_MOUSE, MEV_LBUTTONUP, 0, 0);
  EXPECT_EQ(As<InfoObjectC>(id).pressed, 0);
  const auto calls = platform().infoBox.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, std::string(199, 'a'));
  EXPECT_EQ(calls[0].caption, "Information");
  EXPECT_EQ(calls[0].owner, &view());

  // Type 2 shows no text; the enabled flag is not asked.
  platform().infoBox.Clear();
  const Word silent = Make(INFO, Info(2));
  SendCommand(0, silent, CM_MOUSE, MEV_LBUTTONDOWN, 0, 0);
  SendCommand(0, silent, CM_MOUSE, MEV_LBUTTONUP, 0, 0);
  EXPECT_TRUE(platform().infoBox.Calls().empty());
}

TEST_F(InfoTest, DataAndPositionCommands) {
  const Word id = Make(INFO, Info(0));
  const GlobalHandle copy = static_cast<GlobalHandle>(SendCommand(0, id, CM_GETDATA, 0, 0, 0));
  char text[64];
  GlobToStr(text, copy, 1, sizeof text);
  EXPECT_STREQ(text, "Hilfe zum Feld");
  EXPECT_EQ(SendCommand(0, id, CM_SETDATA, StrToGlob("Neu"), 0, 0), RC_DONE);
  EXPECT_EQ(As<InfoObjectC>(id).Text(), "Neu");
  EXPECT_EQ(SendCommand(0, id, CM_CANFOCUS, 0, 0, 0), 0);

  Rect32 next{300, 400, 500, 600};
  SendCommand(0, id, CM_SETPOS, 0, reinterpret_cast<Word>(&next), 0);
  Rect32 page{};
  SendCommand(0, id, CM_GETPOS, 0, reinterpret_cast<Word>(&page), 0);
  EXPECT_EQ(page.right, 314);
  EXPECT_EQ(page.bottom, 414);
  EXPECT_EQ(SendCommand(0, id, CM_SETFLAGS, 0x40, 0, 0), 0);
  EXPECT_EQ(SendCommand(0, id, CM_ACTION, 0, 0, 0), RC_DONE);
  EXPECT_EQ(SendCommand(0, id, 131, 0, 0, 0), RC_DONE);
}

}  // namespace

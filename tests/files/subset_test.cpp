// Subset files: the layout editor's selection written and inserted again.
#include "files/workpage.h"
#include "tests/files/workpage_fixture.h"

namespace {

class Subset : public WorkpageTest {
 protected:
  // Writes the kernel's selection directly, in the order of ids. Each id must name an existing
  // object, since its viewRect is read without a check.
  void Select(std::initializer_list<Word> ids) {
    kernel().selection.count = 0;
    for (Word id : ids) {
      EditorSelection::Entry& e = kernel().selection.entries[kernel().selection.count++];
      e.id = static_cast<std::int32_t>(id);
      e.rect = kernel().Object(id)->viewRect;
    }
  }
  int InsertBytes(const std::string& bytes) {
    return InsertSubsetBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
};

// The selection order b, raw, a differs from the creation order, so a file written in id order
// would fail. Scrambling is switched on for the form, yet the two fields must come out with flags
// 0.
TEST_F(Subset, SubsetFileHoldsTheSelectionInOrderPlainExceptDefaultKindRecords) {
  kernel().formSetup.scramble = 1;
  const Word a = AddField(0, "a", {}, "");
  const Word raw = AddRawObject(24, 0, "roh", {});
  const Word b = AddField(1, "b", {}, "");
  Select({b, raw, a});
  ASSERT_EQ(SaveSubset(".\\clip.quosubset"), 1);
  const std::vector<SavedRecord> records = Records(folder().ReadFile("clip.quosubset"));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].kind, static_cast<std::uint32_t>(FIELD));
  EXPECT_EQ(records[0].flags, 0u);
  EXPECT_EQ(records[1].kind, 24u);
  EXPECT_EQ(records[1].flags, RECORD_FLAG_SCRAMBLED);
  EXPECT_EQ(records[2].flags, 0u);
}

TEST_F(Subset, InsertedObjectsLandOnTheCurrentPageAndBecomeTheSelection) {
  AddField(0, "a", {10, 10, 20, 20}, "eins");
  AddRawObject(24, 2, "roh", {});
  AddField(1, "b", {30, 30, 40, 40}, "zwei");
  // Relies on a fresh kernel numbering the three objects 0, 1 and 2 as they are added.
  Select({0, 1, 2});
  ASSERT_EQ(SaveSubset("clip.quosubset"), 1);

  FreshKernel();
  // This object takes id 0, so the inserted ones must get 1 to 3, which the loop checks as i + 1.
  AddField(0, "schon da", {}, "");
  // Page 3 is none of the saved pages 0, 2 and 1, so finding it on every object proves that the
  // current page wins over the saved one.
  kernel().currentPage = 3;
  ASSERT_EQ(InsertSubset("clip.quosubset"), 1);
  const EditorSelection& selection = kernel().selection;
  ASSERT_EQ(selection.count, 3);
  for (int i = 0; i < 3; ++i) {
    FormObjectC* object = kernel().Object(selection.entries[i].id);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(selection.entries[i].id, i + 1);
    EXPECT_EQ(object->page, 3);
    EXPECT_EQ(selection.entries[i].rect.left, object->viewRect.left);
    EXPECT_EQ(selection.entries[i].rect.bottom, object->viewRect.bottom);
  }
  EXPECT_STREQ(dynamic_cast<TestFieldC&>(*kernel().Object(3)).value, "zwei");
  EXPECT_EQ(kernel().Object(2)->kind, 24);
}

TEST_F(Subset, InsertingAWorkpageFileSkipsItsFormWideRecords) {
  FillFormWideRecords();
  AddField(0, "fremd", {}, "");
  SaveForm("fremd.quo");

  FreshKernel();
  // The title and the font are set before the insert, so a form-wide record applied from the other
  // file would visibly overwrite them.
  std::snprintf(kernel().formSetup.title, sizeof kernel().formSetup.title, "%s", "Eigenes");
  kernel().fontList.count = 1;
  kernel().fontList.SetDescription(0, "'Arial',0,0,0,10,0,0,0,400,0,0,0");
  ASSERT_EQ(InsertSubset("fremd.quo"), 1);
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_STREQ(Objects()[0]->name, "fremd");
  EXPECT_EQ(kernel().selection.count, 1);
  EXPECT_STREQ(kernel().formSetup.title, "Eigenes");
  EXPECT_EQ(kernel().fontList.count, 1);
  EXPECT_EQ(kernel().workflow.useemail, 0u);
  EXPECT_TRUE(recordsLoaded.empty());
}

TEST_F(Subset, SubsetOfMoreThan500RecordsIsCutAtTheSelectionLimit) {
  // Covers exactly the limit, one above it and 40 above it. The surplus is dropped without failing
  // the call, which still answers 1.
  for (int total : {SUBSET_MAX_OBJECTS, SUBSET_MAX_OBJECTS + 1, SUBSET_MAX_OBJECTS + 40}) {
    SCOPED_TRACE(total);
    ClearObjects();
    std::string bytes;
    for (int i = 0; i < total; ++i) bytes += PlainRecord(21, "r", 0, {i, 0, i + 1, 1});
    EXPECT_EQ(InsertBytes(bytes), 1);
    EXPECT_EQ(kernel().selection.count, SUBSET_MAX_OBJECTS);
    EXPECT_EQ(Objects().size(), static_cast<std::size_t>(SUBSET_MAX_OBJECTS));  // no unselected extras
  }
}

// Records read before the damage stay inserted and selected: two good records followed by a bad
// one leave a count of 2, although the call answers 0.
TEST_F(Subset, RefusedSubsetsShowTheirMessage) {
  const std::string two = PlainRecord(21, "a", 0, {}) + PlainRecord(22, "b", 0, {});
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
    int selected;
  } cases[] = {
      {"not a workpage", std::string(32, 'x'), MSG_NOT_A_WORKPAGE, 0},
      {"bad magic after two records", two + "HBZX" + std::string(28, '\0'), MSG_SUBSET_CORRUPT, 2},
      {"record cut off", two + PlainRecord(23, "c", 0, {}).substr(0, 40), MSG_SUBSET_CORRUPT, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearObjects();
    // Emptied for each case so that PanicTexts holds this case's message alone.
    platform().ui.Clear();
    EXPECT_EQ(InsertBytes(c.bytes), 0);
    EXPECT_EQ(PanicTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(kernel().selection.count, c.selected);
  }
  platform().ui.Clear();
  EXPECT_EQ(InsertSubset("fehlt.quosubset"), 0);
  EXPECT_EQ(PanicTexts(), std::vector<std::string>{std::string("fehlt.quosubset") + MSG_SUBSET_NOT_FOUND});
  // The last case left two objects selected and nothing is cleared in between, so 0 shows that
  // even a missing file resets the selection.
  EXPECT_EQ(kernel().selection.count, 0);
}

}  // namespace

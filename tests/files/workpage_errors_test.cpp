// Refused workpage files, failed saves and the naming rule shared by the
// reader and the writer.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "foundation/byte_order.h"
#include "files/workpage.h"
#include "tests/files/workpage_fixture.h"

namespace {

class WorkpageErrors : public WorkpageTest {
 protected:
  // A saved form of a field and two default-kind objects (scrambled bodies).
  std::string SmallForm() {
    // The saved file holds six records: the three form-wide ones, then the field, Roh1 and Roh2,
    // since objects on one page are written in id order.
    AddField(0, "Feld", {1, 2, 3, 4}, "Wert");
    AddRawObject(21, 0, "Roh1", {1, 1, 1, 1});
    AddRawObject(22, 0, "Roh2", {2, 2, 2, 2});
    const std::string bytes = SaveForm("small.quo");
    ClearObjects();
    return bytes;
  }
};

// The bytes are taken by value, so the caller's file stays as it was for further cases. Nothing
// checks offset, which must leave room for four bytes.
std::string WithU32(std::string bytes, std::size_t offset, std::uint32_t value) {
  StoreU32Le(reinterpret_cast<std::uint8_t*>(bytes.data()) + offset, value);
  return bytes;
}

// Offsets at which the records of a file begin.
std::vector<std::size_t> RecordStarts(const std::string& bytes) {
  std::vector<std::size_t> starts;
  std::size_t pos = 0;
  for (const SavedRecord& r : WorkpageTest::Records(bytes)) {
    starts.push_back(pos);
    pos += r.size;
  }
  // The end of the last whole record is added too, so n records give n + 1 offsets.
  starts.push_back(pos);
  return starts;
}

TEST_F(WorkpageErrors, LoadErrorsShowTheirMessageAndKeepWhatWasReadBefore) {
  const std::string form = SmallForm();
  const std::vector<std::size_t> starts = RecordStarts(form);  // 2000, 2001, 7000, 3 objects, end
  ASSERT_EQ(starts.size(), 7u);
  // Before this offset lie the three form-wide records and the field, so a fault placed here
  // leaves exactly one object read. A byte missing from the last record leaves two.
  const std::size_t fifth = starts[4];  // the second object
  // The size sits at offset 16 of a record header and includes the header, so 31 can't be valid.
  // The 20 zero bytes do no harm because a rest shorter than 32 bytes isn't taken for a record.
  struct Case {
    const char* what;
    std::string bytes;
    int result;
    const char* message;  // nullptr: none
    std::size_t objects;
  } cases[] = {
      {"empty file", "", 0, MSG_NOT_A_WORKPAGE, 0},
      {"neither record nor file header", std::string(40, 'x'), 0, MSG_NOT_A_WORKPAGE, 0},
      {"shorter than a header", form.substr(0, 31), 0, MSG_NOT_A_WORKPAGE, 0},
      {"bad magic after valid records", form.substr(0, fifth) + "HBZX" + form.substr(fifth + 4), 0,
       MSG_WORKPAGE_CORRUPT, 1},
      {"record size below 32", WithU32(form, fifth + 16, 31), 0, MSG_WORKPAGE_CORRUPT, 1},
      {"record size past the end", WithU32(form, fifth + 16, 0x7fffffff), 0, MSG_WORKPAGE_CORRUPT, 1},
      {"body cut off", form.substr(0, form.size() - 1), 0, MSG_WORKPAGE_CORRUPT, 2},
      {"file ends inside a record header", form + std::string(20, '\0'), 1, nullptr, 3},
      {"file header alone", std::string("QUOLL NRT") + std::string(23, ' '), 1, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A refused load keeps the objects it has read, so without this they would be counted in the
    // next case.
    ClearObjects();
    platform().ui.Clear();
    EXPECT_EQ(LoadBytes("bad.quo", c.bytes), c.result);
    if (c.message)
      EXPECT_EQ(PanicTexts(), std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(PanicTexts().empty());
    EXPECT_EQ(Objects().size(), c.objects);
  }
}

TEST_F(WorkpageErrors, MissingFormNamesTheFileItLookedFor) {
  // The plain name gets the forms folder, here ".\", put in front before the search, and the
  // message shows the name in that form.
  EXPECT_EQ(IcReviveWorkpage("fehlt.quo", 0), 0);
  EXPECT_EQ(PanicTexts(), std::vector<std::string>{std::string(".\\fehlt.quo") + MSG_PAGE_NOT_FOUND});
}

TEST_F(WorkpageErrors, EveryTruncationIsReadUpToTheLastWholeRecordOrRefused) {
  const std::string form = SmallForm();
  const std::vector<std::size_t> starts = RecordStarts(form);
  for (std::size_t length = RECORD_HEADER_SIZE; length <= form.size(); ++length) {
    ClearObjects();
    platform().ui.Clear();
    // Whole records followed by less than a header read fine; a cut inside
    // a body is refused.
    std::size_t last = 0;
    for (std::size_t s : starts)
      if (s <= length) last = s;
    // Example: 31 bytes past a record's start are ignored as a rest and the load succeeds. At 32
    // bytes the header is read, its size exceeds what is left and the load is refused, until the
    // length reaches the next start and the rest is 0 again.
    const bool whole = length - last < RECORD_HEADER_SIZE;
    ASSERT_EQ(ReviveWorkpageBytes(reinterpret_cast<const std::uint8_t*>(form.data()), length, 0),
              whole ? 1 : 0)
        << length;
    EXPECT_EQ(PanicTexts().size(), whole ? 0u : 1u) << length;
  }
}

TEST_F(WorkpageErrors, CorruptedBytesAreRefusedOrReadWithoutReadingPastTheFile) {
  const std::string form = SmallForm();
  // The fixed seed gives the same 3000 files on each run, so a failing round can be repeated.
  std::mt19937 random(20240601);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = form;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
    ClearObjects();
    const int result = ReviveWorkpageBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0);
    EXPECT_TRUE(result == 0 || result == 1);
    ClearObjects();
    EXPECT_GE(InsertSubsetBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

// ---- saving ------------------------------------------------------------------------

// Limits the size of files this process may write, so that a save fails
// part-way as on a full disk (works for root too).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // Crossing the limit raises SIGXFSZ, which by default ends the process. While it is ignored,
    // the write fails with an error that the saving code can report.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(WorkpageErrors, FailedSaveLeavesTheOldFileAndAnswersFailure) {
  AddField(0, "Feld", {}, "alt");
  const std::string old = SaveForm("form.quo");
  // The 32-byte headers of these records alone take 6400 bytes, so the new form is far larger than
  // the old file.
  for (int i = 0; i < 200; ++i) AddRawObject(21, 0, "Roh", {});
  const std::vector<std::string> before = FolderEntries(folder().Path());
  // The new form is larger than any limit below: each fails at another point.
  for (rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{32}, rlim_t{old.size()}, rlim_t{4096}, rlim_t{9000}}) {
    SCOPED_TRACE(limit);
    platform().ui.Clear();
    int result;
    {
      // The limit holds for every file the process writes, so the block ends, and lifts it, before
      // the checks below can report anything.
      FileSizeLimit full(limit);
      result = SaveWorkpage("form.quo");
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(PanicTexts(), std::vector<std::string>{MSG_OUTPUT_WRITE_FAILED});
    EXPECT_EQ(folder().ReadFile("form.quo"), old);
    EXPECT_EQ(FolderEntries(folder().Path()), before);  // no temporary file left
  }
  // Without a limit the same form is saved, which shows that the failures above came from the
  // limit and not from the form.
  EXPECT_EQ(SaveWorkpage("form.quo"), 1);
  EXPECT_NE(folder().ReadFile("form.quo"), old);
}

TEST_F(WorkpageErrors, SaveIntoAMissingFolderFailsWithTheOpenMessage) {
  AddField(0, "Feld", {}, "x");
  EXPECT_EQ(SaveWorkpage("gibtsnicht\\form.quo"), 0);
  EXPECT_EQ(PanicTexts(), std::vector<std::string>{MSG_OUTPUT_OPEN_FAILED});
}

TEST_F(WorkpageErrors, ReadingAndWritingFindAFormByTheSameName) {
  // The folder exists only with a capital F, while the cases below ask for it in other spellings.
  // Both directions must find this one and not make a second.
  ASSERT_TRUE(folder().WriteFile("Formulare/.keep", ""));
  const std::string absolute = folder().PathOf("absolut.quo");
  struct Case {
    std::string name;     // as the document passes it
    std::string written;  // where it lands, below the program folder
  } cases[] = {
      {"einfach.quo", "einfach.quo"},
      {".\\formulare\\Punkt.quo", "Formulare/Punkt.quo"},
      {"FORMULARE\\gross.quo", "Formulare/gross.quo"},
      {absolute, "absolut.quo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The kernel is emptied before saving and again before reading, so the one object found can
    // only come from the file. Its value is the name used, which would expose a file left by
    // another case.
    FreshKernel();
    AddField(0, "Feld", {}, c.name.c_str());
    ASSERT_EQ(SaveWorkpage(c.name.c_str()), 1);
    EXPECT_TRUE(folder().Exists(c.written));
    FreshKernel();
    ASSERT_EQ(IcReviveWorkpage(c.name.c_str(), 0), 1);
    ASSERT_EQ(Objects().size(), 1u);
    EXPECT_EQ(dynamic_cast<TestFieldC&>(*Objects()[0]).value, c.name);
  }
}

TEST_F(WorkpageErrors, FormsFolderPrefixesPlainNamesForReadingAndWriting) {
  ASSERT_TRUE(folder().WriteFile("formulare/.keep", ""));
  const auto useFolder = [] {
    std::snprintf(g_shared.formsFolder, sizeof g_shared.formsFolder, "%s", ".\\formulare\\");
  };
  useFolder();
  AddField(0, "Feld", {}, "im Ordner");
  EXPECT_EQ(SaveWorkpage("a.quo"), 1);
  EXPECT_TRUE(folder().Exists("formulare/a.quo"));
  FreshKernel();
  // The folder is set again so that the read has the prefix whatever the restart did to g_shared.
  useFolder();
  EXPECT_EQ(IcReviveWorkpage("a.quo", 0), 1);
  EXPECT_EQ(Objects().size(), 1u);
  // g_shared is global, so the plain prefix is put back for the tests that run later in this
  // process.
  std::snprintf(g_shared.formsFolder, sizeof g_shared.formsFolder, "%s", ".\\");
}

}  // namespace

// The record layer's output file: written through a temporary file that
// replaces the target only when every write worked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "records/record_io.h"
#include "tests/records/records_fixture.h"

using namespace records_fixture;

// GoogleTest builds a new fixture for each test, so each one starts with an empty program folder;
// the entry counts below rely on that.
class RecordOutputTest : public RecordsTest {};

TEST_F(RecordOutputTest, ClosingReplacesTheTargetWithWhatWasWritten) {
  WriteFile("form.quo", std::string("old"));
  // The relative name resolves against the platform's current directory, the program folder, so
  // this is the same file that ReadFile reads.
  ASSERT_EQ(OpenOutputFile("form.quo"), 1);
  EXPECT_TRUE(HasOutputFile());
  EXPECT_TRUE(WriteOutputBytes("HBZO", 4));
  EXPECT_EQ(ReadFile("form.quo"), "old") << "the old file stays until the close";
  EXPECT_EQ(CloseOutputFile(), 1);
  EXPECT_FALSE(HasOutputFile());
  EXPECT_EQ(ReadFile("form.quo"), "HBZO");
  // The iterator counts direct entries: form.quo makes 1, and a leftover temporary file would make
  // 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1) << "no temporary file left";
}

TEST_F(RecordOutputTest, AnAbortedSaveLeavesTheOldFile) {
  WriteFile("form.quo", std::string("old"));
  ASSERT_EQ(OpenOutputFile("form.quo"), 1);
  WriteOutputBytes("new", 3);
  AbortOutputFile();
  EXPECT_EQ(ReadFile("form.quo"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
}

TEST_F(RecordOutputTest, AnEmptyPathMeansTheFormNameInTheFormsFolder) {
  ASSERT_EQ(OpenOutputFile("", "neu.quo"), 1);
  WriteOutputBytes("x", 1);
  ASSERT_EQ(CloseOutputFile(), 1);
  EXPECT_EQ(ReadFile("neu.quo"), "x");
}

TEST_F(RecordOutputTest, AFileThatCannotBeOpenedIsReportedAndNothingIsWritten) {
  EXPECT_EQ(OpenOutputFile("no-such-folder/form.quo"), 0);
  EXPECT_FALSE(HasOutputFile());
  EXPECT_FALSE(WriteOutputBytes("x", 1));
  // Exactly one box: the failed open reports, the refused write adds none. ASSERT stops the test
  // before [0] would index an empty list.
  ASSERT_EQ(PanicTexts().size(), 1u);
  EXPECT_EQ(PanicTexts()[0], "Ausgabedatei nicht zu öffnen");
  EXPECT_EQ(Platform().ui.MessageBoxes()[0].caption, "QUOLL Panic");
}

TEST_F(RecordOutputTest, ASaveThatCannotReplaceTheTargetReportsFailure) {
  // A directory holding the target's name does not hinder the open, since the bytes go to a
  // temporary file; the conflict surfaces only when the close tries to replace the target.
  std::filesystem::create_directory(PathOf("taken.quo"));
  ASSERT_EQ(OpenOutputFile("taken.quo"), 1);
  WriteOutputBytes("x", 1);
  EXPECT_EQ(CloseOutputFile(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("taken.quo")));
  // The one entry is the directory itself, so the temporary file is gone after a failed
  // replacement too.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
}

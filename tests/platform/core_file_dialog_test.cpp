/*
 * Checks the splitting of file filter strings and the scripted dialogs that stand in for real
 * ones. A test queues choices or cancels, each Run() takes the next answer, and the requests are
 * kept for inspection. The dialogs in use are shared state behind CurrentFileDialogs(), so the
 * last test restores the previous ones.
 */
#include "platform/file_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilter, PartsSeparatedByBarsBecomeDescriptionPatternPairs) {
  // Parts are taken in pairs, and a semicolon separates patterns within one part:
  // "Bilder|*.bmp;*.jpg|Alle|*.*" gives two entries, the first with two patterns. The closing bar
  // may be missing, and blanks at the end of a description are kept.
  const struct {
    const char* filter;
    std::vector<std::pair<std::string, std::vector<std::string>>> expected;
  } cases[] = {
      {"Bitmaps|*.bmp||", {{"Bitmaps", {"*.bmp"}}}},
      {"Bitmap Bilder |*.bmp|JPEG Bilder |*.jpg|", {{"Bitmap Bilder ", {"*.bmp"}}, {"JPEG Bilder ", {"*.jpg"}}}},
      {"Bilder|*.bmp;*.jpg|Alle|*.*", {{"Bilder", {"*.bmp", "*.jpg"}}, {"Alle", {"*.*"}}}},
      {"A|*.a||B|*.b|", {{"A", {"*.a"}}}},  // two bars end the list
      {"Nur eine Beschreibung", {}},
      {"A|*.a|B", {{"A", {"*.a"}}}},       // a description without a pattern is dropped
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    std::vector<FileFilter> got = ParseFileFilter(c.filter);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].description, c.expected[i].first);
      EXPECT_EQ(got[i].patterns, c.expected[i].second);
    }
  }
}

TEST(RecordingFileDialogs, AnswersTheScriptAndRecordsEachRequest) {
  RecordingFileDialogs dialogs;
  dialogs.QueueChoice("/tmp/forms/Antrag.quo");
  dialogs.QueueCancel();

  FileDialogRequest open;
  open.initialDir = ".\\formulare";
  open.filter = "Formulare|*.quo|";
  open.flags = FD_OPEN_DEFAULT;
  FileDialogResult chosen = dialogs.Run(open);
  EXPECT_NE(chosen.result, 0);
  EXPECT_EQ(chosen.path, "/tmp/forms/Antrag.quo");
  // The title is the last component of the chosen path.
  EXPECT_EQ(chosen.fileTitle, "Antrag.quo");

  FileDialogRequest save;
  save.save = true;
  save.fileName = "*.quo";
  save.defaultExt = "quo";
  save.flags = FD_SAVE_DEFAULT;
  FileDialogResult cancelled = dialogs.Run(save);
  // A result of 0 is the sign of a cancel; the path may still hold text.
  EXPECT_EQ(cancelled.result, 0);
  EXPECT_EQ(cancelled.path, "*.quo") << "a cancelled dialog leaves the pre-filled name";
  EXPECT_EQ(cancelled.fileTitle, "");

  FileDialogResult empty = dialogs.Run(open);
  EXPECT_EQ(empty.result, 0) << "an empty script cancels";

  std::vector<FileDialogRequest> requests = dialogs.Requests();
  // The run without a queued answer is recorded too.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].initialDir, ".\\formulare");
  EXPECT_EQ(requests[0].flags, 0x181Cu);
  EXPECT_TRUE(requests[1].save);
  EXPECT_EQ(requests[1].flags, 0x1Au);
}

TEST(CurrentFileDialogs, InstalledRecorderIsUsedAndThePreviousComesBack) {
  RecordingFileDialogs mine;
  FileDialogs* previous = SetFileDialogs(&mine);
  mine.QueueChoice("a.bmp");
  EXPECT_EQ(CurrentFileDialogs().Run(FileDialogRequest{}).fileTitle, "a.bmp");
  // Put back before mine is destroyed, since the current dialogs refer to it.
  EXPECT_EQ(SetFileDialogs(previous), &mine);
}

}  // namespace

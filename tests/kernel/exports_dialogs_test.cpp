// The exported file dialogs over the headless dialog recorder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/exports.h"
#include "platform/file_dialog.h"
#include "tests/support/kernel_fixture.h"

namespace {

// Each test queues a choice or a cancel, calls QOpenFile or QSaveFile, and then checks the return
// value, dst and the request that the recorder kept. The answer has to be queued before the call,
// which takes it from there. Neither function is told the size of dst, so the buffer has to hold
// QFILE_BUFFER_SIZE bytes.
class ExportsDialogs : public KernelFixture {
 protected:
  RecordingFileDialogs& dialogs() { return platform().fileDialogs; }
  // An empty request stands in when nothing was recorded, since back() on an empty vector is
  // undefined.
  FileDialogRequest LastRequest() {
    const auto requests = dialogs().Requests();
    return requests.empty() ? FileDialogRequest{} : requests.back();
  }
  char dst[QFILE_BUFFER_SIZE];
};

TEST_F(ExportsDialogs, OpenFileAsksWithTheFilterFolderAndPrefilledName) {
  StartView();
  dialogs().QueueChoice("/daten/bilder/logo.bmp");
  // The 1 asks for the title only; "bmp" becomes the pre-filled name "*.bmp".
  EXPECT_NE(QOpenFile(dst, ".\\bilder\\", "Bitmaps|*.bmp||", 1, "bmp"), 0);
  EXPECT_STREQ(dst, "logo.bmp");  // the title only

  const FileDialogRequest request = LastRequest();
  EXPECT_FALSE(request.save);
  EXPECT_EQ(request.owner, &view());
  EXPECT_EQ(request.initialDir, ".\\bilder");  // the trailing backslash dropped
  EXPECT_EQ(request.fileName, "*.bmp");
  EXPECT_EQ(request.flags, 0x181Cu);
  EXPECT_EQ(request.filterIndex, 1);
  EXPECT_EQ(ParseFileFilter(request.filter).size(), 1u);  // one filter entry
}

TEST_F(ExportsDialogs, OpenFileAnswersTheFullPathUnlessTitleOnly) {
  dialogs().QueueChoice("/daten/a.quo");
  EXPECT_NE(QOpenFile(dst, "", "Formulare|*.quo|", 0, ""), 0);
  EXPECT_STREQ(dst, "/daten/a.quo");
  EXPECT_EQ(LastRequest().fileName, "");  // no default extension: no pre-filled name
}

// The old content shows that the call itself empties dst. The pre-filled "*.txt" does not stay
// behind either, unlike in QSaveFile.
TEST_F(ExportsDialogs, CancelledOpenFileLeavesDstEmpty) {
  std::strcpy(dst, "alt");
  dialogs().QueueCancel();
  EXPECT_EQ(QOpenFile(dst, "", "Alle|*.*|", 0, "txt"), 0);
  EXPECT_STREQ(dst, "");
}

TEST_F(ExportsDialogs, SaveFileAnswersTheChosenPathWithItsFlags) {
  dialogs().QueueChoice("/daten/export.txt");
  EXPECT_NE(QSaveFile(dst, ".\\", "Texte|*.txt|", "txt"), 0);
  EXPECT_STREQ(dst, "/daten/export.txt");
  const FileDialogRequest request = LastRequest();
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.flags, 0x1Au);
  EXPECT_EQ(request.defaultExt, "txt");
  EXPECT_EQ(request.fileName, "*.txt");
  EXPECT_EQ(request.initialDir, ".");
}

// After a cancel dst holds a pattern, not a path, so only the return value 0 tells a caller that
// nothing was chosen.
TEST_F(ExportsDialogs, CancelledSaveFileLeavesThePrefilledName) {
  dialogs().QueueCancel();
  EXPECT_EQ(QSaveFile(dst, "", "Texte|*.txt|", "txt"), 0);
  EXPECT_STREQ(dst, "*.txt");
}

TEST_F(ExportsDialogs, AnOverlongAnswerIsCutToTheBuffer) {
  // 401 characters with the slash; what is kept is one less than the buffer, leaving the last byte
  // for the end mark.
  const std::string longPath = "/" + std::string(400, 'p');
  dialogs().QueueChoice(longPath);
  std::memset(dst, '#', sizeof dst);
  EXPECT_NE(QSaveFile(dst, "", "Alle|*.*|", ""), 0);
  EXPECT_EQ(std::strlen(dst), QFILE_BUFFER_SIZE - 1u);
  EXPECT_EQ(std::string(dst), longPath.substr(0, QFILE_BUFFER_SIZE - 1));
}

}  // namespace

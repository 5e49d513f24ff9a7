// Compiler::Start: from memory, the listing "outerr.asc" only for a failed
// compile with option 1, opened through the desktop opener.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_helpers.h"
#include "platform/headless_platform.h"
#include "platform/program_folder.h"
#include "tests/script/compiler/compile_helpers.h"
#include "tests/support/temp_program_folder.h"

namespace {

// Gives a test its own program folder, a platform built on that folder, and a shell script in
// place of the desktop opener, so that opening the listing leaves a file the test can read.
class CompilerDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempProgramFolder>();
    platform_ = std::make_unique<HeadlessPlatform>(folder_->Path());
    // The opener records the file it was asked to open.
    folder_->WriteFile("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > opened.txt\n");
    // The script is started as a program, which takes the execute bit.
    chmod(folder_->PathOf("opener.sh").c_str(), 0755);
    SetShellOpener(folder_->PathOf("opener.sh").c_str());
  }
  // The platform was built on the folder's path, so it goes before the folder. The opener is set
  // outside the fixture and would stay in force if it were not put back here.
  void TearDown() override {
    SetShellOpener("xdg-open");
    platform_.reset();
    folder_.reset();
  }

  int Start(const std::string& source, std::uint32_t option, std::uint32_t capacity = 100000) {
    // Filled with 'x' so that the buffer holds no zero byte beforehand: a test that reads output_
    // as a C string relies on the compiler to end it.
    output_.assign(capacity, 'x');
    Compiler compiler;
    return compiler.Start(&reporter_, option, source.data(), source.size(), output_.data(), capacity);
  }
  std::string Opened() {
    // The opener may still be running when Start returns, so its file is awaited for up to 300
    // times 10 ms, about 3 seconds. The shell creates the file of a redirection before printf
    // fills it, hence the further 20 ms.
    for (int i = 0; i < 300 && !folder_->Exists("opened.txt"); ++i) usleep(10000);
    usleep(20000);
    return folder_->ReadFile("opened.txt");
  }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TempFolder())) {
      names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives no fixed order, and two lists of the same names have to compare
    // equal.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<TempProgramFolder> folder_;
  std::unique_ptr<HeadlessPlatform> platform_;
  RecordingReporter reporter_;
  std::vector<char> output_;
};

const char* kGood = "void f() { long a = 1; }";
const char* kSyntaxError = "void f() { long a = 1; if (a) a = 2; }";

}  // namespace

TEST_F(CompilerDriverTest, SuccessLogsTheStagesAndLeavesNoListing) {
  folder_->WriteFile("outerr.asc", "old listing");
  ASSERT_EQ(Start(kGood, 1), 1);
  EXPECT_FALSE(folder_->Exists("outerr.asc"));
  EXPECT_TRUE(reporter_.Has(SCRIPT_REPORT_LOG, "Compiler::Start", SCRIPT_LEVEL_INFO));
  EXPECT_TRUE(reporter_.Has(SCRIPT_REPORT_LOG, "Compiler::LibSTART: Calling Lib", SCRIPT_LEVEL_INFO));
  EXPECT_TRUE(reporter_.Has(SCRIPT_REPORT_LOG, "Compiler::End", SCRIPT_LEVEL_INFO));
  EXPECT_EQ(std::string(output_.data()).rfind("VER 20011230   //version control string\n", 0), 0u);
}

TEST_F(CompilerDriverTest, SyntaxErrorFailsAndShowsTheListingWithOption1) {
  ASSERT_EQ(Start(kSyntaxError, 1), 0);
  // The missing else is noticed at the closing brace, the last character, so the listing holds the
  // whole source before the error text.
  EXPECT_EQ(folder_->ReadFile("outerr.asc"), std::string(kSyntaxError) + "\nSyntax error: parse error");
  EXPECT_EQ(Opened(), "outerr.asc");
  EXPECT_TRUE(reporter_.Has(SCRIPT_REPORT_STAGE_FAILED, "Compilerlauf_Fehlgeschlagen", SCRIPT_LEVEL_INFO));
  EXPECT_TRUE(reporter_.Has(SCRIPT_REPORT_LOG, "Syntax error: parse error", SCRIPT_LEVEL_ERROR));
  EXPECT_TRUE(reporter_.Has(SCRIPT_REPORT_LOG, "Compiler::End general compiling phase failure detected",
                            SCRIPT_LEVEL_WARNING));
}

TEST_F(CompilerDriverTest, Option0LeavesNoListingWhateverTheOutcome) {
  folder_->WriteFile("outerr.asc", "old listing");
  EXPECT_EQ(Start(kSyntaxError, 0), 0);
  EXPECT_FALSE(folder_->Exists("outerr.asc"));
  EXPECT_TRUE(reporter_.Has(SCRIPT_REPORT_STAGE_FAILED, "Compilerlauf_Fehlgeschlagen", SCRIPT_LEVEL_INFO));
  EXPECT_EQ(Start(kGood, 0), 1);
  EXPECT_FALSE(folder_->Exists("outerr.asc"));
  // Gives an opener started by mistake time to write its file before the test looks for its
  // absence.
  usleep(50000);
  EXPECT_FALSE(folder_->Exists("opened.txt"));
}

TEST_F(CompilerDriverTest, CompilesFromMemoryWithoutFilesInTheTemporaryFolder) {
  const std::vector<std::string> before = FolderEntries();
  EXPECT_EQ(Start(kGood, 1), 1);
  EXPECT_EQ(Start(kSyntaxError, 0), 0);
  EXPECT_EQ(FolderEntries(), before);
  EXPECT_FALSE(std::filesystem::exists(TempFolder() + "/ToBeParsedMagically.c"));
}

TEST_F(CompilerDriverTest, SourceFillingItsBufferWithoutTerminator) {
  const std::string source = kGood;
  // Copies the characters without the zero byte of the std::string, so a compiler that looked for
  // a terminator would read past the end of the vector.
  std::vector<char> exact(source.begin(), source.end());  // no zero byte
  output_.assign(100000, 0);
  Compiler compiler;
  EXPECT_EQ(compiler.Start(&reporter_, 1, exact.data(), exact.size(), output_.data(), 100000), 1);
  EXPECT_NE(std::string(output_.data()).find("MOV_V2A_S4\n"), std::string::npos);
}

TEST_F(CompilerDriverTest, OverrunFailsWithTheMessageInTheListing) {
  const Compiled fits = CompileText(kGood);
  const auto needed = static_cast<std::uint32_t>(fits.output.size());
  // The output needs `needed` bytes and a zero byte.
  EXPECT_EQ(CompileText(kGood, needed + 1).result, 1);
  // One byte less than the smallest capacity that works: the text would fit, but its closing zero
  // byte would not. Both numbers in the message come out as `needed`.
  const Compiled tight = CompileText(kGood, needed);
  EXPECT_EQ(tight.result, 0);
  EXPECT_NE(tight.listing.find("Compiling Error: Buffer Overun detected ! \nDer Skript-Zwischencode ist zu "
                               "umfangreich. (Max. verf\xfcgbar sind " + std::to_string(needed) +
                               "-Bytes. Ben\xf6tigt werden " + std::to_string(needed) + " Bytes."),
            std::string::npos)
      << tight.listing;
  ASSERT_EQ(Start(kGood, 1, 100), 0);
  EXPECT_NE(folder_->ReadFile("outerr.asc").find("Buffer Overun"), std::string::npos);
  EXPECT_EQ(Opened(), "outerr.asc");
}

TEST_F(CompilerDriverTest, CompileErrorGoesToReporterAndListing) {
  ASSERT_EQ(Start("void f() { x = 1; }", 1), 0);
  EXPECT_TRUE(reporter_.Has(SCRIPT_REPORT_LOG, "unbekannter Bezeichner", SCRIPT_LEVEL_ERROR));
  // Copying stops with the unknown identifier, so the rest of the source is missing. The listing
  // sets the message between line feeds, while the reporter gets it without them.
  EXPECT_EQ(folder_->ReadFile("outerr.asc"), "void f() { x\nunbekannter Bezeichner\n");
}

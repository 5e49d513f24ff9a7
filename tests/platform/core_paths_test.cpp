/*
 * Checks the translation of Windows paths to files on disk. TranslatePath turns backslashes into
 * slashes and matches each part against the existing names, ignoring case and allowing for
 * Windows-1252 or UTF-8 spelling; parts that are not found are kept for new files.
 * TranslateConfinedPath adds checks for paths that must stay below the program folder, and its
 * result starts at that folder whatever the current directory is.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core_temp_folder.h"
#include "platform/headless_platform.h"
#include "platform/program_folder.h"

namespace {

// A program folder with mixed-case names, a UTF-8 folder name and a file
// whose name is stored in Windows-1252 bytes.
class PathsTest : public ::testing::Test {
 protected:
  // Without a second argument the platform also makes the folder current, so the relative results
  // below lead to the files made here.
  PathsTest() : platform_(folder_.Path()) {
    folder_.MakeFolder("formulare");
    folder_.MakeFile("formulare/Antrag.quo");
    folder_.MakeFolder("BMP");
    folder_.MakeFile("BMP/Logo.bmp");
    folder_.MakeFolder("\xC3\x9C" "bersicht");  // "Übersicht" in UTF-8
    folder_.MakeFile("\xC3\x9C" "bersicht/Datei.txt");
    folder_.MakeFile("m\xFCller.txt");  // "müller.txt" in Windows-1252 bytes
    folder_.MakeFile("quoll.ini");
  }

  // Declared before the platform, which needs the path of this folder when it is built.
  CoreTempFolder folder_;
  HeadlessPlatform platform_;
};

TEST_F(PathsTest, WindowsPathsFindTheFilesOnDisk) {
  // Each part is matched on its own: in "FORMULARE\antrag.QUO" the first becomes "formulare" and
  // the second "Antrag.quo". Byte 0xDC is Ü in Windows-1252 and matches C3 9C on disk. Some
  // literals are split because letters such as "b" would otherwise extend the hex escape before
  // them.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {".\\quoll.ini", "quoll.ini"},
      {"./quoll.ini", "quoll.ini"},
      {".\\formulare\\Antrag.quo", "formulare/Antrag.quo"},
      {"FORMULARE\\antrag.QUO", "formulare/Antrag.quo"},
      {"formulare\\\\Antrag.quo", "formulare/Antrag.quo"},
      {"bmp\\LOGO.BMP", "BMP/Logo.bmp"},
      {"bmp\\neu.bmp", "BMP/neu.bmp"},                                    // a new file in an existing folder
      {"\xDC" "bersicht\\datei.TXT", "\xC3\x9C" "bersicht/Datei.txt"},    // Windows-1252 name, UTF-8 on disk
      {"\xFC" "BERSICHT\\Datei.txt", "\xC3\x9C" "bersicht/Datei.txt"},    // and its case ignored
      {"M\xDCLLER.TXT", "m\xFCller.txt"},                                 // a Windows-1252 name on disk
      {"formulare\\M\xFCller.quo", "formulare/M\xC3\xBCller.quo"},         // a new name is spelt in UTF-8
      {"fehlt\\NEU.txt", "fehlt/NEU.txt"},                                // nothing found: as written
      {"fehlt\\..\\quoll.ini", "fehlt/../quoll.ini"},
      {".\\", "."},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(TranslatePath(c.in), c.out);
  }
}

TEST_F(PathsTest, AbsolutePathsAreLookedUpFromTheRoot) {
  // The folder's own slashes and the added backslashes are mixed in one path, and the result stays
  // absolute.
  EXPECT_EQ(TranslatePath(folder_.Path() + "\\FORMULARE\\antrag.quo"), folder_ / "formulare/Antrag.quo");
  EXPECT_EQ(TranslatePath(folder_.Path() + "/bmp/logo.BMP"), folder_ / "BMP/Logo.bmp");
}

TEST_F(PathsTest, NewFileWrittenThroughATranslatedPathLandsInTheExistingFolder) {
  // The folder exists and takes its spelling from disk, while the new file name is kept as given.
  std::string path = TranslatePath("\xDC" "BERSICHT\\Neu.txt");
  // The translated path is relative, so the file lands in the test folder only because that folder
  // is current.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fclose(f);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "\xC3\x9C" "bersicht/Neu.txt"));
  // The file now exists, so the same name in capitals finds "Neu.txt"; before it was written,
  // "NEU.TXT" would have been kept.
  EXPECT_EQ(TranslatePath("\xFC" "bersicht\\NEU.TXT"), "\xC3\x9C" "bersicht/Neu.txt");
}

TEST_F(PathsTest, ConfinedPathsStayBelowTheProgramFolder) {
  // A ".." is refused wherever it stands, and "c:quoll.ini" counts as a drive path even without a
  // backslash. Folders need not exist: "sub/dir/x.txt" passes and is only joined to the program
  // folder.
  const struct {
    const char* in;
    PathCheck check;
    const char* out;  // below the program folder when Ok
  } cases[] = {
      {"bmp\\logo.bmp", PathCheck::Ok, "BMP/Logo.bmp"},
      {".\\formulare\\neu.quo", PathCheck::Ok, "formulare/neu.quo"},
      {"sub/dir/x.txt", PathCheck::Ok, "sub/dir/x.txt"},
      {"", PathCheck::Empty, nullptr},
      {".\\", PathCheck::Empty, nullptr},
      {"..\\quoll.ini", PathCheck::ParentReference, nullptr},
      {"bmp\\..\\..\\etc\\passwd", PathCheck::ParentReference, nullptr},
      {"C:\\autoexec.bat", PathCheck::DriveLetter, nullptr},
      {"c:quoll.ini", PathCheck::DriveLetter, nullptr},
      {"\\windows\\win.ini", PathCheck::Absolute, nullptr},
      {"/etc/passwd", PathCheck::Absolute, nullptr},
      {"\\\\server\\share\\x", PathCheck::Absolute, nullptr},
      {"a\nb", PathCheck::BadCharacter, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // The old content shows that a refusal empties the output, so a caller cannot go on with a
    // leftover path.
    std::string out = "junk";
    EXPECT_EQ(TranslateConfinedPath(c.in, &out), c.check) << PathCheckText(c.check);
    EXPECT_EQ(out, c.out == nullptr ? std::string() : folder_ / c.out);
  }
}

TEST_F(PathsTest, ConfinedPathsIgnoreTheCurrentDirectory) {
  CoreTempFolder elsewhere;
  std::filesystem::current_path(elsewhere.Path());  // the platform's destructor goes back
  std::string out;
  ASSERT_EQ(TranslateConfinedPath("FORMULARE\\Antrag.quo", &out), PathCheck::Ok);
  EXPECT_EQ(out, folder_ / "formulare/Antrag.quo");
}

TEST(PathCheckText, NamesEveryRefusal) {
  // The refusals are listed by hand, so a new value of PathCheck has to be added here to be
  // covered.
  for (PathCheck c : {PathCheck::Empty, PathCheck::Absolute, PathCheck::DriveLetter, PathCheck::ParentReference,
                      PathCheck::BadCharacter}) {
    EXPECT_STRNE(PathCheckText(c), "ok");
  }
}

}  // namespace

// The desktop opener: documents open only as documents inside the program
// folder, web addresses only as http or https; refusals show a message and
// never reach the desktop; xdg-open is started with an argument vector.
#include "platform/desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core_temp_folder.h"
#include "platform/headless_platform.h"

namespace {

// Gives each test its own program folder with two harmless documents, and a headless platform on
// it that records message boxes and desktop calls instead of carrying them out.
class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() : platform_(folder_.Path()) {
    folder_.MakeFolder("doku");
    folder_.MakeFile("doku/Merkblatt.pdf", "%PDF-1.4\n");
    folder_.MakeFile("brief.txt", "Sehr geehrte Damen und Herren,\n");
  }

  // The execute bits are set after writing, so a file can count as a program by its mode alone,
  // whatever its name and content.
  void MakeExecutable(const std::string& name, const std::string& content) {
    folder_.MakeFile(name, content);
    chmod(folder_.PathOf(name).c_str(), 0755);
  }

  // The texts of the message boxes shown so far.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const UiCall& call : platform_.ui.MessageBoxes()) texts.push_back(call.text);
    return texts;
  }

  // Must stay declared before platform_, whose constructor takes its path; it is also destroyed
  // after it.
  CoreTempFolder folder_;
  HeadlessPlatform platform_;
};

TEST_F(DesktopTest, ADocumentInTheProgramFolderReachesTheDesktopAsItsRealPath) {
  // The file on disk is doku/Merkblatt.pdf: backslashes and letter case are resolved against the
  // real names, and the desktop gets the spelling on disk.
  EXPECT_EQ(OpenDocument(&platform_.view, "DOKU\\merkblatt.PDF"), OpenCheck::Ok);
  // A null owner is accepted, and a leading ".\" is allowed where ".." is not.
  EXPECT_EQ(OpenDocument(nullptr, ".\\brief.txt"), OpenCheck::Ok);
  const std::vector<DesktopCall> calls = platform_.desktop.Calls();
  ASSERT_EQ(calls.size(), 2u);
  // The expected root is resolved too, since the temporary folder may itself be reached through a
  // link.
  const std::string root = std::filesystem::canonical(folder_.Path()).string();
  EXPECT_EQ(calls[0].kind, DesktopCall::Kind::File);
  EXPECT_EQ(calls[0].target, root + "/doku/Merkblatt.pdf");
  EXPECT_EQ(calls[0].owner, &platform_.view);
  EXPECT_EQ(calls[1].target, root + "/brief.txt");
  EXPECT_TRUE(Boxes().empty());
}

struct RefusedCase {
  const char* name;
  OpenCheck check;
};

TEST_F(DesktopTest, ProgramsScriptsDesktopEntriesAndNamesOutsideTheFolderAreRefused) {
  MakeExecutable("tool", "\x7F" "ELF\x02\x01\x01");
  MakeExecutable("daten.pdf", "%PDF-1.4\n");  // an execute bit is enough
  folder_.MakeFile("lauf.sh", "echo hallo\n");
  folder_.MakeFile("Start.PY", "print(1)\n");
  folder_.MakeFile("setup.exe", "MZ\x90");
  // These three names have innocent endings and no execute bit; their first bytes (7F ELF, "#!",
  // "MZ") give them away.
  folder_.MakeFile("elf.dat", "\x7F" "ELF\x02");
  folder_.MakeFile("skript.txt", "#!/bin/sh\necho x\n");
  folder_.MakeFile("prog.dat", "MZ\x90\x00");
  folder_.MakeFile("app.desktop", "[Desktop Entry]\nExec=xterm\n");
  // The section header stands on the second line, so looking at the start of the file alone would
  // miss it.
  folder_.MakeFile("verkleidet.txt", "# Hallo\n[Desktop Entry]\nExec=xterm\n");
  // Both links have document names; the verdict has to come from the file they lead to.
  std::filesystem::create_symlink(folder_.PathOf("lauf.sh"), folder_.PathOf("harmlos.pdf"));
  std::filesystem::create_symlink("/etc/passwd", folder_.PathOf("draussen.txt"));

  // Where several reasons apply, the table fixes which one is reported: setup.exe also starts with
  // "MZ", but its ending counts first and gives Script.
  const RefusedCase cases[] = {
      {"tool", OpenCheck::Executable},
      {"daten.pdf", OpenCheck::Executable},
      {"lauf.sh", OpenCheck::Script},
      {"Start.PY", OpenCheck::Script},
      {"setup.exe", OpenCheck::Script},
      {"elf.dat", OpenCheck::Executable},
      {"skript.txt", OpenCheck::Executable},
      {"prog.dat", OpenCheck::Executable},
      {"app.desktop", OpenCheck::DesktopEntry},
      {"verkleidet.txt", OpenCheck::DesktopEntry},
      {"harmlos.pdf", OpenCheck::Script},          // a link to a script
      {"draussen.txt", OpenCheck::OutsideFolder},  // a link out of the tree
      {"C:\\doku\\Merkblatt.pdf", OpenCheck::PathRefused},
      {"doku:Merkblatt.pdf", OpenCheck::PathRefused},
      {"..\\brief.txt", OpenCheck::PathRefused},
      {"doku\\..\\brief.txt", OpenCheck::PathRefused},
      {"\\doku\\Merkblatt.pdf", OpenCheck::PathRefused},
      {"/etc/passwd", OpenCheck::PathRefused},
      {"\\\\server\\share\\a.pdf", OpenCheck::PathRefused},
      {"", OpenCheck::PathRefused},
      {"fehlt.pdf", OpenCheck::Missing},
      {"doku", OpenCheck::NotAFile},
  };
  for (const RefusedCase& c : cases) {
    // Clears the boxes of the previous case, so that exactly one is expected for each name.
    platform_.ui.Clear();
    // Filled beforehand to prove that a refusal empties the output instead of leaving an old path
    // in it.
    std::string file = "stale";
    EXPECT_EQ(CheckDocument(c.name, &file), c.check) << c.name;
    EXPECT_TRUE(file.empty()) << c.name;
    EXPECT_EQ(OpenDocument(&platform_.view, c.name), c.check) << c.name;
    // Both functions have run by now, so a single box shows that CheckDocument only answers and
    // OpenDocument does the telling.
    const std::vector<UiCall> boxes = platform_.ui.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].text, OpenRefusalText(c.check, c.name)) << c.name;
    EXPECT_EQ(boxes[0].caption, OPEN_DOCUMENT_CAPTION);
    EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(boxes[0].owner, &platform_.view);
  }
  // The desktop's record is not cleared in the loop, so this covers all the refused names
  // together.
  EXPECT_TRUE(platform_.desktop.Calls().empty());

  // PathRefused stands for several faults; the optional last argument tells which, and the file
  // output may be null.
  PathCheck path = PathCheck::Ok;
  CheckDocument("C:\\a.pdf", nullptr, &path);
  EXPECT_EQ(path, PathCheck::DriveLetter);
  CheckDocument("a\\..\\b.pdf", nullptr, &path);
  EXPECT_EQ(path, PathCheck::ParentReference);
}

TEST_F(DesktopTest, RefusalsSayWhyInTheProgramsLanguage) {
  // The texts are Windows-1252. The literal is split after \xF6 because the escape would otherwise
  // swallow the following "ff" as hex digits.
  EXPECT_EQ(OpenRefusalText(OpenCheck::Script, "lauf.sh"),
            "\"lauf.sh\" ist ein Programm und wird aus Sicherheitsgr\xFCnden nicht ge\xF6" "ffnet.");
  EXPECT_EQ(OpenRefusalText(OpenCheck::Missing, "a.pdf"), "Das Dokument \"a.pdf\" wurde nicht gefunden.");
  EXPECT_EQ(OpenRefusalText(OpenCheck::Ok, "a.pdf"), "");
  // Of the 300 characters the first 100 are shown, followed by three dots.
  const std::string long_name(300, 'x');  // a long name is shown cut
  EXPECT_EQ(OpenRefusalText(OpenCheck::Missing, long_name),
            "Das Dokument \"" + std::string(100, 'x') + "...\" wurde nicht gefunden.");
}

TEST_F(DesktopTest, ProgramNamesAreKnownByTheirEndingInEitherCase) {
  for (const char* name : {"a.sh", "A.SH", "x.Jar", "dir\\setup.exe", "run.AppImage", "b.desktop", "c.bat"}) {
    EXPECT_TRUE(IsProgramName(name)) << name;
  }
  // Only the part after the last dot of the file name counts, and as a whole: "shtml" is not "sh",
  // "archiv.tar.gz" is judged by "gz", and a folder name has no say.
  for (const char* name : {"a.pdf", "sh", "bericht.shtml", "archiv.tar.gz", "x.", "bash\\doc.txt"}) {
    EXPECT_FALSE(IsProgramName(name)) << name;
  }
}

struct AddressCase {
  const char* address;
  OpenCheck check;
  const char* url;  // handed on (UTF-8)
};

TEST_F(DesktopTest, WebAddressesOpenOnlyAsHttpOrHttps) {
  const AddressCase cases[] = {
      {"http://example.org/", OpenCheck::Ok, "http://example.org/"},
      {"HTTPS://Example.org/a?b=c#d", OpenCheck::Ok, "HTTPS://Example.org/a?b=c#d"},
      {"  https://example.org/  ", OpenCheck::Ok, "https://example.org/"},
      {"https://example.org/M\xFCller", OpenCheck::Ok, "https://example.org/M\xC3\xBCller"},
      {"file:///etc/passwd", OpenCheck::NotWebAddress, ""},
      {"ftp://example.org/", OpenCheck::NotWebAddress, ""},
      {"javascript:alert(1)", OpenCheck::NotWebAddress, ""},
      {"mailto:a@example.org", OpenCheck::NotWebAddress, ""},
      {"example.org", OpenCheck::NotWebAddress, ""},
      {"http:example.org", OpenCheck::NotWebAddress, ""},
      {"http://", OpenCheck::NotWebAddress, ""},
      {"http:///etc/passwd", OpenCheck::NotWebAddress, ""},
      {"https://example.org/\nX", OpenCheck::NotWebAddress, ""},
      {"", OpenCheck::NotWebAddress, ""},
  };
  for (const AddressCase& c : cases) {
    std::string url = "stale";
    EXPECT_EQ(CheckWebAddress(c.address, &url), c.check) << c.address;
    EXPECT_EQ(url, c.url) << c.address;
  }

  EXPECT_EQ(OpenWebAddress(&platform_.view, "https://example.org/"), OpenCheck::Ok);
  EXPECT_EQ(OpenWebAddress(&platform_.view, "file:///etc/passwd"), OpenCheck::NotWebAddress);
  const std::vector<DesktopCall> calls = platform_.desktop.Calls();
  // Two addresses were tried: the accepted one left a desktop call and no box, the refused one a
  // box and no call.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, DesktopCall::Kind::Url);
  EXPECT_EQ(calls[0].target, "https://example.org/");
  const std::vector<UiCall> boxes = platform_.ui.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, OPEN_WEB_CAPTION);
  EXPECT_EQ(boxes[0].text, OpenRefusalText(OpenCheck::NotWebAddress, "file:///etc/passwd"));
}

TEST_F(DesktopTest, TheRecorderAnswersFromItsScriptAndAFailureIsReported) {
  // A queued answer serves one call only; after it the default applies, which is success until
  // SetDefaultAnswer changes it.
  platform_.desktop.QueueAnswer(false);
  EXPECT_EQ(OpenDocument(nullptr, "brief.txt"), OpenCheck::Failed);
  EXPECT_EQ(OpenDocument(nullptr, "brief.txt"), OpenCheck::Ok);  // the default again
  platform_.desktop.SetDefaultAnswer(false);
  EXPECT_EQ(OpenWebAddress(nullptr, "http://example.org"), OpenCheck::Failed);
  const std::vector<DesktopCall> calls = platform_.desktop.Calls();
  // Failed attempts are recorded as well, which gives three calls but only two boxes.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_FALSE(calls[0].answer);
  EXPECT_TRUE(calls[1].answer);
  EXPECT_FALSE(calls[2].answer);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{OpenRefusalText(OpenCheck::Failed, "brief.txt"),
                                               OpenRefusalText(OpenCheck::Failed, "http://example.org")}));
}

TEST_F(DesktopTest, HeadlessPlatformPutsThePreviousDesktopBack) {
  Desktop* before = &CurrentDesktop();
  {
    CoreTempFolder other;
    // The inner platform installs its own desktop on construction and its destructor puts the
    // outer one back, so nested platforms must end in reverse order.
    HeadlessPlatform inner(other.Path(), false);
    EXPECT_EQ(&CurrentDesktop(), &inner.desktop);
  }
  EXPECT_EQ(&CurrentDesktop(), before);
  EXPECT_EQ(before, &platform_.desktop);
}

// Waits until the file exists with content, or about five seconds.
std::string WaitForFile(const std::string& path) {
  // The opener runs as a separate process, so its output is polled: 500 tries of 10 ms. On a
  // timeout the empty result makes the caller's comparison fail.
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!text.str().empty() && text.str().back() == '\n') return text.str();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

TEST_F(DesktopTest, SpawnDesktopStartsTheOpenerWithOneArgumentAndNoShell) {
  // The opener writes its arguments, one per line, and their count.
  const std::string out = folder_.PathOf("args.txt");
  // The script writes to a temporary name and renames it when done, so the waiting test cannot
  // read a half-written file.
  MakeExecutable("opener", "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" + out +
                               ".tmp'\nmv '" + out + ".tmp' '" + out + "'\n");
  // A shell would split this name at the blank and the semicolon and run the part in $( ); as one
  // plain argument it arrives unchanged with a count of 1.
  folder_.MakeFile("a b;$(touch pwned)'.txt", "Text\n");
  SpawnDesktop desktop(folder_.PathOf("opener"));
  SetDesktop(&desktop);
  EXPECT_EQ(OpenDocument(nullptr, "a b;$(touch pwned)'.txt"), OpenCheck::Ok);
  // The recorder goes back in before the local desktop is destroyed.
  SetDesktop(&platform_.desktop);
  const std::string root = std::filesystem::canonical(folder_.Path()).string();
  EXPECT_EQ(WaitForFile(out), "1\n" + root + "/a b;$(touch pwned)'.txt\n");
  EXPECT_FALSE(std::filesystem::exists(folder_.PathOf("pwned")));

  // An opener that cannot be started must come back as false, and so must an empty opener name;
  // OpenDocument and OpenWebAddress turn such an answer into Failed.
  SpawnDesktop missing(folder_.PathOf("no-such-opener"));
  EXPECT_FALSE(missing.OpenUrl(nullptr, "https://example.org/"));
  SpawnDesktop none("");
  EXPECT_FALSE(none.OpenFile(nullptr, root + "/brief.txt"));
}

}  // namespace

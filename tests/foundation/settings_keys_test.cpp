/*
 * Checks the table of known settings against a second, hand-written list of names, kinds and
 * defaults. KeyCases feeds three tests: one compares the table itself, one reads each key with no
 * settings file, and one reads each key from a generated quoll.ini. ReadAsItsKind and Expected
 * turn both sides into text, so one comparison serves all kinds. The remaining tests cover the
 * number ranges of numbered keys and the one key that is bound to a section.
 */
#include "foundation/settings_keys.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation_fixture.h"

namespace {

using SettingsKeysTest = FoundationTest;

// Every key of the table with its reader and default, written out here so
// that a wrong default in the table shows.
struct KeyCase {
  const IniKey* key;
  // 0 marks a key without a number; otherwise the number is appended to the name, as in AGENT with
  // 3 giving AGENT3.
  int number;
  const char* name;
  IniKind kind;
  std::int32_t intDefault;
  // Set for the Text rows and null for the others; Expected relies on this, as a string cannot be
  // built from null.
  const char* textDefault;
  const char* valueInFile;  // written to the file ...
  std::int32_t intRead;     // ... and read back as this (Int, YesNo, SectionInt)
};

// A key added to the table needs a row here too, or the count check fails. The values to be read
// differ from the defaults, so a reader that ignored the file would be noticed.
const std::vector<KeyCase>& KeyCases() {
  static const std::vector<KeyCase> cases = {
      {&INI_TRACE, 0, "TRACE", IniKind::Int, 0, nullptr, "3", 3},
      {&INI_MAXOBJECTS, 0, "MAXOBJECTS", IniKind::Int, 100000, nullptr, "20000", 20000},
      {&INI_SCRIPT, 0, "SCRIPT", IniKind::Int, 1, nullptr, "0", 0},
      {&INI_SCRIPTLOG, 0, "SCRIPTLOG", IniKind::Int, 0, nullptr, "1", 1},
      {&INI_SCRIPTDEBUG, 0, "SCRIPTDEBUG", IniKind::Int, 0, nullptr, "2", 2},
      {&INI_SCRIPTFILE, 0, "SCRIPTFILE", IniKind::Text, 0, "Script.c", "my.c", 0},
      {&INI_AGENT, 1, "AGENT1", IniKind::Text, 0, "", "agent1.so", 0},
      {&INI_AGENT, 3, "AGENT3", IniKind::Text, 0, "", "agent3.so", 0},
      {&INI_MENUCMD, 1, "MENUCMD1", IniKind::Text, 0, "", "Eins@9001@25", 0},
      {&INI_MENUCMD, 5, "MENUCMD5", IniKind::Text, 0, "", "F\xfcnf@9001@25", 0},
      {&INI_INSTITUTE, 0, "INSTITUTE", IniKind::Text, 0, "[unknownn institution or private]", "Amt", 0},
      {&INI_STARTFORM, 0, "STARTFORM", IniKind::Text, 0, "", ".\\formulare\\a.quo", 0},
      {&INI_DROPSHUTDOWNLOG, 0, "DROPSHUTDOWNLOG", IniKind::YesNo, 0, nullptr, "ja", 1},
      {&INI_NOSPLASH, 0, "NOSPLASH", IniKind::YesNo, 0, nullptr, "Y", 1},
      {&INI_IGNOREAGE, 0, "IGNOREAGE", IniKind::YesNo, 0, nullptr, "1", 1},
      {&INI_UPDATE_REQUEST_OFFSET, 0, "UPDATE_REQUEST_OFFSET", IniKind::Int, 12960000, nullptr, "60", 60},
      {&INI_DROPCONTAINER, 0, "DROPCONTAINER", IniKind::YesNo, 0, nullptr, "oui", 1},
      {&INI_DROPCARRIER, 0, "DROPCARRIER", IniKind::YesNo, 0, nullptr, "yes", 1},
      {&INI_KTSVERIFY, 0, "KTSVERIFY", IniKind::YesNo, 0, nullptr, "JA", 1},
      {&INI_LOADINFO, 0, "LOADINFO", IniKind::YesNo, 1, nullptr, "no", 0},
      {&INI_KTMIDEBUG, 0, "KTMIDEBUG", IniKind::YesNo, 0, nullptr, "YES", 1},
      {&INI_TPIPPORT, 0, "TPIPPORT", IniKind::Int, 10444, nullptr, "10500", 10500},
      {&INI_NEVERDEACTIVATEKERNEL, 0, "NEVERDEACTIVATEKERNEL", IniKind::Int, 0, nullptr, "1", 1},
      {&INI_AUTOGLOBALIN, 0, "AUTOGLOBALIN", IniKind::Int, 0, nullptr, "1", 1},
      {&INI_ZOOMFACTOR, 0, "ZOOMFACTOR", IniKind::Int, 100, nullptr, "150", 150},
      {&INI_TREEMODE, 0, "TREEMODE", IniKind::Int, 2, nullptr, "0", 0},
      {&INI_PAGELIST_WIDTH, 0, "PAGELIST_WIDTH", IniKind::Int, 50, nullptr, "80", 80},
      {&INI_PZOOM, 0, "PZOOM", IniKind::SectionInt, 100, nullptr, "90", 90},
      {&INI_KEYDISK, 0, "KEYDISK", IniKind::Text, 0, "a", "/media/schluessel", 0},
  };
  return cases;
}

// Picks the reader by the kind written in the row, not by the one in the table. Int and SectionInt
// share the default branch because ReadIniInt serves both.
std::string ReadAsItsKind(const KeyCase& c) {
  switch (c.kind) {
    case IniKind::Text: {
      char text[INI_TEXT_SIZE];
      ReadIniText(text, *c.key, c.number);
      return text;
    }
    case IniKind::YesNo:
      return std::to_string(ReadIniBool(*c.key, c.number));
    default:
      return std::to_string(ReadIniInt(*c.key, c.number));
  }
}

std::string Expected(const KeyCase& c, bool fromFile) {
  if (c.kind == IniKind::Text) return fromFile ? c.valueInFile : c.textDefault;
  return std::to_string(fromFile ? c.intRead : c.intDefault);
}

TEST_F(SettingsKeysTest, TheTableHoldsEveryKeyWithItsReaderAndDefault) {
  std::vector<const IniKey*> listed(INI_KEYS, INI_KEYS + INI_KEY_COUNT);
  for (const KeyCase& c : KeyCases()) {
    SCOPED_TRACE(c.name);
    char name[INI_KEY_MAX + 1];
    ASSERT_EQ(IniKeyName(name, sizeof name, *c.key, c.number), 1);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(c.key->kind, c.kind);
    // Compares addresses, so the key must be the very object listed in the table, not an equal
    // copy.
    EXPECT_NE(std::find(listed.begin(), listed.end(), c.key), listed.end());
  }
  // Together with the lookup above this works in both directions: each row is in the table, and a
  // table entry without a row makes the numbers differ.
  EXPECT_EQ(INI_KEY_COUNT, KeyCases().size() - 2);  // AGENT and MENUCMD stand twice above
}

TEST_F(SettingsKeysTest, EveryKeyReadsItsDefaultWithoutASettingsFile) {
  for (const KeyCase& c : KeyCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAsItsKind(c), Expected(c, false));
  }
}

TEST_F(SettingsKeysTest, EveryKeyIsReadFromTheSettingsFileByItsKind) {
  std::string ini = "; every setting\r\n";
  for (const KeyCase& c : KeyCases()) {
    // A SectionInt key counts only inside its section, so its line is left out here and added
    // below [CONFIG] after the loop.
    if (c.kind != IniKind::SectionInt) ini += std::string(c.name) + "=" + c.valueInFile + "\r\n";
  }
  ini += "[CONFIG]\r\nPZOOM=90\r\n";
  WriteFile("quoll.ini", ini);
  for (const KeyCase& c : KeyCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAsItsKind(c), Expected(c, true));
  }
}

TEST_F(SettingsKeysTest, NumberedKeysTakeOnlyTheirNumbers) {
  // The file holds lines for the refused numbers, so a reader that built the name anyway would
  // return "a" or "b" and be caught.
  WriteFile("quoll.ini", "AGENT0=a\r\nAGENT4=b\r\nAGENT=c\r\n");
  char name[INI_KEY_MAX + 1] = "x";
  EXPECT_EQ(IniKeyName(name, sizeof name, INI_AGENT, 0), 0);
  // The buffer held "x" before the call: a refused number also clears the name.
  EXPECT_STREQ(name, "");
  EXPECT_EQ(IniKeyName(name, sizeof name, INI_AGENT, 4), 0);
  EXPECT_EQ(IniKeyName(name, sizeof name, INI_TPIPPORT, 1), 0);  // no number for a plain key
  char text[INI_TEXT_SIZE] = "x";
  // AGENT4=b is in the file, yet number 4 is out of range, so the default "" is returned.
  ReadIniText(text, INI_AGENT, 4);
  EXPECT_STREQ(text, "");
  // Reading a Text key as a number gives 0 and does not touch the file's value.
  EXPECT_EQ(ReadIniInt(INI_SCRIPTFILE), 0);  // read by the wrong kind
}

// An empty PZOOM falls back to the default 100 here, whereas GetIniInt reads an empty value as 0.
TEST_F(SettingsKeysTest, ThePrintZoomIsReadFromItsSectionOnly) {
  struct ProfileCase {
    const char* what;
    std::string ini;
    std::int32_t zoom;
  };
  const ProfileCase cases[] = {
      {"the section's line", "[CONFIG]\r\nPZOOM=80\r\n", 80},
      {"no section: the default", "PZOOM=80\r\n", 100},
      {"another section: the default", "[OTHER]\r\nPZOOM=80\r\n[CONFIG]\r\nX=1\r\n", 100},
      {"section and key in any case, blanks around them", " [ config ] \r\n pzoom = 75 \r\n", 75},
      {"an empty value: the default", "[CONFIG]\r\nPZOOM=\r\n", 100},
      {"the first of two lines", "[CONFIG]\r\nPZOOM=60\r\nPZOOM=70\r\n", 60},
      {"beside flat settings", "TRACE=1\r\n[CONFIG]\r\nPZOOM=120\r\nTPIPPORT=1\r\n", 120},
      {"no file: the default", "", 100},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The file of the previous case must go first, as the case with empty contents stands for no
    // file at all.
    std::remove("quoll.ini");
    if (!c.ini.empty()) WriteFile("quoll.ini", c.ini);
    EXPECT_EQ(ReadIniInt(INI_PZOOM), c.zoom);
  }
  // The flat readers see the section's lines as ordinary settings.
  WriteFile("quoll.ini", "[CONFIG]\r\nPZOOM=90\r\n");
  // GetIniInt skips no sections, so a line under [CONFIG] answers for the plain key of the same
  // name. The reverse does not hold: a PZOOM line outside the section leaves ReadIniInt at 100.
  EXPECT_EQ(GetIniInt("PZOOM", 0), 90);
}

}  // namespace

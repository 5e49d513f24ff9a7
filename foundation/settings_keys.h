#pragma once
// Every setting the program reads or writes in ".\quoll.ini": its key, how
// it is read and its default. Every place that reads a setting reads it
// through this table, so that all readers of a key agree on its default.
//
//   if (ReadIniBool(INI_KTMIDEBUG)) ...
//   const std::int32_t port = ReadIniInt(INI_TPIPPORT);        // 10444 when missing
//   char caption[INI_TEXT_SIZE];
//   ReadIniText(caption, INI_MENUCMD, 3);                       // "MENUCMD3"
//
// Writers name the key with its table entry too: SetIniInt(INI_ZOOMFACTOR.name, zoom).
#include <cstddef>
#include <cstdint>

#include "foundation/settings.h"

enum class IniKind {
  Int,         // GetIniInt
  Text,        // GetIniString
  YesNo,       // GetIniBool
  SectionInt,  // GetProfileInt from the entry's section
};

struct IniKey {
  const char* name;          // the key; a numbered key's name holds one "%d"
  IniKind kind;
  std::int32_t intDefault;   // Int, YesNo and SectionInt
  const char* textDefault;   // Text
  const char* section;       // SectionInt only
  int firstNumber;           // numbered keys: the numbers firstNumber..lastNumber;
  int lastNumber;            // 0 and 0 for a key of its own
};

constexpr IniKey IniInt(const char* name, std::int32_t value) {
  return {name, IniKind::Int, value, nullptr, nullptr, 0, 0};
}
constexpr IniKey IniText(const char* name, const char* value, int first = 0, int last = 0) {
  return {name, IniKind::Text, 0, value, nullptr, first, last};
}
constexpr IniKey IniYesNo(const char* name, int value) {
  return {name, IniKind::YesNo, value, nullptr, nullptr, 0, 0};
}

// Trace points append to "ctlog.asc" while non-zero; read at every point.
inline constexpr IniKey INI_TRACE = IniInt("TRACE", 0);
// The size of the object table (the kernel raises values below 10000).
inline constexpr IniKey INI_MAXOBJECTS = IniInt("MAXOBJECTS", 100000);
// 1 run script entries, 0 never, any other value ask the user.
inline constexpr IniKey INI_SCRIPT = IniInt("SCRIPT", 1);
// Non-zero: trace the engine's log reports; the compiler writes its listing.
inline constexpr IniKey INI_SCRIPTLOG = IniInt("SCRIPTLOG", 0);
// Non-zero: trace the script debugger texts.
inline constexpr IniKey INI_SCRIPTDEBUG = IniInt("SCRIPTDEBUG", 0);
// File for exporting and importing the form's script.
inline constexpr IniKey INI_SCRIPTFILE = IniText("SCRIPTFILE", "Script.c");
// AGENT1..AGENT3: the agent libraries (empty: no agent in that slot).
inline constexpr IniKey INI_AGENT = IniText("AGENT%d", "", 1, 3);
// MENUCMD1..MENUCMD5: caption and command string of the Edit menu's options.
inline constexpr IniKey INI_MENUCMD = IniText("MENUCMD%d", "", 1, 5);
// Sender institution written into every carrier.
inline constexpr IniKey INI_INSTITUTE = IniText("INSTITUTE", "[unknownn institution or private]");
// Form file opened at start.
inline constexpr IniKey INI_STARTFORM = IniText("STARTFORM", "");
// Dump the log ring at exit.
inline constexpr IniKey INI_DROPSHUTDOWNLOG = IniYesNo("DROPSHUTDOWNLOG", 0);
// No splash window.
inline constexpr IniKey INI_NOSPLASH = IniYesNo("NOSPLASH", 0);
// Never show the update reminder.
inline constexpr IniKey INI_IGNOREAGE = IniYesNo("IGNOREAGE", 0);
// Seconds after the build time from which the update reminder shows (150 days).
inline constexpr IniKey INI_UPDATE_REQUEST_OFFSET = IniInt("UPDATE_REQUEST_OFFSET", 12960000);
// Also write the container to "container.hbzteu".
inline constexpr IniKey INI_DROPCONTAINER = IniYesNo("DROPCONTAINER", 0);
// Also write the carrier to "carrier.hbzteu".
inline constexpr IniKey INI_DROPCARRIER = IniYesNo("DROPCARRIER", 0);
// The folder that stands for the key diskette of the signature with a key
// file ("HbzCertPrivate<number>.hbzteu"); relative names are taken below
// the program folder.
inline constexpr IniKey INI_KEYDISK = IniText("KEYDISK", "a");
// After opening a form, show its side file ".ktsinfo".
inline constexpr IniKey INI_KTSVERIFY = IniYesNo("KTSVERIFY", 0);
// Show the processing hints after opening a form.
inline constexpr IniKey INI_LOADINFO = IniYesNo("LOADINFO", 1);
// Transmissions write their exchanges to debug log files.
inline constexpr IniKey INI_KTMIDEBUG = IniYesNo("KTMIDEBUG", 0);
// TCP port of the record protocol.
inline constexpr IniKey INI_TPIPPORT = IniInt("TPIPPORT", 10444);
// The view never deactivates the kernel.
inline constexpr IniKey INI_NEVERDEACTIVATEKERNEL = IniInt("NEVERDEACTIVATEKERNEL", 0);
// Automatic input of global data into a loaded form.
inline constexpr IniKey INI_AUTOGLOBALIN = IniInt("AUTOGLOBALIN", 0);
// Zoom in percent at start; start-up writes the value read back at once.
inline constexpr IniKey INI_ZOOMFACTOR = IniInt("ZOOMFACTOR", 100);
// 0 form view only, 1 form tree, 2 page list.
inline constexpr IniKey INI_TREEMODE = IniInt("TREEMODE", 2);
// Width of the left pane.
inline constexpr IniKey INI_PAGELIST_WIDTH = IniInt("PAGELIST_WIDTH", 50);
// Print zoom in percent, read by the profile reader from the section "CONFIG".
inline constexpr IniKey INI_PZOOM = {"PZOOM", IniKind::SectionInt, 100, nullptr, "CONFIG", 0, 0};

// The whole table, in the order above.
extern const IniKey* const INI_KEYS[];
extern const std::size_t INI_KEY_COUNT;

// The key's name in destination: the name itself, or for a numbered key the
// name with the number (which must lie in firstNumber..lastNumber). 0 with
// an empty destination when the number does not fit the key; else 1.
int IniKeyName(char* destination, std::size_t capacity, const IniKey& key, int number = 0);

// The setting from ".\quoll.ini", its default when missing (as the kind's
// reader gives it). An Int or SectionInt key for ReadIniInt, a YesNo key for
// ReadIniBool, a Text key for ReadIniText (cut to capacity - 1); a key of
// another kind, or a number that does not fit the key, reads as 0 / "".
std::int32_t ReadIniInt(const IniKey& key, int number = 0);
int ReadIniBool(const IniKey& key, int number = 0);
void ReadIniText(char* destination, std::size_t capacity, const IniKey& key, int number = 0);
template <std::size_t N>
void ReadIniText(char (&destination)[N], const IniKey& key, int number = 0) {
  ReadIniText(destination, N, key, number);
}

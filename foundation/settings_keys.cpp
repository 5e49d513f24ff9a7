/*
 * Turns a table entry into a value from the settings file. Each reader has IniKeyName build the
 * key text, then passes it with the entry's default to the flat or sectioned reader that the
 * entry's kind calls for. A wrong kind or an unfitting number ends the call before the file is
 * read, giving 0 or an empty text instead of the entry's default.
 */
#include "foundation/settings_keys.h"

#include <cstdio>

const IniKey* const INI_KEYS[] = {
    &INI_TRACE,         &INI_MAXOBJECTS,     &INI_SCRIPT,         &INI_SCRIPTLOG,
    &INI_SCRIPTDEBUG,   &INI_SCRIPTFILE,     &INI_AGENT,          &INI_MENUCMD,
    &INI_INSTITUTE,     &INI_STARTFORM,      &INI_DROPSHUTDOWNLOG, &INI_NOSPLASH,
    &INI_IGNOREAGE,     &INI_UPDATE_REQUEST_OFFSET, &INI_DROPCONTAINER, &INI_DROPCARRIER,
    &INI_KTSVERIFY,     &INI_LOADINFO,       &INI_KTMIDEBUG,      &INI_TPIPPORT,
    &INI_NEVERDEACTIVATEKERNEL, &INI_AUTOGLOBALIN, &INI_ZOOMFACTOR, &INI_TREEMODE,
    &INI_PAGELIST_WIDTH, &INI_PZOOM,   &INI_KEYDISK,
};
const std::size_t INI_KEY_COUNT = sizeof INI_KEYS / sizeof INI_KEYS[0];

int IniKeyName(char* destination, std::size_t capacity, const IniKey& key, int number) {
  if (destination == nullptr || capacity == 0) return 0;
  destination[0] = '\0';
  const bool numbered = key.lastNumber > 0;
  // AGENT%d takes 1 to 3, so 0 and 4 are refused; a key without numbers takes only 0.
  if (numbered ? (number < key.firstNumber || number > key.lastNumber) : number != 0) return 0;
  // Only a numbered name serves as the format; a plain one passes through "%s" as data.
  const int n = numbered ? std::snprintf(destination, capacity, key.name, number)
                         : std::snprintf(destination, capacity, "%s", key.name);
  // snprintf answers the uncut length, so n >= capacity means a cut name, which could match
  // another setting: "AGENT2" needs 7 bytes.
  if (n < 0 || static_cast<std::size_t>(n) >= capacity) {
    destination[0] = '\0';
    return 0;
  }
  return 1;
}

std::int32_t ReadIniInt(const IniKey& key, int number) {
  char name[INI_KEY_MAX + 1];
  if (!IniKeyName(name, sizeof name, key, number)) return 0;
  switch (key.kind) {
    case IniKind::Int:
      return GetIniInt(name, key.intDefault, QUOLL_INI);
    case IniKind::SectionInt:
      return GetProfileInt(key.section, name, key.intDefault, QUOLL_INI);
    default:
      return 0;
  }
}

int ReadIniBool(const IniKey& key, int number) {
  char name[INI_KEY_MAX + 1];
  if (key.kind != IniKind::YesNo || !IniKeyName(name, sizeof name, key, number)) return 0;
  return GetIniBool(name, key.intDefault, QUOLL_INI);
}

void ReadIniText(char* destination, std::size_t capacity, const IniKey& key, int number) {
  if (destination == nullptr || capacity == 0) return;
  destination[0] = '\0';
  char name[INI_KEY_MAX + 1];
  if (key.kind != IniKind::Text || !IniKeyName(name, sizeof name, key, number)) return;
  GetIniString(destination, capacity, name, key.textDefault, QUOLL_INI);
}

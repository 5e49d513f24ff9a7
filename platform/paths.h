#pragma once
// Paths written the Windows way (".\formulare\a.quo", "bmp\LOGO.BMP") as
// forms, settings and scripts carry them, turned into Linux paths.
//
// Names inside the program are Windows-1252; names on disk are usually UTF-8.
// A segment that does not exist as written is looked up in its folder: first
// its UTF-8 spelling, then any entry whose name equals it ignoring case
// (Latin letters with and without accents, "Ä" = "ä"). An entry's name is
// read as UTF-8 when it is valid UTF-8, else as Windows-1252 bytes.
#include <string>
#include <string_view>

// Backslashes become slashes, a leading ".\" (or "./") is dropped, repeated
// separators are folded, and each segment is looked up as above, from the
// current directory for a relative path, from "/" for an absolute one. A
// segment found nowhere, and everything after it, stays as written, except
// that non-ASCII characters are spelt in UTF-8 (so a new file created through
// the answer gets a UTF-8 name; its folder must exist). "" stays "".
// Drive letters are not interpreted.
std::string TranslatePath(std::string_view windowsPath);

// Why a path from form data or a script was refused.
enum class PathCheck {
  Ok,
  Empty,            // no name at all
  Absolute,         // begins with "\" or "/" (also "\\server\share")
  DriveLetter,      // "C:..." or any other ":" in the name
  ParentReference,  // a ".." segment
  BadCharacter,     // a NUL or other control character
};

// A short English description of a refusal, for logs ("absolute path").
const char* PathCheckText(PathCheck check);

// The checked form for names given by form data or scripts: only relative
// names below the program folder are accepted. On Ok, *out := the program
// folder + "/" + the translated name (looked up from the program folder);
// otherwise *out is emptied and nothing on disk is touched.
PathCheck TranslateConfinedPath(std::string_view windowsPath, std::string* out);

// Plain text files for scripts: fopen, fclose, fgets and fputs over streams
// named by handles. A stream opened without "b" is a text stream as the
// scripts' files expect: CR LF reads as LF, and LF is written as CR LF.
#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "foundation/settings.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "script/runtime/runtime_functions.h"
#include "script/runtime/script_files.h"

namespace {

// Lets scripts work with C streams through numbers. OpenScriptFile checks path and mode, opens the
// file and enters it in one table for the whole process, where reading, writing and closing look
// it up by handle. The C library opens each stream in binary mode; RtFgets and RtFputs do the CR
// LF translation themselves for streams marked as text. The table has no lock of its own, so its
// users must take turns.
constexpr char kCall[] = "Aufruf einer Laufzeitfunktion: ";
constexpr char kSettingsFileName[] = "quoll.ini";

// The table owns the stream: whoever removes an entry must also close its file.
struct ScriptStream {
  std::FILE* file = nullptr;
  bool text = true;  // opened without "b"
};

// Handles start at 1 because 0 is the answer for a failed open. The field next is the first number
// to try, not a count of open files.
struct StreamTable {
  std::map<std::int32_t, ScriptStream> streams;
  std::int32_t next = 1;
};

StreamTable& Streams() {
  static StreamTable* table = new StreamTable;  // lives to the end of the process
  return *table;
}

// Null for a handle that is not open. The pointer stays good while other files are opened or
// closed, as map entries do not move, but not after its own entry is erased.
ScriptStream* Find(std::int32_t handle) {
  auto it = Streams().streams.find(handle);
  return it != Streams().streams.end() ? &it->second : nullptr;
}

// "r", "w" or "a", then any of "b", "t" and at most one "+": the modes of the
// C library that scripts use. *writes: the mode may change the file; *text:
// no "b". Any other text (glibc's own letters, ",ccs=") is refused.
bool CheckMode(const char* mode, std::string* cMode, bool* writes, bool* text) {
  // An empty mode fails here on its closing zero, so the loop below may start at the second
  // character.
  if (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a') return false;
  *writes = mode[0] != 'r';
  *text = true;
  // "r+t" gives "r+b" for the C library with writes and text both true; "wb" stays "wb" with text
  // false.
  bool plus = false;
  for (const char* p = mode + 1; *p != '\0'; ++p) {
    // A second "+" fails the middle test and then counts as a character other than "t", so "r++"
    // is refused.
    if (*p == 'b') *text = false;
    else if (*p == '+' && !plus) plus = *writes = true;
    else if (*p != 't') return false;
  }
  *cMode = std::string(1, mode[0]) + (plus ? "+" : "") + "b";
  return true;
}

}  // namespace

// Tests by name and by identity, in the program folder and in the current one, since either check
// alone misses cases the other finds.
bool IsProgramSettingsFile(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code error;
  for (const fs::path& folder : {fs::path(ProgramFolder()), fs::current_path(error)}) {
    // current_path gives an empty path when it fails; that folder is skipped.
    if (folder.empty()) continue;
    // Finds the file by name even if it does not exist yet, when comparing files would fail. Case
    // is ignored, so "QUOLL.INI" matches too.
    if (strcasecmp(target.filename().c_str(), kSettingsFileName) == 0 &&
        fs::equivalent(target.parent_path(), folder, error)) {
      return true;
    }
    // Finds the same file under another name, such as a link. A file that is missing gives false
    // and no exception.
    if (fs::equivalent(target, folder / kSettingsFileName, error)) return true;
  }
  return false;
}


// The first check that fails sets the refusal, and the handle stays 0. The order matters: the mode
// check finds out whether the settings file needs protecting, and fopen comes last because a "w"
// mode empties the file as it opens. Reading the settings file is not refused by that check.
std::int32_t OpenScriptFile(const char* file, const char* mode, ScriptFileRefusal* why) {
  ScriptFileRefusal refusal = ScriptFileRefusal::None;
  std::string path;
  std::string cMode;
  bool writes = false;
  bool text = true;
  std::int32_t handle = 0;
  if (TranslateConfinedPath(file != nullptr ? file : "", &path) != PathCheck::Ok) {
    refusal = ScriptFileRefusal::Path;
  } else if (!CheckMode(mode != nullptr ? mode : "", &cMode, &writes, &text)) {
    refusal = ScriptFileRefusal::Mode;
  } else if (writes && IsProgramSettingsFile(path)) {
    refusal = ScriptFileRefusal::SettingsFile;
  } else if (std::FILE* stream = std::fopen(path.c_str(), cMode.c_str()); stream == nullptr) {
    refusal = ScriptFileRefusal::Open;
  } else {
    StreamTable& table = Streams();
    // After the return to 1, low numbers may still be open and are stepped over. With next at 1
    // and handles 1 and 2 open, this file gets 3 and next becomes 2; the following open then gets
    // 4.
    handle = table.next;
    table.next = table.next < INT32_MAX ? table.next + 1 : 1;  // 2^31 opens before a number comes again
    while (table.streams.count(handle) != 0) ++handle;
    table.streams[handle] = ScriptStream{stream, text};
  }
  if (why != nullptr) *why = refusal;
  return handle;
}

// False means an unknown handle or a failed fclose, for example when buffered data could not be
// written. In both cases the handle is no longer open.
bool CloseScriptFile(std::int32_t handle) {
  auto it = Streams().streams.find(handle);
  if (it == Streams().streams.end()) return false;
  std::FILE* file = it->second.file;
  // Erasing makes the iterator invalid, so the file pointer is taken out first.
  Streams().streams.erase(it);
  return std::fclose(file) == 0;
}

std::size_t OpenScriptFileCount() { return Streams().streams.size(); }

// Leaves next as it is, so the following open does not start again at 1 and reuse a handle a
// script may still hold.
void CloseAllScriptFiles() {
  for (auto& [handle, stream] : Streams().streams) std::fclose(stream.file);
  Streams().streams.clear();
}

std::uint32_t RtFopen(RuntimeContext& call, TextArg& file, TextArg& mode, OutNum& handle) {
  handle.value = OpenScriptFile(file.Get(), mode.Get());
  if (handle.value == 0) {
    TraceRuntimeCall(3, call.reporter, "Die Datei konnte nicht geöffnet werden: fopen('%s','%s',%d);", file.Get(),
                     mode.Get(), 0);
  } else {
    TraceRuntimeCall(1, call.reporter, "%sfopen('%s','%s',%d);", kCall, file.Get(), mode.Get(), handle.value);
  }
  return 0;
}

std::uint32_t RtFclose(RuntimeContext& call, OutNum& handle) {
  // The variable keeps the old number.
  if (CloseScriptFile(handle.value)) {
    TraceRuntimeCall(1, call.reporter, "%sfclose(%d);", kCall, handle.value);
  } else {
    TraceRuntimeCall(3, call.reporter, "Die Datei konnte nicht geschlossen werden: fclose(%d);", handle.value);
  }
  return 0;
}

std::uint32_t RtFgets(RuntimeContext& call, TextArg& dest, NumArg& size, OutNum& handle, OutNum& done) {
  ScriptStream* stream = Find(handle.value);
  // The capacity counts the closing zero: with 10, at most 9 characters are read. The test for
  // more than 1 also keeps capacity - 1 from wrapping round at 0.
  const std::size_t capacity = dest.RoomFor(size.value);
  std::string line;
  if (stream != nullptr && capacity > 1) {
    while (line.size() < capacity - 1) {
      int c = std::getc(stream->file);
      if (c == EOF) break;
      // "a", CR, LF is read as two characters. A CR before anything else is kept, and the
      // character after it goes back to the stream for the next read.
      if (c == '\r' && stream->text) {
        const int next = std::getc(stream->file);
        if (next == '\n') c = '\n';
        else if (next != EOF) std::ungetc(next, stream->file);
      }
      line.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
  }
  // An empty line in the file still holds its LF and counts as read. Nothing read means end of
  // file, a read error, an unknown handle or no room, and dest is then left alone.
  done.value = line.empty() ? 0 : 1;
  if (done.value == 1) {
    dest.Assign(line, capacity);
    TraceRuntimeCall(1, call.reporter, "%sfgets(%s,%d,%d,%d);", kCall, dest.Get(), size.value, handle.value,
                     done.value);
  } else {
    TraceRuntimeCall(3, call.reporter, "Die Zeichenkette konnte nicht aus der Datei gelesen werden: fgets(%s,%d,%d,%d);",
                     dest.Get(), size.value, handle.value, 0);
  }
  return static_cast<std::uint32_t>(done.value);
}

std::uint32_t RtFputs(RuntimeContext& call, TextArg& text, OutNum& handle, OutNum& result) {
  ScriptStream* stream = Find(handle.value);
  // Set before the lookup result is used, so an unknown handle ends in the refusal below.
  result.value = -1;
  if (stream != nullptr) {
    std::string bytes(text.Get(), text.Length());
    const std::size_t characters = bytes.size();
    if (stream->text) {
      std::string translated;
      for (const char c : bytes) {
        // "a", LF, "b" is written as four bytes, while the script is told 3.
        if (c == '\n') translated.push_back('\r');
        translated.push_back(c);
      }
      bytes.swap(translated);
    }
    // An empty text succeeds with 0 characters. Success means the stream took the bytes; an error
    // in writing its buffer out may show only at fclose.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stream->file) == bytes.size();
    // The answer counts the script's characters, not the CR added before LF.
    result.value = written ? static_cast<std::int32_t>(std::min<std::size_t>(characters, INT32_MAX)) : -1;
  }
  if (result.value == -1) {
    TraceRuntimeCall(3, call.reporter, "Die Zeichenkette konnte nicht in die Datei geschrieben werden: fputs(%s,%d,%d);",
                     text.Get(), handle.value, -1);
  } else {
    TraceRuntimeCall(1, call.reporter, "%sfputs(%s,%d,%d);", kCall, text.Get(), handle.value, result.value);
  }
  // A failure is returned as 4294967295, the unsigned form of -1.
  return static_cast<std::uint32_t>(result.value);
}

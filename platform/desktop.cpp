/*
 * Decides whether a document or a web address may be opened, and passes it to the current desktop
 * if so. OpenDocument and OpenWebAddress run the matching check, call the desktop only on Ok, and
 * show a message box for every other result, which they also return. The desktop is a process-wide
 * service: SpawnDesktop starts an opener program, while RecordingDesktop only notes the calls and
 * is used until SetDesktop installs another. The checks hand out a resolved path or a UTF-8
 * address, and that result is what gets opened.
 */
#include "platform/desktop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/cp1252.h"
#include "platform/program_folder.h"
#include "platform/user_interface.h"

extern char** environ;

const char* const OPEN_DOCUMENT_CAPTION = "Dokument öffnen";
const char* const OPEN_WEB_CAPTION = "Webadresse öffnen";

namespace {

constexpr std::size_t kShownNameMax = 100;
constexpr std::size_t kSniffSize = 512;  // bytes read from a document's start

// Compares byte by byte in Windows-1252, so the result does not depend on the process's locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Cp1252ToLower(static_cast<unsigned char>(a[i])) != Cp1252ToLower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The part after the last '/' or '\'.
std::string_view LastSegment(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The ending after the last dot of the last segment: "a.b\c" has none, because the dot belongs to
// the folder, and "x.tar.gz" has "gz". A name that ends in a dot has an empty ending.
std::string_view Ending(std::string_view name) {
  name = LastSegment(name);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool IsDesktopEntryName(std::string_view name) {
  const std::string_view ending = Ending(name);
  return EqualsIgnoringCase(ending, "desktop") || EqualsIgnoringCase(ending, "kdelnk");
}

// Script, DesktopEntry or Ok for a name.
OpenCheck CheckName(std::string_view name) {
  // Asked first because IsProgramName knows these two endings as well and would report them as
  // Script.
  if (IsDesktopEntryName(name)) return OpenCheck::DesktopEntry;
  if (IsProgramName(name)) return OpenCheck::Script;
  return OpenCheck::Ok;
}

std::string RealPath(const std::string& path, int* error) {
  char buffer[PATH_MAX];
  // Resolves links and ".." and fails if the path does not exist. An empty result therefore means
  // failure, with the reason in error.
  if (realpath(path.c_str(), buffer) == nullptr) {
    *error = errno;
    return {};
  }
  *error = 0;
  return buffer;
}

// Both paths must be resolved ones. The "/" after the folder's name is required, so with "/app"
// the file "/app/a" is inside, but "/app2/a" and "/app" itself are not. The root folder is handled
// apart because it already ends in "/".
bool InsideFolder(const std::string& file, const std::string& folder) {
  if (folder == "/") return file.size() > 1 && file[0] == '/';
  return file.size() > folder.size() + 1 && file.compare(0, folder.size(), folder) == 0 &&
         file[folder.size()] == '/';
}

// What the document's first bytes show: Executable, DesktopEntry, Unreadable or Ok.
OpenCheck SniffContent(const std::string& file) {
  // O_NONBLOCK keeps the open from hanging on a pipe without a writer, O_NOCTTY keeps a terminal
  // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of a started opener.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return OpenCheck::Unreadable;
  char start[kSniffSize];
  std::size_t got = 0;
  // A read may deliver less than asked, so it goes on until 512 bytes or the end of the file; a
  // short or empty file is judged by what it has.
  while (got < sizeof start) {
    const ssize_t n = read(fd, start + got, sizeof start - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return OpenCheck::Unreadable;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  const std::string_view head(start, got);
  // ELF programs, scripts with an interpreter line, and DOS or Windows programs. The ELF literal
  // is split because the hex escape would otherwise take in the "E".
  if (head.starts_with("\x7F" "ELF") || head.starts_with("#!") || head.starts_with("MZ")) {
    return OpenCheck::Executable;
  }
  // Searched for anywhere in the bytes read, since comment lines may stand before the group
  // header.
  if (head.find("[Desktop Entry]") != std::string_view::npos ||
      head.find("[KDE Desktop Entry]") != std::string_view::npos) {
    return OpenCheck::DesktopEntry;
  }
  return OpenCheck::Ok;
}

void ShowRefusal(const ViewWindow* owner, OpenCheck check, std::string_view name, const char* caption) {
  Ui().MessageBox(owner, OpenRefusalText(check, name), caption, MB_OK | MB_ICONSTOP);
}

}  // namespace

const char* OpenCheckText(OpenCheck check) {
  switch (check) {
    case OpenCheck::Ok: return "ok";
    case OpenCheck::PathRefused: return "not a confined path";
    case OpenCheck::OutsideFolder: return "outside the program folder";
    case OpenCheck::Missing: return "no such file";
    case OpenCheck::NotAFile: return "not a regular file";
    case OpenCheck::Unreadable: return "unreadable";
    case OpenCheck::Executable: return "executable";
    case OpenCheck::Script: return "script or program";
    case OpenCheck::DesktopEntry: return "desktop entry";
    case OpenCheck::NotWebAddress: return "not an http or https address";
    case OpenCheck::Failed: return "opener could not be started";
  }
  return "?";
}

// Judges by the ending alone, in any case: "setup.EXE" and "docs\run.sh" are programs, while a
// name without an ending is not.
bool IsProgramName(std::string_view name) {
  static constexpr const char* kEndings[] = {
      "sh",  "bash", "csh",  "tcsh", "ksh",  "zsh",      "fish",     "command",    "py",  "pyc",
      "pyo", "pyw",  "pyz",  "pl",   "pm",   "rb",       "php",      "phar",       "lua", "tcl",
      "js",  "mjs",  "cjs",  "jse",  "jar",  "exe",      "com",      "bat",        "cmd", "msi",
      "vbs", "vbe",  "wsf",  "wsh",  "ps1",  "psm1",     "scr",      "pif",        "cpl", "hta",
      "lnk", "reg",  "appimage", "run", "bin", "deb",   "rpm",      "snap",       "flatpak",
      "flatpakref",  "apk",  "so",   "ko",   "out",      "elf",      "desktop",    "kdelnk",
  };
  const std::string_view ending = Ending(name);
  if (ending.empty()) return false;
  for (const char* known : kEndings) {
    if (EqualsIgnoringCase(ending, known)) return true;
  }
  return false;
}

// Runs from cheap to costly: path form, name, resolved place, file type and mode, resolved name,
// then content. The first failure is the answer. file is cleared at the start and filled only on
// Ok, while path gets the translation result in either case.
OpenCheck CheckDocument(std::string_view windowsPath, std::string* file, PathCheck* path) {
  std::string confined;
  const PathCheck pathCheck = TranslateConfinedPath(windowsPath, &confined);
  if (path != nullptr) *path = pathCheck;
  if (file != nullptr) file->clear();
  if (pathCheck != PathCheck::Ok) return OpenCheck::PathRefused;
  // Done before the disk is touched, so a script name is answered as Script even if no such file
  // exists.
  if (const OpenCheck byName = CheckName(windowsPath); byName != OpenCheck::Ok) return byName;

  int error = 0;
  const std::string resolved = RealPath(confined, &error);
  // A folder that may not be searched gives EACCES and counts as unreadable; other failures count
  // as missing.
  if (resolved.empty()) return error == EACCES ? OpenCheck::Unreadable : OpenCheck::Missing;
  const std::string root = RealPath(ProgramFolder(), &error);
  // The program folder is resolved too, because a link in its own path would otherwise make the
  // comparison fail. A link inside the folder that points out of it is caught here.
  if (root.empty() || !InsideFolder(resolved, root)) return OpenCheck::OutsideFolder;

  struct stat st {};
  if (stat(resolved.c_str(), &st) != 0) return OpenCheck::Missing;
  // Must precede the mode test: folders normally carry execute bits and would be reported as
  // Executable.
  if (!S_ISREG(st.st_mode)) return OpenCheck::NotAFile;
  // One execute bit is enough, whether for owner, group or others.
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return OpenCheck::Executable;
  // A link may give a harmless name to a program.
  if (const OpenCheck byName = CheckName(resolved); byName != OpenCheck::Ok) return byName;
  // Last, since it has to open and read the file; it catches programs with a plain name and no
  // execute bit.
  if (const OpenCheck byContent = SniffContent(resolved); byContent != OpenCheck::Ok) return byContent;

  if (file != nullptr) *file = resolved;
  return OpenCheck::Ok;
}

// Accepts http and https only, in any letter case, with something after the slashes that can begin
// a host. Outer spaces are dropped first. url stays empty unless the answer is Ok.
OpenCheck CheckWebAddress(std::string_view address, std::string* url) {
  if (url != nullptr) url->clear();
  while (!address.empty() && address.front() == ' ') address.remove_prefix(1);
  while (!address.empty() && address.back() == ' ') address.remove_suffix(1);
  for (char c : address) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Line breaks, tabs and NUL are refused anywhere in the address, not only at its ends.
    if (u < 0x20 || u == 0x7F) return OpenCheck::NotWebAddress;
  }
  std::size_t rest = 0;
  if (address.size() > 7 && EqualsIgnoringCase(address.substr(0, 7), "http://")) {
    rest = 7;
  } else if (address.size() > 8 && EqualsIgnoringCase(address.substr(0, 8), "https://")) {
    rest = 8;
  } else {
    return OpenCheck::NotWebAddress;
  }
  const char first = address[rest];
  if (first == '/' || first == '\\' || first == '?' || first == '#' || first == ' ') {
    return OpenCheck::NotWebAddress;  // no host
  }
  // The address is Windows-1252 up to here; the desktop gets UTF-8.
  if (url != nullptr) *url = Cp1252ToUtf8(address);
  return OpenCheck::Ok;
}

std::string OpenRefusalText(OpenCheck check, std::string_view name) {
  const std::size_t nul = name.find('\0');
  // Nothing after a NUL is shown, and the length limit counts from what is left: a name of 120
  // bytes shows its first 100 and "...".
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  std::string shown(name.substr(0, kShownNameMax));
  if (name.size() > kShownNameMax) shown += "...";
  const std::string quoted = "\"" + shown + "\"";
  switch (check) {
    case OpenCheck::Ok: return {};
    case OpenCheck::PathRefused:
    case OpenCheck::OutsideFolder:
      return "Das Dokument " + quoted + " liegt nicht im Programmordner und wird nicht geöffnet.";
    case OpenCheck::Missing: return "Das Dokument " + quoted + " wurde nicht gefunden.";
    case OpenCheck::NotAFile: return quoted + " ist kein Dokument und wird nicht geöffnet.";
    case OpenCheck::Unreadable: return "Das Dokument " + quoted + " kann nicht gelesen werden.";
    case OpenCheck::Executable:
    case OpenCheck::Script:
    case OpenCheck::DesktopEntry:
      return quoted + " ist ein Programm und wird aus Sicherheitsgründen nicht geöffnet.";
    case OpenCheck::NotWebAddress:
      return quoted + " ist keine Webadresse (http oder https) und wird nicht geöffnet.";
    case OpenCheck::Failed: return quoted + " konnte nicht geöffnet werden.";
  }
  return {};
}

OpenCheck OpenDocument(const ViewWindow* owner, std::string_view windowsPath) {
  std::string file;
  OpenCheck check = CheckDocument(windowsPath, &file);
  // Failed arises only here and in OpenWebAddress, when the desktop answers that it could not
  // start; the checks themselves don't return it.
  if (check == OpenCheck::Ok && !CurrentDesktop().OpenFile(owner, file)) check = OpenCheck::Failed;
  if (check != OpenCheck::Ok) ShowRefusal(owner, check, windowsPath, OPEN_DOCUMENT_CAPTION);
  return check;
}

OpenCheck OpenWebAddress(const ViewWindow* owner, std::string_view address) {
  std::string url;
  OpenCheck check = CheckWebAddress(address, &url);
  if (check == OpenCheck::Ok && !CurrentDesktop().OpenUrl(owner, url)) check = OpenCheck::Failed;
  if (check != OpenCheck::Ok) ShowRefusal(owner, check, address, OPEN_WEB_CAPTION);
  return check;
}

// ---- the current desktop

namespace {
std::atomic<Desktop*> current{nullptr};

Desktop& Fallback() {
  static RecordingDesktop* desktop = new RecordingDesktop();  // never destroyed: callable until exit
  return *desktop;
}
}  // namespace

Desktop& CurrentDesktop() {
  Desktop* desktop = current.load(std::memory_order_acquire);
  return desktop != nullptr ? *desktop : Fallback();
}

Desktop* SetDesktop(Desktop* desktop) {
  Desktop* previous = current.exchange(desktop, std::memory_order_acq_rel);
  // A null current pointer is answered as the fallback, so the result can be passed to SetDesktop
  // again to restore it.
  return previous != nullptr ? previous : &Fallback();
}

// ---- SpawnDesktop

SpawnDesktop::SpawnDesktop(std::string program) : program_(std::move(program)) {}

bool SpawnDesktop::OpenFile(const ViewWindow*, const std::string& file) { return Spawn(file); }

bool SpawnDesktop::OpenUrl(const ViewWindow*, const std::string& url) { return Spawn(url); }

// True means the opener was started, not that it showed the document: its exit status is collected
// and ignored. Without a program name nothing is started.
bool SpawnDesktop::Spawn(const std::string& argument) {
  if (program_.empty()) return false;
  // argv needs writable char pointers, so both strings are copied; the copies live until the spawn
  // call has returned.
  std::string program = program_;
  std::string arg = argument;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp looks a bare name up on PATH and runs a path as it is; the
  // argument reaches the program as one word, whatever it holds.
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // The wait runs in a thread of its own so the caller isn't held up while the opener is running.
  // The pid is captured by value because the thread outlives this call, and an interrupted wait is
  // repeated.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();  // collects the opener when it ends, leaving no zombie
  return true;
}

// ---- RecordingDesktop

bool RecordingDesktop::Record(DesktopCall::Kind kind, const ViewWindow* owner, const std::string& target) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Queued answers are used up first, one per call in order; after that the default applies. The
  // answer is logged with the call.
  bool answer = default_;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  calls_.push_back(DesktopCall{kind, target, owner, answer});
  return answer;
}

bool RecordingDesktop::OpenFile(const ViewWindow* owner, const std::string& file) {
  return Record(DesktopCall::Kind::File, owner, file);
}

bool RecordingDesktop::OpenUrl(const ViewWindow* owner, const std::string& url) {
  return Record(DesktopCall::Kind::Url, owner, url);
}

void RecordingDesktop::QueueAnswer(bool started) {
  std::lock_guard<std::mutex> guard(mutex_);
  answers_.push_back(started);
}

void RecordingDesktop::SetDefaultAnswer(bool started) {
  std::lock_guard<std::mutex> guard(mutex_);
  default_ = started;
}

std::vector<DesktopCall> RecordingDesktop::Calls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

// Forgets the calls only; queued answers and the default stay in force.
void RecordingDesktop::Clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.clear();
}

#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "platform/cp1252.h"
#include "platform/program_folder.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0;
}

// Splits at "/" and "\", dropping empty and "." segments.
std::vector<std::string> Segments(std::string_view path) {
  std::vector<std::string> segments;
  std::string current;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!current.empty() && current != ".") segments.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty() && current != ".") segments.push_back(current);
  return segments;
}

// The code points of a name: UTF-8 when it is valid UTF-8, else Windows-1252.
std::u32string CodePoints(std::string_view name) {
  std::u32string out;
  if (Utf8ToCodePoints(name, &out)) return out;
  out.clear();
  for (char c : name) out.push_back(Cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

// A name folded for comparison without regard to case.
std::u32string Folded(std::string_view name) {
  std::u32string points = CodePoints(name);
  for (char32_t& cp : points) {
    int byte = UnicodeToCp1252(cp);
    if (byte >= 0) cp = Cp1252ToUnicode(Cp1252ToLower(static_cast<unsigned char>(byte)));
  }
  return points;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The entry of folder that stands for segment: the segment as written, its
// UTF-8 spelling, or an entry equal to it ignoring case (the smallest such
// name, so that the answer does not depend on the directory's order).
// "" when there is none.
std::string FindEntry(const std::string& folder, const std::string& segment) {
  if (Exists(Join(folder, segment))) return segment;
  if (segment == "..") return "";
  std::string utf8 = Cp1252ToUtf8(segment);
  if (utf8 != segment && Exists(Join(folder, utf8))) return utf8;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return "";
  std::u32string wanted = Folded(segment);
  std::string best;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (Folded(name) == wanted && (best.empty() || name < best)) best = name;
  }
  closedir(dir);
  return best;
}

// Walks the segments from base (an existing folder, "" = current directory).
std::string Resolve(std::string base, const std::vector<std::string>& segments) {
  std::string path = std::move(base);
  bool found = true;
  for (const std::string& segment : segments) {
    std::string name = found ? FindEntry(path, segment) : std::string();
    if (name.empty()) {
      found = false;
      name = segment == ".." ? segment : Cp1252ToUtf8(segment);
    }
    path = Join(path, name);
  }
  return path;
}

}  // namespace

std::string TranslatePath(std::string_view windowsPath) {
  if (windowsPath.empty()) return "";
  bool absolute = windowsPath[0] == '/' || windowsPath[0] == '\\';
  std::string path = Resolve(absolute ? "/" : "", Segments(windowsPath));
  if (path.empty()) return ".";
  return path;
}

const char* PathCheckText(PathCheck check) {
  switch (check) {
    case PathCheck::Ok: return "ok";
    case PathCheck::Empty: return "empty path";
    case PathCheck::Absolute: return "absolute path";
    case PathCheck::DriveLetter: return "drive letter";
    case PathCheck::ParentReference: return "parent folder reference";
    case PathCheck::BadCharacter: return "control character in path";
  }
  return "refused path";
}

PathCheck TranslateConfinedPath(std::string_view windowsPath, std::string* out) {
  out->clear();
  for (char c : windowsPath) {
    if (static_cast<unsigned char>(c) < 0x20) return PathCheck::BadCharacter;
  }
  if (!windowsPath.empty() && (windowsPath[0] == '/' || windowsPath[0] == '\\')) return PathCheck::Absolute;
  if (windowsPath.find(':') != std::string_view::npos) return PathCheck::DriveLetter;
  std::vector<std::string> segments = Segments(windowsPath);
  if (segments.empty()) return PathCheck::Empty;
  for (const std::string& segment : segments) {
    if (segment == "..") return PathCheck::ParentReference;
  }
  *out = Resolve(ProgramFolder(), segments);
  return PathCheck::Ok;
}

/*
 * Finds and remembers the folder the program works from and the folder for temporary files. The
 * program folder is worked out on first demand and cached; the temporary folder is worked out on
 * each call unless one was set. One mutex guards both strings, and the lookup helpers take no
 * lock, so ProgramFolder can run them while holding it.
 */
#include "platform/program_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex folderMutex;
std::string programFolder;  // "" until found or set
std::string tempFolder;     // "" = default

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return WithoutTrailingSlash(path);
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return WithoutTrailingSlash(path);
  return WithoutTrailingSlash(std::string(buffer.data()) + "/" + path);
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string DefaultProgramFolder() {
  const char* home = std::getenv("QUOLL_HOME");
  if (home != nullptr && home[0] != '\0') return Absolute(home);
  std::vector<char> buffer(4096);
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return Absolute(".");
  // readlink adds no NUL, so the length comes from n.
  std::string exe(buffer.data(), static_cast<std::size_t>(n));
  std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return Absolute(".");
  // "/opt/q/quoll" gives "/opt/q"; "/quoll" has its only slash at 0, where substr would give an
  // empty text, so "/" is answered.
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string ProgramFolder() {
  std::lock_guard<std::mutex> guard(folderMutex);
  if (programFolder.empty()) programFolder = DefaultProgramFolder();
  return programFolder;
}

bool ChangeToProgramFolder() { return chdir(ProgramFolder().c_str()) == 0; }

void SetProgramFolder(const std::string& folder) {
  // An empty folder stays empty here, which makes the next ProgramFolder call look the folder up
  // again.
  std::string absolute = Absolute(folder);
  std::lock_guard<std::mutex> guard(folderMutex);
  programFolder = absolute;
}

std::string TempFolder() {
  {
    std::lock_guard<std::mutex> guard(folderMutex);
    if (!tempFolder.empty()) return tempFolder;
  }
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && IsFolder(tmp)) return WithoutTrailingSlash(tmp);
  return "/tmp";
}

std::string SetTempFolder(const std::string& folder) {
  std::string absolute = folder.empty() ? std::string() : Absolute(folder);
  std::lock_guard<std::mutex> guard(folderMutex);
  return std::exchange(tempFolder, absolute);
}

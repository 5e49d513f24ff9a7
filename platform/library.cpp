#include "platform/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <utility>

#include "platform/paths.h"
#include "platform/program_folder.h"

std::string OrdinalSymbolName(int ordinal) { return "QuollOrdinal_" + std::to_string(ordinal); }

namespace {

bool HasFolder(std::string_view name) { return name.find_first_of("/\\") != std::string_view::npos; }

std::string LinkerError(const char* fallback) {
  const char* text = dlerror();
  return text != nullptr ? text : fallback;
}

}  // namespace

Library::~Library() { Free(); }

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      error_(std::move(other.error_)),
      path_(std::move(other.path_)) {}

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    Free();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool Library::Open(const std::string& path, bool program) {
  Free();
  error_.clear();
  path_ = path;
  dlerror();
  handle_ = dlopen(program ? nullptr : path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    error_ = LinkerError("the library could not be loaded");
    return false;
  }
  return true;
}

bool Library::Load(std::string_view name) {
  if (name.empty()) {
    Free();
    error_ = "no library name";
    path_.clear();
    return false;
  }
  if (HasFolder(name)) return Open(TranslatePath(name), false);
  std::string local;
  if (TranslateConfinedPath(name, &local) == PathCheck::Ok && access(local.c_str(), F_OK) == 0) {
    return Open(local, false);
  }
  return Open(std::string(name), false);  // the dynamic linker's search
}

bool Library::LoadFromProgramFolder(std::string_view fileName) {
  std::string path;
  if (fileName.empty() || HasFolder(fileName) || fileName == "." || fileName == ".." ||
      TranslateConfinedPath(fileName, &path) != PathCheck::Ok) {
    Free();
    path_.clear();
    error_ = "a library name from a script must be a plain file name";
    return false;
  }
  return Open(path, false);
}

bool Library::LoadProgram() { return Open("", true); }

void* Library::Find(const char* symbol) {
  if (handle_ == nullptr) {
    error_ = "no library loaded";
    return nullptr;
  }
  dlerror();
  void* address = dlsym(handle_, symbol);
  if (address == nullptr) {
    error_ = LinkerError("the symbol is null");
    return nullptr;
  }
  return address;
}

void* Library::FindOrdinal(int ordinal) { return Find(OrdinalSymbolName(ordinal).c_str()); }

void Library::Free() {
  if (handle_ != nullptr) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

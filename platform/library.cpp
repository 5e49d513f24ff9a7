/*
 * Owns one dynamic library handle and looks up symbols in it. The loading methods settle which
 * file a name means, and names they accept end in Open, which first drops the library held before;
 * a failure leaves no handle and a text in error_. Find needs a loaded library, and ImageBytesAt
 * measures the readable bytes from an address inside it to the end of its segment. Addresses from
 * Find may stop being valid once Free, another load or the destructor closes the handle.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/paths.h"
#include "platform/program_folder.h"

std::string OrdinalSymbolName(int ordinal) { return "QuollOrdinal_" + std::to_string(ordinal); }

namespace {

bool HasFolder(std::string_view name) { return name.find_first_of("/\\") != std::string_view::npos; }

std::string LinkerError(const char* fallback) {
  // dlerror hands out a message once and then forgets it, so it is called a single time. Null
  // means the linker reported nothing, as for a symbol whose value is null.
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
  // Drops any older message, so that LinkerError reports this dlopen. RTLD_NOW makes unresolved
  // symbols fail here and not at a later call.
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
  if (HasFolder(name)) {
    // A relative name means the program folder, not the current directory
    // or the linker's search (which a path cut to a bare name would get).
    const bool absolute = name[0] == '/' || name[0] == '\\';
    return Open(TranslatePath(absolute ? std::string(name) : ProgramFolder() + "/" + std::string(name)),
                false);
  }
  std::string local;
  // A local file that exists settles the matter: when it fails to load, the linker's search is not
  // tried.
  if (TranslateConfinedPath(name, &local) == PathCheck::Ok && access(local.c_str(), F_OK) == 0) {
    return Open(local, false);
  }
  return Open(std::string(name), false);  // the dynamic linker's search
}

bool Library::LoadFromProgramFolder(std::string_view fileName) {
  std::string path;
  // Unlike in Load, no name from here reaches the linker's search. A refused name still drops the
  // library loaded before.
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

namespace {

// The search of ImageBytesAt through the loaded objects' program headers.
struct SegmentSearch {
  const link_map* image;
  std::uintptr_t address;
  std::size_t bytes;
};

int FindSegment(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<SegmentSearch*>(data);
  const link_map* image = search->image;
  if (info->dlpi_addr != image->l_addr || info->dlpi_name == nullptr || image->l_name == nullptr ||
      std::strcmp(info->dlpi_name, image->l_name) != 0) {
    return 0;  // another object: go on
  }
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_R) == 0) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    const std::uintptr_t end = start + segment.p_memsz;
    if (search->address >= start && search->address < end) {
      // With a segment at 0x1000 of 0x200 bytes, address 0x11F0 leaves 0x10 bytes. An address in
      // no readable segment leaves the count at 0.
      search->bytes = end - search->address;
      break;
    }
  }
  return 1;  // this image was the one: stop
}

}  // namespace

std::size_t Library::ImageBytesAt(const void* address) const {
  if (handle_ == nullptr || address == nullptr) return 0;
  link_map* image = nullptr;
  if (dlinfo(handle_, RTLD_DI_LINKMAP, &image) != 0 || image == nullptr) return 0;
  // The object whose image holds the address must be this library itself.
  Dl_info info{};
  link_map* holder = nullptr;
  // An address inside another loaded object answers 0, even when this library depends on that
  // object.
  if (dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 || holder != image) {
    return 0;
  }
  SegmentSearch search{image, reinterpret_cast<std::uintptr_t>(address), 0};
  dl_iterate_phdr(FindSegment, &search);
  return search.bytes;
}

void Library::Free() {
  if (handle_ != nullptr) {
    dlclose(handle_);
    // Makes a repeated Free, such as the destructor's after an explicit one, do nothing.
    handle_ = nullptr;
  }
}

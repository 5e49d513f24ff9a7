// Paths from form data and scripts, translated and confined to the program
// folder. A name that passes must stay below the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/kernel_setup.h"
#include "platform/paths.h"
#include "platform/program_folder.h"

namespace {

// A few entries for the lookups to find, in other spellings than the input's.
bool MakeEntries() {
  std::error_code ignored;
  for (const char* name : {"Formulare/Bmp", "\xc3\x9c" "ber/a b", "daten/.x"}) {
    std::filesystem::create_directories(name, ignored);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  FuzzKernelReset();
  static const bool made = MakeEntries();
  (void)made;
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  (void)TranslatePath(path);
  std::string out;
  const PathCheck check = TranslateConfinedPath(path, &out);
  (void)PathCheckText(check);
  if (check != PathCheck::Ok) {
    if (!out.empty()) std::abort();
    return 0;
  }
  // Below the folder: its name and a slash before, no ".." segment after.
  const std::string folder = ProgramFolder() + "/";
  if (out.compare(0, folder.size(), folder) != 0) std::abort();
  const std::string inside = "/" + out.substr(folder.size()) + "/";
  if (inside.find("/../") != std::string::npos) std::abort();
  return 0;
}

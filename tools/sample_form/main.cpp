// Writes the sample form into a program folder:
//   quoll_sample_form <folder>
// puts musterantrag.quo and hinweise.txt there, and a quoll.ini whose
// STARTFORM names the form unless the folder has a quoll.ini already.
// The form is made by a kernel of its own in a temporary folder with the
// headless platform, so nothing of the target folder is read or changed
// but those files.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "handlers/kernel_handlers.h"
#include "kernel/kernel.h"
#include "objects/object_kinds.h"
#include "platform/headless_platform.h"
#include "tools/sample_form/sample_form.h"

namespace fs = std::filesystem;

namespace {

// A fresh temporary folder, removed with its contents at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "quoll-sample-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string Write(const std::string& folder) {
  ScratchFolder scratch;
  if (scratch.Path().empty()) return "no temporary folder";
  HeadlessPlatform platform(scratch.Path());
  g_shared = KernelShared{};
  QKernelC kernel;
  InstallKernelHandlers(kernel);
  kernel.InitGdi(0, &platform.view);
  kernel.ConstructHandlers();
  RegisterObjectKinds();
  std::string fault = sample_form::WriteSampleForm(kernel, folder);
  if (fault.empty()) fault = sample_form::WriteStartSettings(folder);
  for (const UiCall& call : platform.ui.MessageBoxes()) {
    if (fault.empty()) fault = "the kernel reported: " + call.text;
  }
  kernel.DestructHandlers();
  return fault;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
    return 2;
  }
  std::error_code error;
  const fs::path folder = fs::absolute(argv[1], error);
  if (error || !fs::is_directory(folder, error)) {
    std::fprintf(stderr, "%s: no such folder: %s\n", argv[0], argv[1]);
    return 2;
  }
  const std::string fault = Write(folder.string());
  if (!fault.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[0], fault.c_str());
    return 1;
  }
  return 0;
}

#pragma once
// A fresh folder under the temporary folder, removed with everything in it,
// with short hands for the path tests.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_program_folder.h"

class CoreTempFolder : public TempProgramFolder {
 public:
  std::string operator/(const std::string& name) const { return PathOf(name); }

  void MakeFolder(const std::string& name) const { std::filesystem::create_directories(PathOf(name)); }
  void MakeFile(const std::string& name, const std::string& content = "x") const {
    std::ofstream(PathOf(name), std::ios::binary) << content;
  }
};

// Puts the current directory back at the end of a test.
class CoreCwdGuard {
 public:
  CoreCwdGuard() : saved_(std::filesystem::current_path()) {}
  ~CoreCwdGuard() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
  }

 private:
  std::filesystem::path saved_;
};

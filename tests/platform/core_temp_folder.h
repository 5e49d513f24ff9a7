#pragma once
// A fresh folder under the temporary folder, removed with everything in it.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

class CoreTempFolder {
 public:
  CoreTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quoll-core-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path_ = pattern;
  }
  ~CoreTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void MakeFolder(const std::string& name) const { std::filesystem::create_directories(path_ + "/" + name); }
  void MakeFile(const std::string& name, const std::string& content = "x") const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << content;
  }

 private:
  std::string path_;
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

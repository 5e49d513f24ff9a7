#pragma once
// A fresh temporary program folder made the current directory, with the
// headless platform (recorded message boxes, a manual clock) installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/log.h"
#include "platform/headless_platform.h"
#include "tests/support/temp_program_folder.h"

class FoundationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempProgramFolder>();
    platform_ = std::make_unique<HeadlessPlatform>(folder_->Path());
    StrixLoggerC::Instance().Clear();
  }
  void TearDown() override {
    platform_.reset();
    folder_.reset();
  }

  HeadlessPlatform& platform() { return *platform_; }
  const std::string& folder() const { return folder_->Path(); }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

 private:
  std::unique_ptr<TempProgramFolder> folder_;
  std::unique_ptr<HeadlessPlatform> platform_;
};

#include "tests/support/kernel_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/program_folder.h"

namespace fs = std::filesystem;

TempProgramFolder::TempProgramFolder() {
  std::string pattern = TempFolder() + "/quoll-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempProgramFolder::~TempProgramFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempProgramFolder::PathOf(const std::string& name) const { return path_ + "/" + name; }

bool TempProgramFolder::WriteFile(const std::string& name, const std::string& bytes) const {
  const fs::path path = PathOf(name);
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string TempProgramFolder::ReadFile(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempProgramFolder::Exists(const std::string& name) const { return fs::exists(PathOf(name)); }

KernelFixture::KernelFixture() {
  platform_ = std::make_unique<HeadlessPlatform>(folder_.Path());
  g_shared = KernelShared{};
  kernel_ = std::make_unique<QKernelC>();
}

KernelFixture::~KernelFixture() {
  DestroyKernel();
  platform_.reset();
}

void KernelFixture::DestroyKernel() {
  if (kernel_ && viewStarted_) kernel_->DestructHandlers();
  viewStarted_ = false;
  kernel_.reset();
}

void KernelFixture::RestartKernel(const std::string& iniText) {
  DestroyKernel();
  if (iniText.empty()) {
    std::error_code ignored;
    fs::remove(folder_.PathOf("quoll.ini"), ignored);
  } else {
    folder_.WriteFile("quoll.ini", iniText);
  }
  g_shared = KernelShared{};
  kernel_ = std::make_unique<QKernelC>();
}

void KernelFixture::StartView() {
  kernel_->InitGdi(0, &platform_->view);
  kernel_->ConstructHandlers();
  viewStarted_ = true;
}

std::vector<std::string> KernelFixture::MessageTexts() const {
  std::vector<std::string> texts;
  for (const UiCall& call : platform_->ui.MessageBoxes()) texts.push_back(call.text);
  return texts;
}

std::vector<std::string> KernelFixture::PanicTexts() const {
  std::vector<std::string> texts;
  for (const UiCall& call : platform_->ui.MessageBoxes()) {
    if (call.caption == "QUOLL Panic" || call.caption == "QUOLL hat ein Problem") {
      texts.push_back(call.text);
    }
  }
  return texts;
}

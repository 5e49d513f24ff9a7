/*
 * Builds and tears down one kernel at a time over a temporary folder, and filters the recorded
 * message boxes for the tests' assertions. g_shared is set back to its defaults before a kernel is
 * made, so nothing an earlier kernel left there reaches the next one. The kernel goes before the
 * platform it ran on.
 */
#include "tests/support/kernel_fixture.h"

#include <filesystem>

namespace fs = std::filesystem;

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
  // DestructHandlers is the counterpart of ConstructHandlers in StartView, so a kernel whose view
  // was never started is deleted without it.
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
    // A Panic box is told from the others by its caption alone, English or German.
    if (call.caption == "QUOLL Panic" || call.caption == "QUOLL hat ein Problem") {
      texts.push_back(call.text);
    }
  }
  return texts;
}

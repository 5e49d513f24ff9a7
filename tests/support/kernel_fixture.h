#pragma once
// The shared harness of the kernel-level tests: a fresh temporary program
// folder (removed at the end), the headless platform over it (message-box
// recorder, file-dialog recorder, manual clock, headless view; the folder is
// the current directory) and a QKernelC made in it, optionally after writing
// a quoll.ini.
//
//   class MyTest : public KernelFixture {};
//   TEST_F(MyTest, Something) {
//     RestartKernel("MAXOBJECTS=5000\r\n");   // optional
//     StartView();                             // InitGdi + ConstructHandlers
//     SendCommand(0, H_NMO(), CM_FINDNAME, 0, Word("x"), 0);
//     EXPECT_EQ(PanicTexts().size(), 0u);
//   }
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "tests/support/temp_program_folder.h"

class KernelFixture : public ::testing::Test {
 protected:
  KernelFixture();
  ~KernelFixture() override;

  // Deletes the kernel (after DestructHandlers when the view was started),
  // writes iniText to quoll.ini ("" removes the file) and makes a new kernel.
  void RestartKernel(const std::string& iniText);
  // What the view does when its window is created: InitGdi(0, &view()) and
  // ConstructHandlers(). Tests of the real command and graphics handlers
  // install them first (InstallKernelHandlers(kernel()), then StartView()).
  void StartView();

  QKernelC& kernel() { return *kernel_; }
  HeadlessView& view() { return platform_->view; }
  HeadlessPlatform& platform() { return *platform_; }
  TempProgramFolder& folder() { return folder_; }

  // The texts of every message box shown so far, and of the Panic boxes only.
  std::vector<std::string> MessageTexts() const;
  std::vector<std::string> PanicTexts() const;

 private:
  void DestroyKernel();

  TempProgramFolder folder_;
  std::unique_ptr<HeadlessPlatform> platform_;
  std::unique_ptr<QKernelC> kernel_;
  bool viewStarted_ = false;
};

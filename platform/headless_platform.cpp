/*
 * Swaps recorders in for the process-wide services while an instance lives. The constructor notes
 * each service, folder and current directory it replaces, and the destructor sets them back in
 * reverse order, so nested instances must end innermost first.
 */
#include "platform/headless_platform.h"

#include <unistd.h>

#include <vector>

#include "platform/program_folder.h"

namespace {
std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  // A path that does not fit the 4096 bytes, or another getcwd failure, gives an empty string,
  // which makes the destructor skip its chdir.
  return getcwd(buffer.data(), buffer.size()) != nullptr ? std::string(buffer.data()) : std::string();
}
}  // namespace

HeadlessPlatform::HeadlessPlatform(const std::string& programFolder, bool changeDirectory)
    : previousUi_(SetUi(&ui)),
      previousDialogs_(SetFileDialogs(&fileDialogs)),
      previousClock_(SetClock(&clock)),
      previousPasswords_(SetPasswordPrompt(&passwords)),
      previousInfoBox_(SetInfoBox(&infoBox)),
      previousDesktop_(SetDesktop(&desktop)),
      previousFolder_(ProgramFolder()),
      previousCwd_(CurrentDirectory()) {
  SetProgramFolder(programFolder);
  previousTemp_ = SetTempFolder(programFolder);
  if (changeDirectory) ChangeToProgramFolder();
}

HeadlessPlatform::~HeadlessPlatform() {
  if (!previousCwd_.empty() && chdir(previousCwd_.c_str()) != 0) {
    // The old folder is gone; staying where we are is all that is left.
  }
  SetTempFolder(previousTemp_);
  SetProgramFolder(previousFolder_);
  SetDesktop(previousDesktop_);
  SetInfoBox(previousInfoBox_);
  SetPasswordPrompt(previousPasswords_);
  SetClock(previousClock_);
  SetFileDialogs(previousDialogs_);
  SetUi(previousUi_);
}

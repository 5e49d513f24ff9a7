#pragma once
// The card tests' fixture: a temporary program folder that is also the
// current directory, the simulated terminal library copied into it under
// reader-table names, a scenario written beside it, and readers of the
// transcript and of the log ring. Header-only.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "platform/program_folder.h"
#include "tests/support/temp_program_folder.h"

using CardBytes = std::vector<std::uint8_t>;

// A DER/BER element: tag, length (short or long form), value.
inline CardBytes Tlv(std::uint8_t tag, const CardBytes& value) {
  CardBytes out{tag};
  const std::size_t n = value.size();
  if (n < 0x80) {
    out.push_back(static_cast<std::uint8_t>(n));
  } else if (n < 0x100) {
    out.insert(out.end(), {0x81, static_cast<std::uint8_t>(n)});
  } else {
    out.insert(out.end(), {0x82, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  }
  out.insert(out.end(), value.begin(), value.end());
  return out;
}
inline CardBytes Cat(std::initializer_list<CardBytes> parts) {
  CardBytes out;
  for (const CardBytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
inline CardBytes TextBytes(const std::string& text) { return CardBytes(text.begin(), text.end()); }
inline std::string Hex(const CardBytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

class CardTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldFolder_ = ProgramFolder();
    SetProgramFolder(folder_.Path());
    oldCwd_ = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    setenv("QUOLL_CT_SIM_SCENARIO", ScenarioPath().c_str(), 1);
    StrixLoggerC::Instance().Clear();
  }
  void TearDown() override {
    unsetenv("QUOLL_CT_SIM_SCENARIO");
    if (chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldCwd_;
    SetProgramFolder(oldFolder_);
  }

  // Copies a build of the simulated terminal into the program folder. The
  // copy is renamed into place: a library still mapped keeps its own file.
  void InstallReader(const std::string& fileName, const char* build = QUOLL_CT_SIM) {
    const std::string temporary = folder_.PathOf(fileName + ".new");
    std::filesystem::copy_file(build, temporary, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(temporary, folder_.PathOf(fileName));
  }
  std::string ScenarioPath() const { return folder_.PathOf("ct_sim.scenario"); }
  void WriteScenario(const std::string& text) { ASSERT_TRUE(folder_.WriteFile("ct_sim.scenario", text)); }

  std::vector<std::string> Transcript() const {
    std::vector<std::string> lines;
    std::istringstream in(folder_.ReadFile("ct_sim.scenario.transcript"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The command bytes of each CT_data call, in hex.
  std::vector<std::string> Commands() const {
    std::vector<std::string> commands;
    for (const std::string& line : Transcript()) {
      const std::size_t at = line.find(" cmd=");
      if (line.rfind("CT_data", 0) != 0 || at == std::string::npos) continue;
      commands.push_back(line.substr(at + 5, line.find(' ', at + 5) - at - 5));
    }
    return commands;
  }
  static std::vector<std::string> LogTexts() {
    std::vector<std::string> texts;
    StrixLoggerC& logger = StrixLoggerC::Instance();
    for (int i = 0; i < logger.Count(); ++i) texts.push_back(logger.EntryAt(i).text);
    return texts;
  }
  static bool Logged(const std::string& text) {
    for (const std::string& entry : LogTexts()) {
      if (entry.find(text) != std::string::npos) return true;
    }
    return false;
  }

  TempProgramFolder folder_;
  std::string oldFolder_;
  std::string oldCwd_;
};

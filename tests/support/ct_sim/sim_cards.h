#pragma once
// The simulated cards behind the terminal: a TCOS 2.0 processor card with
// the files, PIN and signature keys of the Utimaco, Signtrust or Telesec
// procedures, the health-insurance memory card, a scripted card that only
// answers from the scenario's patterns, and no card at all. The terminal's
// own commands (activate, deactivate) are answered here too.
#include <cstdint>
#include <set>
#include <string>

#include "tests/support/ct_sim/sim_scenario.h"

namespace ctsim {

class SimCard {
 public:
  explicit SimCard(const Scenario& scenario);

  // The answer (data and status word) to a command for the terminal
  // (toTerminal) or the card; false when the card cannot be reached at all.
  bool Answer(bool toTerminal, const std::uint8_t* command, std::size_t n, Bytes* answer);

 private:
  bool Terminal(const std::uint8_t* command, std::size_t n, Bytes* answer);
  void Processor(const std::uint8_t* command, std::size_t n, Bytes* answer);
  void Memory(const std::uint8_t* command, std::size_t n, Bytes* answer);
  void ReadBinary(const Bytes& contents, const std::uint8_t* command, std::size_t n,
                  Bytes* answer);
  Bytes Atr() const;
  Bytes Seal(const std::uint8_t* data, std::size_t n) const;
  bool KnownDf(const std::string& path) const;

  const Scenario& scenario_;
  int tries_;
  bool active_ = false;
  bool verified_ = false;
  bool environmentSet_ = false;
  std::string df_ = "MF";
  std::string ef_;
  std::set<std::string> dfs_;
};

}  // namespace ctsim

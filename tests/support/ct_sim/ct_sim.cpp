// The simulated card terminal: a CT-API library (CT_init, CT_data, CT_close)
// whose terminal and card follow a scenario file (sim_scenario.h) and which
// writes a transcript of every call. The scenario is the file named by the
// environment variable QUOLL_CT_SIM_SCENARIO, else "ct_sim.scenario" beside
// the library. It is read at every call; a changed text starts a fresh card
// (PIN attempts, call counts; an open terminal stays open), an unchanged one
// keeps the card's state.
//
// Built twice: with all three functions, and without CT_data (the define
// CT_SIM_WITHOUT_DATA) for a library that a reader search must pass over.
//
// Transcript lines:
//   CT_init ctn=1 pn=2 -> -8
//   CT_close ctn=1 -> 0
//   CT_data ctn=1 dad=0 sad=2 cmd=00A4040C06D27600006601 -> 0 rsp=9000
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/ct_sim/sim_cards.h"
#include "tests/support/ct_sim/sim_scenario.h"

#define CT_SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace ctsim;

constexpr std::int8_t OK = 0, ERR_INVALID = -1, ERR_CT = -8, ERR_TRANS = -10, ERR_MEMORY = -11;

struct Terminal {
  std::string text;  // the scenario as last read
  Scenario scenario;
  std::unique_ptr<SimCard> card;
  bool open = false;
  int initCalls = 0;
  int dataCalls = 0;
  std::string transcript;
};

Terminal& TheTerminal() {
  static Terminal terminal;
  return terminal;
}

std::string ScenarioPath() {
  const char* named = std::getenv("QUOLL_CT_SIM_SCENARIO");
  if (named != nullptr && *named != '\0') return named;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&TheTerminal), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  std::string self = info.dli_fname;
  const std::size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) +
         "/ct_sim.scenario";
}

// Reads the scenario; false when there is none or it does not parse.
bool LoadScenario(Terminal& t) {
  const std::string path = ScenarioPath();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (t.card && text.str() == t.text) return true;
  Scenario scenario;
  std::string error;
  if (!ParseScenario(text.str(), &scenario, &error)) {
    std::fprintf(stderr, "ct_sim: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  t.text = text.str();
  t.scenario = scenario;
  t.card = std::make_unique<SimCard>(t.scenario);
  t.initCalls = t.dataCalls = 0;
  t.transcript = scenario.transcript.empty() ? path + ".transcript" : scenario.transcript;
  return true;
}

void Write(const Terminal& t, const std::string& line) {
  if (t.transcript.empty()) return;
  if (FILE* file = std::fopen(t.transcript.c_str(), "a")) {
    std::fputs((line + "\n").c_str(), file);
    std::fclose(file);
  }
}

}  // namespace

CT_SIM_EXPORT std::int8_t CT_init(std::uint16_t ctn, std::uint16_t pn) {
  Terminal& t = TheTerminal();
  if (!LoadScenario(t)) return ERR_CT;
  const int call = ++t.initCalls;
  std::int8_t result = OK;
  if (const auto fault = t.scenario.initFaults.find(call); fault != t.scenario.initFaults.end()) {
    result = static_cast<std::int8_t>(fault->second);
  } else if (ctn != 1 || t.open) {
    result = ERR_INVALID;
  } else if (pn != t.scenario.port) {
    result = ERR_CT;
  }
  if (result == OK) t.open = true;
  Write(t, "CT_init ctn=" + std::to_string(ctn) + " pn=" + std::to_string(pn) + " -> " +
               std::to_string(result));
  return result;
}

CT_SIM_EXPORT std::int8_t CT_close(std::uint16_t ctn) {
  Terminal& t = TheTerminal();
  LoadScenario(t);
  std::int8_t result = OK;
  if (ctn != 1 || !t.open) result = ERR_INVALID;
  else t.open = false;
  Write(t, "CT_close ctn=" + std::to_string(ctn) + " -> " + std::to_string(result));
  return result;
}

#ifndef CT_SIM_WITHOUT_DATA
CT_SIM_EXPORT std::int8_t CT_data(std::uint16_t ctn, std::uint8_t* dad, std::uint8_t* sad,
                                  std::uint16_t lenc, std::uint8_t* command,
                                  std::uint16_t* lenr, std::uint8_t* response) {
  Terminal& t = TheTerminal();
  LoadScenario(t);
  std::string line = "CT_data ctn=" + std::to_string(ctn) + " dad=" + std::to_string(*dad) +
                     " sad=" + std::to_string(*sad) + " cmd=" + ToHex(command, lenc) + " -> ";
  if (!t.open || ctn != 1 || !t.card) {
    Write(t, line + std::to_string(ERR_INVALID));
    return ERR_INVALID;
  }
  const int call = ++t.dataCalls;
  const bool toTerminal = *dad == 1;
  Bytes answer;
  const auto fault = t.scenario.dataFaults.find(call);
  const CallFault* f = fault != t.scenario.dataFaults.end() ? &fault->second : nullptr;
  if (f != nullptr && f->result) {
    Write(t, line + std::to_string(*f->result));
    return static_cast<std::int8_t>(*f->result);
  }
  if (f != nullptr && f->lenr) {
    *lenr = static_cast<std::uint16_t>(*f->lenr);
    Write(t, line + "0 lenr=" + std::to_string(*f->lenr));
    return OK;
  }
  if (f != nullptr && f->answer) {
    answer = *f->answer;
  } else if (!t.card->Answer(toTerminal, command, lenc, &answer)) {
    Write(t, line + std::to_string(ERR_TRANS));
    return ERR_TRANS;
  }
  if (answer.size() > *lenr) {
    Write(t, line + std::to_string(ERR_MEMORY));
    return ERR_MEMORY;
  }
  std::copy(answer.begin(), answer.end(), response);
  *lenr = static_cast<std::uint16_t>(answer.size());
  *sad = *dad;
  *dad = 2;
  Write(t, line + "0 rsp=" + ToHex(answer.data(), answer.size()));
  return OK;
}
#endif

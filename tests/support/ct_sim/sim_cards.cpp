/*
 * Answers a command in stages: the scenario's patterns are tried first, then the terminal's own
 * commands, then the card model. The modelled cards can be reached only between activation and
 * deactivation, and activation resets the selection and the access state. Processor commands build
 * on one another: the selected directory and file decide what a read returns, and a signature
 * needs an earlier successful PIN check and, on the Utimaco model, the security environment. Model
 * answers are data followed by a two-byte status word, while a pattern's answer goes out exactly
 * as written.
 */
#include "tests/support/ct_sim/sim_cards.h"

#include <algorithm>
#include <cstring>

namespace ctsim {

namespace {

const Bytes ATR_UTIMACO = {0x3B, 0xBA, 0x14, 0x00, 0x81, 0x31, 0x86, 0x5D, 0x00, 0x64,
                           0x05, 0x14, 0x02, 0x02, 0x31, 0x80, 0x90, 0x00, 0x91};
const Bytes ATR_SIGNTRUST = {0x3B, 0xBA, 0x96, 0x00, 0x81, 0x31, 0x86, 0x5D, 0x00, 0x64,
                             0x05, 0x60, 0x02, 0x03, 0x31, 0x80, 0x90, 0x00, 0x66};
const char* SAFEGUARD = "D2760000765554494D41434F";
const char* SIGG = "D27600006601";
constexpr int PIN_BLOCK = 8;
constexpr std::uint8_t PIN_FILLER = 0xFF;
const Bytes SECURITY_ENVIRONMENT = {0x80, 0x01, 0x10, 0x84, 0x01, 0x81};

// Appends, so the data must already be in the answer. The high byte goes first: 0x6A82 becomes 6A
// 82.
void Status(Bytes* answer, std::uint16_t sw) {
  answer->push_back(static_cast<std::uint8_t>(sw >> 8));
  answer->push_back(static_cast<std::uint8_t>(sw));
}

// The command's data field (after a one-byte Lc), empty when there is none.
Bytes DataOf(const std::uint8_t* command, std::size_t n) {
  // A fifth byte with nothing after it is an expected length, not a data length. For
  // 00A4040C06D27600006601, n is 11 and Lc is 6, which gives the last six bytes.
  if (n <= 5) return {};
  const std::size_t lc = command[4];
  // An Lc that reaches past the command counts as no data, so the copy stays inside the buffer.
  if (5 + lc > n) return {};
  return Bytes(command + 5, command + 5 + lc);
}

std::string IdHex(const Bytes& data) { return ToHex(data.data(), data.size()); }

}  // namespace

// The scenario is held by reference and must outlive the card. The attempt counter is copied
// because it changes as PINs are tried.
SimCard::SimCard(const Scenario& scenario) : scenario_(scenario), tries_(scenario.tries) {
  dfs_.insert("MF");
  if (scenario.model == Model::Utimaco) {
    dfs_.insert(SAFEGUARD);
    dfs_.insert(std::string(SAFEGUARD) + "/1100");
    dfs_.insert(std::string(SAFEGUARD) + "/1300");
  } else if (scenario.model == Model::Signtrust || scenario.model == Model::Telesec) {
    dfs_.insert(SIGG);
  }
  // Each leading part of a file's path becomes a selectable directory: D27600006601/1100/4500 adds
  // D27600006601 and D27600006601/1100, but not the file itself.
  for (const auto& [path, contents] : scenario.files) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      dfs_.insert(path.substr(0, slash));
    }
  }
}

Bytes SimCard::Atr() const {
  if (scenario_.atr) return *scenario_.atr;
  switch (scenario_.model) {
    case Model::Signtrust: return ATR_SIGNTRUST;
    // The minimum keeps the range valid when the memory holds fewer than four bytes.
    case Model::Kvk: return Bytes(scenario_.memory.begin(),
                                  scenario_.memory.begin() +
                                      std::min<std::size_t>(4, scenario_.memory.size()));
    default: return ATR_UTIMACO;
  }
}

// The derived seal repeats the data over 128 bytes and XORs in the position, so equal input gives
// an equal seal. With 20 bytes of data, byte 21 is data[1] ^ 21. Empty data gives 0 to 127 and
// avoids a modulo by zero.
Bytes SimCard::Seal(const std::uint8_t* data, std::size_t n) const {
  if (scenario_.seal) return *scenario_.seal;
  Bytes seal(128);
  for (std::size_t i = 0; i < seal.size(); ++i) {
    seal[i] = static_cast<std::uint8_t>((n != 0 ? data[i % n] : 0) ^ i);
  }
  return seal;
}

bool SimCard::KnownDf(const std::string& path) const { return dfs_.count(path) != 0; }

bool SimCard::Answer(bool toTerminal, const std::uint8_t* command, std::size_t n, Bytes* answer) {
  answer->clear();
  // The first match in file order wins and returns before any state changes. A pattern that
  // catches the activation command therefore leaves the card inactive.
  for (const Rule& rule : scenario_.rules) {
    if (rule.toTerminal == toTerminal && Matches(rule, command, n)) {
      *answer = rule.answer;
      return true;
    }
  }
  if (toTerminal) return Terminal(command, n, answer);
  // A scripted card needs no activation; whatever its patterns don't cover gets 6D00.
  if (scenario_.model == Model::Scripted) {
    Status(answer, 0x6D00);
    return true;
  }
  // False means no answer at all, not even a status word; CT_data reports it as a transmission
  // error.
  if (scenario_.model == Model::None || !active_) return false;
  if (scenario_.model == Model::Kvk) Memory(command, n, answer);
  else Processor(command, n, answer);
  return true;
}

bool SimCard::Terminal(const std::uint8_t* command, std::size_t n, Bytes* answer) {
  if (n >= 2 && command[0] == 0x20 && command[1] == 0x10) {  // activate the card
    if (scenario_.model == Model::None || scenario_.model == Model::Scripted) {
      Status(answer, 0x6400);
      return true;
    }
    active_ = true;
    // The attempt counter is left alone here, so a blocked PIN stays blocked after a new
    // activation.
    verified_ = environmentSet_ = false;
    df_ = "MF";
    ef_.clear();
    *answer = Atr();
    Status(answer, scenario_.model == Model::Kvk ? 0x9000 : 0x9001);
    return true;
  }
  if (n >= 2 && command[0] == 0x20 && command[1] == 0x14) {  // deactivate
    active_ = verified_ = false;
    Status(answer, 0x9000);
    return true;
  }
  Status(answer, 0x6D00);
  return true;
}

void SimCard::ReadBinary(const Bytes& contents, const std::uint8_t* command, std::size_t n,
                         Bytes* answer) {
  // The offset has 15 bits, the upper seven from P1: P1 01 and P2 80 give 384.
  const std::size_t offset = ((command[2] & 0x7F) << 8) | command[3];
  std::size_t le = n >= 5 ? command[n - 1] : 256;
  // A zero length byte, like an absent one, asks for 256 bytes.
  if (le == 0) le = 256;
  // An offset equal to the size passes and yields no data with 9000.
  if (offset > contents.size()) {
    Status(answer, 0x6B00);
    return;
  }
  // A read past the end is shortened without a warning status: 300 bytes read from offset 256 with
  // length 0 return 44.
  const std::size_t count = std::min(le, contents.size() - offset);
  answer->assign(contents.begin() + offset, contents.begin() + offset + count);
  Status(answer, 0x9000);
}

void SimCard::Memory(const std::uint8_t* command, std::size_t n, Bytes* answer) {
  if (n >= 4 && command[1] == 0xB0) {
    ReadBinary(scenario_.memory, command, n, answer);
    return;
  }
  Status(answer, 0x6D00);
}

void SimCard::Processor(const std::uint8_t* command, std::size_t n, Bytes* answer) {
  if (n < 4) {
    Status(answer, 0x6700);
    return;
  }
  const std::uint8_t ins = command[1], p1 = command[2], p2 = command[3];
  const Bytes data = DataOf(command, n);
  const bool utimaco = scenario_.model == Model::Utimaco;
  switch (ins) {
    case 0xA4: {  // SELECT
      // P1 picks the kind of selection: 00 the root, 04 a directory by full name from anywhere, 01
      // a directory below the current one, 02 a file in the current one. A failed selection keeps
      // the previous state. Changing directory clears the file, so a file must be selected again
      // before reading.
      if (p1 == 0x00) {
        df_ = "MF";
        ef_.clear();
        Status(answer, 0x9000);
      } else if (p1 == 0x04) {
        const std::string name = IdHex(data);
        if (!KnownDf(name)) return Status(answer, 0x6A82);
        df_ = name;
        ef_.clear();
        Status(answer, 0x9000);
      } else if (p1 == 0x01) {
        const std::string path = df_ + "/" + IdHex(data);
        if (!KnownDf(path)) return Status(answer, 0x6A82);
        df_ = path;
        ef_.clear();
        Status(answer, 0x9000);
      } else if (p1 == 0x02) {
        const std::string path = df_ + "/" + IdHex(data);
        const auto file = scenario_.files.find(path);
        if (file == scenario_.files.end()) return Status(answer, 0x6A82);
        ef_ = path;
        // The template's length 0F covers 15 bytes: two size fields of four bytes each, three for
        // the 82 field and four for the identifier. A 300-byte file gives 01 2C as its size.
        if (p2 == 0x04) {  // with its control parameters
          const std::size_t size = file->second.size();
          const std::uint8_t hi = static_cast<std::uint8_t>(size >> 8);
          const std::uint8_t lo = static_cast<std::uint8_t>(size);
          *answer = {0x62, 0x0F, 0x80, 0x02, hi, lo, 0x81, 0x02, hi, lo,
                     0x82, 0x01, 0x01, 0x83, 0x02, data.size() > 0 ? data[0] : std::uint8_t{0},
                     data.size() > 1 ? data[1] : std::uint8_t{0}};
        }
        Status(answer, 0x9000);
      } else {
        Status(answer, 0x6A86);
      }
      return;
    }
    case 0x20: {  // VERIFY
      if (p2 != (utimaco ? 0x02 : 0x81)) return Status(answer, 0x6A88);
      if (tries_ <= 0) return Status(answer, 0x6983);
      Bytes expected(scenario_.pin.begin(), scenario_.pin.end());
      // The Utimaco PIN is compared as a block of exactly eight bytes: 123456 becomes 31 32 33 34
      // 35 36 FF FF. The other models compare the bare digits.
      if (utimaco) expected.resize(PIN_BLOCK, PIN_FILLER);
      if (data != expected) {
        --tries_;
        // The low digit tells the attempts left: starting from 3, wrong PINs answer 63C2, 63C1 and
        // 63C0, and after that 6983 comes before any comparison.
        return Status(answer, static_cast<std::uint16_t>(0x63C0 | tries_));
      }
      tries_ = scenario_.tries > 0 ? scenario_.tries : 3;
      verified_ = true;
      return Status(answer, 0x9000);
    }
    case 0x22:  // MANAGE SECURITY ENVIRONMENT
      if (data != SECURITY_ENVIRONMENT) return Status(answer, 0x6A80);
      environmentSet_ = true;
      return Status(answer, 0x9000);
    case 0x2A: {  // PERFORM SECURITY OPERATION
      // The PIN check stays in force until deactivation or a new activation, so one VERIFY allows
      // several signatures.
      if (!verified_) return Status(answer, 0x6982);
      const bool crypt = p1 == 0x84 && p2 == 0x80;
      const bool sign = p1 == 0x9E && p2 == 0x9A;
      // Utimaco signs through 84 80 and needs the security environment set first; the other models
      // sign through 9E 9A and don't need it.
      if (utimaco ? !(crypt && environmentSet_) : !sign) return Status(answer, 0x6985);
      *answer = Seal(data.data(), data.size());
      return Status(answer, 0x9000);
    }
    case 0xB0: {  // READ BINARY
      const auto file = scenario_.files.find(ef_);
      if (file == scenario_.files.end()) return Status(answer, 0x6986);
      return ReadBinary(file->second, command, n, answer);
    }
    default:
      return Status(answer, 0x6D00);
  }
}

}  // namespace ctsim

#pragma once
// The simulated card terminal's scenario: which card is in the reader, on
// which port the terminal answers, the card's PIN, files and memory, command
// patterns with their answers, and the faults to inject. Read from a text
// file, one setting a line ('#' starts a comment):
//
//   card utimaco|signtrust|telesec|kvk|scripted|none   the card model (default none)
//   port <1..4>                  the port where CT_init succeeds (default 1)
//   atr <hex>                    the ATR the card gives on activation (default: the model's)
//   pin <text>                   the card's PIN (default 123456)
//   tries <n>                    VERIFY attempts left; 0 = blocked (default 3)
//   seal <hex>                   the seal answered to PSE (default: 128 bytes made from the digest)
//   file <path> <hex>            a file of a processor card; path segments are MF, a DF name
//   text <path> <text>           in hex (selected by name) and 2-byte identifiers in hex
//   memory <hex>                 a memory card's contents (the first 4 bytes are its ATR)
//   answer ct|card <pattern> <hex>   a command pattern and its answer, tried before the
//                                model (hex bytes, ".." any byte, a final "*" any rest)
//   fault call <n> result <code>     the n-th CT_data call (from 1) fails with the CT-API code
//   fault call <n> answer <hex>      the n-th CT_data call answers these bytes
//   fault call <n> lenr <value>      the n-th CT_data call claims this response length
//   fault init <n> result <code>     the n-th CT_init call answers the code
//   transcript <path>            where the transcript goes (default: the scenario path + ".transcript")
//
// Hex values may contain blanks.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ctsim {

using Bytes = std::vector<std::uint8_t>;

enum class Model { None, Utimaco, Signtrust, Telesec, Kvk, Scripted };

struct Rule {
  bool toTerminal = false;    // "ct": destination 1; "card": destination 0
  std::vector<int> pattern;   // byte values, -1 for any byte
  bool anyRest = false;
  Bytes answer;
};

struct CallFault {
  std::optional<int> result;
  std::optional<Bytes> answer;
  std::optional<std::uint32_t> lenr;
};

struct Scenario {
  Model model = Model::None;
  int port = 1;
  std::optional<Bytes> atr;
  std::string pin = "123456";
  int tries = 3;
  std::optional<Bytes> seal;
  std::map<std::string, Bytes> files;  // path -> contents
  Bytes memory;
  std::vector<Rule> rules;
  std::map<int, CallFault> dataFaults;  // by CT_data call number
  std::map<int, int> initFaults;        // by CT_init call number
  std::string transcript;
};

// Parses the text; false with *error set on a line it does not understand.
bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error);

// "3B BA 14" or "3BBA14" -> bytes; false on a bad digit or an odd count.
bool ParseHex(const std::string& text, Bytes* bytes);
std::string ToHex(const std::uint8_t* bytes, std::size_t n);

// Whether the rule's pattern matches the command.
bool Matches(const Rule& rule, const std::uint8_t* command, std::size_t n);

}  // namespace ctsim

/*
 * Reads the scenario text line by line into a Scenario and compares commands with its patterns.
 * Each line's first word selects the setting, and its branch parses the remainder from the same
 * stream, so the order of reads within a branch matters. Parsing stops at the first bad line.
 */
#include "tests/support/ct_sim/sim_scenario.h"

#include <cstdlib>
#include <sstream>

namespace ctsim {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes what earlier reads left on the line. Only leading blanks are dropped; trailing ones stay
// and become part of a text file's contents.
std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  const std::size_t start = rest.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : rest.substr(start);
}

bool ParsePattern(const std::string& text, Rule* rule) {
  std::string t = text;
  // The star is removed before the even-length check. 00A4* becomes the bytes 00 and A4 with any
  // rest, and a lone star matches every command.
  if (!t.empty() && t.back() == '*') {
    rule->anyRest = true;
    t.pop_back();
  }
  if (t.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < t.size(); i += 2) {
    if (t[i] == '.' && t[i + 1] == '.') {
      rule->pattern.push_back(-1);
      continue;
    }
    const int hi = HexDigit(t[i]), lo = HexDigit(t[i + 1]);
    if (hi < 0 || lo < 0) return false;
    rule->pattern.push_back(hi * 16 + lo);
  }
  return true;
}

// Paths are looked up with upper-case hex from ToHex, so a path written in lower case would
// otherwise never be found.
std::string NormalisePath(const std::string& path) {
  std::string out;
  for (char c : path) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return out;
}

}  // namespace

bool ParseHex(const std::string& text, Bytes* bytes) {
  bytes->clear();
  // Holds the first digit of a pair, or -1 between bytes. Blanks don't reset it, so "3 B" is still
  // 3B, and a digit left over at the end makes the parse fail. Empty text succeeds with no bytes.
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r') continue;
    const int d = HexDigit(c);
    if (d < 0) return false;
    if (high < 0) {
      high = d;
    } else {
      bytes->push_back(static_cast<std::uint8_t>(high * 16 + d));
      high = -1;
    }
  }
  return high < 0;
}

std::string ToHex(const std::uint8_t* bytes, std::size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

bool Matches(const Rule& rule, const std::uint8_t* command, std::size_t n) {
  // The length is checked first, so the loop can't read past the command. Without the star, 20..
  // matches 20 12 but not 20 12 00.
  if (n < rule.pattern.size() || (!rule.anyRest && n != rule.pattern.size())) return false;
  for (std::size_t i = 0; i < rule.pattern.size(); ++i) {
    if (rule.pattern[i] >= 0 && rule.pattern[i] != command[i]) return false;
  }
  return true;
}

// On failure the scenario keeps the settings read so far, so a caller should parse into a
// temporary, as LoadScenario does.
bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error) {
  *scenario = Scenario();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::size_t hash = line.find('#');
    // The comment is cut before any value is read, so a text value can't contain '#'.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string key;
    // Blank and comment-only lines are skipped but still counted, which keeps the number in the
    // error message right.
    if (!(in >> key)) continue;
    bool ok = true;
    if (key == "card") {
      std::string model;
      in >> model;
      if (model == "utimaco") scenario->model = Model::Utimaco;
      else if (model == "signtrust") scenario->model = Model::Signtrust;
      else if (model == "telesec") scenario->model = Model::Telesec;
      else if (model == "kvk") scenario->model = Model::Kvk;
      else if (model == "scripted") scenario->model = Model::Scripted;
      else if (model == "none") scenario->model = Model::None;
      else ok = false;
    } else if (key == "port") {
      ok = static_cast<bool>(in >> scenario->port);
    } else if (key == "atr") {
      Bytes atr;
      ok = ParseHex(Rest(in), &atr);
      // Once the line is present the value is set even when it is empty, and an empty value still
      // replaces the model's own ATR.
      scenario->atr = atr;
    } else if (key == "pin") {
      ok = static_cast<bool>(in >> scenario->pin);
    } else if (key == "tries") {
      ok = static_cast<bool>(in >> scenario->tries);
    } else if (key == "seal") {
      Bytes seal;
      ok = ParseHex(Rest(in), &seal);
      scenario->seal = seal;
    } else if (key == "file" || key == "text") {
      std::string path;
      in >> path;
      const std::string rest = Rest(in);
      Bytes contents;
      if (key == "file") ok = ParseHex(rest, &contents);
      else contents.assign(rest.begin(), rest.end());
      // A later line with the same path replaces the earlier contents.
      scenario->files[NormalisePath(path)] = contents;
    } else if (key == "memory") {
      ok = ParseHex(Rest(in), &scenario->memory);
    } else if (key == "answer") {
      Rule rule;
      std::string target, pattern;
      in >> target >> pattern;
      rule.toTerminal = target == "ct";
      ok = (target == "ct" || target == "card") && ParsePattern(pattern, &rule) &&
           ParseHex(Rest(in), &rule.answer);
      // The order of the lines is kept, so a specific pattern must stand before a broader one that
      // also matches.
      scenario->rules.push_back(rule);
    } else if (key == "fault") {
      std::string where, what;
      int n = 0;
      in >> where >> n >> what;
      if (where == "call") {
        // Lines for the same call share one entry. If several kinds are set, CT_data uses the
        // result first, then the length, then the answer.
        CallFault& fault = scenario->dataFaults[n];
        if (what == "result") {
          int code = 0;
          ok = static_cast<bool>(in >> code);
          fault.result = code;
        } else if (what == "answer") {
          Bytes answer;
          ok = ParseHex(Rest(in), &answer);
          fault.answer = answer;
        } else if (what == "lenr") {
          std::uint32_t lenr = 0;
          ok = static_cast<bool>(in >> lenr);
          fault.lenr = lenr;
        } else {
          ok = false;
        }
      } else if (where == "init" && what == "result") {
        int code = 0;
        ok = static_cast<bool>(in >> code);
        scenario->initFaults[n] = code;
      } else {
        ok = false;
      }
    } else if (key == "transcript") {
      // An empty value leaves the default transcript path in force.
      scenario->transcript = Rest(in);
    } else {
      ok = false;
    }
    // The branches only set the flag, so this one check reports a bad value and an unknown word
    // alike.
    if (!ok) {
      *error = "line " + std::to_string(number) + ": " + line;
      return false;
    }
  }
  return true;
}

}  // namespace ctsim

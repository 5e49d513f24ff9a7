#pragma once
// The argument and environment vectors for starting a program with
// posix_spawn: the program and its arguments, and this process's
// environment with the given "NAME=value" entries put in place of (or
// beside) its own entries of those names.
#include <string>
#include <vector>

extern char** environ;

class SpawnVectors {
 public:
  SpawnVectors(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {})
      : words_{program}, env_(environment) {
    words_.insert(words_.end(), args.begin(), args.end());
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const std::string& own : environment) replaced |= entry.rfind(own.substr(0, own.find('=') + 1), 0) == 0;
      if (!replaced) env_.push_back(entry);
    }
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
    for (std::string& entry : env_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
  }
  SpawnVectors(const SpawnVectors&) = delete;
  SpawnVectors& operator=(const SpawnVectors&) = delete;

  char* const* Argv() const { return argv_.data(); }
  char* const* Envp() const { return envp_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<std::string> env_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// An agent for the sample form's start-up test. When the program has loaded
// its start form (CM_PAGELOADED) the agent looks at the form through the
// program's exported functions, as a user would fill it: it reads a few
// objects' kinds and values, types two amounts, clicks the calculator and
// reads the sum; it writes what it saw, one "name=value" line each, to
// "sample_agent.txt" in the current folder (the program folder) and posts
// CM_QUIT, so that the program ends.
#include <cstdio>
#include <string>

#include "kernel/commands.h"
#include "foundation/words.h"

extern "C" {
Word PostCommand(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3);
Word SendNamedCommand(Word sender, const char* name, Word cmd, Word p1, Word p2, Word p3);
int GlobToStr(char* dst, std::uint32_t handle, int free, int max);
}

namespace {

constexpr Word kCommandHandlerAlias = -1;  // PostCommand's alias of H_CMO
constexpr Word kLeftUp = 8;                // the mouse event that makes a calculator compute

std::string Data(Word self, const char* name) {
  const Word handle = SendNamedCommand(self, name, CM_GETDATA, 0, 0, 0);
  char text[256] = {};
  if (handle != 0 && handle != -1) GlobToStr(text, static_cast<std::uint32_t>(handle), 1, sizeof text);
  return text;
}

void Report(Word self) {
  std::string out;
  auto line = [&out](const std::string& name, const std::string& value) { out += name + "=" + value + "\n"; };
  for (const char* name : {"NAME", "ZAHLUNGSART", "LEDIG", "ANREDE", "RECHNER", "WEITER", "HINWEISE", "SYS_SCRIPT",
                           "FORMULARNUMMER"}) {
    line(std::string("kind ") + name, std::to_string(SendNamedCommand(self, name, CM_GETKIND, 0, 0, 0)));
  }
  line("ZAHLUNGSART", Data(self, "ZAHLUNGSART"));
  line("LEDIG", Data(self, "LEDIG"));
  line("ANREDE", Data(self, "ANREDE"));
  line("NAME mandatory", std::to_string(SendNamedCommand(self, "NAME", CM_CHECKMANDATORY, 0, 0, 0)));
  SendNamedCommand(self, "BETRAG1", CM_SETDATA, 0, reinterpret_cast<Word>("1234,5"), 0);
  SendNamedCommand(self, "BETRAG2", CM_SETDATA, 0, reinterpret_cast<Word>("99,5"), 0);
  SendNamedCommand(self, "RECHNER", CM_MOUSE, kLeftUp, 0, 0);
  line("BETRAG1", Data(self, "BETRAG1"));
  line("SUMME", Data(self, "SUMME"));
  if (std::FILE* file = std::fopen("sample_agent.txt", "wb")) {
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) Word QuollOrdinal_1(Word target, Word cmd, Word, Word, Word) {
  if (cmd == CM_PAGELOADED) {
    Report(target);
    PostCommand(target, kCommandHandlerAlias, CM_QUIT, 0, 0, 0);
  }
  return RC_DONE;
}

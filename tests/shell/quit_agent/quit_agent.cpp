// An agent for the program's start-up tests: when the command handler
// constructs it (CM_CONSTRUCT, during start-up) it posts CM_QUIT to the
// command handler, as an agent that ends the program once it has done its
// work at start does. Its calls reach the program's exported PostCommand.
#include "foundation/words.h"

extern "C" Word PostCommand(Word sender, Word target, Word cmd, Word p1, Word p2, Word p3);

namespace {
constexpr Word kConstruct = 1;
constexpr Word kQuit = 16;
constexpr Word kCommandHandlerAlias = -1;  // PostCommand's alias of H_CMO
}  // namespace

extern "C" __attribute__((visibility("default"))) Word QuollOrdinal_1(Word target, Word cmd, Word, Word,
                                                                      Word) {
  if (cmd == kConstruct) PostCommand(target, kCommandHandlerAlias, kQuit, 0, 0, 0);
  return RC_DONE;
}

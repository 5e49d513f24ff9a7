#pragma once
// The words of the command bus and one command made of them. They sit at the
// bottom because the view's interface passes them: sender, target, command,
// three parameters and the answer are pointer-wide so that a parameter can
// carry a pointer during a SendCommand; handles and ids inside them stay
// 32-bit values. The result words are in foundation/words.h.
#include <cstdint>

using Word = std::intptr_t;

// One command: a post-queue entry and what a command string parses into.
struct CommandRec {
  Word sender = 0;
  Word target = 0;
  Word cmd = 0;
  Word p1 = 0;
  Word p2 = 0;
  Word p3 = 0;
};

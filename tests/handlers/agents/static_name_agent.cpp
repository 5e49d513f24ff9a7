// A test agent whose name lies in its own static data, as a real agent's
// name does: its receiver (ordinal 1, "QuollOrdinal_1") answers CM_GETNAME
// with a pointer to a buffer of the library, which StaticNameAgentSetName
// fills (up to 511 characters; "StaticNameAgent" at load). Every other
// command answers RC_DONE.
#include <cstring>

#include "foundation/words.h"

namespace {

constexpr Word kGetName = 106;
char g_name[512] = "StaticNameAgent";

}  // namespace

extern "C" {

__attribute__((visibility("default"))) Word QuollOrdinal_1(Word, Word cmd, Word, Word, Word) {
  return cmd == kGetName ? reinterpret_cast<Word>(g_name) : RC_DONE;
}

__attribute__((visibility("default"))) void StaticNameAgentSetName(const char* name) {
  std::strncpy(g_name, name, sizeof g_name - 1);
  g_name[sizeof g_name - 1] = '\0';
}

}  // extern "C"

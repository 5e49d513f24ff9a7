// The agent libraries: up to three, named by the settings AGENT1 to AGENT3
// (the shell copies them into g_shared.agentLibraryNames at start), loaded
// at CM_CONSTRUCT and unloaded at CM_DESTRUCT. An agent's receiver is its
// library's ordinal 1 (the C symbol "QuollOrdinal_1"); the bus calls it for
// the agent's id and for every broadcast.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/error_report.h"
#include "foundation/text_helpers.h"
#include "kernel/bus.h"
#include "kernel/commands.h"
#include "handlers/command_handler.h"
#include "handlers/handler_support.h"
#include "kernel/kernel.h"

namespace {

// A name with a folder part is loaded as written (through the path
// translation); a plain file name only from the program folder.
bool LoadAgentLibrary(Library& library, const char* name) {
  const bool hasFolder = std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr;
  return hasFolder ? library.Load(name) : library.LoadFromProgramFolder(name);
}

// An agent that does not handle CM_GETNAME answers a result word, as every
// receiver may for a number it does not handle: that is no name to read.
bool IsResultWord(Word answer) {
  for (const Word word : {RC_DONE, RC_HANDLED, RC_IGNORED, RC_UNKNOWN, RC_VETO}) {
    if (answer == word) return true;
  }
  return false;
}

// The name an agent gives in answer to CM_GETNAME, copied into name (at most
// AGENT_NAME_SIZE - 1 characters). The answer is read only when it points
// into the agent library's own loaded image, as a name of its static data
// does, and no further than that image's segment: any other answer (0, a
// result word, a small number, a pointer elsewhere) means the agent has no
// name, and is never read.
void CopyAgentName(const Library& library, Word answer, char (&name)[AGENT_NAME_SIZE]) {
  name[0] = '\0';
  if (answer == 0 || answer == ID_NONE || IsResultWord(answer)) return;
  const char* text = reinterpret_cast<const char*>(answer);
  const std::size_t readable = library.ImageBytesAt(text);
  const std::size_t length = strnlen(text, std::min<std::size_t>(readable, AGENT_NAME_SIZE - 1));
  // A text that runs to the end of the segment before its end mark or the
  // 128th character is no name.
  if (length == readable && length < AGENT_NAME_SIZE - 1) return;
  std::memcpy(name, text, length);
  name[length] = '\0';
}

}  // namespace

Word CommandHandler::Construct() {
  CMO_TRACE("Entering QKernelC::CMORezeptor CM_CONSTRUCT");
  CMO_TRACE("QKernelC::CMORezeptor CM_CONSTRUCT Init Agents");
  for (int slot = 0; slot < AGENT_SLOTS; ++slot) LoadAgent(slot);
  k_.fontList.LoadFile(FONT_LIST_FILE);
  k_.fontList.BuildFonts(static_cast<int>(g_shared.zoom), 1);
  CMO_TRACE("Leaving QKernelC::CMORezeptor CM_CONSTRUCT");
  return RC_DONE;
}

void CommandHandler::LoadAgent(int slot) {
  const char* name = g_shared.agentLibraryNames[slot];
  if (name[0] == '\0') return;

  char text[sizeof TEXT_AGENT_LOADING + 16];
  std::snprintf(text, sizeof text, TEXT_AGENT_LOADING, slot);
  CMO_TRACE(text);

  Library& library = k_.agentModule[slot];
  if (!LoadAgentLibrary(library, name)) {
    Panic(MSG_AGENT_LOAD_FAILED, PANIC_STOP);
    return;
  }
  k_.agentProc[slot] = reinterpret_cast<AgentProc>(library.FindOrdinal(1));
  // Without a receiver the library still counts as loaded (and is unloaded
  // at the end); the commands below then find nobody and answer ID_NONE.
  if (k_.agentProc[slot] == nullptr) Panic(MSG_AGENT_NO_RECEIVER, PANIC_STOP);
  k_.agentLoaded[slot] = 1;

  const Word agent = AgentId(slot);
  SendCommand(H_CMO(), agent, CM_AGENTLOAD, 0, reinterpret_cast<Word>(text), 0);
  SendCommand(H_CMO(), agent, CM_CONSTRUCT, 0, 0, 0);
  const Word answer = SendCommand(H_CMO(), agent, CM_GETNAME, 0, 0, 0);
  CopyAgentName(library, answer, k_.agentNames[slot]);
}

void CommandHandler::UnloadAgents() {
  for (int slot = 0; slot < AGENT_SLOTS; ++slot) {
    if (!k_.agentLoaded[slot]) continue;
    k_.agentProc[slot] = nullptr;
    k_.agentModule[slot].Free();
    k_.agentLoaded[slot] = 0;
  }
}

Word CommandHandler::Destruct() {
  for (int slot = 0; slot < AGENT_SLOTS; ++slot) {
    SendCommand(H_CMO(), AgentId(slot), CM_DESTRUCT, 0, 0, 0);
    k_.agentNames[slot][0] = '\0';
  }
  UnloadAgents();
  for (Word id = 0; id <= k_.highestId; ++id) DestroyObject(k_, H_CMO(), id);
  return RC_DONE;
}

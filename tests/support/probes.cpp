/*
 * Both receivers store the command before they answer, so a reply function that sends further
 * commands to the same receiver finds its own command recorded first and the nested ones after it.
 */
#include "tests/support/probes.h"

Word RecordingHandler::Receive(Word target, Word cmd, Word p1, Word p2, Word p3) {
  SeenCommand command{target, cmd, p1, p2, p3};
  seen.push_back(command);
  return reply ? reply(command) : answer_;
}

Word RecordingObject::Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) {
  SeenCommand command{selfId, cmd, p1, p2, p3};
  seen.push_back(command);
  return reply ? reply(command) : answer_;
}

std::vector<SeenCommand> CommandsOf(const std::vector<SeenCommand>& seen, Word cmd) {
  std::vector<SeenCommand> out;
  for (const SeenCommand& command : seen) {
    if (command.cmd == cmd) out.push_back(command);
  }
  return out;
}

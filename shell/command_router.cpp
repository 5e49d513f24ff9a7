/*
 * Spreads one handler over a range of ids and walks the target chain to enable or run a command.
 * Execute asks IsEnabled first, so a disabled command is refused before a handler is looked up.
 */
#include "shell/command_router.h"

void CommandTarget::OnCommandRange(int first, int last, const std::function<void(int)>& run) {
  // Captured by value, because the stored handler outlives both the loop and the caller's function
  // object.
  for (int id = first; id <= last; ++id) OnCommand(id, [run, id] { run(id); });
}

void CommandTarget::OnUpdateRange(int first, int last, const std::function<bool(int)>& enabled) {
  for (int id = first; id <= last; ++id) OnUpdate(id, [enabled, id] { return enabled(id); });
}

bool CommandRouter::IsEnabled(int id) const {
  // Update handlers of the whole chain come before any command handler, so the view can disable a
  // command that only the document carries out.
  for (const CommandTarget* target : chain_) {
    if (target != nullptr && target->HasUpdate(id)) return target->Enabled(id);
  }
  for (const CommandTarget* target : chain_) {
    if (target != nullptr && target->HasCommand(id)) return true;
  }
  return false;
}

bool CommandRouter::Execute(int id) const {
  if (!IsEnabled(id)) return false;
  for (const CommandTarget* target : chain_) {
    if (target != nullptr && target->HasCommand(id)) {
      target->Run(id);
      return true;
    }
  }
  return false;
}

#pragma once
// Command routing as the class library does it: a command goes to the view,
// then the document, then the frame, then the application; the first of
// them with a handler for it carries it out. Whether a command is enabled is
// asked the same way: the first update handler answers; a command without an
// update handler is enabled when some target handles it, disabled when none
// does. A command that is disabled does nothing, also when it arrives as a
// command (a key, a button, a posted command id), not only from its menu.
#include <functional>
#include <map>
#include <vector>

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  void OnCommand(int id, std::function<void()> run) { commands_[id] = std::move(run); }
  void OnUpdate(int id, std::function<bool()> enabled) { updates_[id] = std::move(enabled); }
  void OnCommandRange(int first, int last, const std::function<void(int)>& run);
  void OnUpdateRange(int first, int last, const std::function<bool(int)>& enabled);

  bool HasCommand(int id) const { return commands_.count(id) != 0; }
  bool HasUpdate(int id) const { return updates_.count(id) != 0; }
  bool Enabled(int id) const { return updates_.at(id)(); }
  void Run(int id) const { commands_.at(id)(); }

 private:
  std::map<int, std::function<void()>> commands_;
  std::map<int, std::function<bool()>> updates_;
};

class CommandRouter {
 public:
  // The targets in routing order; null entries are skipped. The router does
  // not own them.
  void SetChain(std::vector<const CommandTarget*> chain) { chain_ = std::move(chain); }

  bool IsEnabled(int id) const;
  // Carries the command out when it is enabled; true when it ran.
  bool Execute(int id) const;

 private:
  std::vector<const CommandTarget*> chain_;
};

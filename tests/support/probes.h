#pragma once
// Receivers that record what reaches them, for bus-level tests.
#include <functional>
#include <vector>

#include "foundation/words.h"
#include "kernel/form_object.h"
#include "kernel/handler.h"

// One command as a receiver saw it.
struct SeenCommand {
  Word target = 0;
  Word cmd = 0;
  Word p1 = 0, p2 = 0, p3 = 0;
  friend bool operator==(const SeenCommand&, const SeenCommand&) = default;
};

// A system handler that records every command and answers `answer`, or what
// `reply` answers when it is set (which may also send or post further).
class RecordingHandler : public SystemHandler {
 public:
  explicit RecordingHandler(Word answer = RC_DONE) : answer_(answer) {}
  Word Receive(Word target, Word cmd, Word p1, Word p2, Word p3) override;

  std::vector<SeenCommand> seen;
  std::function<Word(const SeenCommand&)> reply;

 private:
  Word answer_;
};

// A form object that records every command and answers `answer` or `reply`.
class RecordingObject : public FormObjectC {
 public:
  explicit RecordingObject(Word answer = RC_DONE) : answer_(answer) {}
  Word Receive(Word selfId, Word cmd, Word p1, Word p2, Word p3) override;

  std::vector<SeenCommand> seen;
  std::function<Word(const SeenCommand&)> reply;

 private:
  Word answer_;
};

// The commands of `seen` with this number.
std::vector<SeenCommand> CommandsOf(const std::vector<SeenCommand>& seen, Word cmd);

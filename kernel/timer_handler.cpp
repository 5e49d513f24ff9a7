#include "kernel/timer_handler.h"

#include <cstddef>

#include "foundation/error_report.h"
#include "kernel/bus.h"
#include "kernel/commands.h"

namespace {

// The six words lie at the offsets of a caller's record of six 32-bit words.
static_assert(offsetof(TimerRec, repeat) == 0 && offsetof(TimerRec, ticks) == 4 &&
              offsetof(TimerRec, remaining) == 8 && offsetof(TimerRec, target) == 12 &&
              offsetof(TimerRec, cmd) == 16 && offsetof(TimerRec, param) == 20);

// Removes the spent timers, keeping the order of the others.
void RemoveSpent(QKernelC& k) {
  int kept = 0;
  for (int i = 0; i < k.timerCount; ++i) {
    if (!k.timers[i].spent) k.timers[kept++] = k.timers[i];
  }
  k.timerCount = kept;
}

class TimerHandler : public SystemHandler {
 public:
  Word Receive(Word, Word cmd, Word p1, Word p2, Word) override {
    QKernelC& k = *g_kernel;
    switch (cmd) {
      case CM_CONSTRUCT:
        k.timerCount = 0;
        k.timerPause = 0;
        return RC_HANDLED;
      case CM_DESTRUCT:
        return RC_HANDLED;
      case CM_ADDTIMER:
        return Add(k, reinterpret_cast<const TimerRec*>(p2));
      case CM_RESET:
        k.timerCount = 0;
        return RC_HANDLED;
      case CM_LOCK:
        k.timerPause = static_cast<std::int32_t>(p1);
        return RC_HANDLED;
      case CM_KILLTIMERS:
        return Kill(k, p1);
      case CM_GETCOUNT:
        return p1 == 1 ? k.timerCount : 0;
      case CM_TICK:
        if (k.timerPause == 0) Count(k);
        return RC_HANDLED;
      default:
        return RC_UNKNOWN;
    }
  }

 private:
  static Word Add(QKernelC& k, const TimerRec* rec) {
    if (rec == nullptr) return 0;
    if (k.timerCount >= TIMER_MAX) {
      Panic("System Timer stack overflow", PANIC_STOP);
      return 0;
    }
    // Only the six words of the record are read: a caller (an agent) may
    // pass a record of exactly those, without the table's spent flag.
    TimerRec& timer = k.timers[k.timerCount++];
    timer.repeat = rec->repeat;
    timer.ticks = rec->ticks;
    timer.remaining = rec->ticks;
    timer.target = rec->target;
    timer.cmd = rec->cmd;
    timer.param = rec->param;
    timer.spent = false;
    return 1;
  }

  // The first timer of the target goes; the later ones move down.
  static Word Kill(QKernelC& k, Word target) {
    for (int i = 0; i < k.timerCount; ++i) {
      if (k.timers[i].target != target) continue;
      for (int j = i + 1; j < k.timerCount; ++j) k.timers[j - 1] = k.timers[j];
      --k.timerCount;
      return 1;
    }
    return 0;
  }

  // One tick for every timer, in table order. A count that was 0 or below
  // before the tick never reaches 0 again, so it is left as it is.
  static void Count(QKernelC& k) {
    bool anySpent = false;
    for (int i = 0; i < k.timerCount; ++i) {
      TimerRec& timer = k.timers[i];
      if (timer.remaining <= 0 || --timer.remaining != 0) continue;
      PostCommand(H_TMO(), timer.target, timer.cmd, timer.param, 0, 0);
      if (timer.repeat == 0) {
        timer.spent = true;
        anySpent = true;
      } else {
        timer.remaining = timer.ticks;
      }
    }
    if (anySpent) RemoveSpent(k);
  }
};

}  // namespace

Word StartTimer(Word objectId, std::int32_t ticks, std::int32_t repeat, std::int32_t cmd,
                std::int32_t param) {
  TimerRec rec;
  rec.repeat = repeat;
  rec.ticks = ticks;
  rec.target = static_cast<std::int32_t>(objectId);
  rec.cmd = cmd;
  rec.param = param;
  return SendCommand(objectId, H_TMO(), CM_ADDTIMER, 0, reinterpret_cast<Word>(&rec), 0);
}

std::unique_ptr<SystemHandler> MakeTimerHandler() { return std::make_unique<TimerHandler>(); }

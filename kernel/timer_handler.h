#pragma once
// H_TMO: up to 40 timers that count the kernel's 50 ms ticks and post a
// command to their owner when they run out.
//
//   CM_CONSTRUCT      timerCount, timerPause := 0                   RC_HANDLED
//   CM_DESTRUCT                                                     RC_HANDLED
//   CM_ADDTIMER  p2   TimerRec* (its six words copied; remaining := ticks)  1, 0 when 40 run
//   CM_RESET          every timer removed                           RC_HANDLED
//   CM_LOCK      p1   timerPause := p1                              RC_HANDLED
//   CM_KILLTIMERS p1  removes the first timer of target p1          1 removed, else 0
//   CM_GETCOUNT  p1   p1 = 1: timerCount, else 0
//   CM_TICK           counts down unless paused                     RC_HANDLED
// Other numbers: RC_UNKNOWN. A timer that reaches 0 posts (sender H_TMO) its
// cmd to its target with p1 = param at that tick, so the owner gets it at the
// next tick's drain; a one-shot timer is then removed, a repeating one reloads.
#include <cstdint>
#include <memory>

#include "foundation/words.h"

class SystemHandler;

inline constexpr int TIMER_MAX = 40;

// A timer: the six words callers fill for CM_ADDTIMER (the handler reads
// only these, so a caller may pass six 32-bit words alone), and the table's
// own mark of a spent one-shot timer (any target, 65535 included, stays a
// target).
struct TimerRec {
  std::int32_t repeat = 0;     // 0 one-shot, otherwise repeating
  std::int32_t ticks = 0;      // reload value, in 50 ms ticks
  std::int32_t remaining = 0;  // ticks left
  std::int32_t target = 0;     // object id
  std::int32_t cmd = 0;        // command to post
  std::int32_t param = 0;      // p1 of that command
  bool spent = false;          // kept by the timer handler
};

// Sends CM_ADDTIMER {repeat, ticks, -, objectId, cmd, param} to H_TMO with the
// object as sender; answers the timer handler's answer (1, or 0 when full).
Word StartTimer(Word objectId, std::int32_t ticks, std::int32_t repeat, std::int32_t cmd,
                std::int32_t param);

// The kernel's timer handler (installed at construction).
std::unique_ptr<SystemHandler> MakeTimerHandler();

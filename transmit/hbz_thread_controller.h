#pragma once
// Starts one worker thread and joins it, with a bound on the wait: a worker
// that does not end in time (a name look-up cannot be interrupted) is left
// to finish on its own, and whatever it uses must be kept alive by the
// worker itself (the transmission's shared block is held by its worker).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/log.h"

inline constexpr int HBZ_JOIN_FOREVER = -1;

class HbzThreadControllerC : public StrixClientC {
 public:
  HbzThreadControllerC();  // logical name "HbzThreadControllerC"
  // A thread still held is left running (logged at level 4), not waited for.
  ~HbzThreadControllerC() override;
  HbzThreadControllerC(const HbzThreadControllerC&) = delete;
  HbzThreadControllerC& operator=(const HbzThreadControllerC&) = delete;

  // Sets the physical log name to threadName and starts body on a new
  // thread: 1, or 0 when no thread can be started (logged at level 4). A
  // thread still held from before is joined first (Terminate).
  int Launch(std::function<void()> body, const char* threadName);
  // Waits for the thread, at most limitMs milliseconds (HBZ_JOIN_FOREVER: no
  // limit): 1 when it ended and was joined (or none was held), 0 when it was
  // still running and has been let go.
  int Terminate(int limitMs = HBZ_JOIN_FOREVER);

  bool Holding() const { return thread_.joinable(); }
  std::uint32_t ThreadId() const { return threadId_; }
  // True while the held thread's body runs.
  bool Running() const;

 private:
  struct Completion {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };

  std::thread thread_;
  std::uint32_t threadId_ = 0;
  std::int32_t runningFlag_ = 0;
  std::shared_ptr<Completion> completion_;
};

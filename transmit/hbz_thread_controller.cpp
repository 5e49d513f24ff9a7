/*
 * Runs a function on its own thread and lets the owner wait for its end with a time limit, which
 * std::thread::join cannot do. Launch shares a Completion with the thread, and Terminate and
 * Running read it under its mutex; shared ownership keeps it alive for a thread left running.
 * Terminate lowers runningFlag_ and waits, but the body has to return by itself.
 */
#include "transmit/hbz_thread_controller.h"

#include <atomic>
#include <chrono>
#include <system_error>

namespace {

// Thread ids for the log: a process-wide sequence, never 0.
std::uint32_t NextThreadId() {
  static std::atomic<std::uint32_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

HbzThreadControllerC::HbzThreadControllerC() { SetLogicalName("HbzThreadControllerC"); }

HbzThreadControllerC::~HbzThreadControllerC() {
  if (thread_.joinable() || runningFlag_ != 0) {
    LogNumber(static_cast<std::int32_t>(threadId_), "Destructing ThreadController of a running Thread. ThreadId", 4);
    // Destroying a joinable std::thread would end the whole program.
    if (thread_.joinable()) thread_.detach();
  }
}

int HbzThreadControllerC::Launch(std::function<void()> body, const char* threadName) {
  // A finished thread stays joinable until joined, and assigning over it would end the program.
  if (thread_.joinable()) Terminate();
  SetPhysicalName(threadName);
  Log("Launching Thread", 1);
  runningFlag_ = 1;
  auto completion = std::make_shared<Completion>();
  try {
    thread_ = std::thread([completion, body = std::move(body)] {
      body();
      // Setting done under the mutex keeps a waiter from missing the signal between its test and
      // its sleep.
      std::lock_guard<std::mutex> lock(completion->mutex);
      completion->done = true;
      completion->ended.notify_all();
    });
  } catch (const std::system_error& failure) {
    runningFlag_ = 0;
    LogNumber(failure.code().value(), "Launch failed", 4);
    return 0;
  }
  completion_ = completion;
  threadId_ = NextThreadId();
  LogNumber(static_cast<std::int32_t>(threadId_), "Launch completed successful. ThreadId:", 1);
  return 1;
}

int HbzThreadControllerC::Terminate(int limitMs) {
  LogNumber(static_cast<std::int32_t>(threadId_), "Terminating Thread. ThreadId:", 1);
  runningFlag_ = 0;
  if (!thread_.joinable()) return 1;
  bool ended = true;
  if (limitMs != HBZ_JOIN_FOREVER) {
    std::unique_lock<std::mutex> lock(completion_->mutex);
    // A negative limit that gets here counts as 0: done is tested without waiting.
    ended = completion_->ended.wait_for(lock, std::chrono::milliseconds(limitMs < 0 ? 0 : limitMs),
                                        [this] { return completion_->done; });
  }
  if (!ended) {
    LogNumber(static_cast<std::int32_t>(threadId_), "Thread did not end in time and is left running. ThreadId:", 4);
    thread_.detach();
    completion_.reset();
    return 0;
  }
  thread_.join();
  completion_.reset();
  LogNumber(static_cast<std::int32_t>(threadId_), "Termination completed successful. ThreadId:", 1);
  return 1;
}

bool HbzThreadControllerC::Running() const {
  if (!thread_.joinable() || !completion_) return false;
  std::lock_guard<std::mutex> lock(completion_->mutex);
  return !completion_->done;
}

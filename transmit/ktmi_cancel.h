#pragma once
// A cancel signal that ends a worker's wait on its socket at once: a pipe
// whose read end every wait polls beside the socket. On Linux closing a
// socket from another thread does not wake a thread blocked on it, so the
// worker never blocks on the socket alone. Cancel may be called from any
// thread, any number of times.
#include <atomic>

class KtmiCancel {
 public:
  KtmiCancel();   // a pipe that cannot be made leaves Valid() false
  ~KtmiCancel();
  KtmiCancel(const KtmiCancel&) = delete;
  KtmiCancel& operator=(const KtmiCancel&) = delete;

  void Cancel();
  bool Cancelled() const { return cancelled_.load(std::memory_order_acquire); }
  // The descriptor that becomes readable once cancelled; -1 when none.
  int WaitDescriptor() const { return readEnd_; }
  bool Valid() const { return readEnd_ >= 0; }

 private:
  std::atomic<bool> cancelled_{false};
  int readEnd_ = -1;
  int writeEnd_ = -1;
};

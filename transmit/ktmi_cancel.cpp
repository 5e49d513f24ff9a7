#include "transmit/ktmi_cancel.h"

#include <fcntl.h>
#include <unistd.h>

KtmiCancel::KtmiCancel() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
  }
}

KtmiCancel::~KtmiCancel() {
  if (readEnd_ >= 0) close(readEnd_);
  if (writeEnd_ >= 0) close(writeEnd_);
}

void KtmiCancel::Cancel() {
  if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
  if (writeEnd_ >= 0) {
    const char byte = 1;
    // One byte keeps the read end readable for good; the pipe is never read.
    [[maybe_unused]] const ssize_t written = write(writeEnd_, &byte, 1);
  }
}

/*
 * Runs one transmission attempt at a time on a worker thread and turns what the worker leaves in
 * the shared block into the state that Poll answers. A start goes through Prepare, which stops a
 * held worker and puts a new block into block_, and then Launch, which hands that block to the
 * thread. Poll counts down while the worker is busy; a timeout and Cancel both raise the block's
 * cancel signal and then call Join. Join either joins the worker or exchanges block_, so callers
 * must reach the results through block_ and not keep a block of their own.
 */
#include "transmit/ktmi_ejector.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "transmit/ktmi_workers.h"

namespace {

// KTMI_STATUS_ABORT is an end state too but is left out: Poll and Cancel may overwrite an abort,
// never an answer from the server.
bool IsEndOfAnswer(std::int32_t state) { return state == KTMI_STATUS_FINISHEDOK || state == KTMI_STATUS_FINISHEDBAD; }

}  // namespace

// block_ is set from the beginning, so the accessors and Cancel can dereference it before the
// first start.
KtmiEjectorC::KtmiEjectorC(KtmiEjectorOptions options)
    : options_(std::move(options)), block_(std::make_shared<KtmiSharedBlock>()) {
  SetNames("KtmiEjectorC", "KtmiEjectorC");
}

KtmiEjectorC::~KtmiEjectorC() {
  if (controller_.Holding()) Cancel();
}

std::shared_ptr<KtmiSharedBlock> KtmiEjectorC::Prepare(const TransferBufferC& carrier, const char* host,
                                                       std::int32_t port, const char* process,
                                                       std::int32_t debugFlag, const char* placeholder) {
  // The old worker has to go before block_ is replaced: Cancel signals through block_, and after
  // the exchange it would no longer reach that worker.
  if (controller_.Holding()) Cancel();
  auto block = std::make_shared<KtmiSharedBlock>();
  // A null or empty buffer leaves the carrier empty; the start still goes on.
  if (carrier.data != nullptr && carrier.size > 0) block->carrier.assign(carrier.data, carrier.data + carrier.size);
  KtmiCopyName(block->host, sizeof block->host, host);
  block->port = port;
  KtmiCopyName(block->process, sizeof block->process, process);
  block->debugFlag = debugFlag;
  block->dumpFolder = options_.dumpFolder;
  block->internetProxy = options_.internetProxy;
  KtmiCopyName(block->commitText, sizeof block->commitText, placeholder);
  block->error.store(KTMI_ERR_NONE);
  // If the worker never sets a countdown of its own, twenty polls lower this from 20 to 0 and the
  // twenty-first takes the timeout branch.
  block->countdown.store(KTMI_COUNTDOWN_START);
  block->state.store(KTMI_STATUS_STARTING);
  block_ = block;
  return block;
}

int KtmiEjectorC::Launch(void (*worker)(KtmiSharedBlock&), const char* threadName) {
  // The thread's function captures the pointer by value and not the sender, so a later exchange of
  // block_ cannot take the block away from a worker that still runs.
  std::shared_ptr<KtmiSharedBlock> block = block_;
  return controller_.Launch([block, worker] { worker(*block); }, threadName);
}

int KtmiEjectorC::StartTpip(const TransferBufferC& carrier, const char* host, std::int32_t port, const char* process,
                            std::int32_t debugFlag) {
  Prepare(carrier, host, port, process, debugFlag, "StartTpip: No Message");
  return Launch(KtmiTpipEjectorThread, KTMI_TPIP_THREAD);
}

int KtmiEjectorC::StartHttpPost(const TransferBufferC& carrier, const char* host, std::int32_t port,
                                const char* process, const char* proxyHost, std::int32_t proxyPort,
                                std::int32_t debugFlag) {
  auto block = Prepare(carrier, host, port, process, debugFlag, "StartHttpPost: No Message");
  // The proxy fields are not atomic, so they are filled between Prepare and Launch, before the
  // worker can read them.
  KtmiCopyName(block->proxyHost, sizeof block->proxyHost, proxyHost);
  block->proxyPort = proxyPort;
  return Launch(KtmiHttpPostEjectorThread, KTMI_HTTP_THREAD);
}

int KtmiEjectorC::StartMsHttpPost(const TransferBufferC& carrier, const char* host, std::int32_t port,
                                  const char* process, std::int32_t debugFlag) {
  Prepare(carrier, host, port, process, debugFlag, "StartMsHttpPost: No Message");
  return Launch(KtmiMsHttpPostEjectorThread, KTMI_MSHTTP_THREAD);
}

void KtmiEjectorC::Pause(int milliseconds) {
  if (options_.pacer != nullptr) {
    options_.pacer->Pause(milliseconds);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

bool KtmiEjectorC::Join(std::int32_t stateIfLeft, std::int32_t errorIfLeft) {
  if (controller_.Terminate(options_.joinLimitMs) != 0) return true;
  // The worker keeps its own block; the sender goes on with a fresh one, so
  // nothing the worker still writes reaches the dialog.
  auto fresh = std::make_shared<KtmiSharedBlock>();
  // Only the names move to the fresh block; its results stay 0 and its commit text empty.
  std::memcpy(fresh->host, block_->host, sizeof fresh->host);
  std::memcpy(fresh->process, block_->process, sizeof fresh->process);
  fresh->error.store(errorIfLeft);
  fresh->state.store(stateIfLeft);
  fresh->countdown.store(KTMI_COUNTDOWN_ENDED);
  block_ = fresh;
  return false;
}

std::int32_t KtmiEjectorC::Poll() {
  KtmiSharedBlock& block = *block_;
  std::int32_t countdown = block.countdown.load(std::memory_order_acquire);
  if (countdown == KTMI_COUNTDOWN_ENDED) {
    // The worker stores -1 as its last step, so this join normally waits just for the thread to
    // return; abort and timeout apply only if it does not.
    if (controller_.Holding()) Join(KTMI_STATUS_ABORT, KTMI_ERR_TIMEOUT);
    return State();
  }
  // If the worker stores 60 after a 7 was loaded here, the exchange with 6 fails and the 60 stays.
  if (countdown > 0) {
    // The worker may set a new countdown meanwhile; then that one stands.
    block.countdown.compare_exchange_strong(countdown, countdown - 1, std::memory_order_acq_rel);
    return State();
  }

  // Timeout.
  const bool socketOpen = block.socket.load(std::memory_order_acquire) >= 0;
  const bool internetOpen = block.internetOpen.load(std::memory_order_acquire);
  // Both markers are read before this call, because a cancelled worker closes its socket and a
  // later look could miss that a pause is due.
  block.cancel.Cancel();
  if (socketOpen) Pause(KTMI_CLOSE_PAUSE_MS);
  if (internetOpen) Pause(KTMI_CLOSE_PAUSE_MS);
  // After a failed join block_ is another object, so State() is asked and the old reference is not
  // used again.
  if (!Join(KTMI_STATUS_ABORT, KTMI_ERR_TIMEOUT)) return State();
  // A worker that got the server's answer just before the timeout keeps it:
  // reporting a delivered carrier as failed would send it again.
  if (!IsEndOfAnswer(block.state.load(std::memory_order_acquire))) {
    block.error.store(KTMI_ERR_TIMEOUT, std::memory_order_release);
    block.state.store(KTMI_STATUS_ABORT, std::memory_order_release);
  }
  // Later polls now take the ended branch instead of running the timeout again.
  block.countdown.store(KTMI_COUNTDOWN_ENDED, std::memory_order_release);
  return State();
}

void KtmiEjectorC::Cancel() {
  KtmiSharedBlock& block = *block_;
  block.cancel.Cancel();
  // Read before Join, which may exchange block_; a worker left behind thus still passes its error
  // on to the fresh block.
  const std::int32_t error = block.error.load(std::memory_order_acquire);
  if (!Join(KTMI_STATUS_ABORT, error)) return;
  if (!IsEndOfAnswer(block.state.load(std::memory_order_acquire))) {
    block.state.store(KTMI_STATUS_ABORT, std::memory_order_release);
  }
  block.countdown.store(KTMI_COUNTDOWN_ENDED, std::memory_order_release);
}

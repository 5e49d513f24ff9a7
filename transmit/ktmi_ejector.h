#pragma once
// The transmission sender: the send dialog makes one when it starts sending,
// starts the protocols one after another on it, polls it once a second and
// reads the results after an end state.
//
//   KtmiEjectorC sender;
//   sender.StartTpip(carrier, host, ReadIniInt(INI_TPIPPORT), process, debug);
//   // every second:
//   status.SetText(sender.GetStatusText());
//   switch (sender.Poll()) {
//     case KTMI_STATUS_ABORT:      start the next protocol, or give up with GetErrorText()
//     case KTMI_STATUS_FINISHEDOK: CommitText(), Par(), Ktsuid(), Ts()
//     case KTMI_STATUS_FINISHEDBAD: the server refused: CommitText()
//   }
//
// Each start copies the carrier's bytes, so the caller's buffer may change
// or go once the start has returned. Poll joins the worker before it
// answers an end state, so the results are complete when it does. Used from
// one thread (the user interface's); the worker runs on its own.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/log.h"
#include "foundation/transfer_buffer.h"
#include "transmit/hbz_thread_controller.h"
#include "transmit/ktmi_block.h"

// The sender's pauses: one second after cancelling a worker's socket or
// Internet-library handle on a timeout, so that the worker can end before
// it is joined. Tests install one that does not sleep.
class KtmiPacer {
 public:
  virtual ~KtmiPacer() = default;
  virtual void Pause(int milliseconds) = 0;
};

inline constexpr int KTMI_CLOSE_PAUSE_MS = 1000;
// How long Poll, Cancel and the destructor wait for a worker to end.
inline constexpr int KTMI_JOIN_LIMIT_MS = 5000;

struct KtmiEjectorOptions {
  KtmiPacer* pacer = nullptr;             // null: really pause; kept by the caller
  int joinLimitMs = KTMI_JOIN_LIMIT_MS;
  // The proxy of the Internet-library path ("http://host:port"); empty:
  // libcurl's own choice, the http_proxy environment value.
  std::string internetProxy;
  // Where KTMIDEBUG's dump files go; empty: the current folder.
  std::string dumpFolder;
};

class KtmiEjectorC : public StrixClientC {
 public:
  explicit KtmiEjectorC(KtmiEjectorOptions options = {});
  // Stops a worker that still runs (as Cancel) and joins it.
  ~KtmiEjectorC() override;
  KtmiEjectorC(const KtmiEjectorC&) = delete;
  KtmiEjectorC& operator=(const KtmiEjectorC&) = delete;

  // Each start stops a worker that still runs, fills a new shared block
  // (state KTMI_STATUS_STARTING, countdown 20, error 0, the arguments, the
  // results 0, commit text "StartTpip: No Message" and so on) and starts the
  // protocol's worker: 1 when the thread started, else 0 (the countdown then
  // runs out in Poll). port: its low 16 bits; for the Internet-library path
  // 0 or 80 mean the default HTTP port.
  int StartTpip(const TransferBufferC& carrier, const char* host, std::int32_t port, const char* process,
                std::int32_t debugFlag);
  int StartHttpPost(const TransferBufferC& carrier, const char* host, std::int32_t port, const char* process,
                    const char* proxyHost, std::int32_t proxyPort, std::int32_t debugFlag);
  int StartMsHttpPost(const TransferBufferC& carrier, const char* host, std::int32_t port, const char* process,
                      std::int32_t debugFlag);

  // Called once a second; answers the state:
  //  - the worker has ended (countdown -1): it is joined; its end state;
  //  - countdown above 0: lowered by one; the state as it is;
  //  - countdown 0: a timeout: the worker's socket or handle is cancelled
  //    (a pause after each), the worker joined, and the state becomes
  //    KTMI_STATUS_ABORT with KTMI_ERR_TIMEOUT, unless the worker had just
  //    reached FINISHEDOK or FINISHEDBAD, which then stands.
  std::int32_t Poll();
  // Ends a running worker at once and joins it. An end state it reached
  // stands; otherwise the state is KTMI_STATUS_ABORT with the worker's error.
  void Cancel();

  const char* GetStatusText() const { return KtmiGetStatusText(State()); }
  const char* GetErrorText() const { return KtmiGetErrorText(Error()); }
  std::int32_t State() const { return block_->state.load(std::memory_order_acquire); }
  std::int32_t Error() const { return block_->error.load(std::memory_order_acquire); }
  std::int32_t Countdown() const { return block_->countdown.load(std::memory_order_acquire); }

  // The results: read them after Poll answered an end state.
  const char* CommitText() const { return block_->commitText; }
  std::uint32_t Par() const { return block_->par; }
  std::uint32_t Ktsuid() const { return block_->ktsuid; }
  std::uint32_t Ts() const { return block_->ts; }

  // True while a worker is held (started and not yet joined).
  bool WorkerHeld() const { return controller_.Holding(); }

 private:
  std::shared_ptr<KtmiSharedBlock> Prepare(const TransferBufferC& carrier, const char* host, std::int32_t port,
                                           const char* process, std::int32_t debugFlag, const char* placeholder);
  int Launch(void (*worker)(KtmiSharedBlock&), const char* threadName);
  // Joins the worker within the limit; when it does not end, the sender
  // lets it go with its block and takes a fresh block in that state and
  // error. True when joined.
  bool Join(std::int32_t stateIfLeft, std::int32_t errorIfLeft);
  void Pause(int milliseconds);

  KtmiEjectorOptions options_;
  std::shared_ptr<KtmiSharedBlock> block_;
  HbzThreadControllerC controller_;
};

/*
 * Gives the protocol workers a common start and end: KtmiWorkerFail goes through KtmiWorkerEnd,
 * whose last store lets Poll join the thread.
 */
#include "foundation/file_helpers.h"
#include "transmit/ktmi_socket.h"
#include "transmit/ktmi_workers.h"

void KtmiWorkerBegin(KtmiSharedBlock& block, const char* threadName) {
  block.log.SetNames(threadName, "UNIQUE");
  block.state.store(KTMI_STATUS_INITIALIZING, std::memory_order_release);
}

void KtmiWorkerEnd(KtmiSharedBlock& block, std::int32_t state, std::int32_t error) {
  // A worker without an open socket may end here too, since KtmiCloseSocket skips -1; workers need
  // not close theirs first.
  KtmiCloseSocket(block);
  block.error.store(error, std::memory_order_release);
  block.state.store(state, std::memory_order_release);
  block.countdown.store(KTMI_COUNTDOWN_ENDED, std::memory_order_release);
}

void KtmiWorkerFail(KtmiSharedBlock& block, const char* text, std::int32_t error, std::uint32_t level) {
  block.log.Log(text, level);
  KtmiWorkerEnd(block, KTMI_STATUS_ABORT, error);
}

void KtmiWorkerDump(const KtmiSharedBlock& block, const char* name, const void* bytes, std::size_t count) {
  if (block.debugFlag == 0) return;
  HexDumpToFile(block.DumpPath(name).c_str(), bytes, count);
}

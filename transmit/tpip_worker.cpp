// The record protocol worker: one connection, the request record, the first
// commit, the carrier, the final commit.
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "transmit/ktmi_socket.h"
#include "transmit/ktmi_workers.h"
#include "transmit/tpip_records.h"

namespace {

// Receives and decodes one commit record; false (the block freed) when it
// cannot be received.
bool ReceiveCommit(KtmiSharedBlock& block, const char* dumpName, TpipCommit* commit) {
  // The size is fixed by the protocol, so exactly one record is asked for and no length has to be
  // read first.
  const MemBlock record = FillReciever(block, TPIP_COMMIT_SIZE);
  if (record == 0) return false;
  const auto* bytes = static_cast<const unsigned char*>(MemBlockLock(record, MB_LOCK_PLAIN));
  KtmiWorkerDump(block, dumpName, bytes, TPIP_COMMIT_SIZE);
  const bool ok = ParseTpipCommit(bytes, TPIP_COMMIT_SIZE, commit);
  // The parsed commit holds copies of the texts and numbers, so the record can be freed before the
  // caller uses it.
  MemBlockUnlock(record, 1);
  return ok;
}

}  // namespace

// Runs one complete send, publishing its progress in block.state before each phase. Every exit
// hands its outcome to KtmiWorkerEnd or KtmiWorkerFail and returns at once, so no later phase runs
// after a failure. Refusals by the server end as KTMI_STATUS_FINISHEDBAD, separate from the
// KTMI_STATUS_ABORT used when resolving or connecting fails.
void KtmiTpipEjectorThread(KtmiSharedBlock& block) {
  KtmiWorkerBegin(block, KTMI_TPIP_THREAD);
  if (block.host[0] == '\0') {
    KtmiWorkerFail(block, "interkom contains no valid Transponder URL:", KTMI_ERR_NO_TRANSPONDER);
    return;
  }
  if (block.process[0] == '\0') {
    KtmiWorkerFail(block, "Process Definition contains no valid Process name:", KTMI_ERR_NO_PROCESS);
    return;
  }

  // Release ordering makes the writes before this store visible to a thread that reads the new
  // state with acquire ordering.
  block.state.store(KTMI_STATUS_TPIP_CALLING, std::memory_order_release);
  block.countdown.store(KTMI_COUNTDOWN_STEP, std::memory_order_release);
  in_addr address{};
  if (!KtmiResolveHost(block.host, &address)) {
    block.log.LogString(block.host, "Could not resolve host from name:", 2);
    KtmiWorkerEnd(block, KTMI_STATUS_ABORT, KTMI_ERR_RESOLVE);
    return;
  }
  if (!KtmiOpenSocket(block)) {
    KtmiWorkerFail(block, "Could not create a KTS socket for TPIP send", KTMI_ERR_SOCKET);
    return;
  }

  // The countdown is set anew before the waits that follow, with separate values for connecting
  // and for the first commit.
  block.countdown.store(KTMI_COUNTDOWN_CONNECT, std::memory_order_release);
  char where[KTMI_NAME_SIZE + 16];
  // The mask limits the port in the log text to five digits, and snprintf cuts the text if host
  // and port exceed the buffer.
  std::snprintf(where, sizeof where, "%s:%d", block.host, static_cast<int>(block.port & 0xFFFF));
  block.log.LogString(where, "TPIP Connecting to KTS:", 1);
  if (!KtmiConnect(block, address, block.port)) {
    block.log.LogString(block.host, "Could not connect to KTS Host:", 1);
    KtmiWorkerEnd(block, KTMI_STATUS_ABORT, KTMI_ERR_CONNECT);
    return;
  }
  block.log.LogString(block.host, "TPIP PKTS Conntection successful established to:", 1);
  block.countdown.store(KTMI_COUNTDOWN_STEP, std::memory_order_release);

  block.state.store(KTMI_STATUS_TPIP_REQUEST, std::memory_order_release);
  // The announced size and the bytes sent later both come from block.carrier, so the carrier must
  // not change in between; the server expects exactly that many bytes.
  const TpipRequest request = BuildTpipRequest(block.process, static_cast<std::uint32_t>(CurrentClock().Now()),
                                               static_cast<std::uint32_t>(block.carrier.size()));
  if (!KtmiSendAll(block, request.data(), request.size())) {
    KtmiWorkerFail(block, "Socket Error on sending TPIP Request", KTMI_ERR_SEND);
    return;
  }

  block.state.store(KTMI_STATUS_TPIP_REQUESTCOMMIT, std::memory_order_release);
  block.countdown.store(KTMI_COUNTDOWN_FIRST_COMMIT, std::memory_order_release);
  TpipCommit commit;
  if (!ReceiveCommit(block, KTMI_DUMP_TPIP_COMMIT1, &commit)) {
    KtmiWorkerFail(block, "TPIP Recieve Request Commit failed", KTMI_ERR_RECEIVE);
    return;
  }
  // A refusal here ends the exchange before any carrier byte is sent. Only the server's text is
  // kept; par, ktsuid and ts are filled from the final commit alone.
  if (!commit.accepted) {
    KtmiCloseSocket(block);
    block.log.Log("Request was rejected by remote KTS", 1);
    KtmiCopyName(block.commitText, sizeof block.commitText, commit.text);
    KtmiWorkerEnd(block, KTMI_STATUS_FINISHEDBAD, KTMI_ERR_REQUEST_REJECTED);
    return;
  }

  block.state.store(KTMI_STATUS_TPIP_DATA, std::memory_order_release);
  if (SendCarrierChunks(block, block.carrier.data(), block.carrier.size()) == 0) {
    KtmiWorkerFail(block, "Socket error on sending TPIP Carrier", KTMI_ERR_SEND);
    return;
  }

  block.state.store(KTMI_STATUS_TPIP_COMMIT, std::memory_order_release);
  block.countdown.store(KTMI_COUNTDOWN_STEP, std::memory_order_release);
  // The same commit object is used again. ParseTpipCommit resets it first, so nothing from the
  // first answer can show up in the second.
  if (!ReceiveCommit(block, KTMI_DUMP_TPIP_COMMIT2, &commit)) {
    KtmiWorkerFail(block, "Recieve Commit failed", KTMI_ERR_RECEIVE);
    return;
  }
  // Copied before the answer is checked, so a refused container also leaves its numbers and text
  // in the block. They must be in place before KtmiWorkerEnd reports the result.
  block.par = commit.par;
  block.ktsuid = commit.ktsuid;
  block.ts = commit.ts;
  KtmiCopyName(block.commitText, sizeof block.commitText, commit.text);
  if (!commit.accepted) {
    KtmiCloseSocket(block);
    block.log.Log("KTS Response was not YES in Commit", 2);
    KtmiWorkerEnd(block, KTMI_STATUS_FINISHEDBAD, KTMI_ERR_CONTAINER_REJECTED);
    return;
  }
  block.log.LogString(block.commitText, "KTS Commit text", 1);
  block.log.Log("TPIP Send Thread finished successful", 1);
  // Reached only when both commits said "YES" and the whole carrier was sent.
  KtmiWorkerEnd(block, KTMI_STATUS_FINISHEDOK, KTMI_ERR_NONE);
}

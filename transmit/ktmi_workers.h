#pragma once
// The transmission workers, one per protocol, each run on its own thread by
// the sender's thread controller with the shared block as its only
// argument (they may also be called directly, as the tests do). Each ends
// with the countdown at -1 and an end state: KTMI_STATUS_FINISHEDOK,
// KTMI_STATUS_FINISHEDBAD (the server refused) or KTMI_STATUS_ABORT (this
// way failed; the error says why).
#include <cstddef>
#include <cstdint>

#include "transmit/ktmi_block.h"

// The record protocol over TCP (transmit/tpip_records.h).
void KtmiTpipEjectorThread(KtmiSharedBlock& block);
// A plain HTTP POST over TCP, to the transponder or through the proxy.
void KtmiHttpPostEjectorThread(KtmiSharedBlock& block);
// The HTTP POST through the Internet library (libcurl).
void KtmiMsHttpPostEjectorThread(KtmiSharedBlock& block);

inline constexpr char KTMI_TPIP_THREAD[] = "KtmiTpipEjectorThread";
inline constexpr char KTMI_HTTP_THREAD[] = "KtmiHttpPostEjectorThread";
inline constexpr char KTMI_MSHTTP_THREAD[] = "KtmiMsHttpPostEjectorThread";

// The dump files written with the debug flag.
inline constexpr char KTMI_DUMP_TPIP_COMMIT1[] = "ktmi_tpipcommit1.log";
inline constexpr char KTMI_DUMP_TPIP_COMMIT2[] = "ktmi_tpipcommit2.log";
inline constexpr char KTMI_DUMP_HTTP_SEND[] = "ktmi_httppsenddata.log";
inline constexpr char KTMI_DUMP_HTTP_COMMIT[] = "ktmi_httpcommit.log";
inline constexpr char KTMI_DUMP_MSHTTP_HEADER[] = "ktmi_mshttpcommithdr.log";
inline constexpr char KTMI_DUMP_MSHTTP_CONTENT[] = "ktmi_mshttpcommitfile.log";

// Shared steps of the workers.
// Sets the log names (the thread's name, "UNIQUE") and the state
// KTMI_STATUS_INITIALIZING.
void KtmiWorkerBegin(KtmiSharedBlock& block, const char* threadName);
// Closes the socket, stores error and state, then the countdown -1 (last,
// so that Poll sees the end only when everything else is in place).
void KtmiWorkerEnd(KtmiSharedBlock& block, std::int32_t state, std::int32_t error);
// Logs text at level, then KtmiWorkerEnd(KTMI_STATUS_ABORT, error).
void KtmiWorkerFail(KtmiSharedBlock& block, const char* text, std::int32_t error, std::uint32_t level = 2);
// With the debug flag, the hexadecimal dump of the bytes to the named file.
void KtmiWorkerDump(const KtmiSharedBlock& block, const char* name, const void* bytes, std::size_t count);

#pragma once
// The block that a transmission sender (KtmiEjectorC) shares with the worker
// thread of one protocol: the transmission state and error, the countdown
// that the sender's once-a-second Poll lowers, what to send and where, and
// the server's answer.
//
// Ownership and threads: each start makes a new block, held by the sender
// and by its worker (shared_ptr), so a block outlives its worker even when a
// worker that cannot be stopped in time is left behind. While the worker
// runs, only state, countdown, error and the two "open" markers are read by
// another thread (atomics); the other fields are written before the worker
// starts or by the worker alone, and read after the sender has joined it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "transmit/ktmi_cancel.h"

// Transmission states (KtmiGetStatusText).
enum KtmiStatus : std::int32_t {
  KTMI_STATUS_STARTING = 1,
  KTMI_STATUS_INITIALIZING = 2,
  KTMI_STATUS_TPIP_CALLING = 100,
  KTMI_STATUS_TPIP_REQUEST = 101,
  KTMI_STATUS_TPIP_REQUESTCOMMIT = 102,
  KTMI_STATUS_TPIP_DATA = 103,
  KTMI_STATUS_TPIP_COMMIT = 104,
  KTMI_STATUS_HTTP_CALLING = 200,
  KTMI_STATUS_HTTP_DATA = 201,
  KTMI_STATUS_HTTP_COMMIT = 202,
  KTMI_STATUS_MSHTTP_DIALOG = 300,
  // This way of sending failed: the send dialog tries the next protocol.
  KTMI_STATUS_ABORT = 1000,
  KTMI_STATUS_FINISHEDOK = 2000,
  // The server answered and refused: no further protocol is tried.
  KTMI_STATUS_FINISHEDBAD = 3000,
};

// Errors (KtmiGetErrorText).
enum KtmiError : std::int32_t {
  KTMI_ERR_NONE = 0,
  KTMI_ERR_TIMEOUT = 1,
  KTMI_ERR_NO_TRANSPONDER = 2,
  KTMI_ERR_NO_PROCESS = 3,
  KTMI_ERR_RESOLVE = 4,
  KTMI_ERR_SOCKET = 5,
  KTMI_ERR_CONNECT = 6,
  KTMI_ERR_TCPIP = 7,  // has a text; no worker sets it
  KTMI_ERR_SEND = 8,
  KTMI_ERR_RECEIVE = 9,
  KTMI_ERR_REQUEST_REJECTED = 10,
  KTMI_ERR_CONTAINER_REJECTED = 11,
  KTMI_ERR_BAD_COMMIT = 12,
  KTMI_ERR_NO_CONTENT_LENGTH = 13,
  KTMI_ERR_CONTENT_TOO_LONG = 14,
  KTMI_ERR_READFILE = 16,
};

// The status line text of a state, and the text of an error; Windows-1252.
const char* KtmiGetStatusText(std::int32_t state);
const char* KtmiGetErrorText(std::int32_t error);

inline constexpr std::size_t KTMI_NAME_SIZE = 256;       // process, host, proxy host: 255 characters
inline constexpr std::size_t KTMI_COMMIT_TEXT_SIZE = 256;
inline constexpr std::uint32_t KTMI_RECEIVE_SIZE = 32768;  // the receive buffer, plus a terminator
inline constexpr std::uint32_t KTMI_SEND_PIECE = 4096;     // at most this much per send
// Countdowns, in polls of one second.
inline constexpr std::int32_t KTMI_COUNTDOWN_START = 20;   // until the worker runs
inline constexpr std::int32_t KTMI_COUNTDOWN_STEP = 60;    // resolving, sending, after each piece
inline constexpr std::int32_t KTMI_COUNTDOWN_CONNECT = 5;
inline constexpr std::int32_t KTMI_COUNTDOWN_FIRST_COMMIT = 30;
inline constexpr std::int32_t KTMI_COUNTDOWN_ENDED = -1;   // the worker has ended
// The plain HTTP port that the send dialog passes for the HTTP protocols.
inline constexpr std::int32_t KTMI_HTTP_PORT = 80;

struct KtmiSharedBlock {
  KtmiSharedBlock();

  std::atomic<std::int32_t> state{0};
  std::atomic<std::int32_t> countdown{0};
  std::atomic<std::int32_t> error{KTMI_ERR_NONE};

  // A copy of the frozen carrier, taken at the start.
  std::vector<unsigned char> carrier;
  char process[KTMI_NAME_SIZE] = {};
  char host[KTMI_NAME_SIZE] = {};   // the transponder
  std::int32_t port = 0;            // only its low 16 bits are used
  char proxyHost[KTMI_NAME_SIZE] = {};
  std::int32_t proxyPort = 0;
  // For the Internet-library worker: the proxy to use, or empty for
  // libcurl's own choice (the http_proxy environment value).
  std::string internetProxy;

  char commitText[KTMI_COMMIT_TEXT_SIZE] = {};
  std::uint32_t par = 0;
  std::uint32_t ktsuid = 0;
  std::uint32_t ts = 0;

  // With the debug flag the workers write hexadecimal dumps of what they send
  // and receive into dumpFolder (empty: the current folder).
  std::int32_t debugFlag = 0;
  std::string dumpFolder;

  // The worker's TCP socket, -1 when none; the worker alone opens and closes
  // it. Poll only reads it to know whether a socket is open.
  std::atomic<int> socket{-1};
  // Set while the Internet-library worker holds its libcurl handle.
  std::atomic<bool> internetOpen{false};
  // Ends every wait of the worker at once (Poll's timeout, a cancel).
  KtmiCancel cancel;

  // The worker's log client (names set by the worker at its start).
  StrixClientC log;
  // The receive buffer: KTMI_RECEIVE_SIZE bytes and room for a terminator.
  std::vector<unsigned char> receive;

  // The full path of a dump file.
  std::string DumpPath(const char* name) const;
};

// Copies text into a name field: at most capacity - 1 bytes, terminated (a
// null text gives an empty field).
void KtmiCopyName(char* field, std::size_t capacity, const char* text);

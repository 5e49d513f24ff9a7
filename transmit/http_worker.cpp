// The plain HTTP worker: one POST over a TCP connection to the transponder,
// or to the proxy, and the reading of the server's reply.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "transmit/http_reply.h"
#include "transmit/http_request.h"
#include "transmit/ktmi_http_common.h"
#include "transmit/ktmi_socket.h"
#include "transmit/ktmi_workers.h"

namespace {

const char kReceiveFailed[] = "Socket Error in Recieving Data";

}  // namespace

bool KtmiCheckHttpNames(KtmiSharedBlock& block) {
  // The transponder names the request even when the connection goes to a
  // proxy, so an empty one is refused either way.
  if (block.host[0] == '\0') {
    KtmiWorkerFail(block, "interkom contains no valid Transponder URL:", KTMI_ERR_NO_TRANSPONDER);
    return false;
  }
  if (block.process[0] == '\0') {
    KtmiWorkerFail(block, "Process Definition contains no valid Process name:", KTMI_ERR_NO_PROCESS);
    return false;
  }
  // Both names go into the request as they are: a blank, a line break or a
  // control byte would change the request, so such a name is not sent.
  if (!HttpNameIsSendable(block.host)) {
    KtmiWorkerFail(block, "Transponder name holds characters not allowed in a HTTP request", KTMI_ERR_NO_TRANSPONDER);
    return false;
  }
  if (!HttpNameIsSendable(block.process)) {
    KtmiWorkerFail(block, "Process name holds characters not allowed in a HTTP request", KTMI_ERR_NO_PROCESS);
    return false;
  }
  return true;
}

bool KtmiFinishHttpReply(KtmiSharedBlock& block, std::string_view content, const char* refusedWhat,
                         const char* successText) {
  const KtmiReply reply = ParseKtmiReply(content);
  if (!reply.Complete()) {
    KtmiWorkerFail(block, "Commit did not hold the expected reply lines", KTMI_ERR_BAD_COMMIT);
    return false;
  }
  block.par = reply.par;
  block.ktsuid = reply.ktsuid;
  block.ts = reply.ts;
  KtmiCopyName(block.commitText, sizeof block.commitText, reply.text);
  block.log.LogString(block.commitText, "KTS Commit text", 1);
  if (!reply.Accepted()) {
    block.log.LogString(refusedWhat != nullptr ? refusedWhat : reply.commit, "KTS Response was not YES in Commit", 2);
    KtmiWorkerEnd(block, KTMI_STATUS_FINISHEDBAD, KTMI_ERR_CONTAINER_REJECTED);
    return true;
  }
  block.log.LogNumber(static_cast<std::int32_t>(reply.par), "Container was confirmed with 'YES' and par:", 1);
  block.log.Log(successText, 1);
  KtmiWorkerEnd(block, KTMI_STATUS_FINISHEDOK, KTMI_ERR_NONE);
  return true;
}

void KtmiHttpPostEjectorThread(KtmiSharedBlock& block) {
  KtmiWorkerBegin(block, KTMI_HTTP_THREAD);
  const bool viaProxy = block.proxyHost[0] != '\0';
  const std::string body = BuildHttpBody(block.carrier.data(), block.carrier.size());
  if (!KtmiCheckHttpNames(block)) return;
  if (body.empty()) {
    block.log.Log("Out Of Memory", 4);
    KtmiWorkerEnd(block, KTMI_STATUS_ABORT, KTMI_ERR_SEND);
    return;
  }

  const char* host = viaProxy ? block.proxyHost : block.host;
  const std::int32_t port = viaProxy ? block.proxyPort : block.port;
  block.state.store(KTMI_STATUS_HTTP_CALLING, std::memory_order_release);
  block.countdown.store(KTMI_COUNTDOWN_STEP, std::memory_order_release);
  in_addr address{};
  if (!KtmiResolveHost(host, &address)) {
    block.log.LogString(host, "Could not resolve host from name:", 2);
    KtmiWorkerEnd(block, KTMI_STATUS_ABORT, KTMI_ERR_RESOLVE);
    return;
  }
  if (!KtmiOpenSocket(block)) {
    KtmiWorkerFail(block, "Could not create a KTS socket for HTTPP send", KTMI_ERR_SOCKET);
    return;
  }
  block.countdown.store(KTMI_COUNTDOWN_CONNECT, std::memory_order_release);
  char where[KTMI_NAME_SIZE + 16];
  std::snprintf(where, sizeof where, "%s:%d", host, static_cast<int>(port & 0xFFFF));
  block.log.LogString(where, "HTTPP Connecting to KTS:", 1);
  if (!KtmiConnect(block, address, port)) {
    block.log.LogString(host, "Could not connect to KTS Host:", 2);
    KtmiWorkerEnd(block, KTMI_STATUS_ABORT, KTMI_ERR_CONNECT);
    return;
  }
  block.log.LogString(host, "HTTP PKTS Conntection successful established to:", 1);

  block.state.store(KTMI_STATUS_HTTP_DATA, std::memory_order_release);
  const std::string request = BuildHttpRequest(block.host, block.process, body);
  KtmiWorkerDump(block, KTMI_DUMP_HTTP_SEND, request.data(), request.size());
  if (SendCarrierChunks(block, reinterpret_cast<const unsigned char*>(request.data()), request.size()) == 0) {
    KtmiWorkerFail(block, "Socket Error on sending HTTPP Data", KTMI_ERR_SEND);
    return;
  }

  // The header: until the blank line, never beyond the receive buffer.
  block.countdown.store(KTMI_COUNTDOWN_STEP, std::memory_order_release);
  block.state.store(KTMI_STATUS_HTTP_COMMIT, std::memory_order_release);
  char* buffer = reinterpret_cast<char*>(block.receive.data());
  std::size_t have = 0;
  std::size_t headerEnd = std::string_view::npos;
  bool first = true;
  while (headerEnd == std::string_view::npos) {
    if (have == KTMI_RECEIVE_SIZE) {
      KtmiWorkerFail(block, "HTTP Header does not fit the receive buffer", KTMI_ERR_RECEIVE);
      return;
    }
    const long got = KtmiReceiveSome(block, buffer + have, KTMI_RECEIVE_SIZE - have);
    if (got <= 0) {  // an error, or the server closed before the end of the header
      KtmiWorkerFail(block, kReceiveFailed, KTMI_ERR_RECEIVE);
      return;
    }
    if (first) block.log.LogNumber(static_cast<std::int32_t>(got), "Recieved HTML Data Bytes:", 1);
    first = false;
    // Only the new bytes and the three before them can complete the blank line.
    const std::size_t from = have >= 3 ? have - 3 : 0;
    have += static_cast<std::size_t>(got);
    buffer[have] = '\0';
    const std::size_t end = HttpHeaderEnd(std::string_view(buffer + from, have - from));
    if (end != std::string_view::npos) headerEnd = from + end;
  }

  std::uint32_t length = 0;
  switch (HttpContentLength(std::string_view(buffer, headerEnd), KTMI_RECEIVE_SIZE, &length)) {
    case HttpLength::Found:
      break;
    case HttpLength::Missing:
      KtmiWorkerFail(block, "Could not find Content-Length Parameter in HTTP Header", KTMI_ERR_NO_CONTENT_LENGTH);
      return;
    case HttpLength::Malformed:
      KtmiWorkerFail(block, "Content-Length Parameter in HTTP Header is not a number", KTMI_ERR_NO_CONTENT_LENGTH);
      return;
    case HttpLength::TooLarge:
      block.log.LogNumber(length > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(length),
                          "HTML Content is too large", 2);
      KtmiWorkerEnd(block, KTMI_STATUS_ABORT, KTMI_ERR_CONTENT_TOO_LONG);
      return;
  }

  // The content that came with the header goes to the start of the buffer;
  // bytes beyond the announced length are not content.
  std::size_t content = have - headerEnd;
  if (content > length) content = length;
  std::memmove(buffer, buffer + headerEnd, content);
  while (content < length) {
    const long got = KtmiReceiveSome(block, buffer + content, length - content);
    if (got <= 0) {
      KtmiWorkerFail(block, kReceiveFailed, KTMI_ERR_RECEIVE);
      return;
    }
    block.countdown.store(KTMI_COUNTDOWN_STEP, std::memory_order_release);
    content += static_cast<std::size_t>(got);
  }
  buffer[content] = '\0';
  KtmiWorkerDump(block, KTMI_DUMP_HTTP_COMMIT, buffer, content);
  KtmiFinishHttpReply(block, std::string_view(buffer, content), nullptr, "HTTP POST Send Thread finished successful");
}

/*
 * Carries the workers' TCP traffic over the one descriptor kept in block.socket: open, connect,
 * send or receive, close. Sockets are non-blocking and all waiting for them happens in WaitReady,
 * which also watches the cancel pipe, so a cancel shows up as an ordinary failure of the running
 * call. FillReciever and SendCarrierChunks renew the countdown as they go; KtmiConnect,
 * KtmiSendAll and KtmiReceiveSome leave it alone, so their caller has to set one that fits the
 * wait.
 */
#include "transmit/ktmi_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// Waits until the socket is ready for events or the block is cancelled:
// true when ready, false on a cancel or an error. The wait has no time
// limit of its own: the sender's countdown bounds it by cancelling.
bool WaitReady(KtmiSharedBlock& block, int fd, short events) {
  // A signal or the one-second wake-up without a pipe leads back to the top, where the cancel flag
  // is looked at again.
  for (;;) {
    if (block.cancel.Cancelled()) return false;
    pollfd fds[2] = {{fd, events, 0}, {block.cancel.WaitDescriptor(), POLLIN, 0}};
    const int count = block.cancel.Valid() ? 2 : 1;
    // Without a cancel pipe the wait wakes every second to look at the flag.
    const int r = poll(fds, static_cast<nfds_t>(count), block.cancel.Valid() ? -1 : 1000);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The pipe is tested first, so a cancel wins even when the socket is ready at the same moment.
    if (count == 2 && fds[1].revents != 0) return false;
    // Error and hang-up events count as ready as well; the send, receive or SO_ERROR query that
    // follows then reports the failure.
    if (fds[0].revents != 0) return true;
  }
}

int SocketError() { return errno; }

}  // namespace

bool KtmiResolveHost(const char* host, in_addr* address) {
  if (host == nullptr || host[0] == '\0') return false;
  if (inet_pton(AF_INET, host, address) == 1) return true;
  addrinfo hints{};
  // Restricted to IPv4, because KtmiOpenSocket makes AF_INET sockets.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  bool ok = false;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addr != nullptr) {
      *address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
      ok = true;
      break;
    }
  }
  freeaddrinfo(found);
  return ok;
}

bool KtmiOpenSocket(KtmiSharedBlock& block) {
  // An earlier socket is closed first; overwriting its number would leave it open with nobody to
  // close it.
  KtmiCloseSocket(block);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  block.socket.store(fd, std::memory_order_release);
  return true;
}

void KtmiCloseSocket(KtmiSharedBlock& block) {
  // Taking the number and storing -1 is one step, so a second call finds -1 and cannot close a
  // descriptor that has since been given out again.
  const int fd = block.socket.exchange(-1, std::memory_order_acq_rel);
  if (fd >= 0) ::close(fd);
}

bool KtmiConnect(KtmiSharedBlock& block, in_addr address, std::int32_t port) {
  const int fd = block.socket.load(std::memory_order_acquire);
  if (fd < 0) return false;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  // A port of 65616 (0x10050) becomes 0x50, which is 80.
  peer.sin_port = htons(static_cast<std::uint16_t>(port & 0xFFFF));
  peer.sin_addr = address;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) return true;
  // Both codes mean that the connection attempt goes on in the background; any other one is final.
  if (errno != EINPROGRESS && errno != EINTR) return false;
  if (!WaitReady(block, fd, POLLOUT)) return false;
  int failure = 0;
  socklen_t length = sizeof failure;
  // Being writable only says that the attempt is over. SO_ERROR tells how: 0 for connected,
  // otherwise the reason, such as a refusal.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) return false;
  return failure == 0;
}

bool KtmiSendAll(KtmiSharedBlock& block, const void* bytes, std::size_t count) {
  const int fd = block.socket.load(std::memory_order_acquire);
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (count > 0) {
    // The descriptor is tested inside the loop, so a count of 0 succeeds even without a socket.
    if (fd < 0 || !WaitReady(block, fd, POLLOUT)) return false;
    // Without MSG_NOSIGNAL, sending on a connection the peer has closed would raise SIGPIPE, which
    // by default ends the process.
    const ssize_t sent = ::send(fd, p, count, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return false;
    }
    p += sent;
    count -= static_cast<std::size_t>(sent);
  }
  return true;
}

long KtmiReceiveSome(KtmiSharedBlock& block, void* destination, std::size_t capacity) {
  const int fd = block.socket.load(std::memory_order_acquire);
  if (fd < 0) return -1;
  for (;;) {
    if (!WaitReady(block, fd, POLLIN)) return -1;
    const ssize_t got = ::recv(fd, destination, capacity, 0);
    if (got >= 0) return static_cast<long>(got);
    // Readiness can have passed by the time of the call; the loop then waits again instead of
    // failing.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
    return -1;
  }
}

MemBlock FillReciever(KtmiSharedBlock& block, std::uint32_t n) {
  const MemBlock result = MemBlockAlloc(n, MB_TAG_COPY1, MB_TAG_COPY2);
  if (result == 0) {
    block.log.Log("Out Of Memory", 4);
    return 0;
  }
  auto* out = static_cast<unsigned char*>(MemBlockLock(result, MB_LOCK_PLAIN));
  unsigned char* buffer = block.receive.data();
  std::uint32_t have = 0;
  while (have < n) {
    // Asks for a full buffer and not just for the missing bytes, so that a surplus becomes
    // visible: with 100 bytes missing, a piece of 120 is refused below.
    const long got = KtmiReceiveSome(block, buffer, KTMI_RECEIVE_SIZE);
    if (got <= 0) {
      block.log.LogNumber(got == 0 ? 0 : SocketError(), "Socket Error:", 2);
      MemBlockUnlock(result, 1);
      return 0;
    }
    // At most KTMI_RECEIVE_SIZE bytes arrive, so the terminator fits in the extra byte of the
    // buffer.
    buffer[got] = 0;
    // The limit is therefore on the gap between two pieces, not on the whole reception.
    block.countdown.store(KTMI_COUNTDOWN_STEP, std::memory_order_release);
    block.log.LogNumber(static_cast<std::int32_t>(got), "Recieved data Bytes:", 1);
    if (static_cast<std::uint32_t>(got) > n - have) {
      block.log.Log("FillReciever got more data than expected", 2);
      MemBlockUnlock(result, 1);
      return 0;
    }
    std::memcpy(out + have, buffer, static_cast<std::size_t>(got));
    have += static_cast<std::uint32_t>(got);
  }
  // The peer must send nothing behind the expected bytes before our next step.
  const int fd = block.socket.load(std::memory_order_acquire);
  unsigned char extra = 0;
  // Peeks without waiting and without taking the byte; only data that has already arrived is
  // noticed, and a closed connection passes.
  if (fd >= 0 && ::recv(fd, &extra, 1, MSG_PEEK | MSG_DONTWAIT) == 1) {
    block.log.Log("FillReciever got more data than expected", 2);
    MemBlockUnlock(result, 1);
    return 0;
  }
  block.log.LogNumber(static_cast<std::int32_t>(n), "FillReciever got a full Buffer:", 1);
  MemBlockUnlock(result, 0);
  return result;
}

int SendCarrierChunks(KtmiSharedBlock& block, const unsigned char* bytes, std::size_t count) {
  const int fd = block.socket.load(std::memory_order_acquire);
  std::size_t position = 0;
  while (position < count) {
    // If each send takes its whole piece, 10000 bytes go out as 4096, 4096 and 1808. After a
    // shorter send the next piece starts at the first byte not taken.
    const std::size_t piece = count - position < KTMI_SEND_PIECE ? count - position : KTMI_SEND_PIECE;
    block.countdown.store(KTMI_COUNTDOWN_STEP, std::memory_order_release);
    block.log.LogNumber(static_cast<std::int32_t>(piece), "Bytes given to Send:", 1);
    if (fd < 0 || !WaitReady(block, fd, POLLOUT)) return 0;
    const ssize_t sent = ::send(fd, bytes + position, piece, MSG_NOSIGNAL);
    if (sent < 0) {
      // The next round computes the same piece again, since position has not moved, and renews the
      // countdown.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return 0;
    }
    position += static_cast<std::size_t>(sent);
  }
  return 1;
}

/*
 * Plays the receiving side of a TPIP or HTTP transfer on a loopback port and misbehaves where the
 * script asks for it. One thread takes the connections in turn, serves each through a Peer, and
 * then adds the finished exchange under mutex_ to the list WaitForExchanges copies. Peer logs each
 * received byte in the exchange, so the close-at-byte fault and the TPIP checks for surplus bytes
 * count over the whole connection. For both protocols CheckCarrier unpacks the carrier, decrypts
 * its container where needed and notes what does not fit.
 */
#include "tests/support/test_server/test_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "foundation/byte_order.h"
#include "foundation/memblock.h"
#include "tests/support/memblock_bytes.h"
#include "transmit/container.h"
#include "transmit/rsa.h"
#include "transmit/sha1.h"
#include "transmit/tpip_records.h"

namespace {

using Clock = std::chrono::steady_clock;

// One connection's reads and writes, each bounded by the connection's
// deadline and the server's stop flag.
class Peer {
 public:
  // The deadline is set once for the whole connection and not renewed by later reads, so a client
  // that sends slowly does not extend it. The stop flag and the exchange are held by reference and
  // must outlive the Peer.
  Peer(int fd, const std::atomic<bool>& stop, ServerExchange& exchange)
      : fd_(fd), stop_(stop), exchange_(exchange),
        deadline_(Clock::now() + std::chrono::milliseconds(TestReceivingServer::kConnectionLimitMs)) {}

  // Up to capacity bytes: the count, 0 when the client closed, -1 on an
  // error, the deadline or a stop.
  long ReadSome(char* destination, std::size_t capacity) {
    while (!stop_.load() && Clock::now() < deadline_) {
      pollfd p{fd_, POLLIN, 0};
      // Waiting in slices of 50 ms lets a stop or the deadline take effect soon, even when the
      // client sends nothing.
      const int r = poll(&p, 1, 50);
      if (r < 0 && errno != EINTR) return -1;
      if (r <= 0) continue;
      const ssize_t got = recv(fd_, destination, capacity, 0);
      if (got < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return -1;
      }
      if (got == 0) exchange_.clientClosed = true;
      // Logged here and not in the callers, so bytes that ReadUntilClosed throws away are counted
      // too. After a close got is 0 and nothing is added.
      exchange_.received.append(destination, static_cast<std::size_t>(got));
      return static_cast<long>(got);
    }
    return -1;
  }

  // Exactly n bytes, or false.
  bool ReadExactly(std::string& out, std::size_t n) {
    out.clear();
    char buffer[65536];
    while (out.size() < n) {
      // Asks for no more than is missing, so bytes of the next part stay in the socket. For n =
      // 70000 the first read asks for 65536 bytes; once those are in, the next asks for 4464. On
      // failure out keeps what did arrive.
      const std::size_t want = n - out.size() < sizeof buffer ? n - out.size() : sizeof buffer;
      const long got = ReadSome(buffer, want);
      if (got <= 0) return false;
      out.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }

  // Reads until the client closes (or the deadline): true when it closed.
  bool ReadUntilClosed() {
    char buffer[4096];
    for (;;) {
      const long got = ReadSome(buffer, sizeof buffer);
      if (got == 0) return true;
      if (got < 0) return false;
    }
  }

  bool Write(const void* bytes, std::size_t count) {
    const auto* p = static_cast<const char*>(bytes);
    while (count > 0) {
      if (stop_.load() || Clock::now() >= deadline_) return false;
      // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE and end the
      // test process. send may also take only part of the bytes, hence the loop.
      const ssize_t sent = send(fd_, p, count, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return false;
      }
      p += sent;
      count -= static_cast<std::size_t>(sent);
    }
    return true;
  }
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }

 private:
  int fd_;
  const std::atomic<bool>& stop_;
  ServerExchange& exchange_;
  Clock::time_point deadline_;
};

// Reads closeAtByte bytes in all (counting what came before) and says true
// when the fault is to close now.
bool CloseHere(const ServerScript& script, Peer& peer, ServerExchange& exchange, std::size_t upTo) {
  // A position beyond upTo is left to a later call. In ServeTpip the first call passes
  // TPIP_REQUEST_SIZE - 1, so a closeAtByte of exactly TPIP_REQUEST_SIZE closes only at the second
  // call, after the first commit has gone out.
  if (script.fault != ServerFault::CloseAtByte || script.closeAtByte > upTo) return false;
  std::string more;
  if (script.closeAtByte > exchange.received.size()) {
    // The result does not matter: whether or not the bytes came, the caller returns and Run closes
    // the socket.
    peer.ReadExactly(more, script.closeAtByte - exchange.received.size());
  }
  return true;
}

std::string Garbage() {
  std::string bytes;
  // The same bytes in every run, so a failure can be repeated: 11, 48, 85 and so on, wrapping at
  // 256, as with i = 7, where 270 becomes 14.
  for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  return bytes;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // Also the answer for '=', which the caller accepts as padding before it asks here.
  return -1;
}

}  // namespace

// Adds what it finds wrong to problems, which must not be null, and returns the bytes decoded so
// far: nothing when the three fields are not found in order, a part when a character is bad, and
// all of them when only the size or the digest differs.
std::string DecodeHttpCarrier(const std::string& body, std::vector<std::string>* problems) {
  const std::string head = "CARRIERDATA=";
  const std::size_t sizeAt = body.find("&CARRIERSIZE=");
  const std::size_t shaAt = body.find("&CARRIERSHA1=");
  if (body.compare(0, head.size(), head) != 0 || sizeAt == std::string::npos || shaAt == std::string::npos ||
      shaAt < sizeAt) {
    problems->push_back("the body is not CARRIERDATA=...&CARRIERSIZE=...&CARRIERSHA1=...");
    return {};
  }
  const std::string text = body.substr(head.size(), sizeAt - head.size());
  std::string bytes;
  // Only noted: the loop below takes whole groups of four and leaves an incomplete last one out.
  if (text.size() % 4 != 0) problems->push_back("the Base64 text is not a multiple of 4 characters");
  for (std::size_t i = 0; i + 3 < text.size(); i += 4) {
    int v[4];
    int pads = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding counts only as the third or fourth character of the last group. An '=' elsewhere
      // gets -1 from Base64Value, and a letter after a pad, as in "TW=E", is refused through pads
      // > 0.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pads;
      } else {
        v[k] = Base64Value(c);
        if (v[k] < 0 || pads > 0) {
          problems->push_back("a character outside the Base64 alphabet");
          return bytes;
        }
      }
    }
    // Four 6-bit values make 24 bits, and each pad takes one byte off the end. "TWE=" gives 19,
    // 22, 4 and 0, so word is 0x4D6100; with one pad the bytes 4D and 61 are kept, which is "Ma".
    const std::uint32_t word = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    bytes.push_back(static_cast<char>(word >> 16));
    if (pads < 2) bytes.push_back(static_cast<char>(word >> 8));
    if (pads < 1) bytes.push_back(static_cast<char>(word));
  }
  // 13 is the length of "&CARRIERSIZE=" and of "&CARRIERSHA1=". The sizes are compared as text, so
  // "0100" does not pass for 100 bytes.
  const std::string size = body.substr(sizeAt + 13, shaAt - sizeAt - 13);
  if (size != std::to_string(bytes.size())) problems->push_back("CARRIERSIZE " + size + " does not match the data");
  Sha1C sha;
  sha.HashBytes(bytes.data(), bytes.size());
  char digest[SHA1_COMPACT_TEXT_SIZE];
  sha.GetDigestText(digest, sizeof digest, 1);
  // Takes everything up to the end of the body, so extra text after the digest is a mismatch too.
  if (body.substr(shaAt + 13) != digest) problems->push_back("CARRIERSHA1 does not match the data");
  return bytes;
}

// Binding to port 0 makes the system pick a free port, which getsockname reads back. Nothing
// listens there, so a connection is refused; the port is not reserved once the socket is closed,
// so use it soon.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

TestReceivingServer::TestReceivingServer(WireProtocol protocol, ServerScript script)
    : protocol_(protocol), script_(std::move(script)), firstPar_(script_.par) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("test server: no socket");
  const int one = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(script_.port);  // 0: a free port
  socklen_t length = sizeof address;
  // Listening starts before the constructor returns, so a client may connect at once: its
  // connection waits in the queue until Run accepts it.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The destructor does not run for an object whose constructor throws, so the socket has to be
    // closed here.
    close(listener_);
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because Run uses the listener and the script right away.
  thread_ = std::thread([this] { Run(); });
}

TestReceivingServer::~TestReceivingServer() { Stop(); }

// May be called again, as the destructor does after an explicit call: the thread is then no longer
// joinable and listener_ is -1. The join comes before the close because Run polls the listener
// until it sees the flag.
void TestReceivingServer::Stop() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
}

// Returns a copy of the whole list, which may hold more than count exchanges, or fewer when the
// time ran out, so callers must check its size. An exchange appears only after its connection is
// closed and onExchange has returned.
std::vector<ServerExchange> TestReceivingServer::WaitForExchanges(std::size_t count, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (exchanges_.size() >= count || Clock::now() >= deadline) return exchanges_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TestReceivingServer::Run() {
  while (!stop_.load()) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Counted on accepting, so accepted_ runs ahead of exchanges_ while a connection is being
    // served.
    const std::size_t index = accepted_.fetch_add(1);
    if (script_.liveNumbers) {
      // Computed from firstPar_ because script_.par itself is overwritten: with a first number of
      // 100, the third connection has index 2 and gets 102.
      script_.par = firstPar_ + static_cast<std::uint32_t>(index);
      script_.ts = static_cast<std::uint32_t>(std::time(nullptr));
    }
    ServerExchange exchange;
    exchange.par = script_.par;
    Serve(fd, exchange);
    close(fd);
    // Runs on the server's thread, without the lock, and before the bytes are dropped below, so it
    // sees them even when keepBytes is off. The next connection waits until it returns.
    if (script_.onExchange) script_.onExchange(exchange);
    // Keeps a long run from piling up the transferred data; findings such as carrierMelted and
    // problems remain.
    if (!script_.keepBytes) {
      exchange.received.clear();
      exchange.carrier.clear();
      exchange.body.clear();
    }
    // Taken only for the append, so a slow connection does not block WaitForExchanges.
    std::lock_guard<std::mutex> lock(mutex_);
    exchanges_.push_back(std::move(exchange));
  }
}

void TestReceivingServer::Serve(int fd, ServerExchange& exchange) {
  if (protocol_ == WireProtocol::Tpip) {
    ServeTpip(fd, exchange);
  } else {
    ServeHttp(fd, exchange);
  }
}

namespace {

// Walks depth first and puts a node's own path before those of its children. A node without a
// value only lends its name to the prefix: HBZTEU, INFO and TYPE nested in each other, with a
// value in TYPE alone, give the single key HBZTEU.INFO.TYPE.
void CollectValueKeys(const ContainerNodeC* node, const std::string& prefix, std::vector<std::string>* keys) {
  for (; node != nullptr; node = node->nextSibling) {
    const std::string path = prefix.empty() ? std::string(node->name) : prefix + "." + node->name;
    if (node->valueLength != 0) keys->push_back(path);
    CollectValueKeys(node->firstChild, path, keys);
  }
}

std::string Text(ContainerC& container, const char* key) {
  char text[1024];
  container.GetString(key, text, sizeof text);
  return text;
}

}  // namespace

// The order counts, since CheckCarrier compares the whole list with the walk of CollectValueKeys.
// Each key here must also have a value that is not empty, or the walk leaves it out. There are 30
// keys for a plain container and 33 for an encrypted one.
std::vector<std::string> ExpectedCarrierKeys(bool encrypted) {
  std::vector<std::string> keys = {"HBZTEU.INFO.TYPE", "HBZTEU.INFO.CRETIME", "HBZTEU.INFO.CREPROC",
                                   "HBZTEU.INFO.FRZTIME"};
  for (int i = 11; i <= 20; ++i) keys.push_back("HBZTEU.CARGO.OBJECT1.KTWFI.CUSTOM.FIELD" + std::to_string(i));
  keys.insert(keys.end(), {"HBZTEU.CARGO.OBJECT1.OBJECT", "HBZTEU.CARGO.OBJECT1.SHAASC"});
  if (encrypted) {
    keys.insert(keys.end(), {"HBZTEU.CARGO.OBJECT1.CRYPT", "HBZTEU.CARGO.OBJECT1.CERTUID",
                             "HBZTEU.CARGO.OBJECT1.REALSIZE"});
  }
  keys.insert(keys.end(),
              {"HBZTEU.CARGO.OBJECTSIGMA", "HBZTEU.CARGO.SOURCE.PROCESSOR", "HBZTEU.CARGO.SOURCE.TS",
               "HBZTEU.CARGO.DESTINATION.PROCESSOR", "HBZTEU.CARGO.DESTINATION.TRANSPORT",
               "HBZTEU.CARGO.DESTINATION.ADR", "HBZTEU.CARGO.DESTINATION.ALTADR",
               "HBZTEU.CARGO.DESTINATION.PROCESS", "HBZTEU.ROUTING.HOPSIGMA", "HBZTEU.ROUTING.HOP1.INSTITUTE",
               "HBZTEU.ROUTING.HOP1.PROCESSOR", "HBZTEU.ROUTING.HOP1.COMPUTERNAME", "HBZTEU.ROUTING.HOP1.TS",
               "HBZTEU.ROUTING.HOP1.DESC"});
  return keys;
}

// Findings are gathered in carrierProblems and reach exchange.problems only at the end. A carrier
// that does not melt leaves just carrierMelted at false; the protocol methods do not change their
// answer for it.
void TestReceivingServer::CheckCarrier(ServerExchange& exchange) {
  const MemBlock block = BlockOf(exchange.carrier);
  if (block == 0) return;
  ContainerC container("test server", "CARRIER");
  exchange.carrierMelted = container.Melt(block, 1) != 0;
  if (!exchange.carrierMelted) return;
  char type[64];
  container.GetString("HBZTEU.INFO.TYPE", type, sizeof type);
  exchange.carrierType = type;
  // Long benchmark runs keep nothing and check only that the carrier melts.
  if (!script_.checkCarrierContents && !script_.keepBytes) return;
  CollectValueKeys(container.Root(), "", &exchange.carrierKeys);

  std::vector<std::string>& problems = exchange.carrierProblems;
  const std::string crypt = Text(container, "HBZTEU.CARGO.OBJECT1.CRYPT");
  // A CRYPT value is what marks the container as encrypted, and it decides which key list is
  // expected.
  const bool encrypted = !crypt.empty();
  if (exchange.carrierKeys != ExpectedCarrierKeys(encrypted)) problems.push_back("carrier keys out of order");
  if (encrypted && crypt != "HBZRSA1") problems.push_back("unknown encryption " + crypt);

  MemBlock cargo = 0;
  if (container.GetBlock("HBZTEU.CARGO.OBJECT1.OBJECT", &cargo) == 0) {
    problems.push_back("no container in the carrier");
  } else if (encrypted) {
    RsaEngineC engine;
    const MemBlock key = BlockOf(script_.privateKey);
    if (key == 0 || engine.LoadPrivateKey(key, 1, 1) == 0) {
      problems.push_back("the container cannot be decrypted");
      // Freed here because without a key the block does not go on to PrivateBlock.
      MemBlockFree(cargo);
    } else {
      const MemBlock plain = engine.PrivateBlock(cargo, 1);
      exchange.container = BlockBytes(plain);
      MemBlockFree(plain);
      const std::string realSize = Text(container, "HBZTEU.CARGO.OBJECT1.REALSIZE");
      const std::size_t size = std::strtoul(realSize.c_str(), nullptr, 10);
      // The decrypted bytes may be longer than the container, and REALSIZE says where to cut.
      // Comparing the number written back as text refuses anything but plain digits, and the size
      // test keeps resize from padding the container with zero bytes.
      if (realSize != std::to_string(size) || size > exchange.container.size()) {
        problems.push_back("REALSIZE does not fit the decrypted container");
      } else {
        exchange.container.resize(size);
      }
    }
  } else {
    exchange.container = BlockBytes(cargo);
    MemBlockFree(cargo);
  }
  Sha1C sha;
  // The digest covers the container after decryption and cutting, so a REALSIZE that is in range
  // but wrong shows up here.
  sha.HashBytes(exchange.container.data(), exchange.container.size());
  char text[SHA1_TEXT_SIZE];
  sha.GetDigestText(text, sizeof text, 0);
  if (Text(container, "HBZTEU.CARGO.OBJECT1.SHAASC") != text) problems.push_back("SHAASC does not match the container");
  ContainerC inner("test server", "CONTAINER");
  const MemBlock innerBlock = BlockOf(exchange.container);
  exchange.containerMelted = innerBlock != 0 && inner.Melt(innerBlock, 1) != 0;
  if (exchange.containerMelted) {
    exchange.containerType = Text(inner, "HBZTEU.INFO.TYPE");
  } else {
    problems.push_back("the container does not melt");
  }
  // With keepBytes alone the findings stay in carrierProblems, where a test can read them without
  // the exchange counting as faulty.
  if (script_.checkCarrierContents) {
    exchange.problems.insert(exchange.problems.end(), problems.begin(), problems.end());
  }
}

// The order is request record, first commit, carrier, final commit, then the client's close. Each
// fault leaves this path at its own step, and Run closes the socket after the return.
void TestReceivingServer::ServeTpip(int fd, ServerExchange& exchange) {
  Peer peer(fd, stop_, exchange);
  const ServerScript& s = script_;
  if (CloseHere(s, peer, exchange, TPIP_REQUEST_SIZE - 1)) return;
  if (!peer.ReadExactly(exchange.request, TPIP_REQUEST_SIZE)) {
    exchange.problems.push_back("the request record did not arrive whole");
    return;
  }
  const auto* r = reinterpret_cast<const unsigned char*>(exchange.request.data());
  if (std::memcmp(r, TPIP_MAGIC, TPIP_MAGIC_SIZE) != 0) exchange.problems.push_back("bad magic");
  if (LoadU32Le(r + 8) != TPIP_VERSION) exchange.problems.push_back("bad version");
  const char* process = reinterpret_cast<const char*>(r + TPIP_PROCESS_OFFSET);
  // strnlen stops at the end of the field, so a name that fills it without a terminator is not
  // read beyond it; its length then equals TPIP_PROCESS_SIZE and is reported.
  exchange.process.assign(process, strnlen(process, TPIP_PROCESS_SIZE));
  if (exchange.process.size() == TPIP_PROCESS_SIZE) exchange.problems.push_back("process name without terminator");
  for (std::size_t i = TPIP_PROCESS_OFFSET + exchange.process.size(); i < TPIP_TIME_OFFSET; ++i) {
    if (r[i] != 0) {
      exchange.problems.push_back("process field not zero-filled");
      break;
    }
  }
  exchange.clientTime = LoadU32Le(r + TPIP_TIME_OFFSET);
  exchange.announcedSize = LoadU32Le(r + TPIP_CARRIER_SIZE_OFFSET);

  if (s.fault == ServerFault::Silence) {
    // Sends nothing and leaves it to the client to give up; the wait ends at the connection's
    // deadline at the latest.
    peer.ReadUntilClosed();
    return;
  }
  if (s.fault == ServerFault::Garbage) {
    peer.Write(Garbage());
    return;
  }
  if (s.fault == ServerFault::LongCommit) {
    auto commit = BuildTpipCommit("YES", s.firstText.c_str(), 0, 0, 0);
    std::string bytes(reinterpret_cast<const char*>(commit.data()), commit.size());
    // A valid commit with one byte too many, to show how the client takes a reply longer than the
    // record.
    bytes.push_back('X');
    peer.Write(bytes);
    peer.ReadUntilClosed();
    return;
  }
  if (s.fault == ServerFault::RefuseRequest) {
    const auto commit = BuildTpipCommit("NO", s.refusalText.c_str(), 0, 0, 0);
    peer.Write(commit.data(), commit.size());
    // Nothing of the carrier may follow a refusal.
    peer.ReadUntilClosed();
    if (exchange.received.size() != TPIP_REQUEST_SIZE) exchange.problems.push_back("bytes sent after a refusal");
    return;
  }
  // The first commit only admits the carrier, so its three numbers are 0; ktsuid, par and ts go
  // out with the final one.
  const auto first = BuildTpipCommit("YES", s.firstText.c_str(), 0, 0, 0);
  if (!peer.Write(first.data(), first.size())) return;

  if (CloseHere(s, peer, exchange, TPIP_REQUEST_SIZE + exchange.announcedSize)) return;
  if (!peer.ReadExactly(exchange.carrier, exchange.announcedSize)) {
    exchange.problems.push_back("the carrier did not arrive whole");
    return;
  }
  // Done before the final commit, so the client waits for as long as the check takes. What it
  // finds does not turn the answer into NO; only the RefuseContainer fault does.
  if (s.inspectCarrier) CheckCarrier(exchange);
  const bool refuse = s.fault == ServerFault::RefuseContainer;
  const auto final = BuildTpipCommit(refuse ? "NO" : "YES", refuse ? s.refusalText.c_str() : s.finalText.c_str(),
                                     s.ktsuid, s.par, s.ts);
  if (!peer.Write(final.data(), final.size())) return;
  // Waiting for the client to close lets surplus bytes be logged for the check below. Closing with
  // unread data could also reset the connection before the client has read the commit.
  peer.ReadUntilClosed();
  if (exchange.received.size() != TPIP_REQUEST_SIZE + exchange.announcedSize) {
    exchange.problems.push_back("bytes beyond the announced carrier");
  }
}

void TestReceivingServer::ServeHttp(int fd, ServerExchange& exchange) {
  Peer peer(fd, stop_, exchange);
  const ServerScript& s = script_;
  // Only a closeAtByte of 0 ends here. The length of the head is not known beforehand, so later
  // positions are tested in the two read loops.
  if (CloseHere(s, peer, exchange, 0)) return;
  // The head: up to the blank line, at most 64 KB.
  char buffer[65536];
  std::string data;
  std::size_t headEnd = std::string::npos;
  while (headEnd == std::string::npos) {
    // Has to come before want is computed: at the closing position want would be 0, and a read of
    // 0 bytes returns 0, which looks like a close by the client.
    if (s.fault == ServerFault::CloseAtByte && data.size() >= s.closeAtByte) return;
    std::size_t want = sizeof buffer;
    if (s.fault == ServerFault::CloseAtByte) want = s.closeAtByte - data.size();
    const long got = peer.ReadSome(buffer, want);
    if (got <= 0) {
      exchange.problems.push_back("the request head did not arrive whole");
      return;
    }
    data.append(buffer, static_cast<std::size_t>(got));
    // Searches all the data so far, because the blank line may be split between two reads.
    headEnd = data.find("\r\n\r\n");
    if (data.size() > 65536) {
      exchange.problems.push_back("request head too long");
      return;
    }
  }
  exchange.requestHead = data.substr(0, headEnd + 4);
  exchange.requestLine = data.substr(0, data.find("\r\n"));
  const std::string& head = exchange.requestHead;
  // The header is matched exactly as spelled here, with one space. 16 is the length of that text,
  // and stoul stops at the line end after the digits.
  const std::size_t at = head.find("Content-Length: ");
  if (at == std::string::npos) {
    exchange.problems.push_back("no Content-Length");
    return;
  }
  const std::size_t length = std::stoul(head.substr(at + 16));
  // The last read of the head may have brought the start of the body along.
  exchange.body = data.substr(headEnd + 4);
  while (exchange.body.size() < length) {
    if (s.fault == ServerFault::CloseAtByte && exchange.received.size() >= s.closeAtByte) return;
    std::size_t want = length - exchange.body.size() < sizeof buffer ? length - exchange.body.size() : sizeof buffer;
    // Stops exactly at the closing position: with closeAtByte 1000, 900 bytes received and 500 of
    // the body missing, want becomes 100.
    if (s.fault == ServerFault::CloseAtByte && want > s.closeAtByte - exchange.received.size()) {
      want = s.closeAtByte - exchange.received.size();
    }
    const long got = peer.ReadSome(buffer, want);
    if (got <= 0) {
      exchange.problems.push_back("the body did not arrive whole");
      return;
    }
    exchange.body.append(buffer, static_cast<std::size_t>(got));
  }
  // Reached when closeAtByte is at the request's end or beyond it: the whole request has come in,
  // and the connection closes without a reply.
  if (s.fault == ServerFault::CloseAtByte) return;
  // Such bytes can only have come in with the head, as the loop above does not read past length.
  if (exchange.body.size() > length) exchange.problems.push_back("bytes beyond the Content-Length");
  if (s.inspectCarrier) {
    exchange.carrier = DecodeHttpCarrier(exchange.body, &exchange.problems);
    CheckCarrier(exchange);
  }

  if (s.fault == ServerFault::Silence) {
    peer.ReadUntilClosed();
    return;
  }
  if (s.fault == ServerFault::Garbage) {
    peer.Write(Garbage());
    return;
  }
  if (s.fault == ServerFault::RawReply) {
    peer.Write(s.rawReply);
    // With holdOpen the connection stays up after the reply, so the client cannot take a close as
    // the end of it.
    if (s.holdOpen) peer.ReadUntilClosed();
    return;
  }
  std::string content = s.replyContent;
  if (content.empty()) {
    // RefuseContainer is the only fault that turns this reply into NO. RefuseRequest and
    // LongCommit have no step here, so under HTTP they get the ordinary YES.
    const bool refuse = s.fault == ServerFault::RefuseContainer;
    content = "TEXT: " + (refuse ? s.refusalText : s.finalText) + "\r\nPAR: " + std::to_string(s.par) +
              "\r\nKTSUID: " + std::to_string(s.ktsuid) + "\r\nTS: " + std::to_string(s.ts) +
              "\r\nCOMMIT: " + (refuse ? "NO" : "YES") + "\r\n";
  }
  const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                            std::to_string(content.size()) + "\r\nConnection: close\r\n\r\n" + content;
  if (!peer.Write(reply)) return;
  // Leaves the first close to the client, although the reply announces "Connection: close"; a
  // client that keeps the connection open holds the thread until the deadline or a stop.
  peer.ReadUntilClosed();
}

#pragma once
// A receiving server for the transmission tests: speaks the record protocol
// over TCP or HTTP (also as the proxy of the Internet-library path) on
// 127.0.0.1 on a free port, checks what the client sends against the
// protocol (record layout and order, the announced sizes, the HTTP request
// and body, the carrier as a container), answers as a real server does, and
// fails on request. It handles one connection at a time, on its own thread,
// until it is stopped; every wait is bounded in time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class WireProtocol { Tpip, Http };

struct ServerExchange;

enum class ServerFault {
  None,
  RefuseRequest,    // record protocol: the first commit says "NO" with refusalText
  RefuseContainer,  // the final commit (or the reply's COMMIT:) says "NO" with refusalText
  CloseAtByte,      // closes once closeAtByte bytes from the client have arrived
  Garbage,          // instead of the first answer: garbage bytes, then closes
  Silence,          // reads, never answers, until the client closes or the server stops
  LongCommit,       // record protocol: the first commit is one byte too long
  RawReply,         // HTTP: rawReply is sent as the whole reply, then the server closes
};

struct ServerScript {
  ServerFault fault = ServerFault::None;
  std::size_t closeAtByte = 0;
  std::string firstText = "Anfrage angenommen";
  std::string finalText = "Vielen Dank für Ihre Sendung";
  std::string refusalText = "Prozess unbekannt";
  std::uint32_t ktsuid = 7;
  std::uint32_t par = 4711;
  std::uint32_t ts = 1700000000;
  // HTTP: the reply content; empty: "TEXT: ...\r\nPAR: ...\r\nKTSUID: ...\r\nTS: ...\r\nCOMMIT: YES\r\n".
  std::string replyContent;
  std::string rawReply;
  // RawReply: keep the connection open after the reply until the client closes.
  bool holdOpen = false;
  // False: the bytes of an exchange are dropped once checked (long benchmark runs).
  bool keepBytes = true;
  // False: the carrier is taken as it comes, not decoded or melted, so that
  // a benchmark times the transport alone and not the server's checks.
  bool inspectCarrier = true;
  // The port to listen on; 0: a free one (tests).
  std::uint16_t port = 0;
  // True: each send gets the next transaction number (par, par + 1, ...)
  // and the present time as the server time, as a real server answers.
  bool liveNumbers = false;
  // Called on the server's thread after each connection is over.
  std::function<void(const ServerExchange&)> onExchange;
  // True: the carrier must hold the keys of a sent form's carrier in their
  // order, and the container inside it must melt (after decryption with
  // privateKey when OBJECT1.CRYPT is "HBZRSA1") and match OBJECT1.REALSIZE
  // and OBJECT1.SHAASC; every difference is a problem of the exchange.
  bool checkCarrierContents = false;
  // The receiver's private key as a frozen key container.
  std::string privateKey;
};

// What one connection brought.
struct ServerExchange {
  std::vector<std::string> problems;  // every way the client broke the protocol; empty when none
  std::string received;               // every byte the client sent
  bool clientClosed = false;          // the client closed the connection at the end
  // Record protocol.
  std::string request;                // the request record as received
  std::string process;
  std::uint32_t clientTime = 0;
  std::uint32_t announcedSize = 0;
  std::uint32_t par = 0;              // the transaction number the server answers with
  // Both: the carrier the client sent (decoded from the body for HTTP).
  std::string carrier;
  bool carrierMelted = false;         // the carrier melts as a container
  std::string carrierType;            // its HBZTEU.INFO.TYPE
  std::vector<std::string> carrierKeys;     // the carrier's keys that hold values, in frozen order
  std::vector<std::string> carrierProblems; // how its keys or its container differ from a sent form's
  std::string container;              // the container it carries, decrypted when it was encrypted
  bool containerMelted = false;       // that container melts
  std::string containerType;          // its HBZTEU.INFO.TYPE
  // HTTP.
  std::string requestHead;            // up to and including the blank line
  std::string requestLine;            // without its line end
  std::string body;
};

class TestReceivingServer {
 public:
  explicit TestReceivingServer(WireProtocol protocol, ServerScript script = {});
  ~TestReceivingServer();
  TestReceivingServer(const TestReceivingServer&) = delete;
  TestReceivingServer& operator=(const TestReceivingServer&) = delete;

  std::uint16_t Port() const { return port_; }
  // Waits at most timeoutMs until count connections are over; the
  // exchanges so far, oldest first.
  std::vector<ServerExchange> WaitForExchanges(std::size_t count, int timeoutMs = 10000);
  // Connections accepted so far.
  std::size_t Connections() const { return accepted_.load(); }
  // Ends the server: the connection in hand is closed, the thread joined.
  void Stop();

  // How long one connection may take before the server gives up on it.
  static constexpr int kConnectionLimitMs = 20000;

 private:
  void Run();
  void Serve(int fd, ServerExchange& exchange);
  void ServeTpip(int fd, ServerExchange& exchange);
  void ServeHttp(int fd, ServerExchange& exchange);
  void CheckCarrier(ServerExchange& exchange);

  WireProtocol protocol_;
  ServerScript script_;
  std::uint32_t firstPar_ = 0;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> accepted_{0};
  std::mutex mutex_;
  std::vector<ServerExchange> exchanges_;
  std::thread thread_;
};

// The keys a sent form's carrier holds, in order; the three encryption keys
// only when encrypted.
std::vector<std::string> ExpectedCarrierKeys(bool encrypted);

// A port on 127.0.0.1 where nothing listens (bound once, then closed).
int ClosedPort();

// The carrier bytes of an HTTP body, decoded from its Base64, with the
// problems found (size or SHA-1 not matching, a malformed body).
std::string DecodeHttpCarrier(const std::string& body, std::vector<std::string>* problems);

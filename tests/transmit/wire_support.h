#pragma once
// Helpers of the transmission wire tests: carriers, blocks aimed at the test
// server, the worker's log lines, and a pacer that does not sleep.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/log.h"
#include "foundation/memblock.h"
#include "foundation/transfer_buffer.h"
#include "tests/support/memblock_bytes.h"
#include "tests/support/test_server/test_server.h"
#include "transmit/container.h"
#include "transmit/ktmi_block.h"
#include "transmit/ktmi_ejector.h"

// Counts the pauses asked for and returns at once.
class InstantPacer : public KtmiPacer {
 public:
  void Pause(int milliseconds) override {
    pauses.fetch_add(1);
    pausedMs.fetch_add(milliseconds);
  }
  std::atomic<int> pauses{0};
  std::atomic<int> pausedMs{0};
};

// A frozen carrier container with a cargo of fill bytes.
inline std::string FrozenCarrier(std::size_t fill = 1000) {
  ContainerC carrier("quoll-test", "CARRIER");
  carrier.SetString("HBZTEU.CARGO.DESTINATION.PROCESS", "antrag");
  const MemBlock cargo = BlockOf(std::string(fill, '\x5A'));
  carrier.SetBlock("HBZTEU.CARGO.OBJECT1.OBJECT", cargo, CONTAINER_KIND_CONTAINER);
  MemBlockFree(cargo);
  const MemBlock frozen = carrier.Freeze();
  std::string bytes = BlockBytes(frozen);
  MemBlockFree(frozen);
  return bytes;
}

inline std::string PatternBytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  return bytes;
}

inline void FillBuffer(TransferBufferC& buffer, const std::string& bytes) {
  buffer.Alloc(static_cast<std::uint32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(buffer.data, bytes.data(), bytes.size());
}

// A block for calling a worker directly.
inline void AimBlock(KtmiSharedBlock& block, const char* host, int port, const char* process,
                     const std::string& carrier) {
  KtmiCopyName(block.host, sizeof block.host, host);
  block.port = port;
  KtmiCopyName(block.process, sizeof block.process, process);
  block.carrier.assign(carrier.begin(), carrier.end());
  block.countdown.store(KTMI_COUNTDOWN_START);
  block.state.store(KTMI_STATUS_STARTING);
}

// The texts of the log ring's entries from the given logical name
// ("[logical.physical] " cut off), oldest first.
inline std::vector<std::string> LogLinesOf(const std::string& logical) {
  std::vector<std::string> lines;
  StrixLoggerC& logger = StrixLoggerC::Instance();
  const std::string prefix = "[" + logical + ".";
  for (int i = 0; i < logger.Count(); ++i) {
    const std::string text = logger.EntryAt(i).text;
    if (text.compare(0, prefix.size(), prefix) != 0) continue;
    const std::size_t end = text.find("] ");
    lines.push_back(end == std::string::npos ? text : text.substr(end + 2));
  }
  return lines;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines) {
    if (l == line) return true;
  }
  return false;
}

// Waits (at most limitMs) until the worker has ended, then polls once: the
// dialog's poll without its second between calls.
inline std::int32_t PollUntilEnded(KtmiEjectorC& sender, int limitMs = 15000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (sender.Countdown() != KTMI_COUNTDOWN_ENDED && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return sender.Poll();
}

template <typename Predicate>
bool WaitUntil(Predicate predicate, int limitMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

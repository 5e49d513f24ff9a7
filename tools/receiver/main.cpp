// A local receiving server for trying out the sending of forms: it speaks
// the record protocol on 127.0.0.1, answers every well-formed send with the
// next transaction number, and prints what arrived: the process, the sizes,
// the form's data fields and any protocol fault.
//
//   quoll_receiver [--port N] [--key FILE]
//
// --port is the record protocol's port (the program's TPIPPORT, default
// 10444); --key names the receiver's private key container, to read forms
// encrypted for it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/cp1252.h"
#include "tests/support/memblock_bytes.h"
#include "tests/support/test_server/test_server.h"
#include "transmit/container.h"

namespace {

// Set by the signal handler and polled by main. A volatile sig_atomic_t is a type that a handler
// may write at any moment, which is why the handler does nothing beyond this one assignment.
volatile std::sig_atomic_t g_stop = 0;
// Held for the whole of PrintExchange, so that the lines of two exchanges do not mix. The server
// calls that function while main only sleeps.
std::mutex g_print;

void OnSignal(int) { g_stop = 1; }

// Copies the value of a node up to its first NUL, or up to the size of the block if there is none.
// A node without a value, or a block that cannot be locked, gives an empty text. Only a successful
// lock is followed by an unlock, and the copy is made before it.
std::string ValueText(const ContainerNodeC& node) {
  if (node.value == 0 || node.valueLength == 0) return "";
  std::uint32_t size = 0;
  const auto* data = static_cast<const char*>(MemBlockLock(node.value, 0, &size));
  std::string text = data != nullptr ? std::string(data, strnlen(data, size)) : std::string();
  if (data != nullptr) MemBlockUnlock(node.value, 0);
  return text;
}

// Looks at direct children only and returns the first of that name. A null node gives null, so the
// result of a failed lookup can be passed in again.
const ContainerNodeC* Child(const ContainerNodeC* node, const char* name) {
  for (const ContainerNodeC* child = node != nullptr ? node->firstChild : nullptr; child != nullptr;
       child = child->nextSibling) {
    if (std::strcmp(child->name, name) == 0) return child;
  }
  return nullptr;
}

// Loops over the siblings and recurses into the children, handing down the path so far. A text
// node B below a node A prints as "A.B = value". A null node ends the walk, so leaves and an
// absent DATA node need no check of their own.
void PrintFields(const ContainerNodeC* node, const std::string& prefix) {
  for (; node != nullptr; node = node->nextSibling) {
    const std::string path = prefix.empty() ? std::string(node->name) : prefix + "." + node->name;
    if (node->kind == CONTAINER_KIND_TEXT) {
      std::printf("    %s = %s\n", path.c_str(), Cp1252ToUtf8(ValueText(*node)).c_str());
    }
    PrintFields(node->firstChild, path);
  }
}

void PrintExchange(const ServerExchange& exchange) {
  std::lock_guard<std::mutex> lock(g_print);
  // The time format gives 19 characters and a NUL, which fits. localtime returns a shared buffer,
  // so the lock taken above also keeps two exchanges from overwriting each other's time.
  char when[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  std::printf("%s  send for process '%s', carrier %zu bytes\n", when, exchange.process.c_str(),
              exchange.carrier.size());
  for (const std::string& problem : exchange.problems) std::printf("  fault: %s\n", problem.c_str());
  for (const std::string& problem : exchange.carrierProblems) std::printf("  carrier: %s\n", problem.c_str());
  if (exchange.containerMelted) {
    ContainerC container("quoll_receiver", "CONTAINER");
    const MemBlock block = BlockOf(exchange.container);
    if (block != 0) {
      if (container.Melt(block, 1) != 0) {
        std::printf("  form data:\n");
        // The walk starts below DATA with an empty prefix, so the printed paths do not carry the
        // names of the root or of DATA.
        const ContainerNodeC* data = Child(container.Root(), "DATA");  // the root is HBZTEU
        PrintFields(data != nullptr ? data->firstChild : nullptr, "");
      }
    }
  } else if (exchange.problems.empty()) {
    std::printf("  (the container could not be read; is it encrypted for another key?)\n");
  }
  if (exchange.problems.empty()) std::printf("  answered with transaction number %u\n", exchange.par);
  // Output to a pipe or file is buffered in large blocks; flushing shows each exchange as it
  // happens.
  std::fflush(stdout);
}

// Ties the server to PrintExchange through the script's callback. A server that cannot be started
// reports it by an exception, which main turns into exit code 1.
std::unique_ptr<TestReceivingServer> Serve(std::uint16_t port, const std::string& key) {
  ServerScript script;
  script.port = port;
  script.par = 1;
  script.ktsuid = 0;
  script.liveNumbers = true;
  script.keepBytes = false;
  script.checkCarrierContents = true;
  script.privateKey = key;
  script.finalText = "Ihr Formular ist eingegangen.";
  script.onExchange = PrintExchange;
  return std::make_unique<TestReceivingServer>(WireProtocol::Tpip, script);
}

bool ReadFile(const char* path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

// Exit codes: 0 after a signal, 1 if the server cannot start, 2 for a wrong command line or an
// unreadable key file. An option that lacks its value ends up in the usage branch.
int main(int argc, char** argv) {
  long port = 10444;
  std::string key;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
      // Text without digits becomes 0 here and is refused by the range check below.
      port = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--key") == 0 && hasValue) {
      if (!ReadFile(argv[++i], &key)) {
        std::fprintf(stderr, "quoll_receiver: cannot read the key file %s\n", argv[i]);
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: quoll_receiver [--port N] [--key FILE]\n");
      return 2;
    }
  }
  // Must come before the cast to 16 bits, which would turn 75980 into 10444 without a word.
  if (port <= 0 || port > 65535) {
    std::fprintf(stderr, "quoll_receiver: the port is a number from 1 to 65535\n");
    return 2;
  }
  // Installed before the server starts, so that a signal during the start also leads to the normal
  // end, where the server is destroyed on return from main.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::unique_ptr<TestReceivingServer> server;
  try {
    server = Serve(static_cast<std::uint16_t>(port), key);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quoll_receiver: %s (is the port in use?)\n", error.what());
    return 1;
  }
  std::printf("quoll_receiver: record protocol on 127.0.0.1:%u; Ctrl+C ends it.\n", server->Port());
  std::fflush(stdout);
  while (g_stop == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return 0;
}

// Sending a 1 MB carrier to the local test receiving server: by the record
// protocol, by the plain HTTP POST and through libcurl, each one whole
// exchange on a fresh connection; beside them the plain costs of touching
// 1 MB (a copy, its SHA-1, its Base64) as the baseline, and the building of
// the carrier around a 1 MB message container, which comes before every
// send.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "tests/support/temp_program_folder.h"
#include "tests/support/test_server/test_server.h"
#include "transmit/base64.h"
#include "transmit/container.h"
#include "transmit/ktmi_workers.h"
#include "transmit/message_builder.h"
#include "transmit/sha1.h"

namespace {

// Puts a figure on the steps a message passes on its way out. Carrier() supplies one shared byte
// vector; Aim() writes the destination and that carrier into a KtmiSharedBlock, and Send() hands
// the block to the worker given as template argument and then reads its state to learn the
// outcome. The small wrappers differ only in worker, protocol, proxy use and server checks.
// BM_BuildCarrier1MB instead drives a MessageBuilderC with a live kernel and stub interfaces, and
// the baseline loops read the carrier bytes directly.
constexpr std::size_t kCarrierSize = 1u << 20;

// A frozen carrier container of about 1 MB, so the server's melt check runs.
const std::vector<unsigned char>& Carrier() {
  // The lambda runs once, on the first call; later calls return the same vector, so the bytes are
  // identical in every benchmark.
  static const std::vector<unsigned char> bytes = [] {
    ContainerC carrier("bench", "CARRIER");
    // The cargo is 1048576 - 600 = 1047976 bytes, which leaves 600 bytes for what the container
    // adds around it.
    std::uint32_t fill = kCarrierSize - 600;
    const MemBlock cargo = MemBlockAlloc(fill, 0, 0);
    auto* p = static_cast<unsigned char*>(MemBlockLock(cargo, 0));
    for (std::uint32_t i = 0; i < fill; ++i) p[i] = static_cast<unsigned char>(i * 131 + 7);
    MemBlockUnlock(cargo, 0);
    carrier.SetBlock("HBZTEU.CARGO.OBJECT1.OBJECT", cargo, CONTAINER_KIND_CONTAINER);
    MemBlockFree(cargo);
    std::uint32_t total = 0;
    const MemBlock frozen = carrier.Freeze(&total);
    const auto* data = static_cast<const unsigned char*>(MemBlockLock(frozen, 0));
    // data points into the locked block, so the bytes are copied out before the unlock.
    std::vector<unsigned char> out(data, data + total);
    MemBlockUnlock(frozen, 1);
    return out;
  }();
  return bytes;
}

// Called inside the timed loop, so filling the block counts towards each send. The sizes passed
// along limit the names to their fields.
void Aim(KtmiSharedBlock& block, const char* host, int port) {
  KtmiCopyName(block.host, sizeof block.host, host);
  block.port = port;
  KtmiCopyName(block.process, sizeof block.process, "antrag");
  block.carrier = Carrier();
}

template <void (*Worker)(KtmiSharedBlock&)>
void Send(benchmark::State& state, WireProtocol protocol, bool viaProxy, bool inspect) {
  // One server is started before the loop and serves all its passes; only the exchange is
  // repeated.
  ServerScript script;
  script.keepBytes = false;
  script.inspectCarrier = inspect;
  TestReceivingServer server(protocol, script);
  for (auto _ : state) {
    // Clears the log before each send, so that entries do not pile up over the passes.
    StrixLoggerC::Instance().Clear();
    // A new block for each pass keeps the state and results of the previous send out of this one.
    KtmiSharedBlock block;
    if (viaProxy) {
      // The test server plays the proxy: the block names kts.example and port 80 as its
      // destination, while the connection goes to the server's port on 127.0.0.1.
      Aim(block, "kts.example", 80);
      block.internetProxy = "http://127.0.0.1:" + std::to_string(server.Port());
    } else {
      Aim(block, "127.0.0.1", server.Port());
    }
    // The worker is called directly on this thread, and its state is checked as soon as it
    // returns, so it has to complete the exchange before returning.
    Worker(block);
    if (block.state.load() != KTMI_STATUS_FINISHEDOK) {
      state.SkipWithError("the send did not finish");
      // SkipWithError only marks the run as failed; the break is what leaves the loop.
      break;
    }
  }
  // Uses the frozen carrier's real length rather than kCarrierSize, since that is what was sent.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Carrier().size()));
}

// With the server's checks of the carrier (decoding and melting it), and
// without them: the transport alone.
void BM_SendTpip1MB(benchmark::State& state) { Send<KtmiTpipEjectorThread>(state, WireProtocol::Tpip, false, true); }
void BM_SendHttp1MB(benchmark::State& state) { Send<KtmiHttpPostEjectorThread>(state, WireProtocol::Http, false, true); }
void BM_SendCurlProxy1MB(benchmark::State& state) {
  Send<KtmiMsHttpPostEjectorThread>(state, WireProtocol::Http, true, true);
}
void BM_TransportTpip1MB(benchmark::State& state) {
  Send<KtmiTpipEjectorThread>(state, WireProtocol::Tpip, false, false);
}
void BM_TransportHttp1MB(benchmark::State& state) {
  Send<KtmiHttpPostEjectorThread>(state, WireProtocol::Http, false, false);
}
void BM_TransportCurlProxy1MB(benchmark::State& state) {
  Send<KtmiMsHttpPostEjectorThread>(state, WireProtocol::Http, true, false);
}

// The building step needs the kernel for the form's workflow record; the
// document and the card windows are never asked for.
class NoDocument : public SendDocument {
 public:
  bool SaveSnapshot(const char*) override { return false; }
  void EndSnapshots() override {}
};

void BM_BuildCarrier1MB(benchmark::State& state) {
  TempProgramFolder folder;
  HeadlessPlatform platform(folder.Path());
  QKernelC kernel;
  // The host and process names go into the kernel's workflow record before the first carrier is
  // built, as the builder is not handed them directly.
  std::snprintf(kernel.workflow.ptransponder, sizeof kernel.workflow.ptransponder, "kts.example");
  std::snprintf(kernel.workflow.process, sizeof kernel.workflow.process, "antrag");
  NoDocument document;
  ScriptedCardPinUi pinUi;
  ScriptedSignProcedureUi procedureUi;
  MessageBuilderOptions options;
  options.programFolder = folder.Path();
  options.computerName = "bench";
  MessageBuilderC builder(document, pinUi, procedureUi, options);
  const SendEncryptionFacts facts;
  std::size_t carrierSize = 0;
  for (auto _ : state) {
    // Allocating and filling the message container is kept off the clock. Each pass hands the
    // builder a new one.
    state.PauseTiming();
    const MemBlock container = MemBlockAlloc(kCarrierSize, 0, 0);
    std::memcpy(MemBlockLock(container, 0), Carrier().data(), kCarrierSize);
    MemBlockUnlock(container, 0);
    state.ResumeTiming();
    const MemBlock carrier = builder.BuildCarrier(container, "Container eject To Transponder",
                                                  "0 0 0 0 0", facts);
    // A zero block means that no carrier was built, and the loop ends there.
    if (carrier == 0) {
      state.SkipWithError("no carrier");
      break;
    }
    // The size is read before the block is freed; the counter reports the value from the last
    // successful pass.
    carrierSize = MemBlockSize(carrier);
    MemBlockFree(carrier);
  }
  state.counters["carrier_bytes"] = static_cast<double>(carrierSize);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCarrierSize));
}

void BM_Memcpy1MB(benchmark::State& state) {
  std::vector<unsigned char> target(kCarrierSize);
  for (auto _ : state) {
    std::memcpy(target.data(), Carrier().data(), kCarrierSize);
    // Nothing reads the copy, so the compiler could drop it. Exposing the pointer and then
    // clobbering memory forces the bytes to be written.
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCarrierSize));
}

void BM_Sha1_1MB(benchmark::State& state) {
  for (auto _ : state) {
    // A new hash object starts each pass, and no digest is fetched, so the figure covers hashing
    // the data without GetDigest.
    Sha1C sha;
    sha.HashBytes(Carrier().data(), kCarrierSize);
    benchmark::DoNotOptimize(sha);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCarrierSize));
}

void BM_Base64_1MB(benchmark::State& state) {
  // The encoder is reused, so its construction is not timed; each pass encodes the whole megabyte
  // again.
  Base64C base64;
  for (auto _ : state) {
    base64.Encode(Carrier().data(), kCarrierSize);
    benchmark::DoNotOptimize(base64.GetText());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCarrierSize));
}

BENCHMARK(BM_Memcpy1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sha1_1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Base64_1MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildCarrier1MB)->Unit(benchmark::kMicrosecond);
// The sends are measured in wall time, because waiting on a socket uses no processor time and
// would otherwise be missing from the figure.
BENCHMARK(BM_SendTpip1MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendHttp1MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SendCurlProxy1MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TransportTpip1MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TransportHttp1MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TransportCurlProxy1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// SendCommand to an object in a table slot against a direct virtual call of
// the object's Receive: the bus adds the handler and agent id tests, the
// bounds test and the table load to the one call.
#include <benchmark/benchmark.h>

#include <memory>

#include "kernel/bus.h"
#include "kernel/form_object.h"
#include "kernel/kernel.h"
#include "platform/headless_platform.h"
#include "tests/support/kernel_fixture.h"

namespace {

class CountingObject : public FormObjectC {
 public:
  Word Receive(Word selfId, Word cmd, Word p1, Word, Word) override {
    count += cmd;
    return selfId + p1;
  }
  Word count = 0;
};

// A kernel in a temporary program folder with one object in slot 4711.
struct BusSetup {
  BusSetup() : platform(folder.Path()), kernel(std::make_unique<QKernelC>()) {
    object = new CountingObject;
    kernel->objects[kSlot] = object;
    kernel->highestId = kSlot;
  }
  static constexpr Word kSlot = 4711;
  TempProgramFolder folder;
  HeadlessPlatform platform;
  std::unique_ptr<QKernelC> kernel;
  CountingObject* object = nullptr;
};

BusSetup& Setup() {
  static BusSetup setup;
  return setup;
}

void BM_SendCommandToTableSlot(benchmark::State& state) {
  Setup();  // the kernel with its object
  Word target = BusSetup::kSlot;
  Word p1 = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(target);
    benchmark::DoNotOptimize(SendCommand(0, target, 500, p1, 0, 0));
  }
}
BENCHMARK(BM_SendCommandToTableSlot);

void BM_DirectVirtualReceive(benchmark::State& state) {
  BusSetup& s = Setup();
  FormObjectC* object = s.object;
  Word p1 = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(object);
    benchmark::DoNotOptimize(object->Receive(BusSetup::kSlot, 500, p1, 0, 0));
  }
}
BENCHMARK(BM_DirectVirtualReceive);

}  // namespace

BENCHMARK_MAIN();

// A form file read as a chain of record blobs, as the script runtime reads
// the objects of other form files, then written back.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "records/record_blob.h"
#include "fuzz/kernel_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzKernelReset();
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!in) return 0;
  RecordBlob chain;
  if (chain.ReadChain(in, 1)) {
    chain.FindByName("Feld");
    std::FILE* out = std::fopen("/dev/null", "wb");
    if (out) {
      chain.WriteChain(out);
      std::fclose(out);
    }
  }
  std::fclose(in);
  return 0;
}

// The card procedures against a fuzzed card: an in-process terminal whose
// CT_data answers come one after another from the input (each a two-byte
// little-endian length, then that many bytes; 0xFFFF fails the call at the
// terminal, and a length beyond the response buffer is claimed without being
// written). Every procedure runs until the answers run out, then the TLV
// walks take the whole input as card bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/kernel_setup.h"
#include "transmit/card_pin.h"
#include "transmit/icc.h"

namespace {

const std::uint8_t* g_data = nullptr;
std::size_t g_size = 0;
std::size_t g_pos = 0;

std::int8_t FuzzInit(std::uint16_t, std::uint16_t) { return CT_OK; }
std::int8_t FuzzClose(std::uint16_t) { return CT_OK; }

std::int8_t FuzzData(std::uint16_t, std::uint8_t* destination, std::uint8_t* source,
                     std::uint16_t, std::uint8_t*, std::uint16_t* responseLength,
                     std::uint8_t* response) {
  if (g_size - g_pos < 2) return CT_ERR_TRANS;
  const std::uint16_t length = static_cast<std::uint16_t>(g_data[g_pos] | (g_data[g_pos + 1] << 8));
  g_pos += 2;
  if (length == 0xFFFF) return CT_ERR_TRANS;
  std::size_t n = length;
  if (n > g_size - g_pos) n = g_size - g_pos;
  if (n > *responseLength) n = *responseLength;  // a terminal writes no more than the buffer
  std::memcpy(response, g_data + g_pos, n);
  g_pos += n;
  *responseLength = length;  // may claim more than it wrote
  *source = *destination;
  *destination = CT_ADDRESS_HOST;
  return CT_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = false;
  if (!ready) {
    FuzzKernelReset();  // a program folder of its own as the current directory (efcchds.crt)
    ready = true;
  }
  g_data = data;
  g_size = size;
  g_pos = 0;
  const CtApiTable table{FuzzInit, FuzzClose, FuzzData};
  HbzIccC icc;
  std::uint8_t digest[ICC_DIGEST_SIZE] = {};
  std::uint8_t seal[ICC_BUFFER_SIZE];
  std::uint32_t sealLength = 0;
  char text[128];
  for (int procedure = 0; procedure < 4; ++procedure) {
    if (!icc.OpenTerminal(table)) break;
    CardPin pin;
    pin.Set("12345678");
    switch (procedure) {
      case 0: icc.SignUtimaco(pin, digest, seal, &sealLength, text); break;
      case 1: icc.SignSigntrust(pin, digest, seal, &sealLength); break;
      case 2: icc.SignTelesec(pin, digest, seal, &sealLength); break;
      default: icc.ReadKvk(text); break;
    }
    icc.Close();
  }
  std::uint32_t length = 0;
  const auto whole = static_cast<std::uint32_t>(size);
  for (int index = 0; index < 3; ++index) HbzIccC::FindTlv(data, 0x30, &length, index, whole);
  HbzIccC::FindInRecord(text, sizeof text, data, whole, 0x60, 0x85);
  icc.DecodeCertificate(data, whole, false);
  icc.DecodeCertificate(data, whole, true);
  return 0;
}

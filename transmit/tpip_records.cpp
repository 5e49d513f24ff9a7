/*
 * Converts between the fixed-size wire records and C++ values, writing each field at its own
 * offset so that struct padding and the host's byte order never reach the wire. Builders start
 * from a zeroed array, and the text helpers rely on that for terminators and fill.
 */
#include "transmit/tpip_records.h"

#include <cstring>

#include "foundation/byte_order.h"

namespace {

// Copies the bytes of field up to its first zero byte, at most max of
// them, and terminates the copy.
void CopyField(char* destination, const unsigned char* field, std::size_t max) {
  std::size_t n = 0;
  while (n < max && field[n] != 0) ++n;
  std::memcpy(destination, field, n);
  destination[n] = '\0';
}

// Writes no terminator of its own; a null text leaves the field as zeros.
void PutText(unsigned char* field, std::size_t room, const char* text) {
  if (text == nullptr) return;
  std::size_t n = std::strlen(text);
  if (n > room) n = room;
  std::memcpy(field, text, n);
}

}  // namespace

TpipRequest BuildTpipRequest(const char* process, std::uint32_t clientTime, std::uint32_t carrierSize) {
  TpipRequest record{};
  std::memcpy(record.data(), TPIP_MAGIC, TPIP_MAGIC_SIZE);
  StoreU32Le(record.data() + 8, TPIP_VERSION);
  // Holding back one byte keeps the last one zero, so a 2000-byte name is cut to 1535 and still
  // terminated.
  PutText(record.data() + TPIP_PROCESS_OFFSET, TPIP_PROCESS_SIZE - 1, process);
  StoreU32Le(record.data() + TPIP_TIME_OFFSET, clientTime);
  StoreU32Le(record.data() + TPIP_CARRIER_SIZE_OFFSET, carrierSize);
  return record;
}

bool ParseTpipCommit(const unsigned char* bytes, std::size_t count, TpipCommit* commit) {
  *commit = TpipCommit{};
  if (bytes == nullptr || count != TPIP_COMMIT_SIZE) return false;
  CopyField(commit->status, bytes, TPIP_STATUS_SIZE);
  // Four bytes are compared so that the terminator counts: "YESX" is refused, while bytes after
  // the terminator do not matter.
  commit->accepted = std::memcmp(bytes, "YES", 4) == 0;
  CopyField(commit->text, bytes + TPIP_TEXT_OFFSET, TPIP_TEXT_MAX);
  commit->ktsuid = LoadU32Le(bytes + TPIP_KTSUID_OFFSET);
  commit->par = LoadU32Le(bytes + TPIP_PAR_OFFSET);
  commit->ts = LoadU32Le(bytes + TPIP_TS_OFFSET);
  return true;
}

std::array<unsigned char, TPIP_COMMIT_SIZE> BuildTpipCommit(const char* status, const char* text,
                                                            std::uint32_t ktsuid, std::uint32_t par,
                                                            std::uint32_t ts) {
  std::array<unsigned char, TPIP_COMMIT_SIZE> record{};
  // The whole field may be filled, so a 16-character status goes out without a terminator;
  // CopyField stops at the field's end when reading it.
  PutText(record.data(), TPIP_STATUS_SIZE, status);
  PutText(record.data() + TPIP_TEXT_OFFSET, TPIP_TEXT_SIZE, text);
  StoreU32Le(record.data() + TPIP_KTSUID_OFFSET, ktsuid);
  StoreU32Le(record.data() + TPIP_PAR_OFFSET, par);
  StoreU32Le(record.data() + TPIP_TS_OFFSET, ts);
  return record;
}

// The card object: finding a reader, the exchanges with the terminal and the
// card, reading files, and the error texts.
#include "transmit/icc.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "transmit/icc_commands.h"
#include "transmit/icc_reader_table.h"

namespace {

constexpr std::uint8_t TAG_FCP = 0x62;
constexpr std::uint8_t TAG_FILE_LENGTH = 0x81;

void CopyCut(char* destination, std::size_t capacity, const char* text) {
  if (capacity == 0) return;
  std::size_t n = std::strlen(text);
  if (n > capacity - 1) n = capacity - 1;
  std::memcpy(destination, text, n);
  destination[n] = '\0';
}

}  // namespace

HbzIccC::HbzIccC() { SetNames("HbzIccC", "hbzicc"); }

HbzIccC::~HbzIccC() {
  // The terminal is closed while the object is still whole; the buffers are wiped last because
  // they hold the latest command and answer.
  Close();
  MemBlockFreeAndClear(certificate_);
  WipeBytes(command_, sizeof command_);
  WipeBytes(response_, sizeof response_);
}

HbzIccC& TheIcc() {
  static HbzIccC icc;
  return icc;
}

// Formats into the one member buffer, so a longer text is cut to 255 characters and the next call
// overwrites it.
void HbzIccC::LogFormat(std::uint32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(logText_, sizeof logText_, format, args);
  va_end(args);
  Log(logText_, level);
}

void HbzIccC::LogStatus(const char* name) { LogFormat(1, "%s returned %04x", name, statusWord_); }

int HbzIccC::Open() {
  Close();
  for (const IccReaderRow& row : ICC_READER_TABLE) {
    LogFormat(1, "Attempt to load %s (%s)", row.reader, row.library);
    CtApiTable table;
    // Only a failed load moves the search to the next row. Once a library has loaded, its port
    // search decides the result: a failure there frees the library and ends with 0, even if rows
    // remain.
    if (LoadCtApi(&library_, row.library, row.init, row.close, row.data, &table)) {
      if (OpenTerminal(table)) return 1;
      library_.Free();
      return 0;
    }
  }
  Log("Could not find a useable CTAPI DLL", 2);
  return 0;
}

int HbzIccC::OpenTerminal(const CtApiTable& table) {
  if (api_.Complete()) api_.close(ICC_TERMINAL);
  api_ = {};
  port_ = 0;
  if (!table.Complete()) return 0;
  std::uint32_t found = 0;
  // A port that answers is closed again at once, so this loop just finds the lowest usable number;
  // the init after it opens that port for use.
  for (std::uint32_t port = 1; port <= ICC_PORT_COUNT && found == 0; ++port) {
    ctResult_ = table.init(ICC_TERMINAL, static_cast<std::uint16_t>(port));
    if (ctResult_ == CT_OK) {
      table.close(ICC_TERMINAL);
      found = port;
    }
  }
  // No card has answered yet, so the status word carries the CT_init result; a negative one shows
  // as a large unsigned number.
  statusWord_ = static_cast<std::uint32_t>(ctResult_);
  if (found == 0) {
    Log("No CT fond at any Port", 2);
    return 0;
  }
  LogFormat(1, "CT found at Port %d", static_cast<int>(found));
  ctResult_ = table.init(ICC_TERMINAL, static_cast<std::uint16_t>(found));
  statusWord_ = static_cast<std::uint32_t>(ctResult_);
  if (ctResult_ != CT_OK) {
    Log("CT_init failed", 2);
    return 0;
  }
  // Stored only after the final init succeeded, since IsOpen, Close and Exchange take a complete
  // api_ to mean an initialised terminal.
  api_ = table;
  port_ = found;
  return 1;
}

int HbzIccC::Close() {
  // The terminal is closed and the entry points are cleared before the library goes, because api_
  // may point into it.
  if (api_.Complete()) api_.close(ICC_TERMINAL);
  api_ = {};
  library_.Free();
  return 1;
}

int HbzIccC::Exchange(std::uint8_t destination, const std::uint8_t* header,
                      std::uint32_t headerLength, const std::uint8_t* data,
                      std::uint32_t dataLength, std::uint32_t le) {
  // Failure is preset, so that each early return below leaves the flag at 1 and only a well-formed
  // answer clears it.
  errorFlag_ = 1;
  statusWord_ = 0;
  responseLength_ = 0;
  if (!api_.Complete() || headerLength > ICC_COMMAND_BYTES || dataLength > ICC_DATA_MAX ||
      le > ICC_DATA_MAX || (dataLength != 0 && data == nullptr)) {
    ctResult_ = CT_ERR_HOST;
    return 0;
  }
  std::uint32_t n = headerLength;
  std::memcpy(command_, header, headerLength);
  // A 4-byte header with 20 data bytes and le 250 becomes 4 + 1 + 20 + 1 = 26 bytes. Both length
  // bytes fit because the check above caps them at 255. A zero length is left out altogether, not
  // sent as a zero byte.
  if (dataLength != 0) {
    command_[n++] = static_cast<std::uint8_t>(dataLength);
    std::memcpy(command_ + n, data, dataLength);
    n += dataLength;
  }
  if (le != 0) command_[n++] = static_cast<std::uint8_t>(le);
  commandLength_ = n;
  source_ = CT_ADDRESS_HOST;
  destination_ = destination;

  // CT_data takes the addresses and the length by pointer and may change them, so it gets copies.
  // lenr goes in as the room in response_ and comes back as the number of bytes received.
  std::uint8_t dad = destination_;
  std::uint8_t sad = source_;
  std::uint16_t lenr = ICC_BUFFER_SIZE;
  responseLength_ = ICC_BUFFER_SIZE;
  ctResult_ = api_.data(ICC_TERMINAL, &dad, &sad, static_cast<std::uint16_t>(n), command_, &lenr,
                        response_);
  if (ctResult_ != CT_OK) {
    responseLength_ = 0;
    return 0;
  }
  // An answer without a status word, or one claiming more than the buffer
  // holds, is no answer.
  if (lenr < 2 || lenr > ICC_BUFFER_SIZE) {
    responseLength_ = 0;
    return 0;
  }
  responseLength_ = lenr;
  // High byte first: 0x90 0x00 at the end gives 0x9000. With lenr 2 the answer is the status word
  // alone and DataLength gives 0.
  statusWord_ = (static_cast<std::uint32_t>(response_[lenr - 2]) << 8) | response_[lenr - 1];
  errorFlag_ = 0;
  return 1;
}

int HbzIccC::SendApdu(int row, const std::uint8_t* data, std::uint32_t dataLength,
                      std::uint32_t le) {
  if (row < 0 || row >= ICC_COMMAND_COUNT) {
    errorFlag_ = 1;
    ctResult_ = CT_ERR_HOST;
    return 0;
  }
  const IccCommandRow& command = ICC_COMMAND_TABLE[row];
  return Exchange(command.destination, command.bytes, command.length, data, dataLength, le);
}

// True means that the terminal delivered an answer, not that the card agreed; a caller that
// depends on the outcome has to judge statusWord_ itself.
bool HbzIccC::Step(const char* name, int row, const std::uint8_t* data, std::uint32_t dataLength,
                   std::uint32_t le) {
  if (!SendApdu(row, data, dataLength, le)) {
    LogFormat(2, "%s produced an error", name);
    return false;
  }
  LogStatus(name);
  return true;
}

int HbzIccC::ReadBinary(std::uint8_t* destination, std::uint32_t offset, std::uint32_t count) {
  if (destination == nullptr || count == 0 || count > ICC_DATA_MAX || offset >= ICC_FILE_MAX) {
    LogFormat(2, "Read Binary of %u bytes at %u cannot be asked", count, offset);
    return 0;
  }
  const IccCommandRow& command = ICC_COMMAND_TABLE[ICC_READ_BINARY];
  // The offset is split into its high 7 and low 8 bits: 510 is 0x01FE and gives 0x01, 0xFE. The
  // top bit of the first byte must stay clear, because ISO 7816 gives it another meaning, a short
  // file identifier.
  std::uint8_t header[4] = {command.bytes[0], command.bytes[1],
                            static_cast<std::uint8_t>((offset >> 8) & 0x7F),
                            static_cast<std::uint8_t>(offset & 0xFF)};
  if (!Exchange(command.destination, header, sizeof header, nullptr, 0, count)) {
    Log("Read Binary produced an error", 2);
    return 0;
  }
  LogStatus("Read Binary");
  // A short answer is refused even with 0x9000, so destination is either filled with count bytes
  // or left untouched.
  if (statusWord_ != SW_OK || DataLength() != count) {
    LogFormat(2, "Read Binary answered %u of %u bytes", DataLength(), count);
    return 0;
  }
  std::memcpy(destination, response_, count);
  return 1;
}

MemBlock HbzIccC::ReadFile(const std::uint8_t* fileId, std::uint32_t idLength) {
  if (!SendApdu(ICC_GET_FILE_FCP, fileId, idLength, ICC_FCP_LE)) {
    Log("Get File FCP produced an error", 2);
    return 0;
  }
  // The status word is only logged here; whether the answer is usable is decided by finding the
  // FCP in it.
  LogStatus("Get File FCP");
  std::uint32_t fcpLength = 0;
  const std::uint8_t* fcp = FindTlv(response_, TAG_FCP, &fcpLength, 0, DataLength());
  if (fcp == nullptr) {
    Log("Could not extract FCP from retval", 2);
    return 0;
  }
  std::uint32_t sizeLength = 0;
  const std::uint8_t* sizeBytes = FindTlv(fcp, TAG_FILE_LENGTH, &sizeLength, 0, fcpLength);
  if (sizeBytes == nullptr || sizeLength == 0 || sizeLength > 4) {
    Log("Could not extract file length from FCP", 2);
    return 0;
  }
  // sizeBytes points into response_, which the first ReadBinary overwrites, so the number is taken
  // out before reading starts. Bytes 0x02 0x58 give 600.
  const std::uint32_t size = BigEndianToInt(sizeBytes, sizeLength);
  if (size == 0 || size > ICC_FILE_MAX) {
    LogFormat(2, "File length %u from FCP is out of range", size);
    return 0;
  }
  MemBlock block = MemBlockAlloc(size, MB_TAG_COPY1, MB_TAG_COPY2);
  auto* bytes = static_cast<std::uint8_t*>(MemBlockLock(block, MB_LOCK_PLAIN));
  if (bytes == nullptr) {
    MemBlockFree(block);
    return 0;
  }
  // A file of 600 bytes is read as 255 at 0, 255 at 255 and 90 at 510. As size is at most 0x8000,
  // each offset stays below the limit ReadBinary checks.
  for (std::uint32_t offset = 0; offset < size; offset += ICC_PIECE) {
    const std::uint32_t piece = size - offset < ICC_PIECE ? size - offset : ICC_PIECE;
    if (!ReadBinary(bytes + offset, offset, piece)) {
      MemBlockUnlock(block, 1);
      return 0;
    }
  }
  MemBlockUnlock(block, 0);
  return block;
}

// Returns string literals, so the caller never frees the result. Two states share one text, so the
// text alone does not identify the state.
const char* HbzIccC::ErrorText(std::uint32_t state) {
  switch (state) {
    case ICC_NO_ERROR: return "Kein Fehler";
    case ICC_WRONG_PIN: return "Das Passwort (Geheimnis, PIN) ist falsch";
    case ICC_WRONG_KIND: return "Die Karte ist falsch";
    case ICC_NO_ATR: return "Die Karte hatte keinen bekannten ATR";
    case ICC_ATR_MISMATCH: return "Die Karte ist falsch";
    case ICC_PIN_BLOCKED: return "Fehlbedienungszähler ist abgelaufen (Karte gesperrt)";
    default: return "Unbekannter Fehler";
  }
}

int HbzIccC::GetErrorText(char* destination, std::size_t capacity) const {
  // With a null destination or a capacity of 0 nothing is written, and the result is still 1.
  if (destination != nullptr) CopyCut(destination, capacity, ErrorText(errorState_));
  return 1;
}

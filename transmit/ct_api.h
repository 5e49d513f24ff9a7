#pragma once
// The CT-API: the three C functions a card-reader maker's library exports
// for its card terminals, reached through a small table of entry points.
//
//   CT_init(terminal, port)                        -> 0 on success
//   CT_data(terminal, &destination, &source, command length, command,
//           &response length, response)            -> 0 on success; the
//           response length is updated, destination and source name the
//           answer's addresses
//   CT_close(terminal)                             -> 0 on success
//
// Addresses: 0 the card, 1 the card terminal, 2 the host.
#include <cstdint>

#include "platform/library.h"

using CtInitFunction = std::int8_t (*)(std::uint16_t terminal, std::uint16_t port);
using CtCloseFunction = std::int8_t (*)(std::uint16_t terminal);
using CtDataFunction = std::int8_t (*)(std::uint16_t terminal, std::uint8_t* destination,
                                       std::uint8_t* source, std::uint16_t commandLength,
                                       std::uint8_t* command, std::uint16_t* responseLength,
                                       std::uint8_t* response);

// Results of the CT-API functions.
inline constexpr std::int8_t CT_OK = 0;
inline constexpr std::int8_t CT_ERR_INVALID = -1;   // bad parameter, terminal not open
inline constexpr std::int8_t CT_ERR_CT = -8;        // terminal error, nothing at the port
inline constexpr std::int8_t CT_ERR_TRANS = -10;    // transmission error
inline constexpr std::int8_t CT_ERR_MEMORY = -11;   // response buffer too small
inline constexpr std::int8_t CT_ERR_HOST = -127;    // the host's own failure

// Addresses.
inline constexpr std::uint8_t CT_ADDRESS_CARD = 0;
inline constexpr std::uint8_t CT_ADDRESS_TERMINAL = 1;
inline constexpr std::uint8_t CT_ADDRESS_HOST = 2;

struct CtApiTable {
  CtInitFunction init = nullptr;
  CtCloseFunction close = nullptr;
  CtDataFunction data = nullptr;

  bool Complete() const { return init != nullptr && close != nullptr && data != nullptr; }
};

// Loads a reader library by file name (Library::Load: the program folder
// first, else the dynamic linker's search of the system's library paths) and
// looks up the three entry points by name. True with *table complete; false
// when the library does not load or lacks one of them, in which case the
// library is freed again and *table left empty.
bool LoadCtApi(Library* library, const char* fileName, const char* initName,
               const char* closeName, const char* dataName, CtApiTable* table);

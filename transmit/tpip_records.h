#pragma once
// The records of the record protocol over TCP (TPIP), encoded and decoded
// field by field, numbers as u32 least significant byte first.
//
// Request, sent once (1556 bytes):
//   0    8  magic "HBZKTPV1" (no terminator)
//   8    4  version 1
//   12 1536 process name, NUL-terminated, zero-filled
//   1548 4  the client's time, seconds since 1970
//   1552 4  carrier size in bytes
// Commit, received twice (280 bytes):
//   0   16  status, NUL-terminated: "YES" accepts, anything else refuses
//   16 252  text for the user, NUL-terminated
//   268  4  KTSUID
//   272  4  PAR
//   276  4  TS, seconds since 1970
//
// The exchange: the client sends the request; the server answers one
// commit; after "YES" the client sends exactly the announced number of
// carrier bytes; the server answers the final commit and the client closes.
#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t TPIP_REQUEST_SIZE = 1556;
inline constexpr std::size_t TPIP_COMMIT_SIZE = 280;
inline constexpr char TPIP_MAGIC[] = "HBZKTPV1";
inline constexpr std::size_t TPIP_MAGIC_SIZE = 8;
inline constexpr std::uint32_t TPIP_VERSION = 1;
inline constexpr std::size_t TPIP_PROCESS_OFFSET = 12;
inline constexpr std::size_t TPIP_PROCESS_SIZE = 1536;
inline constexpr std::size_t TPIP_TIME_OFFSET = 1548;
inline constexpr std::size_t TPIP_CARRIER_SIZE_OFFSET = 1552;
inline constexpr std::size_t TPIP_STATUS_SIZE = 16;
inline constexpr std::size_t TPIP_TEXT_OFFSET = 16;
inline constexpr std::size_t TPIP_TEXT_SIZE = 252;
// The text is read up to the end of its field: at most 251 characters.
inline constexpr std::size_t TPIP_TEXT_MAX = TPIP_TEXT_SIZE - 1;
inline constexpr std::size_t TPIP_KTSUID_OFFSET = 268;
inline constexpr std::size_t TPIP_PAR_OFFSET = 272;
inline constexpr std::size_t TPIP_TS_OFFSET = 276;

using TpipRequest = std::array<unsigned char, TPIP_REQUEST_SIZE>;

// The request record: zero-filled, the magic, version 1, the process name
// (at most 1535 bytes of it, then its terminator), time and carrier size.
TpipRequest BuildTpipRequest(const char* process, std::uint32_t clientTime, std::uint32_t carrierSize);

struct TpipCommit {
  bool accepted = false;          // the status field holds exactly "YES"
  char status[TPIP_STATUS_SIZE + 1] = {};   // up to its terminator within the 16 bytes
  char text[TPIP_TEXT_MAX + 1] = {};        // up to its terminator or the end of the field
  std::uint32_t ktsuid = 0;
  std::uint32_t par = 0;
  std::uint32_t ts = 0;
};

// Decodes a commit record: false unless count is exactly TPIP_COMMIT_SIZE.
// Neither field is read beyond its own bytes, terminated or not.
bool ParseTpipCommit(const unsigned char* bytes, std::size_t count, TpipCommit* commit);

// The commit record a server sends (for the test server and the fuzz
// target): status and text cut to their fields' room, zero-filled.
std::array<unsigned char, TPIP_COMMIT_SIZE> BuildTpipCommit(const char* status, const char* text,
                                                            std::uint32_t ktsuid, std::uint32_t par,
                                                            std::uint32_t ts);

#pragma once
// The commands the card access sends, and the constants of the cards it
// knows. Card commands are ISO/IEC 7816-4 headers (class, instruction, P1,
// P2); terminal commands are the CT-BCS ones (activate and deactivate the
// card). Every command goes from the host (source 2) to the card terminal
// (destination 1) or the card (destination 0).
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t ICC_COMMAND_BYTES = 67;

struct IccCommandRow {
  std::uint8_t source;
  std::uint8_t destination;
  std::uint8_t length;
  std::uint8_t bytes[ICC_COMMAND_BYTES];
};

// Rows of the command table.
enum IccCommand : int {
  ICC_RESET_CT = 0,          // activate the card, answer its ATR
  ICC_DEACTIVATE = 1,
  ICC_VERIFY_82 = 2,
  ICC_VERIFY_PASSWORD2 = 3,
  ICC_SELECT_BY_NAME = 4,
  ICC_SELECT_CHILD_DF = 5,
  ICC_MSE_RSA_KEY = 6,
  ICC_PSE_CRYPT = 7,
  ICC_PSE_SIGN = 8,
  ICC_SELECT_EF = 9,
  ICC_READ_BINARY = 10,
  ICC_SELECT_MASTER = 11,
  ICC_GET_CHALLENGE = 12,
  ICC_VERIFY_80 = 13,
  ICC_VERIFY_PASSWORD1 = 14,  // reference 0x81
  ICC_VERIFY_82B = 15,
  ICC_VERIFY_83 = 16,
  ICC_GET_FILE_FCP = 17,
};
inline constexpr int ICC_COMMAND_COUNT = 18;
extern const IccCommandRow ICC_COMMAND_TABLE[ICC_COMMAND_COUNT];

// Status words.
inline constexpr std::uint32_t SW_OK = 0x9000;               // also: a memory card was activated
inline constexpr std::uint32_t SW_PROCESSOR_CARD = 0x9001;   // a processor card was activated
inline constexpr std::uint32_t SW_PIN_BLOCKED = 0x6983;

// The ATRs are compared in full, the health-insurance card's by its first bytes.
inline constexpr std::size_t ICC_ATR_SIZE = 19;
inline constexpr std::size_t KVK_ATR_SIZE = 4;
extern const std::uint8_t ATR_UTIMACO[ICC_ATR_SIZE];    // also the Telesec card's
extern const std::uint8_t ATR_SIGNTRUST[ICC_ATR_SIZE];
extern const std::uint8_t ATR_KVK[KVK_ATR_SIZE];

// Applications, files and the Utimaco key's security environment.
extern const std::uint8_t DF_SAFEGUARD_NAME[12];
extern const std::uint8_t DF_SIGG_NAME[6];
extern const std::uint8_t DF_USERKEY0[2];
extern const std::uint8_t DF_PB[2];
extern const std::uint8_t EF_CARDID[2];
extern const std::uint8_t EF_GDO[2];
extern const std::uint8_t EF_C_CH_DS[2];
extern const std::uint8_t UTIMACO_SECURITY_ENVIRONMENT[6];

// The byte that fills the Utimaco password block after the PIN's characters
// up to 8 bytes (the card application's PIN format).
inline constexpr std::uint8_t UTIMACO_PIN_FILLER = 0xFF;

#pragma once
// Smart-card access: HbzIccC drives a card reader through the CT-API of its
// maker's library (transmit/ct_api.h) to sign a 20-byte SHA-1 digest with a
// Utimaco, Signtrust or Telesec signature card (TCOS 2.0 processor cards)
// and to read the identification text of the German health-insurance card
// (KVK, a memory card). One global instance serves the program, used from
// the user-interface thread, one operation at a time between Open and Close.
//
// Everything the card sends is outside data: every length is checked against
// what was received before a byte is read, status words are judged where an
// answer is taken as data, and values longer than their fields are cut
// (texts) or refused (numbers and keys). The PIN is wiped from the command
// buffer and from its holder right after the VERIFY and is never logged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/log.h"
#include "foundation/memblock.h"
#include "platform/library.h"
#include "transmit/card_pin.h"
#include "transmit/ct_api.h"

inline constexpr std::size_t ICC_BUFFER_SIZE = 1024;   // command and response buffers
inline constexpr std::size_t ICC_DIGEST_SIZE = 20;
inline constexpr std::size_t ICC_SERIAL_MAX = 100;     // a longer serial number is refused
inline constexpr std::size_t ICC_NAME_SIZE = 256;      // names hold 255 characters, longer ones are cut
inline constexpr std::size_t ICC_MODULUS_MAX = 256;    // a longer modulus is refused
inline constexpr std::size_t ICC_EXPONENT_MAX = 52;    // a longer exponent is refused
inline constexpr std::size_t ICC_DATE_SIZE = 20;       // validity texts hold 19 characters
inline constexpr std::size_t ICC_LOG_SIZE = 256;
inline constexpr std::uint32_t ICC_DATA_MAX = 255;     // bytes after a one-byte Lc
inline constexpr std::uint32_t ICC_PIECE = 255;        // bytes per READ BINARY of a file
// READ BINARY carries 15 bits of offset, so a file longer than this cannot
// be read; an FCP naming a longer file is refused.
inline constexpr std::uint32_t ICC_FILE_MAX = 0x8000;
inline constexpr std::uint16_t ICC_TERMINAL = 1;       // the terminal number of every call
inline constexpr std::uint32_t ICC_PORT_COUNT = 4;
inline constexpr std::uint32_t ICC_LE = 250;           // Le of the signature and READ BINARY steps
inline constexpr std::uint32_t ICC_FCP_LE = 255;

// Error states and their texts (GetErrorText).
enum IccErrorState : std::uint32_t {
  ICC_NO_ERROR = 0,
  ICC_WRONG_PIN = 1,      // status word 0x63xx after VERIFY
  ICC_WRONG_KIND = 2,     // memory card where a processor card is needed, or the reverse
  ICC_NO_ATR = 3,         // the answer to "Reset CT" was not an ATR
  ICC_ATR_MISMATCH = 4,
  ICC_PIN_BLOCKED = 5,    // status word 0x6983 after VERIFY
};

class HbzIccC : public StrixClientC {
 public:
  HbzIccC();  // logical name "HbzIccC", physical name "hbzicc"
  ~HbzIccC() override;  // closes an open terminal, frees the certificate, wipes the buffers
  HbzIccC(const HbzIccC&) = delete;
  HbzIccC& operator=(const HbzIccC&) = delete;

  // Finds a card reader: the first row of ICC_READER_TABLE whose library
  // exports CT_init, CT_close and CT_data, then the first of the ports 1 to 4
  // where CT_init answers 0, which is initialised for use. 1 or 0.
  int Open();
  // The port search and initialisation of Open with entry points the caller
  // provides (an in-process terminal); no library is loaded. 1 or 0.
  int OpenTerminal(const CtApiTable& table);
  // CT_close(1) and forgets the library; 1.
  int Close();

  // One exchange: the row's addresses and command; a length byte and the data
  // when dataLength is not 0; one byte Le when le is not 0. 1 when the
  // terminal answered with at least a status word (taken from the last two
  // response bytes, not judged here); 0 with the error flag set when the
  // terminal failed, the answer had no status word or claimed more bytes than
  // the buffer holds, or the request cannot be sent (no terminal, a bad row,
  // more than 255 data bytes, Le over 255).
  int SendApdu(int row, const std::uint8_t* data, std::uint32_t dataLength, std::uint32_t le);

  // READ BINARY of count (1..255) bytes at offset (below 0x8000) of the
  // selected file into destination: 1 only when the card answered 0x9000
  // with exactly count bytes.
  int ReadBinary(std::uint8_t* destination, std::uint32_t offset, std::uint32_t count);

  // Selects the file by identifier, takes its length from the control
  // parameters (tag 0x62, inside it tag 0x81, big-endian) and reads it in
  // pieces of 255 bytes. A new block (the caller frees it) or 0.
  MemBlock ReadFile(const std::uint8_t* fileId, std::uint32_t idLength);

  // The signature operations: 1 with the seal (the card's answer to the
  // digest) in seal and its length in *sealLength, or 0. The PIN is wiped on
  // return, whatever the result. A seal counts only with status 0x9000 and at
  // least one byte, and only when it fits seal. SignUtimaco also reads the
  // card-id text (cut to cardId's size - 1); SignSigntrust and SignTelesec
  // read the card serial number and the certificate (readers below).
  int SignUtimaco(CardPin& pin, std::span<const std::uint8_t, ICC_DIGEST_SIZE> digest,
                  std::span<std::uint8_t> seal, std::uint32_t* sealLength, std::span<char> cardId);
  int SignSigntrust(CardPin& pin, std::span<const std::uint8_t, ICC_DIGEST_SIZE> digest,
                    std::span<std::uint8_t> seal, std::uint32_t* sealLength);
  int SignTelesec(CardPin& pin, std::span<const std::uint8_t, ICC_DIGEST_SIZE> digest,
                  std::span<std::uint8_t> seal, std::uint32_t* sealLength);

  // The health-insurance card's identification text (cut to text's size - 1):
  // the fields 0x87, 0x85, 0x88, 0x89, 0x8B, 0x8C of its record 0x60, each
  // followed by a blank but the last. 1 or 0.
  int ReadKvk(std::span<char> text);

  // The text of the error state into destination (cut to capacity - 1); 1.
  int GetErrorText(char* destination, std::size_t capacity) const;
  static const char* ErrorText(std::uint32_t state);

  // Support operations over card bytes. Each reads only inside the lengths
  // it is given.
  // Two upper-case hexadecimal digits per byte; destination holds 2n + 1.
  static void BytesToHex(char* destination, const std::uint8_t* bytes, std::size_t n);
  static void ReverseBytes(std::uint8_t* destination, const std::uint8_t* source, std::size_t n);
  // Big-endian; of more than four bytes the last four count.
  static std::uint32_t BigEndianToInt(const std::uint8_t* bytes, std::size_t n);
  // The value of the index-th (from 0) element with the tag among the
  // top-level elements of buffer, its length in *length; null when there is
  // none or the walk meets an element that does not fit the buffer (a
  // length byte with the top bit set gives the count, 1..4, of the
  // big-endian length bytes that follow).
  static const std::uint8_t* FindTlv(const std::uint8_t* buffer, std::uint8_t tag,
                                     std::uint32_t* length, int index, std::uint32_t bufferLength);
  // The first element with the record tag, inside it the first with the
  // field tag: its value copied (cut to capacity - 1) and terminated, 1; else
  // 0 with destination empty. Walking, a length byte of 0x80 or more is
  // followed by a one-byte length; the field's own length is its length byte.
  static int FindInRecord(char* destination, std::size_t capacity, const std::uint8_t* buffer,
                          std::uint32_t length, std::uint8_t recordTag, std::uint8_t fieldTag);
  // In place: '[' 'Ä', '\' 'Ö', ']' 'Ü', '{' 'ä', '|' 'ö', '}' 'ü', '~' 'ß', '@' '_'.
  static void ConvertGermanText(char* text);

  // The state of the last exchange and operation.
  std::uint32_t StatusWord() const { return statusWord_; }
  std::uint32_t ErrorState() const { return errorState_; }
  std::uint32_t ErrorFlag() const { return errorFlag_; }
  std::int32_t CtResult() const { return ctResult_; }
  std::uint32_t Port() const { return port_; }
  bool IsOpen() const { return api_.Complete(); }
  std::span<const std::uint8_t> Response() const { return {response_, responseLength_}; }
  std::span<const std::uint8_t> Command() const { return {command_, commandLength_}; }

  // What SignSigntrust and SignTelesec read from the card.
  std::span<const std::uint8_t> SerialNumber() const { return {serial_, serialLength_}; }
  MemBlock Certificate() const { return certificate_; }  // kept by the card object
  std::uint32_t CertificateVersion() const { return certVersion_; }
  std::uint32_t CertificateNumber() const { return certNumber_; }
  const char* ValidFrom() const { return validFrom_; }
  const char* ValidTo() const { return validTo_; }
  const char* CommonName() const { return commonName_; }
  const char* GivenName() const { return givenName_; }
  const char* Surname() const { return surname_; }
  const char* Street() const { return street_; }
  const char* PostalCode() const { return postalCode_; }
  const char* Locality() const { return locality_; }
  std::span<const std::uint8_t> Modulus() const { return {modulus_, modulusLength_}; }
  std::span<const std::uint8_t> Exponent() const { return {exponent_, exponentLength_}; }

  // Decodes a certificate's DER bytes into the fields above (the Telesec
  // layout has one SEQUENCE more around the certificate body).
  void DecodeCertificate(const std::uint8_t* der, std::uint32_t length, bool telesec);

 private:
  enum class Card { Utimaco, Signtrust, Telesec };

  int Exchange(std::uint8_t destination, const std::uint8_t* header, std::uint32_t headerLength,
               const std::uint8_t* data, std::uint32_t dataLength, std::uint32_t le);
  bool Step(const char* name, int row, const std::uint8_t* data = nullptr,
            std::uint32_t dataLength = 0, std::uint32_t le = 0);
  void LogStatus(const char* name);
  void LogFormat(std::uint32_t level, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
  void BeginOperation();
  int CheckCard(const std::uint8_t* atr, const char* mismatchText);
  bool Verify(const char* name, int row, const CardPin& pin, bool fill);
  bool CheckPinStatus();
  bool TakeSeal(const char* name, std::span<std::uint8_t> seal, std::uint32_t* sealLength);
  int SignTcosSigG(Card card, CardPin& pin, std::span<const std::uint8_t, ICC_DIGEST_SIZE> digest,
                   std::span<std::uint8_t> seal, std::uint32_t* sealLength);
  std::uint32_t DataLength() const { return responseLength_ >= 2 ? responseLength_ - 2 : 0; }

  std::uint8_t response_[ICC_BUFFER_SIZE] = {};
  std::uint8_t command_[ICC_BUFFER_SIZE] = {};
  std::uint8_t source_ = 0;
  std::uint8_t destination_ = 0;
  std::uint32_t commandLength_ = 0;
  std::uint32_t responseLength_ = 0;
  std::uint32_t statusWord_ = 0;
  std::uint32_t errorFlag_ = 0;
  std::uint32_t errorState_ = ICC_NO_ERROR;
  char logText_[ICC_LOG_SIZE] = {};
  std::int32_t ctResult_ = 0;
  std::uint8_t serial_[ICC_SERIAL_MAX] = {};
  std::uint32_t serialLength_ = 0;
  MemBlock certificate_ = 0;
  char commonName_[ICC_NAME_SIZE] = {};
  char givenName_[ICC_NAME_SIZE] = {};
  char surname_[ICC_NAME_SIZE] = {};
  char street_[ICC_NAME_SIZE] = {};
  char postalCode_[ICC_NAME_SIZE] = {};
  char locality_[ICC_NAME_SIZE] = {};
  std::uint8_t modulus_[ICC_MODULUS_MAX] = {};
  std::uint32_t modulusLength_ = 0;
  std::uint8_t exponent_[ICC_EXPONENT_MAX] = {};
  std::uint32_t exponentLength_ = 0;
  std::uint32_t certVersion_ = 0;
  std::uint32_t certNumber_ = 0;
  char validFrom_[ICC_DATE_SIZE] = {};
  char validTo_[ICC_DATE_SIZE] = {};
  std::uint32_t port_ = 0;
  Library library_;
  CtApiTable api_;
};

// The program's one card object, made on first use.
HbzIccC& TheIcc();

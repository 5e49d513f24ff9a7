// The signature procedures of the three TCOS 2.0 signature cards: the card
// check, the PIN, the seal over the digest, and what each card tells about
// itself (the Utimaco card-id text; the Signtrust and Telesec serial number
// and certificate).
#include <cstring>

#include "foundation/file_helpers.h"
#include "transmit/icc.h"
#include "transmit/icc_commands.h"

namespace {

constexpr std::uint8_t GDO_SERIAL_TAG = 0x5A;  // 'Z'

// Wipes the PIN on every way out of an operation.
class PinWiper {
 public:
  // Holds a reference, so the caller's own PIN is wiped, not a copy; the PIN must outlive this
  // object.
  explicit PinWiper(CardPin& pin) : pin_(pin) {}
  ~PinWiper() { pin_.Wipe(); }
  PinWiper(const PinWiper&) = delete;
  PinWiper& operator=(const PinWiper&) = delete;

 private:
  CardPin& pin_;
};

}  // namespace

// Clears what the previous card left, so an operation that stops early does not show another
// card's data. For the serial number, modulus and exponent only the lengths are reset; their bytes
// count only up to those lengths.
void HbzIccC::BeginOperation() {
  errorState_ = ICC_NO_ERROR;
  serialLength_ = 0;
  MemBlockFreeAndClear(certificate_);
  commonName_[0] = givenName_[0] = surname_[0] = '\0';
  street_[0] = postalCode_[0] = locality_[0] = '\0';
  modulusLength_ = exponentLength_ = 0;
  certVersion_ = certNumber_ = 0;
  validFrom_[0] = validTo_[0] = '\0';
}

// Activates the card and compares its ATR with the expected one. Each refusal here after the reset
// sets its own errorState_, so the caller can tell a wrong kind of card, a missing ATR and a
// different card apart.
int HbzIccC::CheckCard(const std::uint8_t* atr, const char* mismatchText) {
  if (!Step("Reset CT", ICC_RESET_CT)) return 0;
  // For this command 0x9000 is a refusal: it reports a memory card, which cannot sign. A processor
  // card answers 0x9001.
  if (statusWord_ == SW_OK) {
    Log("RC=9000. Card is Synchronous. Unuseable", 2);
    errorState_ = ICC_WRONG_KIND;
    return 0;
  }
  if (statusWord_ != SW_PROCESSOR_CARD) {
    Log("Error on reading ATR", 2);
    errorState_ = ICC_NO_ATR;
    return 0;
  }
  // A short answer cannot hold the ATR.
  if (DataLength() < ICC_ATR_SIZE || std::memcmp(response_, atr, ICC_ATR_SIZE) != 0) {
    Log(mismatchText, 2);
    errorState_ = ICC_ATR_MISMATCH;
    return 0;
  }
  Log("ATR Approved. ICC is TCOS 2.0 compatible.", 1);
  return 1;
}

// Relies on pin.Size() being at most CARD_PIN_MAX. With fill the block is always sent at full
// size: in an 8-byte block a PIN of 6 characters is followed by two filler bytes. The result tells
// only whether the step went through; the card's verdict on the PIN is left in statusWord_ for
// CheckPinStatus.
bool HbzIccC::Verify(const char* name, int row, const CardPin& pin, bool fill) {
  std::uint8_t block[CARD_PIN_MAX];
  std::uint32_t n = static_cast<std::uint32_t>(pin.Size());
  std::memcpy(block, pin.Data(), n);
  if (fill) {
    std::memset(block + n, UTIMACO_PIN_FILLER, CARD_PIN_MAX - n);
    n = CARD_PIN_MAX;
  }
  const bool sent = Step(name, row, block, n);
  // Both buffers are wiped before the result is returned, so this happens whether or not the step
  // succeeded.
  WipeBytes(block, sizeof block);
  WipeBytes(command_, sizeof command_);
  return sent;
}

bool HbzIccC::CheckPinStatus() {
  // The low byte is masked off because it can carry the number of tries left: 0x63C2 & 0xFF00 is
  // 0x6300, a wrong PIN.
  if ((statusWord_ & 0xFF00) == 0x6300) {
    errorState_ = ICC_WRONG_PIN;
    return false;
  }
  if (statusWord_ == SW_PIN_BLOCKED) {
    errorState_ = ICC_PIN_BLOCKED;
    return false;
  }
  // Other status words pass here; TakeSeal later accepts a seal only with 0x9000.
  return true;
}

// Copies the seal out of response_, so it must run before the next step brings a new answer. On
// failure neither the buffer nor *sealLength is touched.
bool HbzIccC::TakeSeal(const char* name, std::span<std::uint8_t> seal, std::uint32_t* sealLength) {
  const std::uint32_t n = DataLength();
  if (statusWord_ != SW_OK || n == 0) {
    LogFormat(2, "%s gave no seal", name);
    return false;
  }
  // A seal that does not fit is refused rather than cut, since part of a signature is worthless.
  if (n > seal.size()) {
    LogFormat(2, "%s gave a seal of %u bytes, more than its buffer holds", name, n);
    return false;
  }
  std::memcpy(seal.data(), response_, n);
  *sealLength = n;
  return true;
}

// The seal's length is kept in a local variable and handed over only at the very end. On every
// failure *sealLength is therefore 0, even if seal bytes already lie in the buffer.
int HbzIccC::SignUtimaco(CardPin& pin, std::span<const std::uint8_t, ICC_DIGEST_SIZE> digest,
                         std::span<std::uint8_t> seal, std::uint32_t* sealLength,
                         std::span<char> cardId) {
  PinWiper wiper(pin);
  BeginOperation();
  std::uint32_t length = 0;
  *sealLength = 0;
  if (!cardId.empty()) cardId[0] = '\0';
  if (!CheckCard(ATR_UTIMACO, "Card found but ATR does not match Utimaco (TCOS) ATR")) return 0;
  const bool verified = Verify("Verify Password 2", ICC_VERIFY_PASSWORD2, pin, true);
  // The PIN is no longer needed once it has been sent, so it goes before the remaining card
  // commands; the wiper covers the earlier return.
  pin.Wipe();
  if (!verified || !CheckPinStatus()) return 0;
  // The chain stops at the first failing step, and its order matters: folder and key environment
  // come before the crypt command, and the seal is taken before the next command. DF_SAFEGUARD is
  // selected again because DF_PB is then chosen as a child of the current folder.
  if (!Step("Select DF_SAFEGUARD", ICC_SELECT_BY_NAME, DF_SAFEGUARD_NAME,
            sizeof DF_SAFEGUARD_NAME) ||
      !Step("Select DF_USERKEY0", ICC_SELECT_CHILD_DF, DF_USERKEY0, sizeof DF_USERKEY0) ||
      !Step("MSE RSA Key", ICC_MSE_RSA_KEY, UTIMACO_SECURITY_ENVIRONMENT,
            sizeof UTIMACO_SECURITY_ENVIRONMENT) ||
      !Step("PSE Crypt", ICC_PSE_CRYPT, digest.data(), ICC_DIGEST_SIZE, ICC_LE) ||
      !TakeSeal("PSE Crypt", seal, &length) ||
      !Step("Select DF_SAFEGUARD", ICC_SELECT_BY_NAME, DF_SAFEGUARD_NAME,
            sizeof DF_SAFEGUARD_NAME) ||
      !Step("Select DF_PB", ICC_SELECT_CHILD_DF, DF_PB, sizeof DF_PB) ||
      !Step("Select EF_CARDID", ICC_SELECT_EF, EF_CARDID, sizeof EF_CARDID) ||
      !Step("Read Binary", ICC_READ_BINARY, nullptr, 0, ICC_LE)) {
    return 0;
  }
  // The card-id text is the file's bytes up to a zero byte, never the status
  // word behind them, and only from an answer that delivered the file.
  if (statusWord_ == SW_OK && !cardId.empty()) {
    const std::uint32_t available = DataLength();
    const void* zero = std::memchr(response_, 0, available);
    // Without a zero byte all the data counts; the bytes 41 42 00 43 give the two characters "AB".
    std::size_t n = zero != nullptr ? static_cast<const std::uint8_t*>(zero) - response_ : available;
    if (n > cardId.size() - 1) n = cardId.size() - 1;
    std::memcpy(cardId.data(), response_, n);
    cardId[n] = '\0';
  }
  if (!Step("Deactivate", ICC_DEACTIVATE)) return 0;
  *sealLength = length;
  return 1;
}

int HbzIccC::SignSigntrust(CardPin& pin, std::span<const std::uint8_t, ICC_DIGEST_SIZE> digest,
                           std::span<std::uint8_t> seal, std::uint32_t* sealLength) {
  return SignTcosSigG(Card::Signtrust, pin, digest, seal, sealLength);
}

int HbzIccC::SignTelesec(CardPin& pin, std::span<const std::uint8_t, ICC_DIGEST_SIZE> digest,
                         std::span<std::uint8_t> seal, std::uint32_t* sealLength) {
  return SignTcosSigG(Card::Telesec, pin, digest, seal, sealLength);
}

// One procedure for both cards. They differ in the expected ATR, its message and the certificate's
// layout. Unlike the Utimaco card, the application is selected before the PIN check and the PIN is
// sent without filler.
int HbzIccC::SignTcosSigG(Card card, CardPin& pin,
                          std::span<const std::uint8_t, ICC_DIGEST_SIZE> digest,
                          std::span<std::uint8_t> seal, std::uint32_t* sealLength) {
  PinWiper wiper(pin);
  BeginOperation();
  std::uint32_t length = 0;
  *sealLength = 0;
  const bool telesec = card == Card::Telesec;
  if (!CheckCard(telesec ? ATR_UTIMACO : ATR_SIGNTRUST,
                 telesec ? "Card found but ATR does not match Telesec (TCOS) ATR"
                         : "Card found but ATR does not match Signtrust (TCOS) ATR")) {
    return 0;
  }
  if (!Step("Select DF_SIGG", ICC_SELECT_BY_NAME, DF_SIGG_NAME, sizeof DF_SIGG_NAME)) return 0;
  const bool verified = Verify("Verify Password 1", ICC_VERIFY_PASSWORD1, pin, false);
  pin.Wipe();
  if (!verified || !CheckPinStatus()) return 0;
  if (!Step("PSE Sign", ICC_PSE_SIGN, digest.data(), ICC_DIGEST_SIZE, ICC_LE) ||
      !TakeSeal("PSE Sign", seal, &length) || !Step("Select MASTER", ICC_SELECT_MASTER) ||
      !Step("Select EF_GDO", ICC_SELECT_EF, EF_GDO, sizeof EF_GDO) ||
      !Step("Read Binary", ICC_READ_BINARY, nullptr, 0, ICC_LE)) {
    return 0;
  }
  // EF_GDO: 'Z', the serial number's length, the serial number; it must lie
  // inside the data received and fit its field.
  const std::uint32_t available = DataLength();
  if (available >= 2 && response_[0] == GDO_SERIAL_TAG) {
    const std::uint32_t n = response_[1];
    // The check for two bytes above keeps available - 2 from wrapping. With 6 bytes received, a
    // length byte of 4 just fits and 5 is refused; a refused number does not stop the signing.
    if (n <= available - 2 && n <= ICC_SERIAL_MAX) {
      std::memcpy(serial_, response_ + 2, n);
      serialLength_ = n;
    } else {
      LogFormat(2, "Card serial number of %u bytes refused", n);
    }
  }
  // The master file was selected to reach EF_GDO, so the signature application is selected again
  // before its certificate is read.
  if (!Step("Select DF_SIGG", ICC_SELECT_BY_NAME, DF_SIGG_NAME, sizeof DF_SIGG_NAME)) return 0;
  *sealLength = length;
  MemBlock certificate = ReadFile(EF_C_CH_DS, sizeof EF_C_CH_DS);
  if (certificate == 0) {
    Log("Could not read EF_C.CH.DS", 2);
    // The seal is already complete and its length handed over, so a certificate that cannot be
    // read still counts as success, with its fields left empty.
    return 1;
  }
  certificate_ = certificate;
  if (telesec) WriteBlockToFile(certificate_, "efcchds.crt", 0, 0);
  std::uint32_t size = 0;
  // The pointer is used only between lock and unlock. DecodeCertificate copies its results into
  // the object's own fields, so nothing refers to the block afterwards.
  const auto* der = static_cast<const std::uint8_t*>(MemBlockLock(certificate_, MB_LOCK_PLAIN, &size));
  if (der != nullptr) {
    DecodeCertificate(der, size, telesec);
    MemBlockUnlock(certificate_, 0);
  }
  return 1;
}

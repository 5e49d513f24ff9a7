// The German health-insurance card (KVK): a memory card whose record 0x60
// holds the insured person's data; its fields make the identification text.
#include <cstring>

#include "transmit/icc.h"
#include "transmit/icc_commands.h"

namespace {

constexpr std::uint8_t KVK_RECORD = 0x60;
constexpr std::uint8_t KVK_FIELDS[] = {0x87, 0x85, 0x88, 0x89, 0x8B, 0x8C};
constexpr std::uint8_t KVK_LAST_FIELD = 0x8C;
// The memory read from offset 0 begins with the card's 4 header bytes; the
// status word ends the answer.
constexpr std::uint32_t KVK_HEADER = 4;
constexpr std::uint32_t KVK_ANSWER_MIN = KVK_HEADER + 2;

void Append(std::span<char> text, std::size_t* used, const char* part) {
  const std::size_t room = text.size() - 1 - *used;
  std::size_t n = std::strlen(part);
  if (n > room) n = room;
  std::memcpy(text.data() + *used, part, n);
  *used += n;
  text[*used] = '\0';
}

}  // namespace

int HbzIccC::ReadKvk(std::span<char> text) {
  BeginOperation();
  if (!text.empty()) text[0] = '\0';
  if (!Step("Reset CT", ICC_RESET_CT)) return 0;
  if (statusWord_ != SW_OK) {
    Log("RC=9000. Card is Asynchronous. Unuseable", 2);
    errorState_ = ICC_WRONG_KIND;
    return 0;
  }
  if (DataLength() < KVK_ATR_SIZE || std::memcmp(response_, ATR_KVK, KVK_ATR_SIZE) != 0) {
    Log("Card found but ATR does not match KVK ATR", 2);
    errorState_ = ICC_ATR_MISMATCH;
    return 0;
  }
  Log("ATR Approved. ICC is a KVK.", 1);
  if (!Step("Read Binary", ICC_READ_BINARY, nullptr, 0, ICC_LE)) return 0;
  Log("Decoding ASN1 Dataset", 1);
  if (responseLength_ < KVK_ANSWER_MIN) {
    LogFormat(2, "KVK answer of %u bytes is too short", responseLength_);
    return 0;
  }
  if (text.empty()) return 1;
  const std::uint8_t* data = response_ + KVK_HEADER;
  const std::uint32_t length = responseLength_ - KVK_ANSWER_MIN;
  std::size_t used = 0;
  for (std::uint8_t tag : KVK_FIELDS) {
    char field[ICC_NAME_SIZE];
    if (!FindInRecord(field, sizeof field, data, length, KVK_RECORD, tag)) continue;
    ConvertGermanText(field);
    Append(text, &used, field);
    if (tag != KVK_LAST_FIELD) Append(text, &used, " ");
  }
  return 1;
}

// The loaders of the RSA engine: key containers (frozen ContainerC blocks
// or ".hbzteu" files) with the section HBZTEU.CERTS.CERT1.
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/file_helpers.h"
#include "foundation/text_helpers.h"
#include "platform/paths.h"
#include "transmit/container.h"
#include "transmit/rsa.h"

namespace {

// KEYSIZE and UID are read into a buffer of this size (at most 1023 characters).
constexpr std::size_t kTextCapacity = 1024;

enum class Read { Ok, Missing, Refused };

// The value of key as a number; a missing value is zero. Refused for a
// damaged value or one longer than the engine's buffers. The block copy is
// wiped before it is freed.
Read ReadNumber(ContainerC& container, const char* key, BigNum& number) {
  WipeBigNum(number);
  MemBlock block = 0;
  if (container.GetBlock(key, &block, nullptr, RSA_KEY_SECTION) == 0) {
    return container.HasValue(key, RSA_KEY_SECTION) != 0 ? Read::Refused : Read::Missing;
  }
  std::uint32_t size = 0;
  auto* data = static_cast<std::uint8_t*>(MemBlockLock(block, MB_LOCK_PLAIN, &size));
  Read result = Read::Refused;
  if (data != nullptr && size <= RSA_BUFFER_SIZE) {
    BigNumFromBytes(number, data, size);
    result = Read::Ok;
  }
  if (data != nullptr) WipeMemory(data, size);
  MemBlockUnlock(block, 1);
  return result;
}

Read ReadText(ContainerC& container, const char* key, char (&text)[kTextCapacity]) {
  if (container.GetString(key, text, sizeof text, nullptr, RSA_KEY_SECTION) != 0) return Read::Ok;
  if (container.HasValue(key, RSA_KEY_SECTION) != 0) return Read::Refused;
  text[0] = 0;
  return Read::Missing;
}

void WipeAndFree(MemBlock block) {
  std::uint32_t size = 0;
  void* data = MemBlockLock(block, MB_LOCK_PLAIN, &size);
  if (data != nullptr) {
    WipeMemory(data, size);
    MemBlockUnlock(block, 0);
  }
  MemBlockFree(block);
}

}  // namespace

int RsaEngineC::Load(MemBlock keyContainer, int freeFlag, int shorten, bool isPrivate) {
  ContainerC container("[unknown]", "CONTAINER");
  const int melted = container.Melt(keyContainer, 0);
  if (freeFlag != 0) {
    if (isPrivate) {
      WipeAndFree(keyContainer);
    } else {
      MemBlockFree(keyContainer);
    }
  }
  if (melted == 0) return 0;

  Key key;
  key.isPrivate = isPrivate;
  char keySize[kTextCapacity];
  char uid[kTextCapacity];
  bool refused = ReadText(container, "KEYSIZE", keySize) == Read::Refused ||
                 ReadText(container, "UID", uid) == Read::Refused;
  if (isPrivate) {
    for (const auto& [name, number] :
         {std::pair{"P", &key.p}, {"Q", &key.q}, {"DP", &key.dp}, {"DQ", &key.dq}}) {
      refused = refused || ReadNumber(container, name, *number) == Read::Refused;
    }
  }
  refused = refused || ReadNumber(container, "N", key.n) == Read::Refused;
  if (isPrivate) refused = refused || ReadNumber(container, "U", key.u) == Read::Refused;
  refused = refused || ReadNumber(container, "E", key.e) == Read::Refused;
  if (isPrivate) container.WipeValues();

  // The number length follows KEYSIZE, or N when N is longer, so that no
  // value is ever cut to a shorter length; it must fit the buffers.
  const std::int32_t bits = ParseDecimal(keySize);
  const std::uint64_t declared = bits > 0 ? static_cast<std::uint64_t>(bits) / 8 : 0;
  const std::uint64_t actual = BigNumByteLength(key.n);
  const std::uint64_t length = (declared > actual ? declared : actual) + 8;
  if (refused || bits < 0 || length > RSA_BUFFER_SIZE) {
    key.Wipe();
    return 0;
  }
  key.numberLength = static_cast<std::uint32_t>(length);
  key.keyId = ParseDecimal(uid);
  const std::int32_t b = static_cast<std::int32_t>(BigNumBitLength(key.n));
  const std::int32_t s = shorten != 0 ? 1 : 0;
  key.blockSize = isPrivate ? (b - s) / 8 + 1 : (b - s) / 8;
  Install(key);
  key.Wipe();
  return 1;
}

int RsaEngineC::LoadPublicKey(MemBlock keyContainer, int freeFlag, int shorten) {
  return Load(keyContainer, freeFlag, shorten, false);
}

int RsaEngineC::LoadPrivateKey(MemBlock keyContainer, int freeFlag, int shorten) {
  return Load(keyContainer, freeFlag, shorten, true);
}

namespace {

MemBlock ReadKeyFile(const char* path) {
  if (path == nullptr) return 0;
  std::vector<std::uint8_t> bytes;
  if (!ReadRegularFile(TranslatePath(path), &bytes)) return 0;
  const MemBlock block = BlockFromBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  WipeMemory(bytes.data(), bytes.size());
  return block;
}

}  // namespace

int RsaEngineC::LoadPublicKeyFromFile(const char* path, int shorten) {
  const MemBlock block = ReadKeyFile(path);
  return block != 0 ? LoadPublicKey(block, 1, shorten) : 0;
}

int RsaEngineC::LoadPrivateKeyFromFile(const char* path, int shorten) {
  const MemBlock block = ReadKeyFile(path);
  return block != 0 ? LoadPrivateKey(block, 1, shorten) : 0;
}

/*
 * Turns bytes into Base64 text through two reusable member buffers. Encode is the core: it sizes
 * both buffers through Reserve, copies the source in, and writes characters through a moving
 * output pointer. EncodeBlock wraps it for memory blocks and copies the finished text into a new
 * block. Each Encode overwrites the previous text.
 */
#include "transmit/base64.h"

#include <cstring>
#include <new>


namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Buffers stay below 4 GB so that their sizes fit the u32 fields.
constexpr std::uint64_t kMaxCapacity = 0xFFFFF000u;

}  // namespace

Base64C::~Base64C() {
  delete[] input_;
  delete[] output_;
}

bool Base64C::Reserve(char*& buffer, std::uint32_t& capacity, std::uint64_t request) {
  // Refilling the whole capacity clears the previous, possibly longer, content; Encode relies on
  // these zeros for its terminator.
  if (buffer != nullptr && capacity >= request) {
    std::memset(buffer, 0, capacity);
    return true;
  }
  // The result is always above the request: 4095 gives 4096, but 4096 gives 8192.
  const std::uint64_t grown = (request / BASE64_CAPACITY_STEP + 1) * BASE64_CAPACITY_STEP;
  if (grown > kMaxCapacity) return false;
  char* fresh = new (std::nothrow) char[grown]();
  if (fresh == nullptr) return false;
  // The old buffer goes only once the new one exists, so a failure leaves buffer and capacity
  // valid.
  delete[] buffer;
  buffer = fresh;
  capacity = static_cast<std::uint32_t>(grown);
  return true;
}

bool Base64C::Encode(const void* bytes, std::uint32_t count) {
  inputLength_ = 0;
  outputLength_ = 0;
  // Widened first so that count + 2 cannot wrap. For 1 byte this gives 5, more than 2 * count.
  const std::uint64_t textSize = (static_cast<std::uint64_t>(count) + 2) / 3 * 4 + 1;
  const std::uint64_t outputRequest = 2 * static_cast<std::uint64_t>(count);
  if (!Reserve(input_, inputCapacity_, count) ||
      !Reserve(output_, outputCapacity_, outputRequest > textSize ? outputRequest : textSize)) {
    // A failed Reserve leaves the earlier text in place, so it is cut to empty here.
    if (output_ != nullptr) output_[0] = 0;
    return false;
  }
  if (count > 0) std::memcpy(input_, bytes, count);
  inputLength_ = count;

  const auto* in = reinterpret_cast<const std::uint8_t*>(input_);
  char* out = output_;
  std::uint32_t i = 0;
  for (; i + 3 <= count; i += 3) {
    // Bytes 4D 61 6E form 0x4D616E, split into 19, 22, 5, 46: "TWFu".
    const std::uint32_t group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = kAlphabet[(group >> 6) & 63];
    *out++ = kAlphabet[group & 63];
  }
  if (count - i == 1) {
    const std::uint32_t group = in[i] << 16;
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = '=';
    *out++ = '=';
  } else if (count - i == 2) {
    const std::uint32_t group = (in[i] << 16) | (in[i + 1] << 8);
    *out++ = kAlphabet[group >> 18];
    *out++ = kAlphabet[(group >> 12) & 63];
    *out++ = kAlphabet[(group >> 6) & 63];
    *out++ = '=';
  }
  outputLength_ = static_cast<std::uint32_t>(out - output_);
  return true;
}

MemBlock Base64C::EncodeBlock(MemBlock block, int freeFlag) {
  if (block == 0) return 0;
  std::uint32_t size = 0;
  const void* data = MemBlockLock(block, MB_LOCK_PLAIN, &size);
  if (data == nullptr) return 0;
  const bool encoded = Encode(data, size);
  // Encode works on its own copy, so the block can be released before the result is checked.
  MemBlockUnlock(block, freeFlag);
  if (!encoded) return 0;
  const MemBlock text = MemBlockAlloc(outputLength_, MB_TAG_COPY1, MB_TAG_COPY2);
  if (text == 0) return 0;
  if (outputLength_ > 0) std::memcpy(MemBlockLock(text, MB_LOCK_PLAIN), output_, outputLength_);
  MemBlockUnlock(text, 0);
  return text;
}

// The receiving server's HTTP reply as the workers read it: the input is
// the bytes received. Header end, Content-Length and the reply keys must
// stay within the bytes, and the values within their fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "transmit/http_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t end = HttpHeaderEnd(bytes);
  std::string_view content = bytes;
  if (end != std::string_view::npos) {
    if (end > size) __builtin_trap();
    std::uint32_t length = 0;
    const HttpLength found = HttpContentLength(bytes.substr(0, end), 32768, &length);
    if (found == HttpLength::Found && length > 32768) __builtin_trap();
    content = bytes.substr(end);
  }
  const KtmiReply reply = ParseKtmiReply(content);
  if (std::strlen(reply.text) > KTMI_REPLY_VALUE_MAX || std::strlen(reply.commit) > KTMI_REPLY_VALUE_MAX) {
    __builtin_trap();
  }
  if (reply.keys < 0 || reply.keys > 5) __builtin_trap();
  return 0;
}

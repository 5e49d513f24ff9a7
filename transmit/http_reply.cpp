/*
 * Turns received bytes into the facts the HTTP worker acts on, keeping no state between calls. The
 * worker calls HttpHeaderEnd after each receive until it gives an offset, then HttpContentLength
 * on the bytes up to there to learn how much content to wait for, and ParseKtmiReply once that
 * content is in. ParseKtmiReply has FindValue cut out the values as text and Number turn three of
 * them into integers.
 */
#include "transmit/http_reply.h"

#include <cstring>

std::size_t HttpHeaderEnd(std::string_view bytes) {
  const std::size_t at = bytes.find(HTTP_BLANK_LINE);
  return at == std::string_view::npos ? std::string_view::npos : at + 4;
}

HttpLength HttpContentLength(std::string_view header, std::uint32_t limit, std::uint32_t* length) {
  *length = 0;
  const std::size_t at = header.find(HTTP_CONTENT_LENGTH);
  if (at == std::string_view::npos) return HttpLength::Missing;
  // sizeof counts the terminating zero, so one is taken off to land just behind the colon.
  std::size_t i = at + sizeof HTTP_CONTENT_LENGTH - 1;
  while (i < header.size() && (header[i] == ' ' || header[i] == '\t')) ++i;
  const std::size_t digits = i;
  std::uint64_t value = 0;
  while (i < header.size() && header[i] >= '0' && header[i] <= '9') {
    // Digits are no longer added once value has passed 32 bits, so it never exceeds 42949672959
    // and cannot overflow 64 bits. The loop still walks the remaining digits, so that the check
    // for trailing characters sees what follows them.
    if (value <= 0xFFFFFFFFu) value = value * 10 + static_cast<unsigned>(header[i] - '0');
    ++i;
  }
  if (i == digits) return HttpLength::Malformed;
  while (i < header.size() && (header[i] == ' ' || header[i] == '\t')) ++i;
  if (i < header.size() && header[i] != '\r' && header[i] != '\n') return HttpLength::Malformed;
  if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
  *length = static_cast<std::uint32_t>(value);
  return value > limit ? HttpLength::TooLarge : HttpLength::Found;
}

namespace {

// The value of key in content: true when the key occurs; value cut to 255.
bool FindValue(std::string_view content, std::string_view key, char* value) {
  value[0] = '\0';
  const std::size_t at = content.find(key);
  if (at == std::string_view::npos) return false;
  std::size_t start = at + key.size();
  // At the end of the content there is no separator to skip; stepping anyway would put start
  // beyond the end and make n wrap.
  if (start < content.size()) ++start;  // the separator, whatever it is
  std::size_t end = content.find('\r', start);
  if (end == std::string_view::npos) end = content.size();
  std::size_t n = end - start;
  if (n > KTMI_REPLY_VALUE_MAX) n = KTMI_REPLY_VALUE_MAX;
  std::memcpy(value, content.data() + start, n);
  value[n] = '\0';
  return true;
}

// A decimal number as the C library's atoi reads one: blanks, a sign,
// digits; wraps like an unsigned 32-bit number.
std::uint32_t Number(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::uint32_t value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10u + static_cast<std::uint32_t>(*text++ - '0');
  // Negation is modulo 2^32, so "-1" gives 4294967295; a text without digits gives 0.
  return negative ? 0u - value : value;
}

}  // namespace

KtmiReply ParseKtmiReply(std::string_view content) {
  const std::size_t zero = content.find('\0');
  if (zero != std::string_view::npos) content = content.substr(0, zero);
  KtmiReply reply;
  char value[KTMI_REPLY_VALUE_MAX + 1];
  if (FindValue(content, "TEXT:", reply.text)) ++reply.keys;
  if (FindValue(content, "PAR:", value)) {
    ++reply.keys;
    reply.par = Number(value);
  }
  if (FindValue(content, "KTSUID:", value)) {
    ++reply.keys;
    reply.ktsuid = Number(value);
  }
  if (FindValue(content, "TS:", value)) {
    ++reply.keys;
    reply.ts = Number(value);
  }
  if (FindValue(content, "COMMIT:", reply.commit)) ++reply.keys;
  return reply;
}
